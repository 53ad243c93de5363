#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "engine/render/Mesh.h"
#include "engine/render/PrimitiveMesh.h"

namespace {

using engine::Mesh;

void ExpectNear(const glm::vec3& actual, const glm::vec3& expected, float tolerance = 1e-5f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// Two triangles sharing the edge 1-2, folded along it: the shared vertices get the normalised sum
// of both face normals, the others their own face's. Vertex 4 is used by nothing.
TEST(MeshTest, RecalculateNormalsSumsFaceNormalsPerIndex)
{
    Mesh mesh;
    mesh.SetVertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {5, 5, 5}});
    // (b - a) x (c - a): (1,0,0) x (0,1,0) = (0,0,1), and for 1,3,2: (-1,0,1) x (-1,1,0) = (-1,-1,-1).
    mesh.SetTriangles({0, 1, 2, 1, 3, 2});
    mesh.RecalculateNormals();
    const auto& n = mesh.Normals();
    ASSERT_EQ(n.size(), 5u);
    ExpectNear(n[0], {0, 0, 1});
    ExpectNear(n[3], glm::normalize(glm::vec3(-1, -1, -1)));
    // Face normals are summed unnormalised: (0,0,1) + (-1,-1,-1) = (-1,-1,0).
    ExpectNear(n[1], glm::normalize(glm::vec3(-1, -1, 0)));
    ExpectNear(n[2], glm::normalize(glm::vec3(-1, -1, 0)));
    ExpectNear(n[4], {0, 0, 0});
}

TEST(MeshTest, RecalculateNormalsDoesNotWeldByPosition)
{
    Mesh mesh;
    // Two triangles at right angles sharing a corner position through different indices.
    mesh.SetVertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 0}, {0, 0, 1}, {1, 0, 0}});
    mesh.SetTriangles({0, 1, 2, 3, 4, 5});
    mesh.RecalculateNormals();
    ExpectNear(mesh.Normals()[0], {0, 0, 1});
    ExpectNear(mesh.Normals()[3], {0, 1, 0});
}

TEST(MeshTest, ChannelsMarkOnlyWhatChanged)
{
    Mesh mesh;
    std::vector<glm::vec3> points(1000, glm::vec3(1.0f));
    mesh.SetVertices(points);
    auto& channel = mesh.PositionChannel();
    EXPECT_EQ(channel.DirtyBegin(), 0u);
    EXPECT_EQ(channel.DirtyEnd(), 1000u);
    channel.ClearDirty();

    // Rebuilding the whole array with a longer tail marks only the tail.
    points.push_back({2, 2, 2});
    points.push_back({3, 3, 3});
    mesh.SetVertices(points);
    EXPECT_EQ(channel.DirtyBegin(), 1000u);
    EXPECT_EQ(channel.DirtyEnd(), 1002u);
    channel.ClearDirty();

    // One element edited in the middle.
    points[500] = {9, 9, 9};
    mesh.SetVertices(points);
    EXPECT_EQ(channel.DirtyBegin(), 500u);
    EXPECT_EQ(channel.DirtyEnd(), 501u);
    channel.ClearDirty();

    // The same array again: nothing to send.
    mesh.SetVertices(points);
    EXPECT_FALSE(channel.Dirty());

    const glm::vec3 more[] = {{4, 4, 4}};
    mesh.AppendVertices(more);
    EXPECT_EQ(channel.DirtyBegin(), 1002u);
    EXPECT_EQ(channel.DirtyEnd(), 1003u);

    // Shrinking drops marks past the end.
    points.resize(10);
    mesh.SetVertices(points);
    EXPECT_FALSE(channel.Dirty());
    EXPECT_EQ(mesh.VertexCount(), 10u);
}

TEST(MeshTest, BoundsFollowPositions)
{
    Mesh mesh;
    EXPECT_EQ(mesh.GetBounds().Size(), glm::vec3(0.0f));
    mesh.SetVertices({{-1, 0, 0}, {1, 2, 0}});
    ExpectNear(mesh.GetBounds().Min(), {-1, 0, 0});
    ExpectNear(mesh.GetBounds().Max(), {1, 2, 0});
    const glm::vec3 more[] = {{0, 0, 5}};
    mesh.AppendVertices(more);
    ExpectNear(mesh.GetBounds().Max(), {1, 2, 5});
    // Moving a point inward shrinks the box.
    mesh.SetVertex(2, {0, 0, 0});
    ExpectNear(mesh.GetBounds().Max(), {1, 2, 0});
}

TEST(MeshTest, TrianglesValidRefusesMissingVertices)
{
    struct Case {
        const char* name;
        std::vector<int> triangles;
        bool valid;
    };
    const Case cases[] = {
        {"in range", {0, 1, 2, 2, 1, 3}, true},
        {"empty", {}, true},
        {"past the last vertex", {0, 1, 4}, false},
        {"negative", {0, -1, 2}, false},
        {"not a multiple of three", {0, 1, 2, 3}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Mesh mesh;
        mesh.SetVertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}});
        mesh.SetTriangles(c.triangles);
        std::string why;
        EXPECT_EQ(mesh.TrianglesValid(&why), c.valid) << why;
        EXPECT_EQ(why.empty(), c.valid);
    }
}

