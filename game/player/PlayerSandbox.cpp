/*
 * Builds a small test stage for the character and drives it by hand. Build creates the container,
 * camera, light, blocks, player and UI in code, then hands the player's parts to a director
 * component through handles. The buttons set the shared game phase, which PlayerPresenter
 * observes, or drop a box on the character. Each frame the director moves the camera and rewrites
 * the status line. The two switches write to Core::GameSettings and load the scene again, so the
 * next character starts with the new values.
 */
#include "game/player/PlayerSandbox.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/anim/Grounder.h"
#include "engine/di/Container.h"
#include "engine/loop/Engine.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/PrimitiveMesh.h"
#include "engine/rx/ListenUntilDestroyed.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UiFactory.h"
#include "game/core/GamePhaseDomain.h"
#include "game/core/GameSettings.h"
#include "game/core/PelorinGamePhase.h"
#include "game/player/CreatePlayer.h"
#include "game/player/PlayerPresenter.h"

namespace PEL::Presenter {

namespace {

using PEL::Definition::PelorinGamePhase;

/// Where the sandbox stage starts the character: standing on the line.
constexpr glm::vec3 kStartPoint{0.0f, 2.0f, 0.0f};
/// The camera keeps this distance in front of the drawing plane and follows the character's height.
constexpr float kCameraDistance = 15.0f;

/// Runs the sandbox: the phase at `Draw`, the buttons, the status line and the camera.
class PlayerSandboxPresenter final : public engine::Component {
public:
    void OnInject(engine::Container& container) override
    {
        _phaseController = container.Resolve<GPM::IGamePhaseController>();
        _phasePresenter = container.Resolve<GPM::IGamePhasePresenter>();
    }

    void OnCreate() override
    {
        // PlayerPresenter lowers the world's gravity to -3 for a slow fall and restores -30 only
        // on landing, so the stage sets its own value at the start.
        if (engine::PhysicsWorld* world = engine::PhysicsWorld::Current()) {
            world->SetGravity({0.0f, -30.0f, 0.0f});
        }
        // Draw triggers neither of PlayerPresenter's subscriptions. In normal mode the character
        // therefore hangs until Play is pressed; in jump mode it sets Playing itself one frame
        // after its first frame.
        if (_phaseController) {
            _phaseController->SetPhase(PelorinGamePhase::Draw);
        }
    }

    // The character is not called directly: its own subscriptions turn Playing into Play() and
    // GameOver into GameOver().
    void SetPhase(PelorinGamePhase phase)
    {
        if (_phaseController) {
            _phaseController->SetPhase(phase);
        }
    }

    /// A box tagged "Line" with a body, dropped from above the character's head.
    void DropLine()
    {
        PlayerPresenter* player = _player.Get();
        if (!player) {
            return;
        }
        engine::GameObject& line = gameObject().GetScene().CreateObject("DroppedLine");
        // HeadColliderPresenter and the ground ray both look for this tag; with another one the
        // box would hit the head without ending the game.
        line.SetTag("Line");
        line.SetLayer(3);
        // Measured from the character's root, so it works in both modes: standing at y 2.0 the box
        // starts at 7.0, hanging at 13.2 it starts at 18.2.
        line.transform().SetPosition(player->transform().Position() + glm::vec3(0.0f, 5.0f, 0.0f));
        line.transform().SetLocalScale({2.4f, 0.35f, 0.6f});
        line.AddComponent<engine::MeshFilter>(engine::CreatePrimitiveMesh(engine::PrimitiveType::Cube));
        line.AddComponent<engine::MeshRenderer>(engine::Material::Create({1.0f, 0.85f, 0.2f, 1.0f}));
        line.AddComponent<engine::BoxCollider>();
        auto& body = line.AddComponent<engine::Rigidbody>();
        // Leaves movement in x and y and rotation about z free, so the box can tumble but stays in
        // the drawing plane, where the character is.
        body.SetConstraints(engine::RigidbodyConstraints::FreezePositionZ | engine::RigidbodyConstraints::FreezeRotationX |
                            engine::RigidbodyConstraints::FreezeRotationY);
        // The box is only 0.35 high and falls fast: after 4 units at gravity 30 it moves at about
        // 15.5 units per second, or 0.31 in a step of 0.02 s.
        body.SetDetectionMode(engine::CollisionDetectionMode::ContinuousDynamic);
    }

