#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <glm/geometric.hpp>

#include "engine/physics/BoxCollider.h"
#include "engine/render/MeshFilter.h"
#include "game/StageLook.h"
#include "tests/game/GameSceneFixture.h"

namespace {

using StageLookTest = test::GameSceneFixture;

// Each block's mesh, scaled by its transform, fills the box its collider fills (what is seen is
// what is hit), and its flat top stops the bevel's width short of the sides on blocks of every
// size, rotated or not.
TEST_F(StageLookTest, BlocksLookAsBigAsTheyCollideWithAnEvenBevel)
{
    Load(1, [](int n) {
        PEL::Data::StageData stage = test::TestStage(n);
        stage.ground.push_back({{-3.0f, -1.0f}, {1.2f, 7.0f}, 0.0f});
        stage.obstacles.push_back({{2.0f, 8.0f}, {3.0f, 0.5f}, 30.0f});
        return stage;
    });
    int blocks = 0;
    for (engine::Transform* child : Scene().Find("Stages/Stage01")->transform().Children()) {
        const std::string& name = child->gameObject().Name();
        if (name.rfind("Ground", 0) != 0 && name.rfind("Obstacle", 0) != 0) {
            continue;
        }
        SCOPED_TRACE(name);
        ++blocks;
        const auto* filter = child->gameObject().GetComponent<engine::MeshFilter>();
        const auto* collider = child->gameObject().GetComponent<engine::BoxCollider>();
        ASSERT_TRUE(filter && collider);
        const glm::vec3 scale = child->LocalScale();
        const engine::Bounds& bounds = filter->GetMesh()->GetBounds();
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_NEAR(bounds.Size()[axis] * scale[axis], collider->Size()[axis] * scale[axis], 1e-4f);
        }
        float topHalfWidth = 0.0f;
        for (const glm::vec3& v : filter->GetMesh()->Vertices()) {
            if (std::abs(v.y - 0.5f) < 1e-5f) {
                topHalfWidth = std::max(topHalfWidth, v.x * scale.x);
            }
        }
        EXPECT_NEAR(topHalfWidth, scale.x * 0.5f - game::StageLook::kBevel, 1e-4f);
    }
    EXPECT_EQ(blocks, 3);
}

// The sky and the two ridges face the camera (the renderer culls triangles facing away, so a
// turned one would vanish), far to near between the sky and the stage.
TEST_F(StageLookTest, TheBackdropFacesTheCameraFarToNear)
{
    Load(1);
    float behind = 1e9f;
    for (const char* name : {"Backdrop", "FarRocks", "NearRocks"}) {
        SCOPED_TRACE(name);
        engine::GameObject* object = Scene().Find(name);
        ASSERT_NE(object, nullptr);
        const auto& mesh = *object->GetComponent<engine::MeshFilter>()->GetMesh();
        const std::vector<int>& triangles = mesh.Triangles();
        ASSERT_FALSE(triangles.empty());
        for (std::size_t t = 0; t < triangles.size(); t += 3) {
            const glm::vec3& a = mesh.Vertices()[static_cast<std::size_t>(triangles[t])];
            const glm::vec3& b = mesh.Vertices()[static_cast<std::size_t>(triangles[t + 1])];
            const glm::vec3& c = mesh.Vertices()[static_cast<std::size_t>(triangles[t + 2])];
            ASSERT_LT(glm::cross(b - a, c - a).z, 0.0f) << "triangle " << t / 3 << " faces away";
        }
        const float z = object->transform().Position().z;
        EXPECT_LT(z, behind);
        EXPECT_GT(z, 2.0f);  // behind the blocks and the NG panels
        behind = z;
    }
}

// The stone grain repeats over long blocks: the pixels across its edges differ no more than
// neighbours inside it do, so no seam shows.
TEST(StoneTextureTest, TilesWithoutASeam)
{
    const auto texture = game::StoneTexture();
    const int size = texture->Width();
    auto grey = [&](int x, int y) { return texture->GetPixel(x, y).r; };
    float inside = 0.0f;
    float seam = 0.0f;
    for (int i = 0; i < size; ++i) {
        inside = std::max({inside, std::abs(grey(size / 2, i) - grey(size / 2 - 1, i)),
                           std::abs(grey(i, size / 2) - grey(i, size / 2 - 1))});
        seam = std::max({seam, std::abs(grey(0, i) - grey(size - 1, i)), std::abs(grey(i, 0) - grey(i, size - 1))});
    }
    EXPECT_LE(seam, inside + 1.5f / 255.0f);
}

} // namespace
