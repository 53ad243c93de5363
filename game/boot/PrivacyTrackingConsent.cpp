#include "game/boot/PrivacyTrackingConsent.h"

#include <algorithm>
#include <cstdint>

#include "engine/loop/Engine.h"
#include "engine/net/HttpRequest.h"
#include "engine/platform/Log.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/tasks/Tasks.h"
#include "game/boot/PrivacyTrackingConsentPrefs.h"
#include "game/flow/EngineStore.h"

namespace QV::QVL {
namespace {

/// The run's controller. A run is one engine's life (a process runs one), so a slot filled in an
/// earlier run reads as empty.
std::shared_ptr<PrivacyTrackingConsent>& ControllerSlot()
{
    static std::shared_ptr<PrivacyTrackingConsent> controller;
    static std::uint64_t filledInRun = 0;
    const engine::Engine* running = engine::Engine::TryCurrent();
    const std::uint64_t run = running ? running->RunNumber() : 0;
    if (run != filledInRun) {
        controller.reset();
        filledInRun = run;
    }
    return controller;
}

using Prefs = QV::PTT::PrivacyTrackingConsentPrefs;

} // namespace

std::shared_ptr<PrivacyTrackingConsent> PrivacyTrackingConsent::Create(Tools privacyTrackingTools,
                                                                      QV::PTT::PrivacyTrackingDeveloperInfo developerInfo,
                                                                      DialogTemplate consentDialog)
{
    auto consent = std::make_shared<PrivacyTrackingConsent>(Key{});
    if (ControllerSlot()) {
        return consent;
    }
    consent->_privacyTrackingTools = std::move(privacyTrackingTools);
    consent->_developerInfo = std::move(developerInfo);
    consent->_dialogPresenter = std::make_unique<ConsentDialogPresenter>(std::move(consentDialog));
    consent->_isController = true;
    ControllerSlot() = consent;
    return consent;
}

std::shared_ptr<IPrivacyTrackingConsent> PrivacyTrackingConsent::Controller() { return ControllerSlot(); }

engine::Task<void> PrivacyTrackingConsent::Initialize(bool hasOptInDefaultValue, bool optInDefaultValue)
{
    if (!_isController) {
        engine::Log::Warning("#QVL: this PrivacyTrackingConsent is not the run's controller; its consent flow "
                             "is skipped (the flow runs once per run)");
        return []() -> engine::Task<void> { co_return; }();
    }
    return RunFlow(hasOptInDefaultValue, optInDefaultValue);
}

engine::Task<void> PrivacyTrackingConsent::RunFlow(bool hasOptInDefaultValue, bool optInDefaultValue)
{
    const std::shared_ptr<PrivacyTrackingConsent> self = shared_from_this();
    bool answer = optInDefaultValue;
    if (Prefs::ConsentDialogShown()) {
        answer = Prefs::TrackingApproved();
    } else {
        bool answered = false;
        const std::optional<TrackingResponse> response = co_await self->RequestRegion();
        if (response) {
            if (!hasOptInDefaultValue && response->HasMessage()) {
                const std::string text = self->_developerInfo.ApplyDeveloperInfoToDialogFormatText(*response->message);
                std::string failure;
                try {
                    answer = co_await self->_dialogPresenter->ShowDialog(text, self->_developerInfo.GetDeveloperLinksText());
                } catch (const engine::OperationCancelledError&) {
                    throw;
                } catch (...) {
                    failure = engine::DescribeException(std::current_exception());
                }
                if (failure.empty()) {
                    answered = true;
                } else {
                    // No answer was given: as after a failed request, the next launch asks again.
                    answer = optInDefaultValue;
                    engine::Log::Error("#QVL: the consent dialog could not be shown (" + failure +
                                       "); tracking follows the default answer");
                }
            } else if (response->HasMessage()) {
                // The answer is known from elsewhere: the dialog counts as shown.
                answered = true;
            }
        }
        // "Answered" and the answer reach the file in one commit: a process ended between two
        // saves would leave a refusal marked answered but not stored, and every later launch
        // would opt in without asking.
        const engine::PreferenceStore::Transaction together(SDM::EngineStore());
        if (answered) {
            Prefs::ActivateConsentDialogShown();
        }
        if (answer) {
            Prefs::ApproveTracking();
        } else {
            Prefs::DisapproveTracking();
        }
    }

    std::vector<engine::Task<void>> started;
    started.reserve(self->_privacyTrackingTools.size());
    for (const auto& tool : self->_privacyTrackingTools) {
        started.push_back(tool->Init(answer));
    }
    co_await engine::WhenAll(started);
}

engine::Task<std::optional<PrivacyTrackingConsent::TrackingResponse>> PrivacyTrackingConsent::RequestRegion()
{
    engine::HttpRequest::Options options;
    options.timeoutSeconds = TrackingRequestTimeOutSec;
    options.maxBodyBytes = TrackingResponseMaxBytes;
    options.caFile = _developerInfo.RegionCaFile();
    const std::shared_ptr<engine::HttpRequest> request = engine::HttpRequest::Get(_developerInfo.TrackingUrl(), options);
    while (true) {
        request->Poll();
        if (request->IsDone()) {
            break;
        }
        // The last check falls on the time limit rather than up to a whole interval after it, so
        // that a request that never ends gives the fallback at 3 s, not 3.1 s.
        co_await engine::Delay(std::min(RequestCheckIntervalSec, request->SecondsLeft()), engine::DelayTime::Unscaled);
    }
    if (request->GetState() != engine::HttpRequest::State::Succeeded) {
        engine::Log::Info("#QVL: the region request failed (" + request->Error() +
                          "); tracking follows the default answer and the next launch asks again");
        co_return std::nullopt;
    }
    std::string why;
    std::optional<TrackingResponse> response = TrackingResponse::FromJson(request->Body(), &why);
    if (!response) {
        engine::Log::Warning("#QVL: the region answer could not be read (" + why +
                          "); tracking follows the default answer and the next launch asks again");
    }
    co_return response;
}

void PrivacyTrackingConsent::OptIn()
{
    for (const auto& tool : _privacyTrackingTools) {
        tool->OptIn();
    }
}

void PrivacyTrackingConsent::OptOut()
{
    for (const auto& tool : _privacyTrackingTools) {
        tool->OptOut();
    }
}

} // namespace QV::QVL