    void OnLateUpdate() override
    {
        const engine::GameObject* hips = _hips.Get();
        engine::GameObject* camera = _camera.Get();
        if (hips && camera) {
            // Follow the character's height smoothly, never below the stage.
            const float wanted = std::max(hips->transform().Position().y, 4.0f);
            // Only y is changed below; x and the distance from the drawing plane stay as Build set
            // them.
            const glm::vec3 at = camera->transform().Position();
            const float dt = static_cast<float>(engine::Engine::Current().GetClock().deltaTime);
            // Moves a share of the remaining gap each frame: from 4 towards 14 with dt 0.025 the
            // share is 0.1, giving 5. The cap at 1 stops a frame longer than 0.25 s from
            // overshooting.
            const float y = at.y + (wanted - at.y) * std::min(1.0f, dt * 4.0f);
            camera->transform().SetPosition({at.x, y, at.z});
        }
        if (engine::Label* status = _status.Get()) {
            const engine::Animator* animator = _animator.Get();
            const engine::Grounder* grounder = _grounder.Get();
            char line[256];
            // Any strings returned by value here live until the call ends, so their c_str()
            // pointers are valid while it formats. Text beyond the buffer is cut off, still
            // terminated.
            std::snprintf(line, sizeof(line), "%s  %s  state %s  clip %s  grounder %.2f",
                          Core::GameSettings::Jump ? "jump mode" : "normal mode",
                          _phasePresenter ? Definition::PhaseName(_phasePresenter->Phase<PelorinGamePhase>()).c_str() : "?",
                          animator ? animator->CurrentStateName().c_str() : "-",
                          animator ? animator->CurrentClipName(0).c_str() : "-", grounder ? grounder->Weight() : 0.0f);
            status->SetText(line);
        }
    }

