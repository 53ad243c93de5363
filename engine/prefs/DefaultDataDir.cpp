/*
 * Picks the per-user data and cache folders from the environment. The overloads without parameters
 * read the variables and pass them to the ones that hold the rule; nothing here creates a folder
 * or checks that it exists.
 */
#include "engine/prefs/DefaultDataDir.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace engine {
namespace {

bool IsAbsolute(const char* path) { return path && path[0] == '/'; }

const char* HomeFolder()
{
    const char* home = std::getenv("HOME");
    if (!IsAbsolute(home)) {
        // A relative HOME also leads here. The entry lives in storage that a later getpwuid call
        // may overwrite, so the result must be used at once, as the callers below do by building a
        // path.
        const passwd* entry = ::getpwuid(::getuid());
        home = entry ? entry->pw_dir : nullptr;
    }
    return home;
}

} // namespace

std::filesystem::path DefaultDataDir(const char* xdgDataHome, const char* home)
{
    if (IsAbsolute(xdgDataHome)) {
        return std::filesystem::path(xdgDataHome) / "pelorin";
    }
    if (IsAbsolute(home)) {
        return std::filesystem::path(home) / ".local" / "share" / "pelorin";
    }
    return {};
}

std::filesystem::path DefaultDataDir() { return DefaultDataDir(std::getenv("XDG_DATA_HOME"), HomeFolder()); }

std::filesystem::path DefaultCacheDir(const char* xdgCacheHome, const char* home)
{
    if (IsAbsolute(xdgCacheHome)) {
        return std::filesystem::path(xdgCacheHome) / "pelorin";
    }
    if (IsAbsolute(home)) {
        return std::filesystem::path(home) / ".cache" / "pelorin";
    }
    return {};
}

std::filesystem::path DefaultCacheDir() { return DefaultCacheDir(std::getenv("XDG_CACHE_HOME"), HomeFolder()); }

} // namespace engine