TEST(MeshTest, TriangleValidityFollowsEditsAndAppends)
{
    Mesh mesh;
    mesh.SetVertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    mesh.SetTriangles({0, 1, 2});
    EXPECT_TRUE(mesh.TrianglesValid());
    const int bad[] = {0, 2, 3};
    mesh.AppendTriangles(bad);
    EXPECT_FALSE(mesh.TrianglesValid());
    // The missing vertex arrives.
    const glm::vec3 vertex[] = {{1, 1, 0}};
    mesh.AppendVertices(vertex);
    EXPECT_TRUE(mesh.TrianglesValid());
    // Replacing the triangles by smaller indices forgets the old maximum.
    mesh.SetVertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    EXPECT_FALSE(mesh.TrianglesValid());
    mesh.SetTriangles({0, 1, 2});
    EXPECT_TRUE(mesh.TrianglesValid());
}

// Every primitive in both details: the documented size, one normal and uv per vertex, and every
// triangle facing outwards under the winding convention (its normal (b - a) x (c - a) points away
// from the centre and agrees with its vertex normals). A coarse round shape has at most half of the
// full one's triangles; the other shapes are the same in both.
TEST(PrimitiveMeshTest, SizesAndOutwardFaces)
{
    struct Case {
        engine::PrimitiveType type;
        glm::vec3 size;
        bool round;
    };
    const Case cases[] = {
        {engine::PrimitiveType::Cube, {1, 1, 1}, false},     {engine::PrimitiveType::Sphere, {1, 1, 1}, true},
        {engine::PrimitiveType::Cylinder, {1, 2, 1}, true},  {engine::PrimitiveType::Capsule, {1, 2, 1}, true},
        {engine::PrimitiveType::Quad, {1, 1, 0}, false},     {engine::PrimitiveType::Plane, {10, 0, 10}, false},
    };
    for (const auto detail : {engine::PrimitiveDetail::Full, engine::PrimitiveDetail::Coarse}) {
        for (const Case& c : cases) {
            const auto mesh = engine::CreatePrimitiveMesh(c.type, detail);
            SCOPED_TRACE(std::string(mesh->Name()) + (detail == engine::PrimitiveDetail::Coarse ? " coarse" : " full"));
            const std::size_t full = engine::CreatePrimitiveMesh(c.type)->Triangles().size();
            if (detail == engine::PrimitiveDetail::Coarse && c.round) {
                EXPECT_GE(mesh->Triangles().size() * 5, full);
                EXPECT_LE(mesh->Triangles().size() * 2, full);
            } else {
                EXPECT_EQ(mesh->Triangles().size(), full);
            }
            ExpectNear(mesh->GetBounds().Size(), c.size, 1e-4f);
            ExpectNear(mesh->GetBounds().center, {0, 0, 0}, 1e-4f);
            ASSERT_EQ(mesh->Normals().size(), mesh->VertexCount());
            ASSERT_EQ(mesh->Uv().size(), mesh->VertexCount());
            ASSERT_TRUE(mesh->TrianglesValid());
            ASSERT_FALSE(mesh->Triangles().empty());
            const auto& p = mesh->Vertices();
            const auto& n = mesh->Normals();
            const auto& t = mesh->Triangles();
            int wrong = 0;
            for (std::size_t i = 0; i < t.size(); i += 3) {
                const auto a = static_cast<std::size_t>(t[i]);
                const auto b = static_cast<std::size_t>(t[i + 1]);
                const auto cc = static_cast<std::size_t>(t[i + 2]);
                const glm::vec3 face = glm::cross(p[b] - p[a], p[cc] - p[a]);
                const glm::vec3 centroid = (p[a] + p[b] + p[cc]) / 3.0f;
                const bool flat = c.type == engine::PrimitiveType::Quad || c.type == engine::PrimitiveType::Plane;
                const bool outward = flat || glm::dot(face, centroid) > 0.0f;
                const bool agrees = glm::dot(face, n[a] + n[b] + n[cc]) > 0.0f;
                wrong += (outward && agrees) ? 0 : 1;
            }
            EXPECT_EQ(wrong, 0);
            for (const glm::vec3& normal : n) {
                EXPECT_NEAR(glm::length(normal), 1.0f, 1e-4f);
            }
            for (const glm::vec2& uv : mesh->Uv()) {
                EXPECT_TRUE(uv.x >= 0.0f && uv.x <= 1.0f && uv.y >= 0.0f && uv.y <= 1.0f);
            }
        }
    }
    // The quad faces a camera looking along +z; the plane faces up.
    ExpectNear(engine::CreatePrimitiveMesh(engine::PrimitiveType::Quad)->Normals()[0], {0, 0, -1});
    ExpectNear(engine::CreatePrimitiveMesh(engine::PrimitiveType::Plane)->Normals()[0], {0, 1, 0});
}

} // namespace
