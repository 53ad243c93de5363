#include "game/GameScene.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <cstdio>
#include <optional>
#include <string>

#include <glm/trigonometric.hpp>

#include "engine/di/Container.h"
#include "engine/loop/Engine.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/PrimitiveMesh.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Screen.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/Texture.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"
#include "game/core/GameDataManager.h"
#include "game/core/GameSettings.h"
#include "game/core/PelorinInstaller.h"
#include "game/core/PhaseEventsPresenter.h"
#include "game/core/StageDrawerPresenter.h"
#include "game/core/StageFieldCamera.h"
#include "game/core/StageManager.h"
#include "game/core/StagePresenter.h"
#include "game/boot/SettingsScreen.h"
#include "game/debug/DebugControls.h"
#include "game/drawing/CreateDrawMesh.h"
#include "game/input/FingerSprite.h"
#include "game/input/InputPointer.h"
#include "game/input/TapPresenter.h"
#include "game/play/LavaSurface.h"
#include "game/play/MagmaPresenter.h"
#include "game/play/SmokeEffect.h"
#include "game/player/CreatePlayer.h"
#include "game/player/PlayerPresenter.h"
#include "game/sound/SoundPresenter.h"
#include "game/Backdrop.h"
#include "game/StageLook.h"
#include "game/screens/GameOverlays.h"
#include "game/screens/ClearPresenter.h"
#include "game/screens/FailedPresenter.h"
#include "game/screens/HudPresenter.h"
#include "game/screens/ResultLayoutPresenter.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiGroup.h"
#include "engine/ui/Button.h"

