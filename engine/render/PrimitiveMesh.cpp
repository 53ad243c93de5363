#include "engine/render/PrimitiveMesh.h"

#include <array>
#include <memory>
#include <cmath>
#include <vector>

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>

namespace engine {
namespace {

/// How finely a round shape is divided: segments around the y axis, rings from pole to pole (the
/// sphere; the capsule has half of them in each hemisphere).
struct Rounding {
    int segments;
    int rings;
};
constexpr Rounding kFull{24, 16};
/// A quarter of the triangles (half for the cylinder), for a part a few dozen pixels across (a
/// face's features, a hand): the software rasterizer sets up every triangle on the game's thread.
constexpr Rounding kCoarse{12, 8};

/// Arrays under construction, with triangles turned to face their vertices' normals.
struct Builder {
    std::vector<glm::vec3> positions;
    std::vector<glm::vec3> normals;
    std::vector<glm::vec2> uv;
    std::vector<int> triangles;

    int Add(const glm::vec3& p, const glm::vec3& n, const glm::vec2& t)
    {
        positions.push_back(p);
        normals.push_back(n);
        uv.push_back(t);
        return static_cast<int>(positions.size()) - 1;
    }

    /// A triangle facing the side its vertex normals point to; degenerate ones are dropped.
    void Triangle(int a, int b, int c)
    {
        const glm::vec3& pa = positions[static_cast<std::size_t>(a)];
        const glm::vec3& pb = positions[static_cast<std::size_t>(b)];
        const glm::vec3& pc = positions[static_cast<std::size_t>(c)];
        const glm::vec3 face = glm::cross(pb - pa, pc - pa);
        if (glm::dot(face, face) < 1e-12f) {
            return;
        }
        const glm::vec3 wanted = normals[static_cast<std::size_t>(a)] + normals[static_cast<std::size_t>(b)] +
                                 normals[static_cast<std::size_t>(c)];
        if (glm::dot(face, wanted) < 0.0f) {
            std::swap(b, c);
        }
        triangles.insert(triangles.end(), {a, b, c});
    }

    /// Two triangles over the corners a b c d (in order around the quad).
    void Quad(int a, int b, int c, int d)
    {
        Triangle(a, b, c);
        Triangle(a, c, d);
    }

    std::shared_ptr<Mesh> Finish(const char* name)
    {
        auto mesh = Mesh::Create(name);
        mesh->SetVertices(std::move(positions));
        mesh->SetNormals(std::move(normals));
        mesh->SetUv(std::move(uv));
        mesh->SetTriangles(std::move(triangles));
        mesh->RecalculateBounds();
        return mesh;
    }
};

void BuildCube(Builder& b)
{
    // Each face: its normal and two in-face axes (u to the right, v up as seen from outside).
    struct Face {
        glm::vec3 normal, u, v;
    };
    const Face faces[] = {
        {{0, 0, -1}, {1, 0, 0}, {0, 1, 0}},  // front, seen by a camera looking along +z
        {{0, 0, 1}, {-1, 0, 0}, {0, 1, 0}},  // back
        {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}},   // right
        {{-1, 0, 0}, {0, 0, -1}, {0, 1, 0}}, // left
        {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}},   // top
        {{0, -1, 0}, {1, 0, 0}, {0, 0, -1}}, // bottom
    };
    for (const Face& f : faces) {
        const glm::vec3 centre = f.normal * 0.5f;
        const int i0 = b.Add(centre - f.u * 0.5f - f.v * 0.5f, f.normal, {0, 0});
        const int i1 = b.Add(centre + f.u * 0.5f - f.v * 0.5f, f.normal, {1, 0});
        const int i2 = b.Add(centre + f.u * 0.5f + f.v * 0.5f, f.normal, {1, 1});
        const int i3 = b.Add(centre - f.u * 0.5f + f.v * 0.5f, f.normal, {0, 1});
        b.Quad(i0, i1, i2, i3);
    }
}

/// Rings of a round shape from the bottom pole to the top: ring r at polar angle theta (from -y),
/// its centre shifted by `offsetY`. `v` is the texture row.
void AddRing(Builder& b, int segments, float theta, float offsetY, float radius, float v)
{
    const float ringRadius = std::sin(theta) * radius;
    const float y = -std::cos(theta);
    for (int s = 0; s <= segments; ++s) {
        const float phi = glm::two_pi<float>() * static_cast<float>(s) / static_cast<float>(segments);
        const glm::vec3 normal(std::sin(theta) * std::cos(phi), y, std::sin(theta) * std::sin(phi));
        const glm::vec3 position(ringRadius * std::cos(phi), y * radius + offsetY, ringRadius * std::sin(phi));
        b.Add(position, normal, {static_cast<float>(s) / static_cast<float>(segments), v});
    }
}

void StitchRings(Builder& b, int segments, int lowerStart, int upperStart)
{
    for (int s = 0; s < segments; ++s) {
        b.Quad(lowerStart + s, lowerStart + s + 1, upperStart + s + 1, upperStart + s);
    }
}

void BuildSphere(Builder& b, Rounding round)
{
    const int stride = round.segments + 1;
    for (int r = 0; r <= round.rings; ++r) {
        const float t = static_cast<float>(r) / static_cast<float>(round.rings);
        AddRing(b, round.segments, t * glm::pi<float>(), 0.0f, 0.5f, t);
    }
    for (int r = 0; r < round.rings; ++r) {
        StitchRings(b, round.segments, r * stride, (r + 1) * stride);
    }
}

