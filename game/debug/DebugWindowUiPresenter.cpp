/*
 * Connects the debug window's controls to the static game settings and to the engine. Each control
 * is fetched from its handle, shows the current setting, and gets a listener that writes changes
 * straight back through a reference, so there is no apply step. Buttons and switches are set up on
 * creation, sliders on the first frame. The listeners are tied to this component and go away with
 * it. Each button handler begins by putting the time scale back to 1; nothing here lowers it, so
 * pausing is up to whoever opens the window.
 */
#include "game/debug/DebugWindowUiPresenter.h"

#include <cstdio>

#include <nlohmann/json.hpp>

#include "engine/di/Container.h"
#include "engine/loop/Engine.h"
#include "engine/platform/Log.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Toggle.h"
#include "game/core/ActiveSceneReload.h"
#include "game/core/GameSettings.h"
#include "game/core/IGamePhaseController.h"
#include "game/core/PelorinGamePhase.h"
#include "engine/rx/ListenUntilDestroyed.h"
#include "game/flow/EngineStore.h"

namespace PEL::Presenter {
void DebugWindowUiPresenter::OnInject(engine::Container& container)
{
    // Kept as a shared pointer and tested at the click, not here: without a controller, OK still
    // resumes time and reloads.
    _gamePhaseController = container.Resolve<GPM::IGamePhaseController>();
}

// These calls do not depend on one another, as each handles a control of its own, but the handles
// must be set before this hook runs.
void DebugWindowUiPresenter::OnCreate()
{
    InitOkButton();
    InitCloseButton();
    InitDataClearButton();
    InitFingerToggle();
    InitJumpToggle();
    InitSlowFallToggle();
}

// Until this runs the sliders have no listener, and the template's value labels are still empty.
void DebugWindowUiPresenter::OnFirstFrame()
{
    InitMagmaSpeed();
    InitJumpPower();
}

std::string DebugWindowUiPresenter::ValueText(float value)
{
    char text[32];
    // Rounds for display only: a setting of 1.237 shows as 1.24 and keeps its full value. Text
    // beyond the buffer would be cut, not overrun.
    std::snprintf(text, sizeof text, "%.2f", static_cast<double>(value));
    return text;
}

void DebugWindowUiPresenter::InitOkButton()
{
    engine::Button* button = _okButton.Get();
    // A missing button costs only its own function; the setup of the other controls goes on.
    if (!button) {
        ReportMissing("_okButton");
        return;
    }
    // Capturing the bare this is sound because the listener is removed when this component is
    // destroyed.
    engine::ListenUntilDestroyed(*this, *button, &engine::Button::OnClick, [this] {
        // The time scale belongs to the engine, not to the scene, so destroying the window or
        // reloading does not by itself restore it.
        engine::Engine::Current().SetTimeScale(1.0);
        if (_gamePhaseController) {
            _gamePhaseController->SetPhase(Definition::PelorinGamePhase::WaitStart);
        }
        Util::ReloadActiveScene();
        // Destruction is deferred to the end of the frame, so this component is still alive while
        // its own handler finishes. The object is the window's root, so everything under it goes
        // too.
        engine::Destroy(gameObject());
    });
}

void DebugWindowUiPresenter::InitCloseButton()
{
    engine::Button* button = _closeButton.Get();
    if (!button) {
        ReportMissing("_closeButton");
        return;
    }
    // Closing is not a cancel: the switches and sliders wrote their values when they were moved,
    // and nothing here puts the old ones back.
    engine::ListenUntilDestroyed(*this, *button, &engine::Button::OnClick, [this] {
        engine::Engine::Current().SetTimeScale(1.0);
        engine::Destroy(gameObject());
    });
}

void DebugWindowUiPresenter::InitDataClearButton()
{
    engine::Button* button = _dataClearButton.Get();
    if (!button) {
        ReportMissing("_dataClearButton");
        return;
    }
    // Unlike the other two buttons, this one does not destroy the window itself; the window goes
    // when the scene it was built in is reloaded.
    engine::ListenUntilDestroyed(*this, *button, &engine::Button::OnClick, [this] { DataReset(); });
}

// The setting goes in by reference and its listener keeps that reference after the call returns.
// It must therefore outlive the window, as these static settings do; a local variable would
// dangle.
void DebugWindowUiPresenter::InitFingerToggle() { InitToggle(_fingerToggle, Core::GameSettings::UseFingerPoint); }
void DebugWindowUiPresenter::InitJumpToggle() { InitToggle(_jumpToggle, Core::GameSettings::Jump); }
void DebugWindowUiPresenter::InitSlowFallToggle() { InitToggle(_slowFallToggle, Core::GameSettings::SlowFall); }

void DebugWindowUiPresenter::InitMagmaSpeed()
{
    InitSlider(_sliderMagmaSpeed, _textMagmaSpeed, Core::GameSettings::MagmaSpeed, "_sliderMagmaSpeed");
}

void DebugWindowUiPresenter::InitJumpPower()
{
    InitSlider(_sliderJumpPower, _textJumpPower, Core::GameSettings::JumpPower, "_sliderJumpPower");
}

void DebugWindowUiPresenter::InitToggle(const engine::Handle<engine::Toggle>& handle, bool& setting)
{
    // A switch left out of the window is skipped.
    engine::Toggle* toggle = handle.Get();
    if (!toggle) {
        return;
    }
    // Set before the listener is added, so showing the current state does not run the callback
    // below.
    toggle->SetIsOn(setting);
    engine::ListenUntilDestroyed(*this, *toggle, &engine::Toggle::OnValueChanged,
                                  [&setting](bool on) { setting = on; });
}

void DebugWindowUiPresenter::InitSlider(const engine::Handle<engine::Slider>& sliderHandle,
                                        const engine::Handle<engine::Label>& labelHandle, float& setting,
                                        const char* name)
{
    engine::Slider* slider = sliderHandle.Get();
    // Returns before the label is touched, so without its slider the label stays empty too.
    if (!slider) {
        ReportMissing(name);
        return;
    }
    // The label shows the setting, not the slider's position. With a lava setting of 12 and a
    // slider that ends at 10, it reads 12.00 until the slider is moved. A missing label is not
    // reported, and the slider works without it.
    if (engine::Label* label = labelHandle.Get()) {
        label->SetText(ValueText(setting));
    }
    // Without notifying: the slider's range may clamp what it shows, but opening the window
    // alone must not change a setting.
    slider->SetValueWithoutNotify(setting);
    // The label's handle is copied into the callback and looked up again at each change, so a
    // label destroyed earlier is skipped. The setting is held by reference, so the write reaches
    // the game directly.
    engine::ListenUntilDestroyed(*this, *slider, &engine::Slider::OnValueChanged,
                                  [&setting, labelHandle](float value) {
                                      setting = value;
                                      if (engine::Label* label = labelHandle.Get()) {
                                          label->SetText(ValueText(setting));
                                      }
                                  });
}

void DebugWindowUiPresenter::DataReset()
{
    engine::Engine::Current().SetTimeScale(1.0);
    engine::PreferenceStore& store = SDM::EngineStore();
    // Deleting comes before the reload, so the scene that starts next finds no stored values and
    // falls back to its defaults. The tunables in Core::GameSettings are variables in memory and
    // are not reset here.
    store.DeleteAll();
    // Committed at once: a player who clears the data and then closes the game must not find the
    // old values again. A failed save is logged by the store and stays pending.
    (void)store.Save();
    engine::Log::Info("DebugWindow: every stored value was deleted");
    Util::ReloadActiveScene();
}

void DebugWindowUiPresenter::ReportMissing(const char* name)
{
    // Starting with a std::string makes the whole chain a string concatenation; the object's path
    // tells which window in the scene is incomplete.
    engine::Log::Error(std::string("DebugWindowUiPresenter on \"") + gameObject().Path() + "\": " + name +
                       " is not set; that control does nothing");
}

void DebugWindowUiPresenter::DumpState(nlohmann::json& out) const
{
    // False here means that OK will skip the phase change.
    out["hasPhaseController"] = _gamePhaseController != nullptr;
}

} // namespace PEL::Presenter