namespace game {
namespace {

using PEL::Data::StageBox;
using PEL::Data::StageData;
using PEL::Data::StageField;

/// Layer of the NG areas: the drawer's screen ray looks for them there.
constexpr int kNgAreaLayer = 6;
/// The camera stands this far in front of the drawing plane.
constexpr float kCameraDistance = 20.0f;
/// How deep (along z) ground pieces and obstacles are: thick enough to read as blocks.
constexpr float kBlockDepth = 2.0f;

engine::GameObject& AddBlock(engine::Scene& scene, engine::GameObject& parent, const std::string& name,
                             const StageBox& box, float depth, const std::shared_ptr<engine::Mesh>& mesh,
                             const std::shared_ptr<engine::Material>& material)
{
    engine::GameObject& object = scene.CreateObject(name, &parent.transform());
    object.transform().SetPosition({box.position.x, box.position.y, 0.0f});
    object.transform().SetEulerAngles({0.0f, 0.0f, box.rotation});
    object.transform().SetLocalScale({box.size.x, box.size.y, depth});
    object.AddComponent<engine::MeshFilter>(mesh);
    object.AddComponent<engine::MeshRenderer>(material);
    object.AddComponent<engine::BoxCollider>();
    return object;
}

PEL::Presenter::StagePresenter& BuildStage(engine::Scene& scene, engine::GameObject& parent, const StageData& data,
                                           std::size_t index, StageLook& look)
{
    char name[16];
    std::snprintf(name, sizeof name, "Stage%02zu", index + 1);
    engine::GameObject& root = scene.CreateObject(name, &parent.transform());

    engine::GameObject& start = scene.CreateObject("JumpStartPosition", &root.transform());
    start.transform().SetPosition({data.start.x, data.start.y, 0.0f});

    for (std::size_t i = 0; i < data.ground.size(); ++i) {
        const StageBox& box = data.ground[i];
        AddBlock(scene, root, "Ground" + std::to_string(i), box, kBlockDepth,
                 look.BlockMesh({box.size.x, box.size.y, kBlockDepth}), look.Ground())
            .SetTag("Ground");
    }
    for (std::size_t i = 0; i < data.obstacles.size(); ++i) {
        const StageBox& box = data.obstacles[i];
        AddBlock(scene, root, "Obstacle" + std::to_string(i), box, kBlockDepth,
                 look.BlockMesh({box.size.x, box.size.y, kBlockDepth}), look.Obstacle())
            .SetTag("Obstacle");
    }
    for (std::size_t i = 0; i < data.ngAreas.size(); ++i) {
        // Thin, a trigger (it refuses drawing and blocks nothing), and just behind the drawing plane
        // and the blocks, so that the character and the stroke are seen in front of it.
        engine::GameObject& area = AddBlock(scene, root, "NgArea" + std::to_string(i), data.ngAreas[i], 0.2f,
                                            look.PanelMesh(), look.NgArea());
        area.SetLayer(kNgAreaLayer);
        area.transform().SetPosition({data.ngAreas[i].position.x, data.ngAreas[i].position.y, kBlockDepth * 0.5f + 0.15f});
        area.GetComponent<engine::BoxCollider>()->SetTrigger(true);
    }

    auto& stage = root.AddComponent<PEL::Presenter::StagePresenter>();
    stage._heightMagma = data.lavaHeight;
    stage._jumpStartPosition = engine::Handle<engine::GameObject>(start);
    stage._stageName = data.name;
    return stage;
}

void BuildCameraAndLight(engine::Scene& scene)
{
    engine::GameObject& cameraObject = scene.CreateObject("Main Camera");
    cameraObject.SetTag("MainCamera");
    cameraObject.transform().SetPosition({0.0f, StageField::kCentreY, -kCameraDistance});
    auto& camera = cameraObject.AddComponent<engine::Camera>();
    // The whole stage field in view, whatever the screen's shape.
    cameraObject.AddComponent<PEL::Presenter::StageFieldCamera>();
    // Everything lies between the lava's front edge (z -3, 17 from the camera) and the sky (z 12,
    // 32 away): the planes close round that leave the window's 16-bit depth fine enough that
    // the character's hair, face and limbs meet where they would with 24 bits.
    camera.nearClipPlane = 8.0f;
    camera.farClipPlane = 60.0f;
    camera.backgroundColor = {0.08f, 0.08f, 0.14f, 1.0f};

    engine::GameObject& light = scene.CreateObject("Directional Light");
    light.transform().SetEulerAngles({40.0f, -25.0f, 0.0f});
    light.AddComponent<engine::Light>().intensity = 0.9f;
    engine::RenderSettings::SetAmbientLight({0.36f, 0.36f, 0.42f});

    BuildBackdrop(scene, StageField::kCentreY);
}

// The settings screen (the tracking switch) over the game: while its panel is up the game holds
// still and the drawer takes no strokes, so a drag over the panel draws nothing.
void BuildSettings(engine::Scene& scene, PEL::Presenter::CreateDrawMesh& drawer)
{
    struct Hold {
        double timeScale = 1.0;
    };
    auto hold = std::make_shared<Hold>();
    const engine::Handle<PEL::Presenter::CreateDrawMesh> drawerHandle(drawer);
    Boot::BuildSettingsScreen(scene, [hold, drawerHandle](bool shown) {
        engine::Engine& engine = engine::Engine::Current();
        if (shown) {
            hold->timeScale = engine.TimeScale();
            engine.SetTimeScale(0.0);
        } else if (engine.TimeScale() == 0.0) {
            engine.SetTimeScale(hold->timeScale);
        }
        if (PEL::Presenter::CreateDrawMesh* live = drawerHandle.Get()) {
            live->SetEnabled(!shown);
        }
    });
}

} // namespace

void BuildGameScene(engine::Scene& scene, const PEL::Data::StageList& stages)
{
    // The scene container (phase holder, input dispatcher, tap streams, screen commands) and the
    // SceneDisposer that ends the scene's subscriptions.
    PEL::Installer::PelorinInstaller::InstallOn(scene);

    // Lifetime objects first: the phase lines see every change the others make.
    scene.CreateObject("PhaseEvents").AddComponent<PEL::Presenter::PhaseEventsPresenter>();
    auto& gameData = scene.CreateObject("GameDataManager").AddComponent<PEL::Presenter::GameDataManager>();

    BuildCameraAndLight(scene);

    engine::GameObject& drawerObject = scene.CreateObject("CreateDrawMesh");
    auto& drawer = drawerObject.AddComponent<PEL::Presenter::CreateDrawMesh>();
    {
        using PEL::Presenter::CreateDrawMesh;
        CreateDrawMesh::Settings settings = drawer.GetSettings();
        settings.lineType = CreateDrawMesh::LineType::Circle3D;
        settings.angleSegments = 8;
        settings.radius = 0.22f;
        settings.useCollider = true;
        settings.useRigidbody = true;
        // Bright while it grows under the finger, then solid once finished.
        settings.material = engine::Material::Create({0.62f, 0.92f, 1.0f, 1.0f}, false);
        settings.material->name = "Drawing";
        settings.secoundMaterial = engine::Material::Create({0.20f, 0.78f, 0.72f, 1.0f});
        settings.secoundMaterial->name = "Drawn";
        settings.physicMaterial = engine::PhysicsMaterial{};
        std::string error;
        if (!drawer.Configure(settings, &error)) {
            engine::Log::Error("Game scene: the drawer's settings are refused: " + error);
        }
    }

    // The stage loop is created before the stages, so that its creation hook hides every stage
    // but the current one before their own hooks run.
    engine::GameObject& managerObject = scene.CreateObject("StageManager");
    auto& manager = managerObject.AddComponent<PEL::Presenter::StageManager>();
    manager._gameDataManager = engine::Handle<PEL::Presenter::GameDataManager>(gameData);
    manager._createDrawMesh = engine::Handle<PEL::Presenter::CreateDrawMesh>(drawer);

    StageLook look;
    engine::GameObject& stagesRoot = scene.CreateObject("Stages");
    for (std::size_t i = 0; i < stages.stages.size(); ++i) {
        PEL::Presenter::StagePresenter& stage = BuildStage(scene, stagesRoot, stages.stages[i], i, look);
        auto& drawerWishes = stage.gameObject().AddComponent<PEL::Presenter::StageDrawerPresenter>();
        drawerWishes._drawer = stages.stages[i].drawer;
        drawerWishes._stageFile = stages.stages[i].file;
        drawerWishes._createDrawMesh = engine::Handle<PEL::Presenter::CreateDrawMesh>(drawer);
        manager._stageDataList.emplace_back(stage);
    }

    // The character: placed at the current stage's start point on its first frame.
    PEL::Presenter::PlayerParts player = PEL::Presenter::CreatePlayer(scene, {0.0f, StageField::kTop, 0.0f});
    engine::Handle<PEL::Presenter::StageManager> stageLoop(manager);
    player.presenter->_startPosition = [stageLoop]() -> std::optional<glm::vec3> {
        PEL::Presenter::StageManager* loop = stageLoop.Get();
        PEL::Presenter::StagePresenter* stage = loop ? loop->GetCurrentStage() : nullptr;
        return stage ? std::optional<glm::vec3>(stage->JumpStartPosition()) : std::nullopt;
    };

    // The lava: its object's height is the surface; the trigger fills the body below it.
    engine::GameObject& magma = scene.CreateObject("Magma");
    magma.SetTag("Magma");
    magma.transform().SetPosition({0.0f, StageField::kLavaStartHeight, 0.0f});
    // A moving trigger gets a kinematic body: it then keeps checking for overlaps with a character
    // that has come to rest (a resting body sleeps, and a static collider moved onto a sleeping
    // body finds nothing).
    magma.AddComponent<engine::Rigidbody>().SetKinematic(true);
    auto& trigger = magma.AddComponent<engine::BoxCollider>();
    trigger.SetTrigger(true);
    trigger.SetSize({16.0f, 14.0f, 6.0f});
    trigger.SetCenter({0.0f, -7.0f, 0.0f});
    auto& presenter = magma.AddComponent<PEL::Presenter::MagmaPresenter>();
    presenter._objSmokeEffect = PEL::Presenter::CreateSmokeEffect;
    presenter._playerPresenter = engine::Handle<PEL::Presenter::PlayerPresenter>(player.presenter);
    auto& lava = scene.CreateObject("MagmaSurface", &magma.transform()).AddComponent<PEL::Presenter::LavaSurface>();
    {
        // As wide as the view at its far edge on this screen: a window wider than the field sees
        // past it, and no side of the lava may show. (The scene is built again for every stage.)
        const float aspect = static_cast<float>(engine::Screen::Width()) / static_cast<float>(engine::Screen::Height());
        const float back = kCameraDistance + lava.depth * 0.5f;
        const float view = 2.0f * PEL::Presenter::StageFieldCamera::HalfViewAt(aspect, kCameraDistance, back).x;
        lava.width = std::max(lava.width, view + 2.0f);
    }

    // The sounds that follow the stroke, the character and the lava.
    auto& sounds = scene.CreateObject("Sounds").AddComponent<PEL::Presenter::SoundPresenter>();
    sounds._createDrawMesh = engine::Handle<PEL::Presenter::CreateDrawMesh>(drawer);
    sounds._playerPresenter = engine::Handle<PEL::Presenter::PlayerPresenter>(player.presenter);
    sounds._objMagma = engine::Handle<engine::GameObject>(magma);

    // Input: taps for the screens, and the finger that follows a held pointer when it is asked for
    // (its picture drawn only where something is drawn).
    engine::GameObject& finger = scene.CreateObject("Finger");
    engine::GameObject& fingerSprite = scene.CreateObject("FingerSprite", &finger.transform());
    auto& fingerRenderer = fingerSprite.AddComponent<engine::SpriteRenderer>(
        PEL::Presenter::CreateFingerSprite(engine::Renderer::Current() != nullptr));
    fingerRenderer.sortingOrder = 10;
    scene.CreateObject("InputPointer").AddComponent<PEL::Presenter::InputPointer>(&finger, &fingerRenderer, 1.2f);
    scene.CreateObject("TapPresenter").AddComponent<PEL::Presenter::TapPresenter>();

    // What the player is told (stage, time left, why a stroke is refused), the phase-driven screens
    // over everything, then the debug controls (in builds that carry them).
    PEL::Presenter::BuildHud(scene, manager, drawer);
    const PEL::Presenter::GameOverlays overlays = PEL::Presenter::BuildGameOverlays(scene);
    // The result screens keep clear of the character and the stroke.
    auto& layout = overlays.canvas->AddComponent<PEL::Presenter::ResultLayoutPresenter>();
    for (const PEL::Presenter::ResultPresenterBase* result :
         {static_cast<PEL::Presenter::ResultPresenterBase*>(overlays.clear),
          static_cast<PEL::Presenter::ResultPresenterBase*>(overlays.failed)}) {
        PEL::Presenter::ResultLayoutPresenter::Screen screen;
        if (auto* fade = result->_fadePresenter.Get()) {
            screen.layer = engine::Handle<engine::UiGroup>(fade->gameObject().GetComponent<engine::UiGroup>());
        }
        if (auto* image = result->_image.Get()) {
            screen.banner = engine::Handle<engine::RectTransform>(image->gameObject().GetComponent<engine::RectTransform>());
        }
        if (auto* button = result->_retryButton.Get()) {
            screen.button = engine::Handle<engine::RectTransform>(button->gameObject().GetComponent<engine::RectTransform>());
        }
        layout._screens.push_back(screen);
    }
    layout._player = engine::Handle<engine::GameObject>(player.root);
    layout._puppet = engine::Handle<engine::GameObject>(player.puppet);
    layout._createDrawMesh = engine::Handle<PEL::Presenter::CreateDrawMesh>(drawer);
    BuildSettings(scene, drawer);
    if (!Hacking::DebugControlsShown() || !Hacking::AddDebugControls(scene, &finger)) {
        // The debug window would show or hide the finger by the setting; without it, so does this.
        finger.SetActive(Core::GameSettings::UseFingerPoint);
    }
}

void RegisterGameScene(engine::SceneManager& scenes, StageSource source)
{
    if (!source) {
        source = [] { return PEL::Data::LoadStageFolder(PEL::Data::DefaultStageFolder()); };
    }
    scenes.Register(kGameSceneName, [source](engine::Scene& scene) {
        PEL::Data::StageList stages = source();
        for (const std::string& error : stages.errors) {
            engine::Log::Error("Stage skipped: " + error);
        }
        if (stages.stages.empty()) {
            engine::Log::Error("Game scene: there is no usable stage; the scene has nothing to play");
        }
        BuildGameScene(scene, stages);
    });
}

} // namespace game
