/*
 * Joins the dialog's buttons to the coroutine that waits for them through two flags: a click sets
 * both, and WaitConsent() polls one and returns the other.
 */
#include "game/boot/DefaultDialog.h"

#include <nlohmann/json.hpp>

#include "engine/platform/SystemLanguage.h"
#include "engine/tasks/Tasks.h"

namespace QV::QVL {

void DefaultDialog::SetText(const std::string& messageText, const std::string& developerText)
{
    if (auto* label = _messageText.Get()) {
        label->SetText(messageText);
    }
    if (auto* label = _developerText.Get()) {
        label->SetText(developerText);
    }
    // Runs only for Japanese, so the template's captions serve every other language.
    if (engine::SystemLanguage::IsJapanese()) {
        if (auto* label = _disagreeText.Get()) {
            label->SetText(JapaneseDisagreeCaption);
        }
        if (auto* label = _agreeText.Get()) {
            label->SetText(JapaneseAgreeCaption);
        }
    }
}

engine::Task<bool> DefaultDialog::WaitConsent()
{
    engine::Handle<DefaultDialog> self(this);
    // Destroying the dialog cancels the delay through this token, so the loop does not go on to
    // read the flags of a dialog that is gone.
    const engine::CancellationToken token = engine::TokenOnDestroy(*this);
    // An answer already given returns without any delay; a press 0.25 s into the wait is noticed
    // at about 0.3 s.
    while (!self->_isSelected) {
        // Unscaled: a paused game clock must not hold the answer back.
        co_await engine::Delay(0.1, engine::DelayTime::Unscaled, token);
    }
    co_return self->_isAgree;
}

void DefaultDialog::OnAgree()
{
    _isSelected = true;
    _isAgree = true;
}

void DefaultDialog::OnDisagree()
{
    _isSelected = true;
    _isAgree = false;
}

void DefaultDialog::DumpState(nlohmann::json& out) const
{
    out["isSelected"] = _isSelected;
    out["isAgree"] = _isAgree;
}

} // namespace QV::QVL
