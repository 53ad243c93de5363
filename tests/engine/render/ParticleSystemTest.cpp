#include <gtest/gtest.h>

#include "engine/render/ParticleSystem.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "tests/support/TestSupport.h"

namespace {

using engine::ParticleSystem;

class ParticleSystemTest : public ::testing::Test {
protected:
    engine::GameObject& Burst(ParticleSystem::Settings settings, const std::string& name = "Burst")
    {
        engine::GameObject& object = scene.CreateObject(name);
        object.transform().SetPosition({1.0f, 2.0f, 0.0f});
        object.AddComponent<ParticleSystem>(settings);
        return object;
    }
    std::vector<glm::vec3> ParticlePositions(const std::string& name)
    {
        std::vector<glm::vec3> positions;
        if (engine::GameObject* root = scene.Find(name)) {
            for (engine::Transform* child : root->transform().Children()) {
                positions.push_back(child->Position());
            }
        }
        return positions;
    }

    test::SceneTestContext context;
    engine::Scene& scene = context.CreateScene();
};

TEST_F(ParticleSystemTest, PlaysOnceAndRemovesItsObject)
{
    ParticleSystem::Settings settings;
    settings.count = 10;
    settings.emitDuration = 0.2f;
    settings.minLifetime = 0.5f;
    settings.maxLifetime = 0.8f;
    engine::Handle<engine::GameObject> burst(Burst(settings));
    ParticleSystem* system = burst->GetComponent<ParticleSystem>();
    EXPECT_EQ(system->EmittedCount(), 0);  // births begin on the first frame
    context.Step(1);
    EXPECT_GT(system->EmittedCount(), 0);
    EXPECT_LT(system->EmittedCount(), 10);
    context.StepSeconds(0.25);
    EXPECT_EQ(system->EmittedCount(), 10);
    EXPECT_EQ(burst->transform().Children().size(), 10u);
    context.StepSeconds(0.9);
    EXPECT_FALSE(burst);  // every particle died, the effect went with its object
}

TEST_F(ParticleSystemTest, StandsStillAtTimeScaleZero)
{
    ParticleSystem::Settings settings;
    settings.emitDuration = 0.0f;
    engine::Handle<engine::GameObject> burst(Burst(settings));
    context.Step(2);
    const std::vector<glm::vec3> before = ParticlePositions("Burst");
    context.engine.SetTimeScale(0.0);
    context.StepSeconds(5.0);
    EXPECT_TRUE(burst);
    EXPECT_EQ(ParticlePositions("Burst"), before);
    context.engine.SetTimeScale(1.0);
    context.StepSeconds(2.0);
    EXPECT_FALSE(burst);
}

TEST_F(ParticleSystemTest, SameSeedSameBurst)
{
    ParticleSystem::Settings settings;
    settings.emitDuration = 0.0f;
    Burst(settings, "A");
    Burst(settings, "B");
    settings.seed = 7;
    Burst(settings, "C");
    context.Step(10);
    EXPECT_EQ(ParticlePositions("A"), ParticlePositions("B"));
    EXPECT_NE(ParticlePositions("A"), ParticlePositions("C"));
}

TEST_F(ParticleSystemTest, BadSettingsPlayNothingAndSaySo)
{
    test::LogCapture logs;
    ParticleSystem::Settings settings;
    settings.minLifetime = 2.0f;
    settings.maxLifetime = 1.0f;
    engine::Handle<engine::GameObject> burst(Burst(settings));
    EXPECT_EQ(logs.Count(engine::LogLevel::Error), 1u);
    context.Step(2);
    EXPECT_FALSE(burst);  // nothing to play: done at once
}

} // namespace
