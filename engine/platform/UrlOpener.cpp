#include "engine/platform/UrlOpener.h"

#include <cctype>
#include <mutex>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

#include "engine/platform/Log.h"

extern char** environ;

namespace engine {
namespace {

bool StartsWithNoCase(std::string_view text, std::string_view prefix)
{
    if (text.size() < prefix.size()) {
        return false;
    }
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) {
            return false;
        }
    }
    return true;
}

/// The characters of RFC 3986 (unreserved, reserved and '%').
bool IsUrlCharacter(char c)
{
    if (std::isalnum(static_cast<unsigned char>(c))) {
        return true;
    }
    return std::string_view("-._~:/?#[]@!$&'()*+,;=%").find(c) != std::string_view::npos;
}

bool SpawnDetached(const std::vector<std::string>& argv)
{
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const std::string& arg : argv) {
        args.push_back(const_cast<char*>(arg.c_str()));
    }
    args.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) {
        return false;
    }
    // The opener hands the link to the browser and ends; reap it off the main thread.
    std::thread([pid] {
        int status = 0;
        waitpid(pid, &status, 0);
    }).detach();
    return true;
}

std::mutex& LauncherMutex()
{
    static std::mutex mutex;
    return mutex;
}

UrlOpener::Launcher& CurrentLauncher()
{
    static UrlOpener::Launcher launcher;
    return launcher;
}

} // namespace

bool UrlOpener::IsOpenable(std::string_view url)
{
    std::size_t schemeLength = 0;
    if (StartsWithNoCase(url, "https://")) {
        schemeLength = 8;
    } else if (StartsWithNoCase(url, "http://")) {
        schemeLength = 7;
    } else {
        return false;
    }
    for (char c : url) {
        if (!IsUrlCharacter(c)) {
            return false;
        }
    }
    const std::string_view rest = url.substr(schemeLength);
    const std::size_t hostEnd = rest.find_first_of("/?#");
    std::string_view authority = rest.substr(0, hostEnd);
    if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos) {
        authority = authority.substr(at + 1);
    }
    std::string_view host = authority;
    if (!host.empty() && host.front() == '[') {
        host = host.substr(0, host.find(']') == std::string_view::npos ? 0 : host.find(']') + 1);
    } else {
        host = host.substr(0, host.find(':'));
    }
    return !host.empty() && host != "[]";
}

bool UrlOpener::Open(const std::string& url)
{
    if (!IsOpenable(url)) {
        Log::Warning("Link refused: only well-formed http and https URLs are opened (\"" + url + "\")");
        return false;
    }
    Launcher launcher;
    {
        std::lock_guard lock(LauncherMutex());
        launcher = CurrentLauncher();
    }
    const std::vector<std::string> argv{"xdg-open", url};
    const bool started = launcher ? launcher(argv) : SpawnDetached(argv);
    if (!started) {
        Log::Warning("Link not opened: the system's opener (xdg-open) could not be started for " + url);
        return false;
    }
    Log::Info("Link opened: " + url);
    return true;
}

void UrlOpener::SetLauncher(Launcher launcher)
{
    std::lock_guard lock(LauncherMutex());
    CurrentLauncher() = std::move(launcher);
}

} // namespace engine
