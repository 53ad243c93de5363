/*
 * Builds a scene for trying the stroke drawer with different settings. A button press changes the
 * live drawer, copies its settings into a choice that outlives the scene, and reloads the scene.
 * BuildSandbox then runs again and sets up a new drawer from that choice, so the choice is the one
 * thing passed from one build to the next. A small component on the settings label keeps its text
 * in step with the drawer in between.
 */
#include "game/drawing/DrawSandbox.h"

#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "engine/loop/Engine.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/rx/ListenUntilDestroyed.h"
#include "engine/render/PrimitiveMesh.h"
#include "engine/render/Texture.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "engine/ui/UiFactory.h"
#include "game/drawing/CreateDrawMesh.h"
#include "game/drawing/TestGround.h"

namespace PEL {
namespace {

using Presenter::CreateDrawMesh;

/// The NG-area layer and the camera's distance from the drawing plane.
constexpr int kNgAreaLayer = 6;
constexpr float kCameraZ = -10.0f;

/// What the sandbox's buttons chose; kept across the reloads (materials are made per build).
struct SandboxChoice {
    // These defaults apply to the first build, before a button has stored anything.
    float radius = 0.25f;
    bool useCollider = true;
    bool useRigidbody = true;
    bool reset = false;
    CreateDrawMesh::LineType lineType = CreateDrawMesh::LineType::Circle3D;
    // Goes with the Circle3D default above; the drawer checks ring size and line type together, so
    // change them as a pair.
    std::int32_t angleSegments = 8;
};

// A function-local static lives until the program ends, so the choice is not lost when a reload
// destroys the scene's objects.
SandboxChoice& Choice()
{
    static SandboxChoice choice;
    return choice;
}

// Reads the six values back from the drawer instead of recording which button was pressed, so a
// setter that changes more than one of them is still remembered in full. A new field in
// SandboxChoice needs a line here and one in BuildSandbox, or it falls back to its default on
// reload.
void Remember(const CreateDrawMesh& drawer)
{
    SandboxChoice& choice = Choice();
    choice.radius = drawer.Radius();
    choice.useCollider = drawer.UseCollider();
    choice.useRigidbody = drawer.UseRigidbody();
    choice.reset = drawer.Reset();
    choice.lineType = drawer.GetLineType();
    choice.angleSegments = drawer.AngleSegments();
}

// Loads the scene under the same name it was registered with, which runs BuildSandbox again.
void Reload() { engine::Engine::Current().Scenes().LoadSceneAsync(kDrawSandboxSceneName); }

// Returns the new object so that the caller can add what differs between boxes: a tag, a layer, a
// trigger flag or another component.
engine::GameObject& AddBox(engine::Scene& scene, const std::string& name, glm::vec3 position, glm::vec3 scale,
                           std::shared_ptr<engine::Material> material)
{
    engine::GameObject& object = scene.CreateObject(name);
    object.transform().SetPosition(position);
    object.transform().SetLocalScale(scale);
    object.AddComponent<engine::MeshFilter>(engine::CreatePrimitiveMesh(engine::PrimitiveType::Cube));
    object.AddComponent<engine::MeshRenderer>(std::move(material));
    object.AddComponent<engine::BoxCollider>();
    return object;
}

/// Stripes across u, so that the texture coordinates of a finished stroke can be seen.
std::shared_ptr<engine::Texture> StripeTexture()
{
    auto texture = std::make_shared<engine::Texture>(8, 2);
    // Even columns are white and odd ones grey, which makes four pairs of stripes over the eight
    // pixels. Both rows get the same colour, so the pattern does not change along v.
    for (int x = 0; x < 8; ++x) {
        const glm::vec4 color = x % 2 == 0 ? glm::vec4(1.0f) : glm::vec4(0.78f, 0.78f, 0.78f, 1.0f);
        texture->SetPixel(x, 0, color);
        texture->SetPixel(x, 1, color);
    }
    // Point sampling keeps the stripe edges sharp; smoothing would blend eight pixels into a soft
    // gradient.
    texture->SetFilter(engine::Texture::Filter::Point);
    texture->SetName("Stripes");
    texture->Apply();
    return texture;
}

// Builds the one-line summary, for example "r 0.25  colliders on  body on  reset off" after the
// line type's name. The radius is rounded to two decimals, which is enough for the buttons' steps
// of 0.05, but a smaller change may leave the text the same.
std::string Describe(const CreateDrawMesh& drawer)
{
    char radius[32];
    std::snprintf(radius, sizeof radius, "%.2f", static_cast<double>(drawer.Radius()));
    return std::string(CreateDrawMesh::LineTypeName(drawer.GetLineType())) + "  r " + radius + "  colliders " +
           (drawer.UseCollider() ? "on" : "off") + "  body " + (drawer.UseRigidbody() ? "on" : "off") +
           "  reset " + (drawer.Reset() ? "on" : "off");
}

/// Keeps the settings line in step with the drawer (a replay's overrides reach it after the build).
class SandboxSettingsLine : public engine::Component {
public:
    SandboxSettingsLine(engine::Handle<CreateDrawMesh> drawer, engine::Handle<engine::Label> label)
        : _drawer(drawer), _label(label)
    {
    }
    void OnUpdate() override
    {
        CreateDrawMesh* drawer = _drawer.Get();
        engine::Label* label = _label.Get();
        // Either handle may be empty, for instance while the scene is being torn down; the update
        // then does nothing.
        if (drawer && label) {
            std::string text = Describe(*drawer);
            // The text is rebuilt on each update but handed to the label only when it differs, so
            // an unchanged drawer causes no label work.
            if (text != _shown) {
                label->SetText(text);
                _shown = std::move(text);
            }
        }
    }

private:
    engine::Handle<CreateDrawMesh> _drawer;
    engine::Handle<engine::Label> _label;
    // Starts empty, which Describe() never returns, so the first update always sets the label.
    std::string _shown;
};

// The order matters in two places: the drawer is configured before the label is made, because the
// label's first text describes it, and the drawer exists before the buttons whose callbacks refer
// to it.
void BuildSandbox(engine::Scene& scene)
{
    // Camera on the -z side looking along +z at the drawing plane z = 0.
    engine::GameObject& cameraObject = scene.CreateObject("Main Camera");
    cameraObject.SetTag("MainCamera");
    cameraObject.transform().SetPosition({0.0f, 0.0f, kCameraZ});
    cameraObject.AddComponent<engine::Camera>().backgroundColor = {0.12f, 0.14f, 0.20f, 1.0f};

    engine::GameObject& light = scene.CreateObject("Light");
    light.transform().SetEulerAngles({35.0f, 20.0f, 0.0f});
    light.AddComponent<engine::Light>();

    engine::GameObject& ground = AddBox(scene, "Ground", {0.0f, -4.5f, 0.0f}, {6.0f, 1.0f, 4.0f},
                                        engine::Material::Create({0.45f, 0.50f, 0.56f, 1.0f}));
    ground.SetTag("Ground");
    ground.AddComponent<Presenter::TestGround>();

    // An NG area in the drawing field, and an invisible one behind the buttons: pressing a button
    // must not start a stroke (the drawer never looks at the UI, only at NG areas).
    auto ngMaterial = engine::Material::Create({0.85f, 0.25f, 0.25f, 0.55f});
    ngMaterial->transparent = true;
    // Triggers: ray casts find them, a falling drawing passes through them.
    engine::GameObject& ngArea = AddBox(scene, "NgArea", {1.4f, 0.8f, 0.0f}, {1.2f, 1.2f, 1.0f}, ngMaterial);
    ngArea.SetLayer(kNgAreaLayer);
    ngArea.GetComponent<engine::BoxCollider>()->SetTrigger(true);
    engine::GameObject& ngButtons =
        AddBox(scene, "NgAreaButtons", {0.0f, 4.85f, 0.0f}, {8.0f, 2.0f, 1.0f}, engine::Material::Create(glm::vec4(1.0f)));
    ngButtons.SetLayer(kNgAreaLayer);
    ngButtons.GetComponent<engine::BoxCollider>()->SetTrigger(true);
    // Only the renderer is switched off. The collider stays active, so ray casts still find the
    // area.
    ngButtons.GetComponent<engine::MeshRenderer>()->SetEnabled(false);

    // The drawer with the sandbox's choice.
    engine::GameObject& drawerObject = scene.CreateObject("Drawer");
    auto& drawer = drawerObject.AddComponent<CreateDrawMesh>();
    const SandboxChoice& choice = Choice();
    CreateDrawMesh::Settings settings;
    settings.radius = choice.radius;
    settings.useCollider = choice.useCollider;
    settings.useRigidbody = choice.useRigidbody;
    settings.reset = choice.reset;
    settings.lineType = choice.lineType;
    settings.angleSegments = choice.angleSegments;
    settings.material = engine::Material::Create({0.55f, 0.80f, 1.0f, 1.0f});
    settings.material->name = "Drawing";
    // Drawn from both sides, so that a flat ribbon does not vanish when seen from behind.
    settings.material->doubleSided = true;
    settings.secoundMaterial = engine::Material::Create({1.0f, 0.62f, 0.25f, 1.0f});
    settings.secoundMaterial->name = "Drawn";
    settings.secoundMaterial->texture = StripeTexture();
    settings.secoundMaterial->doubleSided = true;
    settings.physicMaterial = engine::PhysicsMaterial{};
    std::string error;
    if (!drawer.Configure(settings, &error)) {
        // The choice only ever comes from the drawer's own setters; fall back to the defaults.
        Choice() = SandboxChoice{};
    }

    // Buttons along the top: each calls a drawer setter, keeps the choice and starts again.
    engine::GameObject& canvas = engine::UiFactory::Canvas(scene, "Canvas");
    engine::GameObject& panel = engine::UiFactory::Panel(canvas, "Buttons", {0.5f, 1.0f}, {0.0f, -150.0f},
                                                         {1080.0f, 300.0f}, {0.08f, 0.09f, 0.12f, 0.85f});
    engine::Label& line =
        engine::UiFactory::Text(panel, "Settings", {0.5f, 1.0f}, {0.0f, -40.0f}, {1040.0f, 60.0f}, Describe(drawer), 34.0f);
    line.gameObject().AddComponent<SandboxSettingsLine>(engine::Handle<CreateDrawMesh>(drawer),
                                                         engine::Handle<engine::Label>(line));

    const glm::vec4 buttonColor{0.24f, 0.36f, 0.58f, 1.0f};
    // The callback holds the drawer by reference, so the listener is tied to the drawer's lifetime
    // and cannot be called after the drawer is gone. The action is moved into the callback because
    // the parameter itself ends with this call.
    auto addButton = [&](const std::string& name, const std::string& caption, glm::vec2 position,
                         std::function<void(CreateDrawMesh&)> action) {
        engine::Button& button = engine::UiFactory::TextButton(panel, name, {0.5f, 0.5f}, position, {240.0f, 90.0f},
                                                               caption, 36.0f, buttonColor);
        (void)engine::ListenUntilDestroyed(drawer, button, &engine::Button::OnClick, [&drawer, action = std::move(action)] {
            action(drawer);
            // Must stand between the two other calls: before the action it would save the old
            // settings, and after the reload the new build might already have read them.
            Remember(drawer);
            Reload();
        });
    };
    using LineType = CreateDrawMesh::LineType;
    addButton("Line2D", "Ribbon", {-390.0f, 20.0f}, [](CreateDrawMesh& d) { d.SetLineType(LineType::Line2D); });
    addButton("Circle3D", "Tube", {-130.0f, 20.0f}, [](CreateDrawMesh& d) { d.SetLineType(LineType::Circle3D); });
    addButton("Square3D", "Slab", {130.0f, 20.0f}, [](CreateDrawMesh& d) { d.SetLineType(LineType::Square3D); });
    // The action is empty on purpose: the shared callback still saves the current settings and
    // reloads, which is all a restart needs.
    addButton("Restart", "Restart", {390.0f, 20.0f}, [](CreateDrawMesh&) {});
    // SetRadius takes a step, not a new value, so the check works out the result first. From 0.25
    // the presses give 0.20, 0.15, 0.10 and 0.05; the next would give about 0 and is ignored.
    // Comparing with 0.01 instead of 0 keeps a tiny rounding remainder from passing as a radius.
    addButton("RadiusDown", "r -", {-390.0f, -90.0f}, [](CreateDrawMesh& d) {
        // Kept above zero: a stroke of no width draws nothing.
        if (d.Radius() - 0.05f > 0.01f) {
            d.SetRadius(-0.05f);
        }
    });
    addButton("RadiusUp", "r +", {-130.0f, -90.0f}, [](CreateDrawMesh& d) {
        // The upper limit is tested on the result, like the lower one. A refused step still saves
        // and reloads, so the button then acts as a restart.
        if (d.Radius() + 0.05f <= 1.0f) {
            d.SetRadius(0.05f);
        }
    });
    addButton("Collider", "Body", {130.0f, -90.0f}, [](CreateDrawMesh& d) { d.SetCollider(); });
    addButton("Reset", "Reset", {390.0f, -90.0f}, [](CreateDrawMesh& d) { d.SetReset(); });
}

} // namespace

// Uses the same name constant as Reload(); with two different names the buttons would not come
// back to this scene.
void RegisterDrawSandbox(engine::SceneManager& scenes) { scenes.Register(kDrawSandboxSceneName, BuildSandbox); }

} // namespace PEL
