/*
 * Builds a scene in which a drawn stroke is captured by a second camera and shown in a framed UI
 * picture. The capture component sits on the same object as that camera, because it looks for the
 * camera there, and both use one render texture. The weapon presenter is made last and given the
 * drawer, the camera's object and the capture component, which connects drawing with capturing.
 * The main camera only shows the stage.
 */
#include "game/drawing/DrawingSnapshot.h"

#include <string>

#include "engine/platform/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/RenderTexture.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiFactory.h"
#include "game/drawing/CreateDrawMesh.h"
#include "game/drawing/CreateTexture.h"
#include "game/drawing/WeaponPresenter.h"

namespace PEL {
namespace {

/// The render-texture camera sits far above the stage: the main camera never sees the captured
/// drawing, and the capture sees nothing of the stage.
constexpr glm::vec3 kRenderTextureCameraPosition{0.0f, 100.0f, -10.0f};
// Width and height are equal, like those of the UI picture, so the capture is not stretched when
// it is shown.
constexpr int kSnapshotSize = 512;

void BuildSnapshotScene(engine::Scene& scene)
{
    engine::GameObject& cameraObject = scene.CreateObject("Main Camera");
    cameraObject.SetTag("MainCamera");
    cameraObject.transform().SetPosition({0.0f, 0.0f, -10.0f});
    cameraObject.AddComponent<engine::Camera>().backgroundColor = {0.12f, 0.14f, 0.20f, 1.0f};

    engine::GameObject& light = scene.CreateObject("Light");
    light.transform().SetEulerAngles({35.0f, 20.0f, 0.0f});
    light.AddComponent<engine::Light>();

    engine::GameObject& drawerObject = scene.CreateObject("Drawer");
    auto& drawer = drawerObject.AddComponent<Presenter::CreateDrawMesh>();
    Presenter::CreateDrawMesh::Settings settings;
    settings.radius = 0.3f;
    settings.lineType = Presenter::CreateDrawMesh::LineType::Circle3D;
    settings.useCollider = true;
    // No body: the captured drawing must stay in front of the camera instead of falling away.
    settings.useRigidbody = false;
    settings.material = engine::Material::Create({0.55f, 0.80f, 1.0f, 1.0f});
    settings.material->name = "Drawing";
    settings.material->doubleSided = true;
    // Flat colour, so the picture shows the stroke's outline in the colour it was drawn with.
    settings.secoundMaterial = engine::Material::Create({1.0f, 0.62f, 0.25f, 1.0f}, false);
    settings.secoundMaterial->name = "Drawn";
    settings.secoundMaterial->doubleSided = true;
    std::string error;
    // A refusal is logged and the rest of the scene is still built.
    if (!drawer.Configure(settings, &error)) {
        engine::Log::Error("DrawingSnapshot: the drawer's settings were refused: " + error);
    }

    engine::GameObject& snapshotCamera = scene.CreateObject("RenderTextureCamera");
    // From z = -10 the plane z = 0 is ten units away. The 35-degree view set below covers about
    // 6.3 units there (2 × 10 × tan 17.5°), the same across and up because the render texture is
    // square.
    snapshotCamera.transform().SetPosition(kRenderTextureCameraPosition);
    auto& camera = snapshotCamera.AddComponent<engine::Camera>();
    camera.backgroundColor = {0.10f, 0.30f, 0.35f, 1.0f};
    // Narrow enough that a stroke across the screen fills most of the picture.
    camera.fieldOfView = 35.0f;
    camera.depth = -1.0f;
    auto& capture = snapshotCamera.AddComponent<Presenter::CreateTexture>();
    capture.renderTexture = engine::RenderTexture::Create(kSnapshotSize, kSnapshotSize);
    // CreateTexture sets this target only when it captures. Setting it here as well makes the
    // camera draw into the texture from the start instead of onto the screen.
    camera.targetTexture = capture.renderTexture;

    engine::GameObject& canvas = engine::UiFactory::Canvas(scene, "Canvas");
    engine::GameObject& frame = engine::UiFactory::Panel(canvas, "SnapshotFrame", {1.0f, 1.0f}, {-30.0f, -30.0f},
                                                         {440.0f, 440.0f}, {0.9f, 0.9f, 0.9f, 1.0f});
    engine::GameObject& picture = engine::UiFactory::Panel(frame, "TestImage", {0.5f, 0.5f}, {0.0f, 0.0f},
                                                           {420.0f, 420.0f}, {1.0f, 1.0f, 1.0f, 1.0f});
    // With anchor and pivot both in the middle, the 420-unit picture leaves an even border of (440
    // - 420) / 2 = 10 units inside its frame.
    picture.GetComponent<engine::RectTransform>()->SetPivot({0.5f, 0.5f});
    // Without this link a capture would still be made and kept, but nothing would show it.
    capture.testImage = picture.GetComponent<engine::Image>();
    engine::UiFactory::Text(canvas, "Hint", {0.5f, 0.0f}, {0.0f, 120.0f}, {1000.0f, 80.0f},
                            "Draw one stroke: it is captured into the picture", 40.0f);

    auto& weapon = scene.CreateObject("Weapon").AddComponent<Presenter::WeaponPresenter>();
    weapon._createDrawMesh = drawer;
    // Takes the whole object, not its Camera component, unlike the drawer and the capture, which
    // are passed as components.
    weapon._transRenderTextureCamera = snapshotCamera;
    weapon._createTexture = capture;
}

} // namespace

void RegisterDrawingSnapshot(engine::SceneManager& scenes)
{
    // Only hands over the builder; the objects are made when the scene manager runs it.
    scenes.Register(kDrawingSnapshotSceneName, &BuildSnapshotScene);
}

} // namespace PEL
