/*
 * Checks a link, then hands it to an external program or, in a browser build, to a new tab. Open()
 * runs IsOpenable() first, so the launcher sees only URLs that passed, then builds a two-entry
 * argument vector and gives it to the installed launcher or, if there is none, to SpawnDetached().
 * The launcher is shared static state behind a mutex. Success means that the opener was started,
 * not that a page was shown.
 */
#include "engine/platform/UrlOpener.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <mutex>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#else
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
extern char** environ;
#endif

#include "engine/platform/Log.h"

namespace engine {
namespace {

// Only `text` is lowered, so `prefix` must be given in lower case.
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

/// The characters of RFC 3986 (unreserved, reserved and '%'), less ' and $.
bool IsUrlCharacter(char c)
{
    if (std::isalnum(static_cast<unsigned char>(c))) {
        return true;
    }
    // Spaces, quotes, backslashes, control characters and the NUL byte are absent from this set,
    // so a URL holding one is refused.
    return std::string_view("-._~:/?#[]@!&()*+,;=%").find(c) != std::string_view::npos;
}

bool IsHexDigit(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

/// A host of RFC 3986: a bracketed IPv6 literal, or a non-empty name of unreserved characters,
/// escapes and sub-delimiters (IPv4 addresses are such names).
bool IsHost(std::string_view host)
{
    if (host.empty()) {
        return false;
    }
    // The minimum of three refuses "[]"; for "[::1]" the inner part tested is "::1".
    if (host.front() == '[') {
        if (host.size() < 3 || host.back() != ']') {
            return false;
        }
        const std::string_view inner = host.substr(1, host.size() - 2);
        return std::all_of(inner.begin(), inner.end(), [](char c) { return IsHexDigit(c) || c == ':' || c == '.'; });
    }
    // IsOpenable() has already limited the characters, so only the delimiters remain to be ruled
    // out.
    return host.find_first_of(":/?#[]@") == std::string_view::npos;
}

/// A URL as it may be shown in a log line: control and non-ASCII bytes as \xNN, cut after a
/// couple of hundred bytes, so that a refused link cannot forge or flood log lines.
std::string ShownLink(std::string_view url)
{
    constexpr std::size_t kShown = 200;
    static const char* const kHex = "0123456789ABCDEF";
    std::string text;
    for (std::size_t i = 0; i < url.size() && i < kShown; ++i) {
        const auto c = static_cast<unsigned char>(url[i]);
        // The backslash is escaped as well, so that a literal "\x0A" in the link cannot pass for
        // an escaped newline: it is shown as "\x5Cx0A".
        if (c < 0x20 || c >= 0x7F || c == '\\') {
            text += "\\x";
            text += kHex[c >> 4];
            text += kHex[c & 0xF];
        } else {
            text += static_cast<char>(c);
        }
    }
    // The limit counts input bytes; escaping can make 200 of them into 800 characters.
    if (url.size() > kShown) {
        text += "... (" + std::to_string(url.size()) + " bytes)";
    }
    return text;
}

#ifdef __EMSCRIPTEN__
// clang-format off
EM_JS(void, pelorin_open_tab, (const char* url), {
    window.open(UTF8ToString(url), "_blank", "noopener,noreferrer");
});
// clang-format on

/// In a browser the link opens in a new tab of the page's browser (the program name is unused).
bool SpawnDetached(const std::vector<std::string>& argv)
{
    // Takes the last argument as the URL. The result of window.open is not passed back, so a
    // blocked tab still counts as started.
    pelorin_open_tab(argv.back().c_str());
    return true;
}
#else
bool SpawnDetached(const std::vector<std::string>& argv)
{
    // These pointers borrow the strings of `argv`, which must stay unchanged until the spawn call
    // returns. The cast only fits the C signature; posix_spawnp does not write to the arguments.
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const std::string& arg : argv) {
        args.push_back(const_cast<char*>(arg.c_str()));
    }
    args.push_back(nullptr);
    pid_t pid = 0;
    // Looks the program up on PATH and returns an error number rather than setting errno.
    if (posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) {
        return false;
    }
    // The opener hands the link to the browser and ends; reap it off the main thread.
    std::thread([pid] {
        // Without this wait the ended child would stay a zombie for as long as the game runs. The
        // thread holds its own copy of the pid, so it may outlive this call.
        int status = 0;
        waitpid(pid, &status, 0);
    }).detach();
    return true;
}
#endif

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
    // Checked first, so that the scans below have a bounded length.
    if (url.size() > MaxUrlBytes) {
        return false;
    }
    std::size_t schemeLength = 0;
    if (StartsWithNoCase(url, "https://")) {
        schemeLength = 8;
    } else if (StartsWithNoCase(url, "http://")) {
        schemeLength = 7;
    } else {
        return false;
    }
    for (std::size_t i = 0; i < url.size(); ++i) {
        if (!IsUrlCharacter(url[i])) {
            return false;
        }
        // Both digits must lie inside the URL: "%2" at the very end is refused before anything
        // past the end is read.
        if (url[i] == '%' && (i + 2 >= url.size() || !IsHexDigit(url[i + 1]) || !IsHexDigit(url[i + 2]))) {
            return false;
        }
    }
    const std::string_view rest = url.substr(schemeLength);
    const std::size_t authorityEnd = rest.find_first_of("/?#");
    std::string_view authority = rest.substr(0, authorityEnd);
    // The fragment is the last part: it holds no second '#'; brackets belong to the host alone.
    if (const std::size_t hash = url.find('#'); hash != std::string_view::npos && url.find('#', hash + 1) != std::string_view::npos) {
        return false;
    }
    if (authorityEnd != std::string_view::npos && rest.find_first_of("[]", authorityEnd) != std::string_view::npos) {
        return false;
    }
    // User information is allowed but may hold no further '@', so "u:p@h" leaves the host "h" and
    // "a@b@h" is refused.
    if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos) {
        const std::string_view userInfo = authority.substr(0, at);
        if (userInfo.find_first_of("[]@") != std::string_view::npos) {
            return false;
        }
        authority = authority.substr(at + 1);
    }
    std::string_view host = authority;
    std::string_view port;
    // An IPv6 literal contains colons, so its port is looked for only after the bracket:
    // "[::1]:80" gives the host "[::1]" and the port "80".
    if (!authority.empty() && authority.front() == '[') {
        const std::size_t close = authority.find(']');
        if (close == std::string_view::npos) {
            return false;
        }
        host = authority.substr(0, close + 1);
        const std::string_view after = authority.substr(close + 1);
        if (!after.empty() && after.front() != ':') {
            return false;
        }
        port = after.empty() ? after : after.substr(1);
    } else if (const std::size_t colon = authority.find(':'); colon != std::string_view::npos) {
        // Splits at the first colon; in "a:1:2" the port becomes "1:2" and fails the digit test.
        host = authority.substr(0, colon);
        port = authority.substr(colon + 1);
    }
    const bool portOk = port.size() <= 5 && std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; });
    return portOk && IsHost(host);
}

std::string UrlOpener::OpenerProgram()
{
    const char* program = std::getenv("PELORIN_URL_OPENER");
    return program != nullptr && program[0] != '\0' ? std::string(program) : std::string("xdg-open");
}

bool UrlOpener::Open(const std::string& url)
{
    if (!IsOpenable(url)) {
        Log::Warning("Link refused: only well-formed http and https URLs are opened (\"" + ShownLink(url) + "\")");
        return false;
    }
    Launcher launcher;
    {
        // The launcher is copied under the lock and run after its release, so it may call
        // SetLauncher() itself without a deadlock.
        std::lock_guard lock(LauncherMutex());
        launcher = CurrentLauncher();
    }
    const std::vector<std::string> argv{OpenerProgram(), url};
    const bool started = launcher ? launcher(argv) : SpawnDetached(argv);
    if (!started) {
        // The program name comes from the environment and needs escaping for the log; the URL has
        // passed IsOpenable() and is plain printable ASCII.
        Log::Warning("Link not opened: the system's opener (" + ShownLink(argv.front()) +
                     ") could not be started for " + url);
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
