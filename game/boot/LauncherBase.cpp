#include "game/boot/LauncherBase.h"

#include <nlohmann/json.hpp>

#include "game/boot/Launcher.h"
#include "game/boot/PrivacyTrackingConsent.h"

namespace QV::QVL {

std::shared_ptr<QV::ATT::IAtt> LauncherBase::GetAtt() { return std::make_shared<DummyAtt>(); }

std::vector<std::shared_ptr<QV::PTT::IPrivacyTrackingTool>> LauncherBase::GetPrivacyTrackingTools() { return {}; }

void LauncherBase::Initialize()
{
    auto tools = GetPrivacyTrackingTools();
    auto consent = PrivacyTrackingConsent::Create(std::move(tools), _developerInfo, _consentDialogTemplate);
    auto att = GetAtt();
    auto launcher = std::make_shared<Launcher>(std::move(att), std::move(consent));
    // The launcher's sequence may outlive this component (the boot scene goes with the load it
    // starts): the callback reaches it through a handle.
    engine::Handle<LauncherBase> self(this);
    launcher->Initialize([self] {
        if (LauncherBase* base = self.Get()) {
            base->_isInitialized = true;
            base->OnInitialized();
        }
    });
}

void LauncherBase::DumpState(nlohmann::json& out) const
{
    out["initialized"] = _isInitialized;
    out["developerName"] = _developerInfo.Name();
    out["domain"] = _developerInfo.Domain();
}

} // namespace QV::QVL
