#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <ostream>
#include <tuple>

#include <glm/geometric.hpp>

#include "engine/render/BevelledBoxMesh.h"

namespace {

struct BoxCase {
    const char* name;
    glm::vec3 size;
    float bevel;
    /// The cut the box should get (the bevel, or a third of its shortest side).
    float cut;
};

std::ostream& operator<<(std::ostream& out, const BoxCase& c) { return out << c.name; }

class BevelledBoxMeshTest : public testing::TestWithParam<BoxCase> {};

/// A position rounded to a grid, so that the corners of neighbouring faces compare equal.
std::tuple<long, long, long> Key(const glm::vec3& p)
{
    return {std::lround(p.x * 1e4f), std::lround(p.y * 1e4f), std::lround(p.z * 1e4f)};
}

// Scaled by its transform to the size, the mesh is a closed solid filling exactly the box: every
// triangle faces away from the centre (the renderer culls the others, so a wrong one is a hole),
// every edge is shared by two triangles running it in opposite directions, and the cut on the
// edges keeps its width whatever the proportions.
TEST_P(BevelledBoxMeshTest, IsAClosedOutwardBoxWithAnEvenCut)
{
    const BoxCase& c = GetParam();
    const auto mesh = engine::CreateBevelledBoxMesh(c.size, c.bevel, 0.25f);
    std::vector<glm::vec3> scaled;
    for (const glm::vec3& v : mesh->Vertices()) {
        scaled.push_back(v * c.size);
    }
    const glm::vec3 half = c.size * 0.5f;

    // Fills the box, no more.
    glm::vec3 low(1e9f), high(-1e9f);
    for (const glm::vec3& p : scaled) {
        low = glm::min(low, p);
        high = glm::max(high, p);
    }
    for (int axis = 0; axis < 3; ++axis) {
        EXPECT_NEAR(low[axis], -half[axis], 1e-4f);
        EXPECT_NEAR(high[axis], half[axis], 1e-4f);
    }

    // Outward triangles; directed edges each met once, and once the other way round.
    const std::vector<int>& triangles = mesh->Triangles();
    ASSERT_EQ(triangles.size() % 3, 0u);
    std::map<std::pair<std::tuple<long, long, long>, std::tuple<long, long, long>>, int> edges;
    for (std::size_t t = 0; t < triangles.size(); t += 3) {
        const glm::vec3& a = scaled[static_cast<std::size_t>(triangles[t])];
        const glm::vec3& b = scaled[static_cast<std::size_t>(triangles[t + 1])];
        const glm::vec3& cc = scaled[static_cast<std::size_t>(triangles[t + 2])];
        const glm::vec3 normal = glm::cross(b - a, cc - a);
        EXPECT_GT(glm::dot(normal, (a + b + cc) / 3.0f), 0.0f) << "triangle " << t / 3 << " faces inwards";
        for (auto [p, q] : {std::pair{a, b}, std::pair{b, cc}, std::pair{cc, a}}) {
            ++edges[{Key(p), Key(q)}];
        }
    }
    for (const auto& [edge, count] : edges) {
        EXPECT_EQ(count, 1) << "an edge is run twice the same way";
        const auto back = edges.find({edge.second, edge.first});
        EXPECT_TRUE(back != edges.end() && back->second == 1) << "an open edge";
    }

    // The flat top ends where the cut begins, `cut` in from every side; its normals point up and
    // its uvs are the scaled positions times the grain's scale.
    float topHalfWidth = 0.0f;
    for (std::size_t i = 0; i < scaled.size(); ++i) {
        if (std::abs(scaled[i].y - half.y) < 1e-4f && mesh->Normals()[i].y > 0.999f) {
            topHalfWidth = std::max(topHalfWidth, scaled[i].x);
            EXPECT_NEAR(mesh->Uv()[i].x, scaled[i].x * 0.25f, 1e-5f);
            EXPECT_NEAR(mesh->Uv()[i].y, scaled[i].z * 0.25f, 1e-5f);
        }
    }
    EXPECT_NEAR(topHalfWidth, half.x - c.cut, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(Sizes, BevelledBoxMeshTest,
                         testing::Values(BoxCase{"Cube", {1.0f, 1.0f, 1.0f}, 0.1f, 0.1f},
                                         BoxCase{"LongFloor", {10.0f, 1.0f, 2.0f}, 0.12f, 0.12f},
                                         BoxCase{"TallPillar", {0.6f, 8.0f, 2.0f}, 0.12f, 0.12f},
                                         BoxCase{"ThinSlab", {3.0f, 0.15f, 2.0f}, 0.12f, 0.05f},
                                         BoxCase{"NoBevel", {2.0f, 1.0f, 2.0f}, 0.0f, 0.0f}),
                         [](const testing::TestParamInfo<BoxCase>& info) { return std::string(info.param.name); });

} // namespace
