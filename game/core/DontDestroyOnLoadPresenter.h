#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/SceneManager.h"

namespace Core {

/// Keeps its scene object alive across scene loads.
class DontDestroyOnLoadPresenter final : public engine::Component {
public:
    void OnCreate() override { engine::DontDestroyOnLoad(gameObject()); }
};

} // namespace Core
