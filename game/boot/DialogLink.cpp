#include "game/boot/DialogLink.h"

#include <nlohmann/json.hpp>

#include "engine/platform/Log.h"
#include "engine/platform/UrlOpener.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/RichLabel.h"

namespace QV::QVL {

void DialogLink::OnCreate()
{
    engine::RichLabel* label = gameObject().GetComponent<engine::RichLabel>();
    if (label == nullptr) {
        engine::Log::Error("DialogLink on \"" + gameObject().Path() + "\" has no rich-text label to take links from");
        return;
    }
    _label = label;
    // The UI system finds the link under the pointer, on the label's canvas, at press and release.
    _subscription = label->OnLinkClicked().Add([this](const std::string& link) { OnLinkClicked(link); });
}

void DialogLink::OnDestroy()
{
    if (auto* label = _label.Get(); label != nullptr && _subscription != 0) {
        label->OnLinkClicked().Remove(_subscription);
    }
    _subscription = 0;
}

void DialogLink::OnLinkClicked(const std::string& link)
{
    if (link.empty()) {
        return;
    }
    if (engine::UrlOpener::Open(link)) {
        ++_openedCount;
    }
}

void DialogLink::DumpState(nlohmann::json& out) const { out["openedCount"] = _openedCount; }

} // namespace QV::QVL
