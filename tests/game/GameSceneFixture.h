#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/di/Container.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/scene/Scene.h"
#include "game/GameScene.h"
#include "game/core/GameSettings.h"
#include "game/core/IGamePhaseController.h"
#include "game/core/IGamePhasePresenter.h"
#include "game/core/PelorinGamePhase.h"
#include "game/core/StageManager.h"
#include "tests/support/TestSupport.h"

namespace test {

/// A stage of the test stage list: a floor (top at 2) under the start point, where the character
/// lands when it is released, well above the lava.
inline PEL::Data::StageData TestStage(int number, float lavaHeight = -1.0f)
{
    PEL::Data::StageData stage;
    stage.file = "test-stage-" + std::to_string(number) + ".json";
    stage.name = "Test " + std::to_string(number);
    stage.start = {0.0f, 5.0f};
    stage.lavaHeight = lavaHeight;
    stage.ground.push_back({{0.0f, 1.5f}, {6.0f, 1.0f}, 0.0f});
    return stage;
}

/// The game scene headless: an engine with a physics world, a preference store in a folder of
/// its own, and "Game" registered with `stageCount` test stages (stage n has lava height -n).
class GameSceneFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        Core::GameSettings::Reset();
        folder = test::ProcessTempDir() /
                 ("pelorin-game-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->test_suite_name()) +
                  "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(folder);
        (void)prefs.Open(folder);
        engine::PreferenceStore::SetCurrent(&prefs);
        context.engine.SetPhysics(&physics);
    }

    void TearDown() override
    {
        context.engine.Shutdown();
        context.engine.SetPhysics(nullptr);
        engine::PreferenceStore::SetCurrent(nullptr);
        Core::GameSettings::Reset();
        std::filesystem::remove_all(folder);
    }

    /// Registers "Game" with `count` stages (`makeStage` builds stage n, by default TestStage with
    /// lava height -n) and loads it now.
    void Load(int count, std::function<PEL::Data::StageData(int)> makeStage = {})
    {
        stageCount = count;
        if (!makeStage) {
            makeStage = [](int n) { return TestStage(n, -static_cast<float>(n)); };
        }
        game::RegisterGameScene(context.Scenes(), [this, makeStage] {
            PEL::Data::StageList list;
            for (int i = 1; i <= stageCount; ++i) {
                list.stages.push_back(makeStage(i));
            }
            return list;
        });
        context.Scenes().LoadSceneNow(game::kGameSceneName);
    }

    engine::Scene& Scene() { return *context.Scenes().GetScene(game::kGameSceneName); }
    std::shared_ptr<GPM::IGamePhaseController> Controller()
    {
        return Scene().GetContainer()->Resolve<GPM::IGamePhaseController>();
    }
    std::shared_ptr<GPM::IGamePhasePresenter> Presenter()
    {
        return Scene().GetContainer()->Resolve<GPM::IGamePhasePresenter>();
    }
    PEL::Definition::PelorinGamePhase Phase() { return Presenter()->Phase<PEL::Definition::PelorinGamePhase>(); }
    PEL::Presenter::StageManager& Manager() { return *context.Scenes().FindFirst<PEL::Presenter::StageManager>(); }
    /// Names of the stage objects that are active.
    std::vector<std::string> ActiveStages()
    {
        std::vector<std::string> names;
        if (engine::GameObject* root = Scene().Find("Stages")) {
            for (engine::Transform* child : root->transform().Children()) {
                if (child->gameObject().ActiveSelf()) {
                    names.push_back(child->gameObject().Name());
                }
            }
        }
        return names;
    }

    /// Every phase change of the current scene's holder, with the frame and game time it came at.
    struct PhaseEntry {
        PEL::Definition::PelorinGamePhase phase;
        std::int64_t frame;
        double time;
    };
    void RecordPhases()
    {
        _recording = Presenter()->ObservablePhase<PEL::Definition::PelorinGamePhase>().Subscribe(
            [this](const PEL::Definition::PelorinGamePhase& phase) {
                phases.push_back({phase, context.GetClock().frameCount, context.GetClock().time});
            });
    }
    /// The first change to `phase` (a copy: the list grows as the test steps on).
    std::optional<PhaseEntry> Find(PEL::Definition::PelorinGamePhase phase) const
    {
        for (const PhaseEntry& entry : phases) {
            if (entry.phase == phase) {
                return entry;
            }
        }
        return std::nullopt;
    }

    LogCapture logs;
    std::filesystem::path folder;
    engine::PreferenceStore prefs;
    engine::PhysicsWorld physics;
    SceneTestContext context;
    int stageCount = 0;
    std::vector<PhaseEntry> phases;

private:
    engine::rx::Disposable _recording;
};

} // namespace test