void BuildCapsule(Builder& b, Rounding round)
{
    // Hemispheres of radius 0.5 centred at y = -0.5 and +0.5; the side runs between the equators.
    const int stride = round.segments + 1;
    const int half = round.rings / 2;
    int rings = 0;
    for (int r = 0; r <= half; ++r) {
        const float theta = glm::half_pi<float>() * static_cast<float>(r) / half;
        const float y = -0.5f - 0.5f * std::cos(theta);
        AddRing(b, round.segments, theta, -0.5f, 0.5f, (y + 1.0f) * 0.5f);
        ++rings;
    }
    for (int r = 0; r <= half; ++r) {
        const float theta = glm::half_pi<float>() + glm::half_pi<float>() * static_cast<float>(r) / half;
        const float y = 0.5f - 0.5f * std::cos(theta);
        AddRing(b, round.segments, theta, 0.5f, 0.5f, (y + 1.0f) * 0.5f);
        ++rings;
    }
    for (int r = 0; r + 1 < rings; ++r) {
        StitchRings(b, round.segments, r * stride, (r + 1) * stride);
    }
}

void BuildCylinder(Builder& b, Rounding round)
{
    const int segments = round.segments;
    const float radius = 0.5f;
    // Side: a bottom and a top ring with radial normals.
    const int bottom = static_cast<int>(b.positions.size());
    for (int row = 0; row < 2; ++row) {
        const float y = row == 0 ? -1.0f : 1.0f;
        for (int s = 0; s <= segments; ++s) {
            const float phi = glm::two_pi<float>() * static_cast<float>(s) / static_cast<float>(segments);
            const glm::vec3 normal(std::cos(phi), 0.0f, std::sin(phi));
            b.Add({normal.x * radius, y, normal.z * radius}, normal,
                  {static_cast<float>(s) / static_cast<float>(segments), static_cast<float>(row)});
        }
    }
    StitchRings(b, segments, bottom, bottom + segments + 1);
    // Caps: a centre and a ring each, flat normals.
    for (int cap = 0; cap < 2; ++cap) {
        const float y = cap == 0 ? -1.0f : 1.0f;
        const glm::vec3 normal(0.0f, y, 0.0f);
        const int centre = b.Add({0.0f, y, 0.0f}, normal, {0.5f, 0.5f});
        const int ring = static_cast<int>(b.positions.size());
        for (int s = 0; s <= segments; ++s) {
            const float phi = glm::two_pi<float>() * static_cast<float>(s) / static_cast<float>(segments);
            const float c = std::cos(phi);
            const float sn = std::sin(phi);
            b.Add({c * radius, y, sn * radius}, normal, {0.5f + c * 0.5f, 0.5f + sn * 0.5f});
        }
        for (int s = 0; s < segments; ++s) {
            b.Triangle(centre, ring + s, ring + s + 1);
        }
    }
}

void BuildQuad(Builder& b)
{
    const glm::vec3 normal(0, 0, -1);
    const int i0 = b.Add({-0.5f, -0.5f, 0}, normal, {0, 0});
    const int i1 = b.Add({0.5f, -0.5f, 0}, normal, {1, 0});
    const int i2 = b.Add({0.5f, 0.5f, 0}, normal, {1, 1});
    const int i3 = b.Add({-0.5f, 0.5f, 0}, normal, {0, 1});
    b.Quad(i0, i1, i2, i3);
}

void BuildPlane(Builder& b)
{
    constexpr int kCells = 10;
    const glm::vec3 normal(0, 1, 0);
    for (int z = 0; z <= kCells; ++z) {
        for (int x = 0; x <= kCells; ++x) {
            const float u = static_cast<float>(x) / kCells;
            const float v = static_cast<float>(z) / kCells;
            b.Add({u * 10.0f - 5.0f, 0.0f, v * 10.0f - 5.0f}, normal, {u, v});
        }
    }
    for (int z = 0; z < kCells; ++z) {
        for (int x = 0; x < kCells; ++x) {
            const int i = z * (kCells + 1) + x;
            b.Quad(i, i + 1, i + kCells + 2, i + kCells + 1);
        }
    }
}

} // namespace

const char* PrimitiveName(PrimitiveType type)
{
    switch (type) {
    case PrimitiveType::Cube: return "Cube";
    case PrimitiveType::Sphere: return "Sphere";
    case PrimitiveType::Cylinder: return "Cylinder";
    case PrimitiveType::Capsule: return "Capsule";
    case PrimitiveType::Quad: return "Quad";
    case PrimitiveType::Plane: return "Plane";
    }
    return "Primitive";
}

std::shared_ptr<Mesh> CreatePrimitiveMesh(PrimitiveType type, PrimitiveDetail detail)
{
    // Each kind is built once a run and copied from then on: the character alone is 20 primitives,
    // made again with every game scene.
    static std::array<std::array<std::unique_ptr<Builder>, 2>, 6> built;
    const auto kind = static_cast<std::size_t>(type);
    if (kind >= built.size()) {
        return Builder().Finish(PrimitiveName(type));
    }
    const bool coarse = detail == PrimitiveDetail::Coarse;
    std::unique_ptr<Builder>& slot = built[kind][coarse ? 1 : 0];
    if (!slot) {
        const Rounding round = coarse ? kCoarse : kFull;
        auto b = std::make_unique<Builder>();
        switch (type) {
        case PrimitiveType::Cube: BuildCube(*b); break;
        case PrimitiveType::Sphere: BuildSphere(*b, round); break;
        case PrimitiveType::Cylinder: BuildCylinder(*b, round); break;
        case PrimitiveType::Capsule: BuildCapsule(*b, round); break;
        case PrimitiveType::Quad: BuildQuad(*b); break;
        case PrimitiveType::Plane: BuildPlane(*b); break;
        }
        slot = std::move(b);
    }
    Builder copy = *slot;
    return copy.Finish(PrimitiveName(type));
}

} // namespace engine
