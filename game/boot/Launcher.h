#pragma once

#include <functional>
#include <memory>

#include "engine/tasks/Task.h"
#include "game/boot/IAtt.h"
#include "game/boot/PrivacyTrackingConsent.h"

namespace QV::QVL {

/// The boot sequence: the launch-parameter check, then the ATT prompt where the platform asks
/// for one and the consent flow, then the completion callback. It keeps itself alive while the
/// sequence runs.
class Launcher : public std::enable_shared_from_this<Launcher> {
public:
    /// `attRequired` tells whether ATT is asked for; empty: the platform's answer.
    Launcher(std::shared_ptr<QV::ATT::IAtt> att, std::shared_ptr<PrivacyTrackingConsent> privacyTrackingConsent,
             std::function<bool()> attRequired = {})
        : _att(std::move(att)), _privacyTrackingConsent(std::move(privacyTrackingConsent)),
          _attRequired(std::move(attRequired))
    {
    }

    /// Fire and forget: runs the sequence and calls `onCompleted` after it completed. Returns when
    /// the sequence first waits, or after `onCompleted` if nothing had to wait. A step that fails
    /// is logged as an error and `onCompleted` still runs, so that the game starts; a sequence
    /// cancelled because the run ends calls nothing.
    void Initialize(std::function<void()> onCompleted);

private:
    engine::Task<void> Run(std::function<void()> onCompleted);
    /// The ATT prompt where required, then the consent flow.
    engine::Task<void> Initialize();
    /// Creates the surviving "UrlParameterHandler" object and runs its check. A bridge that
    /// fails is logged and the boot goes on.
    void InstantiateUrlParameterHandler();

    std::shared_ptr<QV::ATT::IAtt> _att;
    std::shared_ptr<PrivacyTrackingConsent> _privacyTrackingConsent;
    std::function<bool()> _attRequired;
};

} // namespace QV::QVL
