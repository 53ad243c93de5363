/*
 * Adds the colour and pointer-target flag shared by graphics to scene dumps.
 */
#include "engine/ui/Graphic.h"

#include <nlohmann/json.hpp>

#include "engine/scene/SceneDump.h"

namespace engine {

void Graphic::DumpState(nlohmann::json& out) const
{
    out["color"] = ToJson(_color);
    out["pointerTarget"] = _pointerTarget;
}

} // namespace engine
