#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <nlohmann/json.hpp>

#include "engine/input/ReplayScript.h"
#include "engine/input/ScriptedPointerSource.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Camera.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneDump.h"
#include "engine/scene/SceneManager.h"
#include "game/drawing/CreateDrawMesh.h"
#include "tests/support/TestSupport.h"

namespace drawing_test {

using PEL::Presenter::CreateDrawMesh;
using LineType = CreateDrawMesh::LineType;

/// A headless drawing scene: a main camera at z = -10 looking along +z at the drawing plane, a
/// physics world stepped by the frame loop and a drawer on its own object. The pointer is played
/// from world points through the camera, as a replay plays it.
class DrawingScene : public ::testing::Test {
public:
    /// One frame of the scripted pointer at a world point.
    struct Step {
        enum Kind { Down, Held, Up, Tap } kind;
        glm::vec2 world;
    };

protected:
    DrawingScene() : scene(context.CreateScene("Draw"))
    {
        context.engine.SetPhysics(&world);
        engine::GameObject& camera = scene.CreateObject("Main Camera");
        camera.SetTag("MainCamera");
        camera.transform().SetPosition({0.0f, 0.0f, -10.0f});
        camera.AddComponent<engine::Camera>();
        drawer = &scene.CreateObject("Drawer").AddComponent<CreateDrawMesh>();
    }
    ~DrawingScene() override
    {
        context.engine.SetPointerSource(nullptr);
    }

    /// Sets the drawer's line type, radius and flags (a failure fails the test).
    void Configure(LineType type, float radius, bool useCollider = false, bool useRigidbody = false,
                   int angleSegments = -1)
    {
        CreateDrawMesh::Settings settings = drawer->GetSettings();
        settings.lineType = type;
        settings.radius = radius;
        settings.useCollider = useCollider;
        settings.useRigidbody = useRigidbody;
        settings.angleSegments = angleSegments > 0 ? angleSegments : (type == LineType::Square3D ? 4 : 8);
        std::string error;
        ASSERT_TRUE(drawer->Configure(settings, &error)) << error;
    }

    /// A static box on `layer` tagged `tag`.
    engine::GameObject& Box(const std::string& name, glm::vec3 position, glm::vec3 size, int layer = 0,
                            const std::string& tag = "Untagged")
    {
        engine::GameObject& object = scene.CreateObject(name);
        object.transform().SetPosition(position);
        object.AddComponent<engine::BoxCollider>().SetSize(size);
        object.SetLayer(layer);
        object.SetTag(tag);
        return object;
    }

    /// Draws a stroke by calls (no pointer): Down on the first point, Stay on the others, and Up
    /// when `finish` is set.
    void Draw(const std::vector<glm::vec3>& points, bool finish = true)
    {
        drawer->Down(points.front());
        for (std::size_t i = 1; i < points.size(); ++i) {
            drawer->Stay(points[i]);
        }
        if (finish) {
            drawer->Up();
        }
    }

    // --- the scripted pointer ---------------------------------------------------------------------
    /// Plays one pointer step per frame from the next frame on, then runs two more frames.
    void Play(const std::vector<Step>& steps)
    {
        std::vector<engine::ReplayEvent> events;
        std::int64_t frame = context.GetClock().frameCount + 1;
        for (const Step& step : steps) {
            auto add = [&](engine::ReplayEvent::Kind kind) {
                engine::ReplayEvent event;
                event.frame = frame;
                event.kind = kind;
                event.world = true;
                event.point = step.world;
                events.push_back(event);
            };
            switch (step.kind) {
            case Step::Down:
                add(engine::ReplayEvent::Kind::PointerDown);
                break;
            case Step::Held:
                add(engine::ReplayEvent::Kind::PointerHeld);
                break;
            case Step::Up:
                add(engine::ReplayEvent::Kind::PointerUp);
                break;
            case Step::Tap:
                add(engine::ReplayEvent::Kind::PointerDown);
                add(engine::ReplayEvent::Kind::PointerUp);
                break;
            }
            ++frame;
        }
        pointer = std::make_unique<engine::ScriptedPointerSource>(events, [](glm::vec2 world) {
            const glm::vec3 screen = engine::Camera::Main()->WorldToScreenPoint({world.x, world.y, 0.0f});
            return glm::vec2(screen.x, screen.y);
        });
        context.engine.SetPointerSource(pointer.get());
        context.Step(static_cast<std::int64_t>(steps.size()) + 2);
    }

    // --- the dump ---------------------------------------------------------------------------------
    /// The dump of every object of the scene.
    std::vector<nlohmann::json> Objects()
    {
        const nlohmann::json dump = engine::DumpScenes(context.engine.Scenes());
        for (const nlohmann::json& entry : dump["scenes"]) {
            if (entry["name"] == "Draw") {
                return std::vector<nlohmann::json>(entry["objects"].begin(), entry["objects"].end());
            }
        }
        return {};
    }
    /// The dumped state of the first component of `type` on the object at `path`.
    static nlohmann::json State(const nlohmann::json& object, const std::string& type)
    {
        for (const nlohmann::json& component : object["components"]) {
            if (component["type"] == type) {
                return component.value("state", nlohmann::json::object());
            }
        }
        return nullptr;
    }
    /// The drawer's dumped state.
    nlohmann::json DrawerState()
    {
        for (const nlohmann::json& object : Objects()) {
            if (object["path"] == "Drawer") {
                return State(object, "CreateDrawMesh");
            }
        }
        return nullptr;
    }
    /// The dumped drawn objects ("DrawMesh" children of the drawer).
    std::vector<nlohmann::json> DrawnObjects()
    {
        std::vector<nlohmann::json> found;
        for (const nlohmann::json& object : Objects()) {
            if (object["path"] == "Drawer/DrawMesh") {
                found.push_back(object);
            }
        }
        return found;
    }

    /// The mesh on the drawn object of the last stroke.
    engine::Mesh* DrawnMesh() const
    {
        engine::GameObject* object = drawer->MeshObject();
        auto* filter = object ? object->GetComponent<engine::MeshFilter>() : nullptr;
        return filter ? filter->GetMesh().get() : nullptr;
    }

    test::SceneTestContext context;
    engine::PhysicsWorld world;
    engine::Scene& scene;
    CreateDrawMesh* drawer = nullptr;
    std::unique_ptr<engine::ScriptedPointerSource> pointer;
    test::LogCapture logs;
};

} // namespace drawing_test
