#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/ui/RichLabel.h"
#include "game/boot/IDialog.h"

namespace QV::QVL {

/// The consent dialog: a message, the developer's links and two buttons of equal weight, agree
/// and disagree. It answers once: the first button press ends WaitConsent(); later presses only
/// change the answer a later WaitConsent() reads.
class DefaultDialog : public engine::Component, public IDialog {
public:
    static constexpr const char* JapaneseAgreeCaption = "同意する";
    static constexpr const char* JapaneseDisagreeCaption = "同意しない";

    /// The dialog's labels, as its template wires them.
    void SetLabels(engine::RichLabel* messageText, engine::RichLabel* developerText, engine::RichLabel* disagreeText,
                   engine::RichLabel* agreeText)
    {
        _messageText = messageText;
        _developerText = developerText;
        _disagreeText = disagreeText;
        _agreeText = agreeText;
    }

    /// Shows the texts; on a Japanese system the buttons read "同意しない" and "同意する",
    /// otherwise they keep the template's captions.
    void SetText(const std::string& messageText, const std::string& developerText) override;
    /// Checks for an answer every 0.1 s; completes with true for agree. Ends cancelled if the
    /// dialog goes away unanswered.
    engine::Task<bool> WaitConsent() override;

    /// The agree button's click.
    void OnAgree();
    /// The disagree button's click.
    void OnDisagree();

    bool IsSelected() const { return _isSelected; }
    bool IsAgree() const { return _isAgree; }

    void DumpState(nlohmann::json& out) const override;

private:
    bool _isSelected = false;
    bool _isAgree = false;
    engine::Handle<engine::RichLabel> _messageText;
    engine::Handle<engine::RichLabel> _developerText;
    engine::Handle<engine::RichLabel> _disagreeText;
    engine::Handle<engine::RichLabel> _agreeText;
};

} // namespace QV::QVL
