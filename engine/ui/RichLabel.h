#pragma once

#include <string>

#include <glm/vec2.hpp>

#include "engine/loop/CallbackList.h"
#include "engine/ui/Label.h"

namespace engine {

/// A label whose text is RichText markup (bold, underline, size, line height, colour, links).
/// Links are found by the laid-out characters' cells; the UI system reports a press and release
/// on the same link through OnLinkClicked.
class RichLabel : public Label {
public:
    /// The link ID under a drawable-pixel point, or an empty string (also for inactive labels).
    std::string LinkAt(glm::vec2 screenPoint);

    /// Called with the link ID when a link is pressed and released on (while the label's groups
    /// are interactable).
    CallbackList<const std::string&>& OnLinkClicked() { return _onLinkClicked; }

protected:
    std::vector<TextRun> MakeRuns(const std::string& text) const override;

private:
    CallbackList<const std::string&> _onLinkClicked;
};

} // namespace engine
