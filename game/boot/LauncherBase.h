#pragma once

#include <memory>
#include <vector>

#include "engine/scene/Component.h"
#include "game/boot/ConsentDialogPresenter.h"
#include "game/boot/IAtt.h"
#include "game/boot/IPrivacyTrackingTool.h"
#include "game/boot/PrivacyTrackingDeveloperInfo.h"

namespace QV::QVL {

/// The launcher of the boot scene, knowing nothing of the game: builds the consent object with
/// the tools and the ATT prompt its subclass gives, runs the boot sequence and calls
/// OnInitialized() once it has completed.
class LauncherBase : public engine::Component {
public:
    /// The boot scene's settings (set by its builder, before the creation hook).
    void SetDeveloperInfo(QV::PTT::PrivacyTrackingDeveloperInfo developerInfo) { _developerInfo = std::move(developerInfo); }
    void SetConsentDialogTemplate(DialogTemplate consentDialogTemplate)
    {
        _consentDialogTemplate = std::move(consentDialogTemplate);
    }
    const QV::PTT::PrivacyTrackingDeveloperInfo& DeveloperInfo() const { return _developerInfo; }

    /// Whether OnInitialized() ran (for the dump).
    bool IsInitialized() const { return _isInitialized; }
    void DumpState(nlohmann::json& out) const override;

protected:
    /// The ATT prompt (default: one that answers false at once).
    virtual std::shared_ptr<QV::ATT::IAtt> GetAtt();
    /// The tracking tools, started in this order (default: none).
    virtual std::vector<std::shared_ptr<QV::PTT::IPrivacyTrackingTool>> GetPrivacyTrackingTools();
    /// Called once, when the boot sequence has completed (default: nothing).
    virtual void OnInitialized() {}

    /// Builds the objects and starts the sequence; returns when it first waits (or after
    /// OnInitialized() when nothing had to wait).
    void Initialize();

private:
    class DummyAtt : public QV::ATT::IAtt {
    public:
        engine::Task<bool> ShowAtt() override { co_return false; }
    };

    QV::PTT::PrivacyTrackingDeveloperInfo _developerInfo;
    DialogTemplate _consentDialogTemplate;
    bool _isInitialized = false;
};

} // namespace QV::QVL