    engine::Handle<PlayerPresenter> _player;
    engine::Handle<engine::GameObject> _hips;
    engine::Handle<engine::GameObject> _camera;
    engine::Handle<engine::Animator> _animator;
    engine::Handle<engine::Grounder> _grounder;
    engine::Handle<engine::Label> _status;

private:
    std::shared_ptr<GPM::IGamePhaseController> _phaseController;
    std::shared_ptr<GPM::IGamePhasePresenter> _phasePresenter;
};

// Makes a coloured box with a collider but no Rigidbody, so it stays where it is put. The tag
// decides how the character treats it: the ground ray accepts only "Line" as a landing, so
// touching "Ground" does not end the fall.
engine::GameObject& Block(engine::Scene& scene, const std::string& name, const std::string& tag, int layer,
                          const glm::vec3& position, const glm::vec3& size, const glm::vec4& color)
{
    engine::GameObject& block = scene.CreateObject(name);
    block.SetTag(tag);
    block.SetLayer(layer);
    block.transform().SetPosition(position);
    block.transform().SetLocalScale(size);
    block.AddComponent<engine::MeshFilter>(engine::CreatePrimitiveMesh(engine::PrimitiveType::Cube));
    block.AddComponent<engine::MeshRenderer>(engine::Material::Create(color));
    block.AddComponent<engine::BoxCollider>();
    return block;
}

// Loads this scene again by its registered name, which runs Build anew. Core::GameSettings is
// static and keeps its values across the load.
void Reload()
{
    if (engine::SceneManager* scenes = engine::SceneManager::Current()) {
        (void)scenes->LoadSceneAsync(std::string(kPlayerSandboxSceneName));
    }
}

void Build(engine::Scene& scene)
{
    // Comes before the objects, because PlayerPresenter and the director resolve the phase
    // interfaces from this container. AsSingle gives both the same GamePhaseDomain, so a phase set
    // through the controller reaches the presenter's subscribers.
    engine::Container::CreateForScene(scene, [](engine::Container& container) {
        container.BindInterfacesAndSelfTo<GPM::GamePhaseDomain>().AsSingle();
    });

    engine::GameObject& cameraObject = scene.CreateObject("Main Camera");
    cameraObject.SetTag("MainCamera");
    // Height 4 is also the lower limit in OnLateUpdate. Standing on the line puts the hips at
    // about 3, so the camera rests until the character goes higher.
    cameraObject.transform().SetPosition({0.0f, 4.0f, -kCameraDistance});
    auto& camera = cameraObject.AddComponent<engine::Camera>();
    camera.fieldOfView = 50.0f;
    camera.backgroundColor = {0.55f, 0.75f, 0.92f, 1.0f};

    engine::GameObject& light = scene.CreateObject("Directional Light");
    light.transform().SetEulerAngles({45.0f, 30.0f, 0.0f});
    light.AddComponent<engine::Light>();

    Block(scene, "Ground", "Ground", 0, {0.0f, -0.5f, 0.0f}, {30.0f, 1.0f, 8.0f}, {0.45f, 0.62f, 0.40f, 1.0f});
    // A stand-in for a finished stroke, under the start point.
    Block(scene, "Line", "Line", 3, {0.0f, kStartPoint.y - 0.2f, 0.0f}, {6.0f, 0.4f, 1.0f}, {1.0f, 0.55f, 0.15f, 1.0f});

    PlayerParts player = CreatePlayer(scene, kStartPoint);
    // Read in PlayerPresenter::OnFirstFrame, so it has to be set before the first frame. In normal
    // mode only x and z survive, as the height is then replaced by kHangHeight.
    player.presenter->_startPosition = [] { return std::optional<glm::vec3>(kStartPoint); };

    engine::GameObject& director = scene.CreateObject("PlayerSandbox");
    auto& sandbox = director.AddComponent<PlayerSandboxPresenter>();
    sandbox._player = engine::Handle<PlayerPresenter>(player.presenter);
    // The model must have a child named "Hips", the root of the bone paths that the clips key.
    sandbox._hips = engine::Handle<engine::GameObject>(player.model->transform().Find("Hips")->gameObject());
    sandbox._camera = engine::Handle<engine::GameObject>(cameraObject);
    sandbox._animator = engine::Handle<engine::Animator>(player.animator);
    sandbox._grounder = engine::Handle<engine::Grounder>(player.grounder);

    // The buttons along the bottom, the switches above them and the status line at the top.
    engine::GameObject& canvas = engine::UiFactory::Canvas(scene, "SandboxCanvas");
    const glm::vec4 blue{0.15f, 0.35f, 0.75f, 0.92f};
    const glm::vec4 red{0.80f, 0.22f, 0.20f, 0.92f};
    struct ButtonSpec {
        const char* name;
        float x;
        glm::vec4 color;
        std::function<void()> action;
    };
    // Every button lives only as long as the sandbox's director.
    PlayerSandboxPresenter* s = &sandbox;
    // Centres 260 apart with buttons 240 wide leave gaps of 20; a change to one number needs the
    // other checked.
    const ButtonSpec buttons[] = {
        {"Play", -390.0f, blue, [s] { s->SetPhase(PelorinGamePhase::Playing); }},
        {"GameOver", -130.0f, red, [s] { s->SetPhase(PelorinGamePhase::GameOver); }},
        {"Drop", 130.0f, blue, [s] { s->DropLine(); }},
        {"Reload", 390.0f, blue, [] { Reload(); }},
    };
    for (const ButtonSpec& entry : buttons) {
        // The entry's name serves both as the object's name and as the caption.
        engine::Button& button = engine::UiFactory::TextButton(canvas, entry.name, {0.5f, 0.0f}, {entry.x, 130.0f},
                                                               {240.0f, 120.0f}, entry.name, 44.0f, entry.color);
        (void)engine::ListenUntilDestroyed(sandbox, button, &engine::Button::OnClick, entry.action);
    }
    engine::Toggle& jump = engine::UiFactory::Switch(canvas, "Jump", {0.5f, 0.0f}, {-200.0f, 280.0f}, 80.0f,
                                                     "Jump mode", 40.0f, Core::GameSettings::Jump);
    // The setting is written before the reload because PlayerPresenter copies it once, in
    // OnCreate; the running character keeps its old mode.
    jump.OnValueChanged().Add([](bool on) {
        Core::GameSettings::Jump = on;
        Reload();
    });
    engine::Toggle& slow = engine::UiFactory::Switch(canvas, "SlowFall", {0.5f, 0.0f}, {260.0f, 280.0f}, 80.0f,
                                                     "Slow fall", 40.0f, Core::GameSettings::SlowFall);
    // PlayerPresenter reads SlowFall twice, when the fall begins and at the landing. Switching it
    // off in between would skip the return to normal gravity, so the stage starts over and sets
    // gravity again.
    slow.OnValueChanged().Add([](bool on) {
        Core::GameSettings::SlowFall = on;
        Reload();
    });
    engine::Label& status = engine::UiFactory::Text(canvas, "Status", {0.5f, 1.0f}, {0.0f, -80.0f}, {1040.0f, 80.0f},
                                                    "", 34.0f, {0.05f, 0.08f, 0.15f, 1.0f});
    // OnLateUpdate tests this handle before use, so the status line is simply skipped while no
    // label is set.
    sandbox._status = engine::Handle<engine::Label>(status);
}

} // namespace

// Has to run before the scene is loaded by name, which includes the loads made by Reload.
void RegisterPlayerSandbox(engine::SceneManager& scenes)
{
    scenes.Register(std::string(kPlayerSandboxSceneName), Build);
}

} // namespace PEL::Presenter
