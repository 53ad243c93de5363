#pragma once

#include <glm/vec2.hpp>

#include "engine/scene/Component.h"

namespace PEL::Presenter {

/// On a UI element pinned to an edge or corner of its canvas: keeps it that far inside the safe
/// area (SafeArea) instead of the bare screen edge, whatever the screen's shape. The element's
/// anchored position when this is created is its place against the edge.
class SafeAreaInset final : public engine::Component {
public:
    void OnCreate() override;
    /// Follows the screen's shape (a resized window, a turned device).
    void OnLateUpdate() override;

private:
    glm::vec2 _designed{0.0f};
};

} // namespace PEL::Presenter
