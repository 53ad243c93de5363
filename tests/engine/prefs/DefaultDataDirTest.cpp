/*
 * Feeds pairs of XDG_DATA_HOME and HOME values to DefaultDataDir as plain arguments, so the real
 * environment plays no part.
 */
#include "engine/prefs/DefaultDataDir.h"

#include <gtest/gtest.h>

namespace {

TEST(DefaultDataDirTest, FollowsTheXdgRule)
{
    // Null stands for an unset variable. An absolute XDG_DATA_HOME wins even without HOME; with
    // neither usable the result is an empty path.
    const struct {
        const char* xdgDataHome;
        const char* home;
        const char* expected;
    } cases[] = {
        {"/xdg/data", "/home/p", "/xdg/data/pelorin"},
        {nullptr, "/home/p", "/home/p/.local/share/pelorin"},
        {"", "/home/p", "/home/p/.local/share/pelorin"},
        // A relative XDG_DATA_HOME is invalid and ignored.
        {"relative/data", "/home/p", "/home/p/.local/share/pelorin"},
        {nullptr, nullptr, ""},
        {nullptr, "not/absolute", ""},
        {"/xdg", nullptr, "/xdg/pelorin"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.xdgDataHome ? c.xdgDataHome : "(unset)") + " " + (c.home ? c.home : "(unset)"));
        EXPECT_EQ(engine::DefaultDataDir(c.xdgDataHome, c.home), std::filesystem::path(c.expected));
    }
}

} // namespace
