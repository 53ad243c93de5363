#pragma once

#include <memory>

#include <glm/vec3.hpp>

#include "engine/scene/Component.h"
#include "game/input/ITap.h"

namespace PEL::Presenter {

/// The one listener of the scene's tap streams. Its handlers do nothing yet: taps have no effect
/// on the game.
class TapPresenter final : public engine::Component {
public:
    /// Resolves the scene's tap streams.
    void OnInject(engine::Container& container) override;
    /// Subscribes the three handlers; the subscriptions end when the component is destroyed.
    void OnCreate() override;

private:
    void StartTap(const glm::vec3& position);
    void MoveTap(const glm::vec3& position);
    void FinishTap(const glm::vec3& position);

    std::shared_ptr<Domain::ITap> _tap;
};

} // namespace PEL::Presenter
