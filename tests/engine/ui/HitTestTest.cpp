#include <gtest/gtest.h>

#include <ostream>

#include "engine/ui/Button.h"
#include "engine/ui/UiGroup.h"
#include "tests/engine/ui/UiTestScene.h"

namespace {

using engine::GameObject;
using uitest::UiTestScene;

std::vector<std::string> HitNames(const std::vector<engine::UiHit>& hits)
{
    std::vector<std::string> names;
    for (const auto& hit : hits) {
        names.push_back(hit.object->Name());
    }
    return names;
}

struct GroupCase {
    const char* name;
    float alpha;
    bool blocksPointer;
    bool interactable;
    bool panelActive;
    const char* topmost;
    bool tapClicks;
    /// Scripted clicks skip the hit test: only activity and interactable count.
    bool scriptedClicks;
};

void PrintTo(const GroupCase& c, std::ostream* out) { *out << c.name; }

class GroupHitTest : public UiTestScene, public ::testing::WithParamInterface<GroupCase> {};

// A backdrop under a panel (in a group) holding a button: what the pointer reaches at the button.
TEST_P(GroupHitTest, GroupSettingsDecideWhatThePointerReaches)
{
    const GroupCase& c = GetParam();
    GameObject& canvas = MakeCanvas("Canvas");
    MakeImage(canvas, "Backdrop", {0, 0}, {1080, 1920});
    GameObject& panel = MakeBox(canvas, "Panel", {0, 0}, {800, 800});
    auto& group = panel.AddComponent<engine::UiGroup>();
    group.SetAlpha(c.alpha);
    group.SetBlocksPointer(c.blocksPointer);
    group.SetInteractable(c.interactable);
    GameObject& buttonObject = MakeImage(panel, "Button", {0, 0}, {300, 120});
    int clicks = 0;
    buttonObject.AddComponent<engine::Button>().OnClick().Add([&] { ++clicks; });
    panel.SetActive(c.panelActive);

    const auto hits = ui.RaycastAll(kCentre);
    ASSERT_FALSE(hits.empty());
    EXPECT_EQ(hits.front().object->Name(), c.topmost);
    Tap(kCentre);
    EXPECT_EQ(clicks, c.tapClicks ? 1 : 0);
    EXPECT_EQ(ui.Click(buttonObject), c.scriptedClicks);
    EXPECT_EQ(clicks, (c.tapClicks ? 1 : 0) + (c.scriptedClicks ? 1 : 0));
}

INSTANTIATE_TEST_SUITE_P(Table, GroupHitTest,
                         ::testing::Values(GroupCase{"Plain", 1.0f, true, true, true, "Button", true, true},
                                           // Alpha never changes the hit test: a faded-out overlay still takes taps.
                                           GroupCase{"AlphaZero", 0.0f, true, true, true, "Button", true, true},
                                           GroupCase{"NotBlocking", 1.0f, false, true, true, "Backdrop", false, true},
                                           // Not interactable: still hit (and so still covers the backdrop), but no click.
                                           GroupCase{"NotInteractable", 1.0f, true, false, true, "Button", false, false},
                                           GroupCase{"Inactive", 1.0f, true, true, false, "Backdrop", false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(UiTestScene, HitsComeTopmostFirst)
{
    // Canvas "Low" is created last but sorts below "High"; inside a canvas children sit above
    // their parent and later siblings above earlier ones.
    GameObject& high = MakeCanvas("High", 5);
    MakeImage(high, "HighImage", {0, 0}, {100, 100});
    GameObject& low = MakeCanvas("Low", 0);
    GameObject& parent = MakeImage(low, "Parent", {0, 0}, {600, 600});
    GameObject& first = MakeImage(parent, "First", {0, 0}, {400, 400});
    MakeImage(first, "FirstChild", {0, 0}, {200, 200});
    MakeImage(parent, "Second", {0, 0}, {400, 400});
    GameObject& quiet = MakeImage(parent, "NotATarget", {0, 0}, {400, 400});
    quiet.GetComponent<engine::Image>()->SetPointerTarget(false);
    GameObject& disabled = MakeImage(parent, "Disabled", {0, 0}, {400, 400});
    disabled.GetComponent<engine::Image>()->SetEnabled(false);
    MakeBox(parent, "NoGraphic", {0, 0}, {400, 400});

    EXPECT_EQ(HitNames(ui.RaycastAll(kCentre)),
              (std::vector<std::string>{"HighImage", "Second", "FirstChild", "First", "Parent"}));
    // Away from the small boxes only the big parent is under the point.
    EXPECT_EQ(HitNames(ui.RaycastAll(kCentre + glm::vec2(250, 0))), (std::vector<std::string>{"Parent"}));
    EXPECT_TRUE(ui.IsPointerOverUi(kCentre));
    EXPECT_FALSE(ui.IsPointerOverUi({10, 10}));

    high.SetActive(false);
    EXPECT_EQ(HitNames(ui.RaycastAll(kCentre)).front(), "Second");
    low.GetComponent<engine::Canvas>()->SetEnabled(false);
    EXPECT_TRUE(ui.RaycastAll(kCentre).empty());
}

TEST_F(UiTestScene, NestedGroupsCombine)
{
    GameObject& canvas = MakeCanvas("Canvas");
    GameObject& outer = MakeBox(canvas, "Outer", {0, 0}, {800, 800});
    auto& outerGroup = outer.AddComponent<engine::UiGroup>();
    GameObject& inner = MakeBox(outer, "Inner", {0, 0}, {600, 600});
    auto& innerGroup = inner.AddComponent<engine::UiGroup>();
    GameObject& leaf = MakeImage(inner, "Leaf", {0, 0}, {100, 100});

    outerGroup.SetAlpha(0.5f);
    innerGroup.SetAlpha(0.5f);
    outerGroup.SetInteractable(false);
    outerGroup.SetBlocksPointer(false);
    auto state = engine::UiGroup::Combined(leaf);
    EXPECT_FLOAT_EQ(state.alpha, 0.25f);
    EXPECT_FALSE(state.interactable);
    EXPECT_FALSE(state.blocksPointer);
    EXPECT_TRUE(ui.RaycastAll(kCentre).empty());

    // A group that ignores those above starts afresh: its subtree is hit again.
    innerGroup.SetIgnoreParentGroups(true);
    state = engine::UiGroup::Combined(leaf);
    EXPECT_FLOAT_EQ(state.alpha, 0.5f);
    EXPECT_TRUE(state.interactable);
    EXPECT_TRUE(state.blocksPointer);
    EXPECT_EQ(HitNames(ui.RaycastAll(kCentre)), (std::vector<std::string>{"Leaf"}));
}

} // namespace
