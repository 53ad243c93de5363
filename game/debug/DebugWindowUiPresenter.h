#pragma once

#include <memory>
#include <string>

#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

namespace engine {
class Button;
class Label;
class Slider;
class Toggle;
} // namespace engine

namespace GPM {
class IGamePhaseController;
}

namespace PEL::Presenter {

/// The debug window: three switches and two sliders that write straight into the run-wide
/// tunables of Core::GameSettings, and three buttons. OK resumes time, sets the phase to
/// WaitStart and reloads the active scene, so every presenter starts again with the new values;
/// close resumes time and keeps the values without a reload; clear all data resumes time, deletes
/// every stored value (the consent answer too) and reloads.
///
/// Sits on the window's template object; each window is made through the scene container, which
/// injects the phase controller.
class DebugWindowUiPresenter final : public engine::Component {
public:
    /// Takes the scene's phase controller.
    void OnInject(engine::Container& container) override;
    /// The three buttons, then the three switches (each set to its setting, then listened to).
    void OnCreate() override;
    /// The two sliders with their labels.
    void OnFirstFrame() override;
    void DumpState(nlohmann::json& out) const override;

    /// The text a slider label shows for `value`.
    static std::string ValueText(float value);

    // Scene settings. The switches may be left empty; the rest must be set.
    engine::Handle<engine::Button> _okButton;
    engine::Handle<engine::Button> _closeButton;
    engine::Handle<engine::Button> _dataClearButton;
    engine::Handle<engine::Toggle> _fingerToggle;
    engine::Handle<engine::Toggle> _jumpToggle;
    engine::Handle<engine::Toggle> _slowFallToggle;
    engine::Handle<engine::Slider> _sliderMagmaSpeed;
    engine::Handle<engine::Slider> _sliderJumpPower;
    engine::Handle<engine::Label> _textMagmaSpeed;
    engine::Handle<engine::Label> _textJumpPower;

private:
    void InitOkButton();
    void InitCloseButton();
    void InitDataClearButton();
    void InitFingerToggle();
    void InitJumpToggle();
    void InitSlowFallToggle();
    void InitMagmaSpeed();
    void InitJumpPower();
    /// Resumes time, deletes every stored value and reloads the active scene.
    void DataReset();

    void InitToggle(const engine::Handle<engine::Toggle>& toggle, bool& setting);
    void InitSlider(const engine::Handle<engine::Slider>& slider, const engine::Handle<engine::Label>& label,
                    float& setting, const char* name);
    /// Logs once that a control the window needs was not set.
    void ReportMissing(const char* name);

    std::shared_ptr<GPM::IGamePhaseController> _gamePhaseController;
};

} // namespace PEL::Presenter
