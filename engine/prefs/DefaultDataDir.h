#pragma once

#include <filesystem>

namespace engine {

/// The folder for the game's saved data when no --data-dir is given: `$XDG_DATA_HOME/pelorin`, or
/// `$HOME/.local/share/pelorin` when XDG_DATA_HOME is unset, empty or relative (the XDG rule);
/// the home folder falls back to the password database when HOME is unset. Empty when no home
/// folder can be found (the store then runs in memory only).
std::filesystem::path DefaultDataDir();

/// The same rule over given values (nullptr for an unset variable), without the password
/// database fallback.
std::filesystem::path DefaultDataDir(const char* xdgDataHome, const char* home);

/// The folder for what the game can rebuild (compiled shaders): `$XDG_CACHE_HOME/pelorin`, or
/// `$HOME/.cache/pelorin`, by the same rule. Empty when no home folder can be found.
std::filesystem::path DefaultCacheDir();
std::filesystem::path DefaultCacheDir(const char* xdgCacheHome, const char* home);

} // namespace engine
