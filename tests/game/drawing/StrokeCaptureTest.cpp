// Strokes played through the scripted pointer and read back through the dump: taps, steps, NG
// areas, the ground stop, presses after the finished stroke.

#include "tests/game/drawing/DrawingTestScene.h"

namespace drawing_test {
namespace {

/// The path points of a dumped drawer as 2D points.
std::vector<glm::vec2> PathOf(const nlohmann::json& drawerState)
{
    std::vector<glm::vec2> points;
    for (const nlohmann::json& p : drawerState["_positionList"]) {
        points.push_back({p[0].get<float>(), p[1].get<float>()});
    }
    return points;
}

/// The drawing scene with an NG area (layer 6) around (2, 0) and a ground (tag "Ground") whose
/// top is at y = -2.5.
class StrokeCapture : public DrawingScene {
protected:
    StrokeCapture()
    {
        Box("NgArea", {2.0f, 0.0f, 0.0f}, {1.0f, 2.0f, 1.0f}, 6);
        Box("Ground", {0.0f, -3.0f, 0.0f}, {40.0f, 1.0f, 4.0f}, 0, "Ground");
        Configure(LineType::Line2D, 0.2f);
    }

    /// The dumped path points as 2D points.
    std::vector<glm::vec2> Path() { return PathOf(DrawerState()); }
};

/// A ground pillar (top at y = -1) under a band of NG area, a trigger, as a stage lays them out.
class GroundStop : public DrawingScene {
protected:
    GroundStop(float ngAreaZ)
    {
        Box("Pillar", {-4.0f, -4.5f, 0.0f}, {2.6f, 7.0f, 2.0f}, 0, "Ground");
        Box("NgBand", {0.0f, 0.4f, ngAreaZ}, {10.8f, 2.4f, 0.2f}, 6).GetComponent<engine::BoxCollider>()->SetTrigger(true);
    }
};

void ExpectPath(const std::vector<glm::vec2>& actual, const std::vector<glm::vec2>& expected, const std::string& what)
{
    ASSERT_EQ(actual.size(), expected.size()) << what;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(actual[i].x, expected[i].x, 1e-3f) << what << " point " << i;
        EXPECT_NEAR(actual[i].y, expected[i].y, 1e-3f) << what << " point " << i;
    }
}

using S = DrawingScene::Step;
using R = PEL::Presenter::StrokeRefusalReason;

struct StrokeCase {
    const char* name;
    std::vector<S> steps;
    /// Expected after the run.
    std::vector<glm::vec2> path;
    int playCount;
    bool isStop;
    std::size_t drawnObjects;
    /// What the drawer told of the refused input, in order.
    std::vector<R> refusals;
};

TEST_F(StrokeCapture, StrokesThroughThePointer)
{
    const StrokeCase cases[] = {
        {"a tap leaves an empty drawn object holding one point",
         {{S::Tap, {0, 0}}}, {{0, 0}}, 0, false, 1, {}},
        {"one segment",
         {{S::Down, {0, 0}}, {S::Held, {1, 0}}, {S::Up, {1, 0}}}, {{0, 0}, {1, 0}}, 1, false, 1, {}},
        {"a repeated point and a short step add nothing",
         {{S::Down, {0, 0}}, {S::Held, {0, 0}}, {S::Held, {0.05f, 0}}, {S::Held, {1, 0}}, {S::Held, {1, 0}}, {S::Up, {1, 0}}},
         {{0, 0}, {1, 0}}, 1, false, 1, {}},
        {"doubling back",
         {{S::Down, {0, 0}}, {S::Held, {1, 0}}, {S::Held, {0, 0.05f}}, {S::Up, {0, 0.05f}}},
         {{0, 0}, {1, 0}, {0, 0.05f}}, 1, false, 1, {}},
        {"a pause over an NG area resumes with one straight step",
         {{S::Down, {0, 0}}, {S::Held, {1, 0}}, {S::Held, {2, 0}}, {S::Held, {2, 0.5f}}, {S::Held, {3, 0.5f}},
          {S::Held, {3.5f, 0.5f}}, {S::Up, {3.5f, 0.5f}}},
         {{0, 0}, {1, 0}, {3, 0.5f}, {3.5f, 0.5f}}, 1, false, 1, {R::NgAreaPause}},
        {"the ground stop holds the pause until the way is clear",
         {{S::Down, {0, 0}}, {S::Held, {1, 0}}, {S::Held, {2, 0}}, {S::Held, {1, -4}}, {S::Held, {0, -4}},
          {S::Held, {1, -2}}, {S::Up, {1, -2}}},
         {{0, 0}, {1, 0}, {1, -2}}, 1, false, 1, {R::NgAreaPause, R::GroundStop}},
        {"still paused on release below the ground",
         {{S::Down, {0, 0}}, {S::Held, {1, 0}}, {S::Held, {2, 0}}, {S::Held, {1, -4}}, {S::Up, {1, -4}}},
         {{0, 0}, {1, 0}}, 1, true, 1, {R::NgAreaPause, R::GroundStop}},
        {"a press after the finished stroke does nothing",
         {{S::Down, {0, 0}}, {S::Held, {1, 0}}, {S::Up, {1, 0}}, {S::Down, {-2, 1}}, {S::Held, {-1, 1}}, {S::Up, {-1, 1}}},
         {{0, 0}, {1, 0}}, 1, false, 1, {R::SecondStroke}},
        {"a release over an NG area finishes the stroke",
         {{S::Down, {0, 0}}, {S::Held, {1, 0}}, {S::Held, {2, 0}}, {S::Up, {2, 0}}}, {{0, 0}, {1, 0}}, 1, true, 1, {R::NgAreaPause}},
        {"a press over an NG area starts nothing until the pointer leaves it",
         {{S::Down, {2, 0}}, {S::Held, {2, 0.5f}}, {S::Held, {3, 0}}, {S::Held, {4, 0}}, {S::Up, {4, 0}}},
         {{3, 0}, {4, 0}}, 1, false, 1, {R::NgArea}},
    };
    for (const StrokeCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh drawer per case (one finished stroke per drawer); the earlier one is removed.
        engine::Destroy(drawer->gameObject());
        context.Step();
        drawer = &scene.CreateObject("Drawer").AddComponent<CreateDrawMesh>();
        Configure(LineType::Line2D, 0.2f);
        std::vector<PEL::Presenter::StrokeRefusal> refusals;
        engine::rx::Disposable listening =
            drawer->Refused().Subscribe([&](const PEL::Presenter::StrokeRefusal& r) { refusals.push_back(r); });

        Play(c.steps);
        listening.Dispose();
        ASSERT_EQ(refusals.size(), c.refusals.size());
        for (std::size_t i = 0; i < refusals.size(); ++i) {
            EXPECT_EQ(refusals[i].reason, c.refusals[i]) << "refusal " << i;
            // The zone is named for the NG reasons, so the screen can light it up.
            const bool overArea = c.refusals[i] == R::NgArea || c.refusals[i] == R::NgAreaPause;
            EXPECT_EQ(refusals[i].area ? refusals[i].area->Name() : "", overArea ? "NgArea" : "") << "refusal " << i;
        }
        ExpectPath(Path(), c.path, c.name);
        const nlohmann::json state = DrawerState();
        EXPECT_EQ(state["_playCount"], c.playCount);
        EXPECT_EQ(state["_isStop"], c.isStop);
        EXPECT_EQ(DrawnObjects().size(), c.drawnObjects);
        // The dump shows the drawn object's arrays, matching the drawer's lists.
        const nlohmann::json drawn = State(DrawnObjects().back(), "DrawMesh");
        if (c.path.size() >= 2) {
            EXPECT_EQ(drawn["mesh"]["vertices"].size(), 2 + 2 * (c.path.size() - 1));
            EXPECT_EQ(drawn["mesh"]["triangles"].size(), 6 * (c.path.size() - 1) + (c.playCount ? 6 : 0));
            EXPECT_EQ(drawn["mesh"]["uv"].size(), c.playCount ? drawn["mesh"]["vertices"].size() : 0u);
        } else {
            EXPECT_TRUE(drawn["mesh"].is_null());
        }
        EXPECT_FLOAT_EQ(state["_length"].get<float>(), drawer->Length());
        EXPECT_EQ(state["_offset"], drawer->Offset());
    }
}

TEST_F(StrokeCapture, TapThenDragFromAnNgAreaContinuesTheOpenStroke)
{
    Play({{S::Tap, {0, 0}}, {S::Down, {2, 0}}, {S::Held, {2, 0.5f}}, {S::Held, {1, 1}}, {S::Up, {1, 1}}});
    ExpectPath(Path(), {{0, 0}, {1, 1}}, "continued");
    EXPECT_EQ(DrawnObjects().size(), 1u);
    EXPECT_EQ(DrawerState()["_playCount"], 1);
}

TEST_F(StrokeCapture, TapsLeaveEmptyObjectsUnlessResetIsOn)
{
    Play({{S::Tap, {0, 0}}, {S::Tap, {-1, 0}}, {S::Tap, {-2, 0}}});
    EXPECT_EQ(DrawnObjects().size(), 3u);
    ExpectPath(Path(), {{-2, 0}}, "last tap");

    drawer->SetReset();
    Play({{S::Down, {0, 1}}, {S::Held, {1, 1}}, {S::Up, {1, 1}}});
    EXPECT_EQ(DrawnObjects().size(), 1u);
    EXPECT_EQ(DrawerState()["_playCount"], 1);
}

/// A stroke drawn above the band and paused in it must not be carried into the pillar, whatever
/// its line type, and whether the band lies behind the drawing plane (as in the stages) or in it.
struct GroundStopParam {
    LineType type;
    float ngAreaZ;
    const char* band;
    friend void PrintTo(const GroundStopParam& p, std::ostream* os)
    {
        *os << CreateDrawMesh::LineTypeName(p.type) << ", NG band " << p.band;
    }
};

class GroundStopCase : public GroundStop, public ::testing::WithParamInterface<GroundStopParam> {
protected:
    GroundStopCase() : GroundStop(GetParam().ngAreaZ) {}
};

TEST_P(GroundStopCase, APausedStrokeIsNotCarriedIntoTheGround)
{
    const LineType type = GetParam().type;
    // Tubes carry their segment colliders, as in the game.
    Configure(type, 0.22f, type != LineType::Line2D);

    Play({{S::Down, {-1, 2.5f}}, {S::Held, {-2, 2.5f}}, {S::Held, {-3.5f, 2.5f}},
          {S::Held, {-3.2f, 0.4f}},                       // into the band: paused
          {S::Held, {-3, -2.5f}}, {S::Held, {-3, -3.5f}}, // inside the pillar: stays paused
          {S::Held, {-1.5f, -2}}, {S::Up, {-1.5f, -2}}}); // beside it: the way is clear
    ExpectPath(PathOf(DrawerState()), {{-1, 2.5f}, {-2, 2.5f}, {-3.5f, 2.5f}, {-1.5f, -2}}, "path");
    const nlohmann::json state = DrawerState();
    EXPECT_EQ(state["_playCount"], 1);
    EXPECT_EQ(state["_isStop"], false);
}

INSTANTIATE_TEST_SUITE_P(LineTypesAndBands, GroundStopCase,
                         ::testing::Values(GroundStopParam{LineType::Line2D, 1.15f, "Behind"},
                                           GroundStopParam{LineType::Circle3D, 1.15f, "Behind"},
                                           GroundStopParam{LineType::Square3D, 1.15f, "Behind"},
                                           GroundStopParam{LineType::Line2D, 0.0f, "InTheDrawingPlane"},
                                           GroundStopParam{LineType::Circle3D, 0.0f, "InTheDrawingPlane"},
                                           GroundStopParam{LineType::Square3D, 0.0f, "InTheDrawingPlane"}),
                         [](const ::testing::TestParamInfo<GroundStopParam>& info) {
                             return std::string(CreateDrawMesh::LineTypeName(info.param.type)) + "_Band" +
                                    info.param.band;
                         });

} // namespace
} // namespace drawing_test
