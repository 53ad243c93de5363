#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/tasks/Task.h"
#include "game/boot/ConsentDialogPresenter.h"
#include "game/boot/IPrivacyTrackingConsent.h"
#include "game/boot/IPrivacyTrackingTool.h"
#include "game/boot/PrivacyTrackingDeveloperInfo.h"

namespace QV::QVL {

/// The consent flow of the boot: the stored answer, or the region request and the consent
/// dialog where the region asks for one; the answer stored; every tracking tool started with it.
/// The first instance made in a run is the run's Controller; later ones are left empty.
class PrivacyTrackingConsent : public IPrivacyTrackingConsent,
                               public std::enable_shared_from_this<PrivacyTrackingConsent> {
public:
    /// Time limit of the region request, in seconds.
    static constexpr int TrackingRequestTimeOutSec = 3;
    /// The largest region answer read; a larger one is a failed request.
    static constexpr std::size_t TrackingResponseMaxBytes = 64 * 1024;
    /// Time between two checks of the region request, in seconds.
    static constexpr double RequestCheckIntervalSec = 0.1;

    /// The region endpoint's answer. Only `message` steers the flow.
    struct TrackingResponse {
        std::optional<std::string> country_code;
        std::optional<std::string> state_name;
        std::optional<std::string> city_name;
        std::optional<std::string> postal_code;
        std::optional<std::string> message;

        /// True when `message` holds a character that is not white space.
        bool HasMessage() const;
        /// Reads an answer body: one JSON object whose five keys, where present, hold strings or
        /// null (other keys are ignored). Nothing for any other body; `error` then says why.
        static std::optional<TrackingResponse> FromJson(const std::string& body, std::string* error = nullptr);
    };

    using Tools = std::vector<std::shared_ptr<QV::PTT::IPrivacyTrackingTool>>;

    /// Makes the consent object. While Controller is empty the new object keeps the tools, the
    /// developer info and a dialog presenter for `consentDialog`, and becomes the Controller;
    /// otherwise it is left empty and Controller stays as it was.
    static std::shared_ptr<PrivacyTrackingConsent> Create(Tools privacyTrackingTools,
                                                          QV::PTT::PrivacyTrackingDeveloperInfo developerInfo,
                                                          DialogTemplate consentDialog);

    /// The run's consent controller (empty until the first Create); it stays for the whole run
    /// (the life of the current engine), and a new run starts without one.
    static std::shared_ptr<IPrivacyTrackingConsent> Controller();

    /// The consent flow; completes once the answer is stored and every tool's Init completed.
    /// `hasOptInDefaultValue` true: the answer is known from elsewhere and no dialog is shown;
    /// `optInDefaultValue` is the answer where the flow gets none. On an empty (not controller)
    /// object it logs a warning and completes at once without touching anything.
    engine::Task<void> Initialize(bool hasOptInDefaultValue, bool optInDefaultValue);

    /// Switch every tool, in order. They store nothing.
    void OptIn() override;
    void OptOut() override;

    bool IsController() const { return _isController; }
    const Tools& PrivacyTrackingTools() const { return _privacyTrackingTools; }

    /// Not for direct use: Create() makes instances.
    struct Key {
        explicit Key() = default;
    };
    explicit PrivacyTrackingConsent(Key) {}

private:
    engine::Task<void> RunFlow(bool hasOptInDefaultValue, bool optInDefaultValue);
    /// Sends the region request and waits for it; nothing when it failed.
    engine::Task<std::optional<TrackingResponse>> RequestRegion();

    Tools _privacyTrackingTools;
    std::unique_ptr<ConsentDialogPresenter> _dialogPresenter;
    QV::PTT::PrivacyTrackingDeveloperInfo _developerInfo;
    bool _isController = false;
};

} // namespace QV::QVL
