// Every shipped replay played to its end on screens of several shapes: the result screen's banner
// and button stay inside the safe area and never cover the character.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <ostream>

#include "app/Application.h"
#include "engine/loop/Engine.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiGroup.h"
#include "game/core/GameSettings.h"
#include "game/core/StageFile.h"
#include "game/screens/ResultLayoutPresenter.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using PEL::Presenter::ResultLayoutPresenter;

// One run of the test: the stage and outcome pick the replay, the width and height the screen.
struct LayoutCase {
    int stage;
    bool clear;
    /// The screen: portrait 9:16, a tall phone 9:21, a tablet 3:4.
    int width;
    int height;
};

// GoogleTest finds this by argument lookup, so it must stay in the namespace of LayoutCase.
// Without it a failure would show the parameter as raw bytes.
void PrintTo(const LayoutCase& c, std::ostream* out)
{
    *out << "stage " << c.stage << (c.clear ? " clear" : " lose") << " on " << c.width << "x" << c.height;
}

std::vector<LayoutCase> Cases()
{
    std::vector<LayoutCase> cases;
    // The count comes from the stage folder, so a new stage file adds cases by itself and needs
    // both a clear and a lose replay. The numbers run from 1 without gaps; 12 stages would give 3
    // x 12 x 2 = 72 cases.
    const std::size_t count = PEL::Data::LoadStageFolder(PEL::Data::DefaultStageFolder()).stages.size();
    for (const auto& [width, height] : {std::pair{1080, 1920}, std::pair{1080, 2520}, std::pair{1440, 1920}}) {
        for (int stage = 1; stage <= static_cast<int>(count); ++stage) {
            cases.push_back({stage, true, width, height});
            cases.push_back({stage, false, width, height});
        }
    }
    return cases;
}

/// What the last frame showed.
struct Seen {
    // Empty when the last frame had no such thing on screen, which the test reports apart from a
    // wrong position.
    std::optional<engine::UiRect> character;
    std::optional<engine::UiRect> banner;
    std::optional<engine::UiRect> button;
    engine::UiRect safe;
};

class ResultScreenLayoutTest : public ::testing::TestWithParam<LayoutCase> {
protected:
    void SetUp() override { Core::GameSettings::Reset(); }
    void TearDown() override
    {
        // The settings are static and outlive a run, so they are put back for whichever test comes
        // next in this process.
        Core::GameSettings::Reset();
        fs::remove_all(folder);
    }

    test::LogCapture mute;
    fs::path folder;
};

bool Inside(const engine::UiRect& inner, const engine::UiRect& outer)
{
    // Allows half a unit on each side for rounding: with a safe edge at 100, an inner edge at 99.6
    // passes and one at 99.4 fails.
    return inner.min.x >= outer.min.x - 0.5f && inner.min.y >= outer.min.y - 0.5f && inner.max.x <= outer.max.x + 0.5f &&
           inner.max.y <= outer.max.y + 0.5f;
}

TEST_P(ResultScreenLayoutTest, BannerAndButtonKeepClearOfTheCharacter)
{
    const LayoutCase c = GetParam();
    char name[48];
    // Builds the replay's file name, so the two-digit padding matters: stage 5 lost gives
    // "05-lose".
    std::snprintf(name, sizeof name, "%02d-%s", c.stage, c.clear ? "clear" : "lose");
    folder = test::ProcessTempDir() / ("result-layout-" + std::string(name) + "-" + std::to_string(c.width));
    // Clears leftovers first, so that stored data from an earlier run cannot change this one.
    fs::remove_all(folder);
    fs::create_directories(folder);

    app::Options options;
    options.mode = app::RunMode::Headless;
    options.scene = "Game";
    options.dataDir = (folder / "data").string();
    options.replayFile = (fs::path(PELORIN_SOURCE_DIR) / "content" / "replays" / (std::string(name) + ".json")).string();
    // 720 frames, which must be enough for the result screen to be up at the end, because only the
    // last observed frame is judged.
    options.frames = 12 * 60;
    options.width = c.width;
    options.height = c.height;
    app::Application application(options);
    Seen seen;
    // Holds a reference to the local above, which therefore has to outlive the run.
    application.SetFrameObserver([&seen](engine::Engine& engine) {
        // Starts each frame empty, so a rectangle from an earlier frame cannot pass for one still
        // shown at the end.
        seen = Seen{};
        auto* layout = engine.Scenes().FindFirst<ResultLayoutPresenter>();
        if (!layout) {
            return;
        }
        if (const std::optional<PEL::Presenter::ResultLayout> now = layout->LayoutNow()) {
            seen.character = now->character;
            seen.safe = now->safe;
        }
        for (const ResultLayoutPresenter::Screen& screen : layout->_screens) {
            const engine::UiGroup* group = screen.layer.Get();
            // Both result screens are looked at, and the one with a visible layer supplies the
            // banner and button. An alpha of 0 counts as hidden.
            if (group && group->Alpha() > 0.0f) {
                seen.banner = screen.banner->ScreenRect();
                seen.button = screen.button->ScreenRect();
            }
        }
    });
    ASSERT_EQ(application.Run(), 0);

    // These two checks stop the test before the rectangles are dereferenced below.
    ASSERT_TRUE(seen.banner && seen.button) << "no result screen at the end";
    ASSERT_TRUE(seen.character) << "no character on screen at the end";
    EXPECT_FALSE(PEL::Presenter::Overlaps(*seen.banner, *seen.character)) << "the banner covers the character";
    EXPECT_FALSE(PEL::Presenter::Overlaps(*seen.button, *seen.character)) << "the button covers the character";
    EXPECT_TRUE(Inside(*seen.banner, seen.safe)) << "the banner leaves the safe area";
    EXPECT_TRUE(Inside(*seen.button, seen.safe)) << "the button leaves the safe area";
}

// The generator runs while tests are being registered, before any SetUp, so the stage folder must
// be readable by then.
INSTANTIATE_TEST_SUITE_P(Shipped, ResultScreenLayoutTest, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<LayoutCase>& info) {
                             // Names must be unique and made of letters, digits and underscores,
                             // as in "Stage5Lose_1080x2520". The height is needed because two of
                             // the shapes are 1080 wide.
                             return "Stage" + std::to_string(info.param.stage) + (info.param.clear ? "Clear" : "Lose") +
                                    "_" + std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

} // namespace
