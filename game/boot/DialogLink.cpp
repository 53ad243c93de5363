/*
 * Opens the links of a rich-text label when they are clicked. OnCreate subscribes to the label on
 * the same object, each click then passes its link to OnLinkClicked, and DumpState reports how
 * many were opened.
 */
#include "game/boot/DialogLink.h"

#include <nlohmann/json.hpp>

#include "engine/platform/Log.h"
#include "engine/platform/UrlOpener.h"
#include "engine/rx/ListenUntilDestroyed.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/RichLabel.h"

namespace QV::QVL {

// The label is looked up only here, so it must already be on the object; otherwise no click is
// ever heard.
void DialogLink::OnCreate()
{
    engine::RichLabel* label = gameObject().GetComponent<engine::RichLabel>();
    if (label == nullptr) {
        engine::Log::Error("DialogLink on \"" + gameObject().Path() + "\" has no rich-text label to take links from");
        return;
    }
    // The UI system finds the link under the pointer, on the label's canvas, at press and release.
    (void)engine::ListenUntilDestroyed(*this, *label, &engine::RichLabel::OnLinkClicked,
                                       [this](const std::string& link) { OnLinkClicked(link); });
}

void DialogLink::OnLinkClicked(const std::string& link)
{
    if (link.empty()) {
        return;
    }
    // Only a link the opener accepted raises the count.
    if (engine::UrlOpener::Open(link)) {
        ++_openedCount;
    }
}

void DialogLink::DumpState(nlohmann::json& out) const { out["openedCount"] = _openedCount; }

} // namespace QV::QVL
