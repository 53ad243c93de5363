/*
 * Supplies a label's styled runs by parsing its markup, and finds links by mapping a screen point
 * back into the space the text is laid out in.
 */
#include "engine/ui/RichLabel.h"

#include "engine/scene/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RichText.h"

namespace engine {

std::vector<TextRun> RichLabel::MakeRuns(const std::string& text) const { return RichText::Parse(text); }

std::string RichLabel::LinkAt(glm::vec2 screenPoint)
{
    if (!IsActiveAndEnabled()) {
        return {};
    }
    const UiSpace space = RectTransform::SpaceOf(gameObject());
    // Without a positive scale, screen points cannot be mapped back.
    if (space.pixelScale.x <= 0.0f || space.pixelScale.y <= 0.0f) {
        return {};
    }
    return LayoutIn(space).LinkAt(space.ToLocal(screenPoint));
}

} // namespace engine
