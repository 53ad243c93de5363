/*
 * Builds a small scene in code so that the debug controls can be tried without the rest of the
 * game. Registration ties the scene's name to the builder, and the stage stepper loads that same
 * name to start over. Between two loads the stage number lives only in the engine store: the
 * stepper writes and saves it, then asks for the load, and the rebuilt scene reads it back. The
 * status line polls the store, the engine's time scale and the static tunables each frame, so a
 * change made in the debug window shows up without any wiring between the two.
 */
#include "game/debug/DebugWindowSandbox.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "engine/di/Container.h"
#include "engine/loop/Engine.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/PrimitiveMesh.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Label.h"
#include "engine/ui/UiFactory.h"
#include "game/core/GameSettings.h"
#include "game/core/GamePhaseDomain.h"
#include "game/debug/DebugControls.h"
#include "game/core/IStageStepper.h"
#include "game/flow/EngineStore.h"
#include "game/flow/StoredKeys.h"

namespace Hacking {
namespace {

/// The stored stage number, as the game keeps it.
constexpr std::string_view kStageNoKey = SDM::StoredKeys::StageNo;
/// Stages of the stand-in loop: enough to see the wrap-around.
constexpr int kSandboxStageCount = 5;

/// Turns its object at 90 degrees per second of scaled time: it stands still while paused.
class SandboxSpinner final : public engine::Component {
public:
    void OnUpdate() override
    {
        // At a frame time of 0.02 s this adds 1.8 degrees. The product is taken in double and
        // narrowed once, because glm::vec3 holds floats.
        const double dt = engine::Engine::Current().GetClock().deltaTime;
        engine::Transform& t = transform();
        t.SetEulerAngles(t.EulerAngles() + glm::vec3(0.0f, static_cast<float>(90.0 * dt), 0.0f));
    }
};

/// A stand-in for the game's stage loop: steps the stored stage number and reloads.
class SandboxStageStepper final : public engine::Component, public PEL::Presenter::IStageStepper {
public:
    // Clamped on every read, because the store may hold a number from a longer stage loop: 9 reads
    // as 5, and 0 reads as 1. The stored value itself stays as it was until a step is taken.
    static int StoredStage() { return std::clamp(SDM::EngineStore().GetInt(kStageNoKey, SDM::StoredKeys::StageNoDefault), 1, kSandboxStageCount); }

    // Wraps by remainder: 3 gives 3 % 5 + 1 = 4, and 5 gives 5 % 5 + 1 = 1. This relies on
    // StoredStage staying within 1 to 5.
    void NextStage() override { Store(StoredStage() % kSandboxStageCount + 1); }
    // Stops at the first stage instead of wrapping. At stage 1 it stores 1 again and still
    // reloads.
    void PreStage() override { Store(std::max(1, StoredStage() - 1)); }

private:
    static void Store(int stage)
    {
        // The number has to be stored before the load is requested, since the new scene's
        // components learn the stage from nothing else.
        SDM::EngineStore().SetInt(kStageNoKey, stage);
        SDM::SaveEngineStore();
        engine::SceneManager& scenes = engine::Engine::Current().Scenes();
        (void)scenes.LoadSceneAsync(kDebugWindowSandboxSceneName);
    }
};

/// Shows what the debug controls change, every frame whatever the time scale.
class SandboxStatus final : public engine::Component {
public:
    // Filled in by BuildSandbox after the component is added; until then, or once the label is
    // gone, the update does nothing.
    engine::Handle<engine::Label> _label;

    void OnUpdate() override
    {
        engine::Label* label = _label.Get();
        if (!label) {
            return;
        }
        using Core::GameSettings;
        // snprintf cuts the text at the buffer's size and keeps the terminator, so a longer format
        // loses its tail rather than overrunning.
        char text[256];
        std::snprintf(text, sizeof text,
                      "Stage %d   time scale %.0f\nfinger %s  jump %s  slow fall %s\nlava %.2f s  jump power %.2f",
                      SandboxStageStepper::StoredStage(), engine::Engine::Current().TimeScale(),
                      GameSettings::UseFingerPoint ? "on" : "off", GameSettings::Jump ? "on" : "off",
                      GameSettings::SlowFall ? "on" : "off", static_cast<double>(GameSettings::MagmaSpeed),
                      static_cast<double>(GameSettings::JumpPower));
        label->SetText(text);
    }
};

void BuildSandbox(engine::Scene& scene)
{
    // Bound before any object is created, so that a component injected from this scene's
    // container, such as the debug window's presenter, can resolve its phase service.
    engine::Container::CreateForScene(scene, [](engine::Container& container) {
        container.BindInterfacesTo<GPM::GamePhaseDomain>().AsSingle();
    });

    engine::GameObject& cameraObject = scene.CreateObject("Main Camera");
    // The main camera is looked up by this tag, not by the object's name.
    cameraObject.SetTag("MainCamera");
    cameraObject.transform().SetPosition({0.0f, 0.0f, -10.0f});
    cameraObject.AddComponent<engine::Camera>().backgroundColor = {0.16f, 0.20f, 0.28f, 1.0f};
    engine::GameObject& light = scene.CreateObject("Light");
    light.transform().SetEulerAngles({40.0f, 25.0f, 0.0f});
    light.AddComponent<engine::Light>();

    engine::GameObject& cube = scene.CreateObject("Cube");
    cube.transform().SetPosition({0.0f, -1.5f, 0.0f});
    // The tilt about x survives the spinning, because the spinner adds to the y angle alone.
    cube.transform().SetEulerAngles({20.0f, 0.0f, 0.0f});
    cube.transform().SetLocalScale(glm::vec3(2.0f));
    cube.AddComponent<engine::MeshFilter>(engine::CreatePrimitiveMesh(engine::PrimitiveType::Cube));
    cube.AddComponent<engine::MeshRenderer>(engine::Material::Create({0.95f, 0.55f, 0.20f, 1.0f}));
    cube.AddComponent<SandboxSpinner>();

    scene.CreateObject("StageManager").AddComponent<SandboxStageStepper>();

    namespace UiFactory = engine::UiFactory;
    engine::GameObject& canvas = UiFactory::Canvas(scene, "SandboxCanvas");
    auto& status = scene.CreateObject("Status").AddComponent<SandboxStatus>();
    status._label = UiFactory::Text(canvas, "StatusText", {0.5f, 1.0f}, {0.0f, -420.0f}, {960.0f, 240.0f}, "", 44.0f);
    engine::GameObject& finger =
        UiFactory::Panel(canvas, "FingerPointer", {0.5f, 0.0f}, {0.0f, 320.0f}, {120.0f, 120.0f}, {1.0f, 1.0f, 1.0f, 0.8f});
    // A child of the marker, so the caption follows it when it is moved or hidden.
    UiFactory::Text(finger, "Caption", {0.5f, 0.5f}, {0.0f, -110.0f}, {400.0f, 60.0f}, "finger pointer", 34.0f);

    // Comes last because it takes the marker's address, so the marker must exist by then.
    AddDebugControls(scene, &finger);
}

} // namespace

void RegisterDebugWindowSandbox(engine::SceneManager& scenes)
{
    scenes.Register(kDebugWindowSandboxSceneName, &BuildSandbox);
}

} // namespace Hacking
