#pragma once

#include <functional>
#include <memory>

#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

namespace engine {
class Button;
class GameObject;
class Transform;
} // namespace engine

namespace PEL::Presenter {
class IStageStepper;
}

namespace Hacking::Presenter {

/// The debug controls outside the window: a button that pauses the game (time scale 0) and opens
/// a debug window, and two buttons that step to the next and the previous stage through the
/// scene's stage loop. When it is created it also shows or hides the finger pointer according to
/// Core::GameSettings::UseFingerPoint.
///
/// Every click on the open button makes another window from the template, through the scene
/// container (so the window's injected fields are filled), under `_debugWindowParent`.
class DebugWindowPresenter final : public engine::Component {
public:
    /// The window template: builds one window under `parent` and returns its root object.
    using WindowTemplate = std::function<engine::GameObject&(engine::Transform& parent)>;

    /// Keeps the scene container the windows are made through.
    void OnInject(engine::Container& container) override;
    /// The finger pointer, the stage loop, then the three buttons.
    void OnCreate() override;
    void DumpState(nlohmann::json& out) const override;

    /// The windows opened so far and still alive, oldest first.
    std::vector<engine::GameObject*> OpenWindows() const;

    // Scene settings.
    engine::Handle<engine::Button> _openWindowButton;
    engine::Handle<engine::Button> _nextStageButton;
    engine::Handle<engine::Button> _preStageButton;
    WindowTemplate _debugWindow;
    engine::Handle<engine::GameObject> _debugWindowParent;
    engine::Handle<engine::GameObject> _objFingerPointer;

private:
    void Open();
    void NextStage();
    void PreStage();
    /// The stage loop found at creation, while it lives.
    PEL::Presenter::IStageStepper* StageManager() const;

    std::weak_ptr<engine::Container> _diContainer;
    engine::Handle<engine::Component> _stageManager;
    std::vector<engine::Handle<engine::GameObject>> _windows;
};

} // namespace Hacking::Presenter
