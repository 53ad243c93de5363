#include "app/DemoScene.h"

#include <string>

#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/PrimitiveMesh.h"
#include "engine/scene/SceneManager.h"

namespace app {
namespace {

engine::GameObject& AddShape(engine::Scene& scene, const std::string& name, engine::PrimitiveType type,
                             glm::vec3 position, glm::vec3 scale, glm::vec4 color)
{
    engine::GameObject& object = scene.CreateObject(name);
    object.transform().SetPosition(position);
    object.transform().SetLocalScale(scale);
    object.AddComponent<engine::MeshFilter>(engine::CreatePrimitiveMesh(type));
    object.AddComponent<engine::MeshRenderer>(engine::Material::Create(color));
    return object;
}

} // namespace

void RegisterDemoScene(engine::SceneManager& scenes)
{
    scenes.Register(std::string(kDemoSceneName), [](engine::Scene& scene) {
        engine::GameObject& cameraObject = scene.CreateObject("Main Camera");
        cameraObject.SetTag("MainCamera");
        cameraObject.transform().SetPosition({0.0f, 4.0f, -22.0f});
        auto& camera = cameraObject.AddComponent<engine::Camera>();
        camera.backgroundColor = {0.10f, 0.12f, 0.18f, 1.0f};

        engine::GameObject& light = scene.CreateObject("Light");
        light.transform().SetEulerAngles({50.0f, -30.0f, 0.0f});
        light.AddComponent<engine::Light>();

        AddShape(scene, "Platform", engine::PrimitiveType::Cube, {0.0f, -2.0f, 0.0f}, {10.0f, 0.6f, 3.0f},
                 {0.55f, 0.60f, 0.68f, 1.0f});
        AddShape(scene, "Ball", engine::PrimitiveType::Sphere, {-2.0f, 3.0f, 0.0f}, glm::vec3(1.5f),
                 {0.95f, 0.45f, 0.20f, 1.0f});
        AddShape(scene, "Pillar", engine::PrimitiveType::Cylinder, {2.5f, 0.0f, 0.0f}, glm::vec3(1.0f),
                 {0.30f, 0.75f, 0.55f, 1.0f});
    });
}

} // namespace app
