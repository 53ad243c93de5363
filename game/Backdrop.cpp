#include "game/Backdrop.h"

#include <cmath>
#include <memory>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Texture.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "game/BackdropImage.h"
#include "game/core/FillView.h"

namespace game {
namespace {

/// The layer of the sky and the ridges (the image's camera draws it; the main camera, once the
/// image is drawn, leaves it out).
constexpr int kBackdropLayer = 8;

std::shared_ptr<engine::Texture> VerticalGradient(const char* name, glm::vec4 bottom, glm::vec4 top)
{
    auto texture = std::make_shared<engine::Texture>(2, 64);
    texture->SetName(name);
    // Its edges lie beyond the screen, so the wrap mode never shows; repeat, as the lava's
    // textures, lets the driver draw both with one shader variant.
    texture->SetWrap(engine::Texture::Wrap::Repeat);
    for (int y = 0; y < 64; ++y) {
        const float t = static_cast<float>(y) / 63.0f;
        for (int x = 0; x < 2; ++x) {
            texture->SetPixel(x, y, bottom + (top - bottom) * t);
        }
    }
    texture->Apply();
    return texture;
}

/// One ridge of rock: its jagged top line, seen from the front.
struct Ridge {
    const char* name;
    /// Distance behind the drawing plane.
    float z;
    /// Half its width (wide enough for the widest window at that distance).
    float halfWidth;
    /// Height of its foot (below the screen) and the mean height of its top.
    float foot;
    float crest;
    /// How far peaks rise above, and valleys fall below, the mean.
    float relief;
    /// Phase of its shape, so the two ridges differ.
    float seed;
    /// The colour at its crest, and at its foot (warmer: lit by the lava below).
    glm::vec4 top;
    glm::vec4 bottom;
};

/// The ridge's crest at `x`: a few sines of unrelated periods, folded so peaks come to points.
float Crest(const Ridge& ridge, float x)
{
    const float s = ridge.seed;
    const float broad = std::sin(x * 0.21f + s) * 0.55f + std::sin(x * 0.47f + s * 2.3f) * 0.30f;
    // 1 - |sin| makes sharp peaks (the rock's spires) between rounded hollows.
    const float spires = 1.0f - std::abs(std::sin(x * 0.83f + s * 0.7f));
    const float chips = std::sin(x * 2.9f + s * 4.1f) * 0.08f;
    return ridge.crest + ridge.relief * (broad + spires * 0.6f - 0.3f + chips);
}

void AddRidge(engine::Scene& scene, const Ridge& ridge)
{
    constexpr int kColumns = 96;
    std::vector<glm::vec3> vertices;
    std::vector<glm::vec2> uv;
    std::vector<int> triangles;
    const float span = ridge.crest + ridge.relief * 1.6f - ridge.foot;
    for (int column = 0; column <= kColumns; ++column) {
        const float x = -ridge.halfWidth + 2.0f * ridge.halfWidth * static_cast<float>(column) / kColumns;
        const float y = Crest(ridge, x);
        vertices.emplace_back(x, y, 0.0f);
        uv.emplace_back(0.5f, (y - ridge.foot) / span);
        vertices.emplace_back(x, ridge.foot, 0.0f);
        uv.emplace_back(0.5f, 0.0f);
        if (column > 0) {
            // Facing -z, the camera's side: clockwise as the camera sees it.
            const int top = column * 2;
            const int bottom = top + 1;
            triangles.insert(triangles.end(), {bottom - 2, top - 2, top, bottom - 2, top, bottom});
        }
    }
    auto mesh = engine::Mesh::Create(ridge.name);
    mesh->SetVertices(std::move(vertices));
    mesh->SetUv(std::move(uv));
    mesh->SetTriangles(std::move(triangles));
    mesh->RecalculateNormals();
    auto material = engine::Material::Create(glm::vec4(1.0f), false);
    material->name = ridge.name;
    material->texture = VerticalGradient(ridge.name, ridge.bottom, ridge.top);

    engine::GameObject& object = scene.CreateObject(ridge.name);
    object.SetLayer(kBackdropLayer);
    object.transform().SetPosition({0.0f, 0.0f, ridge.z});
    object.AddComponent<engine::MeshFilter>(mesh);
    object.AddComponent<engine::MeshRenderer>(material);
    object.AddComponent<PEL::Presenter::FillView>(ridge.halfWidth, 0.0f, false);
}

} // namespace

void BuildBackdrop(engine::Scene& scene, float centreY)
{
    // Night sky over a warm glow from below, far behind the stage.
    engine::GameObject& backdrop = scene.CreateObject("Backdrop");
    backdrop.SetLayer(kBackdropLayer);
    backdrop.transform().SetPosition({0.0f, centreY, 12.0f});
    auto quad = engine::Mesh::Create("Backdrop");
    constexpr float kHalf = 20.0f;
    quad->SetVertices({{-kHalf, -kHalf, 0.0f}, {-kHalf, kHalf, 0.0f}, {kHalf, kHalf, 0.0f}, {kHalf, -kHalf, 0.0f}});
    quad->SetUv({{0.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, 0.0f}});
    quad->SetTriangles({0, 1, 2, 0, 2, 3});
    quad->RecalculateNormals();
    auto sky = engine::Material::Create(glm::vec4(1.0f), false);
    sky->name = "Backdrop";
    sky->texture = VerticalGradient("Sky", {0.42f, 0.16f, 0.12f, 1.0f}, {0.07f, 0.09f, 0.20f, 1.0f});
    backdrop.AddComponent<engine::MeshFilter>(quad);
    backdrop.AddComponent<engine::MeshRenderer>(sky);
    backdrop.AddComponent<PEL::Presenter::FillView>(kHalf, kHalf, true);

    // Two ridges between the sky and the stage: the far one close to the sky's colours (haze),
    // the near one darker, both warmer at the foot where the lava lights them.
    const Ridge ridges[] = {
        {"FarRocks", 10.0f, 24.0f, centreY - 16.0f, centreY + 4.5f, 3.0f, 1.7f,
         {0.14f, 0.09f, 0.18f, 1.0f}, {0.30f, 0.12f, 0.12f, 1.0f}},
        {"NearRocks", 6.0f, 20.0f, centreY - 14.0f, centreY + 0.5f, 2.6f, 4.2f,
         {0.08f, 0.05f, 0.09f, 1.0f}, {0.24f, 0.08f, 0.06f, 1.0f}},
    };
    for (const Ridge& ridge : ridges) {
        AddRidge(scene, ridge);
    }

    // None of it moves: it is drawn once into an image the main camera starts each frame from.
    // The camera stays switched off, so it renders only when the image asks for it.
    engine::GameObject& imageCamera = scene.CreateObject("Backdrop Camera");
    imageCamera.AddComponent<engine::Camera>().SetEnabled(false);
    imageCamera.AddComponent<BackdropImage>(kBackdropLayer);
}

} // namespace game
