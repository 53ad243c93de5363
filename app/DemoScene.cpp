#include "app/DemoScene.h"

#include <string>

#include "engine/loop/Engine.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/Primitive.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "engine/ui/Slider.h"
#include "engine/ui/UiFactory.h"
#include "engine/ui/UiSystem.h"

namespace app {
namespace {

const glm::vec4 kColors[] = {{0.95f, 0.45f, 0.20f, 1.0f}, {0.30f, 0.75f, 0.55f, 1.0f}, {0.35f, 0.55f, 0.95f, 1.0f},
                             {0.95f, 0.80f, 0.25f, 1.0f}, {0.80f, 0.40f, 0.85f, 1.0f}};

/// Drops a body where the pointer presses (outside the UI), or at the top when the button is
/// clicked; the slider sets the size of the next body. Bodies that fall off are removed.
class DemoDropper final : public engine::Component {
public:
    engine::Handle<engine::Label> countLabel;
    engine::Handle<engine::Slider> sizeSlider;

    void Drop(glm::vec3 position)
    {
        const float size = sizeSlider ? sizeSlider->Value() : 1.0f;
        const engine::PrimitiveType type = _dropped % 2 == 0 ? engine::PrimitiveType::Cube : engine::PrimitiveType::Sphere;
        engine::GameObject& body = engine::CreatePrimitive(
            gameObject().GetScene(), type, "Body" + std::to_string(_dropped),
            engine::Material::Create(kColors[_dropped % std::size(kColors)]), position);
        body.transform().SetLocalScale(glm::vec3(size));
        body.transform().SetEulerAngles({0.0f, 0.0f, 17.0f * static_cast<float>(_dropped)});
        body.AddComponent<engine::Rigidbody>().SetMass(size * size * size);
        _bodies.emplace_back(body);
        ++_dropped;
        UpdateLabel();
    }

    void OnFirstFrame() override { UpdateLabel(); }

    void OnUpdate() override
    {
        const engine::PointerState& pointer = engine::Engine::Current().Pointer();
        engine::UiSystem* ui = engine::UiSystem::Current();
        if (pointer.pressed && !(ui && ui->IsPointerOverUi(pointer.position))) {
            if (engine::Camera* camera = engine::Camera::Main()) {
                const glm::vec3 camera3 = camera->transform().Position();
                glm::vec3 world = camera->ScreenToWorldPoint(pointer.position.x, pointer.position.y, -camera3.z);
                world.z = 0.0f;
                Drop(world);
            }
        }
        // Bodies that fell off the platform go.
        std::erase_if(_bodies, [](engine::Handle<engine::GameObject>& body) {
            if (!body) {
                return true;
            }
            if (body->transform().Position().y < -30.0f) {
                engine::Destroy(*body);
                return true;
            }
            return false;
        });
    }

private:
    void UpdateLabel()
    {
        if (countLabel) {
            countLabel->SetText("Bodies: " + std::to_string(_bodies.size()) + "   Size: " +
                                std::to_string(static_cast<int>((sizeSlider ? sizeSlider->Value() : 1.0f) * 100.0f)) + "%");
        }
    }

    std::vector<engine::Handle<engine::GameObject>> _bodies;
    int _dropped = 0;
};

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

        engine::GameObject& platform = engine::CreatePrimitive(scene, engine::PrimitiveType::Cube, "Platform",
                                                               engine::Material::Create({0.55f, 0.60f, 0.68f, 1.0f}),
                                                               {0.0f, -2.0f, 0.0f});
        platform.transform().SetLocalScale({10.0f, 0.6f, 3.0f});

        engine::GameObject& canvas = engine::UiFactory::Canvas(scene, "Canvas");
        engine::UiFactory::Text(canvas, "Title", {0.5f, 1.0f}, {0.0f, -140.0f}, {1000.0f, 120.0f},
                                "Tap to drop a body", 64.0f);
        engine::Label& count = engine::UiFactory::Text(canvas, "Count", {0.5f, 1.0f}, {0.0f, -250.0f},
                                                       {1000.0f, 80.0f}, "", 44.0f, {0.8f, 0.85f, 0.95f, 1.0f});
        engine::Slider& slider = engine::UiFactory::HorizontalSlider(
            canvas, "SizeSlider", {0.5f, 0.0f}, {0.0f, 330.0f}, {700.0f, 36.0f}, 0.5f, 2.0f, 1.0f,
            {0.25f, 0.28f, 0.36f, 1.0f}, {0.35f, 0.55f, 0.95f, 1.0f});
        engine::Button& drop = engine::UiFactory::TextButton(canvas, "DropButton", {0.5f, 0.0f}, {0.0f, 170.0f},
                                                             {520.0f, 150.0f}, "Drop", 64.0f,
                                                             {0.95f, 0.45f, 0.20f, 1.0f});

        auto& dropper = scene.CreateObject("Dropper").AddComponent<DemoDropper>();
        dropper.countLabel = engine::Handle<engine::Label>(count);
        dropper.sizeSlider = engine::Handle<engine::Slider>(slider);
        engine::Handle<DemoDropper> dropperHandle(dropper);
        drop.OnClick().Add([dropperHandle] {
            if (dropperHandle) {
                dropperHandle->Drop({0.0f, 14.0f, 0.0f});
            }
        });
        slider.OnValueChanged().Add([dropperHandle](float) {
            if (dropperHandle) {
                dropperHandle->OnFirstFrame();
            }
        });
    });
}

} // namespace app
