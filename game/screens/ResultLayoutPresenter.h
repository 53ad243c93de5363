#pragma once

#include <optional>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "game/screens/ResultLayout.h"

namespace engine {
class GameObject;
class Label;
class RectTransform;
class UiGroup;
} // namespace engine

namespace PEL::Presenter {

class CreateDrawMesh;

/// Keeps the shown result screen's banner and button clear of the character and the stroke and
/// inside the safe area: placed when the screen appears, and placed again whenever the character
/// or the stroke moves under them. A screen without a character or a stroke keeps its design.
class ResultLayoutPresenter final : public engine::Component {
public:
    /// One result screen: its layer (shown while its group's alpha is above 0), banner and button.
    struct Screen {
        engine::Handle<engine::UiGroup> layer;
        engine::Handle<engine::RectTransform> banner;
        engine::Handle<engine::RectTransform> button;
    };

    /// Remembers each screen's design (sizes, places, caption sizes).
    void OnCreate() override;
    /// After the frame's movement: places the shown screen.
    void OnLateUpdate() override;
    void DumpState(nlohmann::json& out) const override;

    /// The layout the shown screen would get now, from what is on screen (tests read it).
    std::optional<ResultLayout> LayoutNow() const;

    // Scene settings.
    std::vector<Screen> _screens;
    /// The character's root and its ragdoll: whichever is drawn is kept clear.
    engine::Handle<engine::GameObject> _player;
    engine::Handle<engine::GameObject> _puppet;
    engine::Handle<CreateDrawMesh> _createDrawMesh;

private:
    struct Design {
        glm::vec2 bannerSize{0.0f};
        glm::vec2 bannerPosition{0.0f};
        glm::vec2 buttonSize{0.0f};
        glm::vec2 buttonPosition{0.0f};
        std::vector<std::pair<engine::Handle<engine::Label>, float>> captions;
    };
    void Apply(std::size_t index, const ResultLayout::Placement& placement);
    void Restore(std::size_t index);

    std::vector<Design> _designs;
    /// The screen placed last, and how.
    std::optional<std::size_t> _placed;
    ResultLayout::Placement _placement;
    glm::vec2 _placedFor{0.0f};
};

} // namespace PEL::Presenter
