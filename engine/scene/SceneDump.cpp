/*
 * Turns the loaded scenes into JSON for inspection. DumpScenes writes the totals and walks each
 * scene's objects, DumpObject writes one object, and each component adds its own state through
 * DumpState. Objects form a flat list in creation order, with the hierarchy readable from "path"
 * alone.
 */
#include "engine/scene/SceneDump.h"

#include "engine/scene/SceneManager.h"

namespace engine {

nlohmann::json ToJson(const glm::vec2& v) { return nlohmann::json::array({v.x, v.y}); }
nlohmann::json ToJson(const glm::vec3& v) { return nlohmann::json::array({v.x, v.y, v.z}); }
nlohmann::json ToJson(const glm::vec4& v) { return nlohmann::json::array({v.x, v.y, v.z, v.w}); }
// Written as x, y, z, w; a reader that rebuilds it with glm's four-value constructor must pass w
// first.
nlohmann::json ToJson(const glm::quat& q) { return nlohmann::json::array({q.x, q.y, q.z, q.w}); }

nlohmann::json DumpObject(const GameObject& object)
{
    nlohmann::json out;
    const Transform& t = object.transform();
    out["path"] = object.Path();
    out["name"] = object.Name();
    out["tag"] = object.Tag();
    out["layer"] = object.Layer();
    out["activeSelf"] = object.ActiveSelf();
    out["activeInHierarchy"] = object.ActiveInHierarchy();
    out["position"] = ToJson(t.Position());
    out["rotation"] = ToJson(t.Rotation());
    out["eulerAngles"] = ToJson(t.EulerAngles());
    out["scale"] = ToJson(t.LossyScale());
    out["localPosition"] = ToJson(t.LocalPosition());
    out["components"] = nlohmann::json::array();
    // Goes through the raw list, so a component waiting to be destroyed still shows up, unlike in
    // GetComponent.
    for (const auto& component : object.Components()) {
        nlohmann::json entry;
        entry["type"] = component->TypeName();
        entry["enabled"] = component->Enabled();
        nlohmann::json state = nlohmann::json::object();
        component->DumpState(state);
        // A component that writes nothing gets no "state" key at all.
        if (!state.empty()) {
            entry["state"] = std::move(state);
        }
        out["components"].push_back(std::move(entry));
    }
    return out;
}

nlohmann::json DumpScenes(const SceneManager& scenes)
{
    nlohmann::json out;
    // Null when no scene is active.
    out["activeScene"] = scenes.ActiveScene() ? nlohmann::json(scenes.ActiveScene()->Name()) : nlohmann::json();
    // The three totals cover the whole process, so they can exceed what the scenes below list.
    out["liveObjects"] = Object::LiveCount();
    out["liveGameObjects"] = GameObject::LiveCount();
    out["liveComponents"] = Component::LiveCount();
    out["scenes"] = nlohmann::json::array();
    for (const Scene* scene : scenes.LoadedScenes()) {
        nlohmann::json entry;
        entry["name"] = scene->Name();
        entry["objects"] = nlohmann::json::array();
        for (const auto& object : scene->Objects()) {
            entry["objects"].push_back(DumpObject(*object));
        }
        out["scenes"].push_back(std::move(entry));
    }
    return out;
}

} // namespace engine
