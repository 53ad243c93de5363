/*
 * Connects the debug buttons to the stage loop and to the window template. OnInject keeps the
 * scene container, OnCreate looks up the stage loop and subscribes to the buttons, and later
 * clicks run Open, NextStage or PreStage. Container, stage loop and windows are all held without
 * ownership, so each use checks again that its target still exists.
 */
#include "game/debug/DebugWindowPresenter.h"

#include <nlohmann/json.hpp>

#include "engine/di/Container.h"
#include "engine/loop/Engine.h"
#include "engine/platform/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Button.h"
#include "game/core/GameSettings.h"
#include "game/core/IStageStepper.h"
#include "engine/rx/ListenUntilDestroyed.h"

namespace Hacking::Presenter {

void DebugWindowPresenter::OnInject(engine::Container& container)
{
    // Held weakly so that the presenter does not prolong the container's life; Open locks it for
    // the length of one call.
    _diContainer = container.Resolve<engine::Container>();
}

void DebugWindowPresenter::OnCreate()
{
    if (engine::GameObject* pointer = _objFingerPointer.Get()) {
        // Read once here; a later change of the setting does not reach the pointer through this
        // class.
        pointer->SetActive(Core::GameSettings::UseFingerPoint);
    }

    // The stage loop: the first component of the loaded scenes that steps stages.
    engine::SceneManager& scenes = gameObject().GetScene().Manager();
    if (PEL::Presenter::IStageStepper* stepper = scenes.FindFirst<PEL::Presenter::IStageStepper>()) {
        // IStageStepper is not a Component, so a cross-cast gets the component side that the
        // handle can track. StageManager() casts back the other way.
        _stageManager = engine::Handle<engine::Component>(dynamic_cast<engine::Component*>(stepper));
    } else {
        engine::Log::Warning("DebugWindowPresenter: no stage loop in the loaded scenes; the stage buttons do nothing");
    }

    if (engine::Button* open = _openWindowButton.Get()) {
        // The callback captures this, so the presenter is passed as the owner that bounds the
        // subscription's life.
        engine::ListenUntilDestroyed(*this, *open, &engine::Button::OnClick, [this] { Open(); });
    }
    if (engine::Button* next = _nextStageButton.Get()) {
        engine::ListenUntilDestroyed(*this, *next, &engine::Button::OnClick, [this] { NextStage(); });
    }
    if (engine::Button* previous = _preStageButton.Get()) {
        engine::ListenUntilDestroyed(*this, *previous, &engine::Button::OnClick, [this] { PreStage(); });
    }
}

void DebugWindowPresenter::Open()
{
    // Nothing to open into: leave the time scale alone, or the game would stay frozen with no
    // window to close.
    const std::shared_ptr<engine::Container> container = _diContainer.lock();
    engine::GameObject* parent = _debugWindowParent.Get();
    // The message below tests the same conditions in the same order, so it names the first one
    // that failed.
    if (!container || container->IsDisposed() || !parent || !_debugWindow) {
        engine::Log::Error("DebugWindowPresenter: cannot open the debug window (" +
                           std::string(!container || container->IsDisposed() ? "no scene container"
                                       : !parent                            ? "no window parent"
                                                                            : "no window template") +
                           ")");
        return;
    }
    // Nothing in this class sets the scale back, so resuming the game is left to code outside it.
    engine::Engine::Current().SetTimeScale(0.0);
    engine::GameObject& window = container->Instantiate(
        parent->GetScene(), [this, parent](engine::Scene&) -> engine::GameObject& { return _debugWindow(parent->transform()); });
    // Dead handles are dropped only when another window opens; in between, OpenWindows filters
    // them out.
    std::erase_if(_windows, [](const engine::Handle<engine::GameObject>& handle) { return !handle; });
    _windows.emplace_back(window);
}

void DebugWindowPresenter::NextStage()
{
    if (PEL::Presenter::IStageStepper* stepper = StageManager()) {
        stepper->NextStage();
    }
}

void DebugWindowPresenter::PreStage()
{
    if (PEL::Presenter::IStageStepper* stepper = StageManager()) {
        stepper->PreStage();
    }
}

PEL::Presenter::IStageStepper* DebugWindowPresenter::StageManager() const
{
    // The cast of a null pointer gives null, so callers need one check for both a loop never found
    // and one since destroyed.
    return dynamic_cast<PEL::Presenter::IStageStepper*>(_stageManager.Get());
}

std::vector<engine::GameObject*> DebugWindowPresenter::OpenWindows() const
{
    std::vector<engine::GameObject*> open;
    for (const engine::Handle<engine::GameObject>& handle : _windows) {
        // A window waiting for destruction can still resolve through its handle, so it is excluded
        // explicitly.
        if (engine::GameObject* window = handle.Get(); window && !window->IsDestroyRequested()) {
            open.push_back(window);
        }
    }
    return open;
}

void DebugWindowPresenter::DumpState(nlohmann::json& out) const
{
    out["openWindows"] = OpenWindows().size();
    out["hasStageManager"] = StageManager() != nullptr;
}

} // namespace Hacking::Presenter
