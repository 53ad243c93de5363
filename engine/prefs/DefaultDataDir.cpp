#include "engine/prefs/DefaultDataDir.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace engine {
namespace {

bool IsAbsolute(const char* path) { return path && path[0] == '/'; }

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

std::filesystem::path DefaultDataDir()
{
    const char* home = std::getenv("HOME");
    if (!IsAbsolute(home)) {
        const passwd* entry = ::getpwuid(::getuid());
        home = entry ? entry->pw_dir : nullptr;
    }
    return DefaultDataDir(std::getenv("XDG_DATA_HOME"), home);
}

} // namespace engine
