/*
 * Gives tests their own folders on disk and recorders for calls and log lines. A single process
 * folder is made on first use, and each TempFolder is a numbered folder below it that goes with
 * its object. The process folder itself goes at normal exit. CallRecorder and LogCapture keep what
 * they receive in order, and their queries only read it.
 */
#include "tests/support/TestSupport.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <system_error>

#include <unistd.h>

namespace test {
namespace {

/// The process's folder; only the process that made it removes it (a forked child that exits
/// normally leaves its parent's files alone).
struct ProcessFolder {
    ProcessFolder()
    {
        std::error_code error;
        std::filesystem::path base = std::filesystem::temp_directory_path(error);
        if (error) {
            base = "/tmp";
        }
        // mkdtemp replaces the six X characters in place, so the name has to be a writable string
        // and holds the real path afterwards.
        std::string name = (base / ("pelorin-test-" + std::to_string(::getpid()) + "-XXXXXX")).string();
        if (::mkdtemp(name.data()) == nullptr) {
            std::perror(("cannot make the test folder " + name).c_str());
            std::abort();
        }
        // As any folder made in the temporary folder: tests that drop their privileges to
        // check file permissions still reach their files.
        std::filesystem::permissions(name, std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                                               std::filesystem::perms::group_exec | std::filesystem::perms::others_read |
                                               std::filesystem::perms::others_exec);
        path = name;
        owner = ::getpid();
    }
    ~ProcessFolder()
    {
        if (::getpid() == owner) {
            // The error_code overload keeps a failed removal from throwing out of a destructor.
            std::error_code error;
            std::filesystem::remove_all(path, error);
        }
    }
    std::filesystem::path path;
    pid_t owner = 0;
};

} // namespace

const std::filesystem::path& ProcessTempDir()
{
    // A function-local static is built once, even when several threads call first, and destroyed
    // at normal process exit.
    static const ProcessFolder folder;
    return folder.path;
}

TempFolder::TempFolder(std::string_view label)
{
    // The number is shared by all labels, so two folders with the same label differ. As the first
    // folder made, "a b" becomes "a_b-1". Replacing separators keeps the label a single path
    // component.
    static std::atomic<int> made{0};
    std::string name(label.empty() ? "files" : label);
    for (char& c : name) {
        if (c == '/' || c == ' ' || c == '\\') {
            c = '_';
        }
    }
    _path = ProcessTempDir() / (name + "-" + std::to_string(++made));
    std::filesystem::remove_all(_path);
    std::filesystem::create_directories(_path);
}

TempFolder::~TempFolder()
{
    std::error_code error;
    std::filesystem::remove_all(_path, error);
}

std::vector<std::string> CallRecorder::Matching(std::string_view prefix) const
{
    std::vector<std::string> found;
    for (const auto& call : _calls) {
        if (call.starts_with(prefix)) {
            found.push_back(call);
        }
    }
    return found;
}

LogCapture::LogCapture()
{
    engine::Log::SetStderr(false);
    // The sink holds this object's address, so the destructor must remove it before _lines goes
    // away.
    _sinkId = engine::Log::AddSink([this](engine::LogLevel level, std::string_view text) {
        _lines.emplace_back(level, std::string(text));
    });
}

LogCapture::~LogCapture()
{
    engine::Log::RemoveSink(_sinkId);
    engine::Log::SetStderr(true);
}

bool LogCapture::Contains(std::string_view text) const
{
    // The text must lie within a single line; an empty text matches any captured line.
    return std::any_of(_lines.begin(), _lines.end(),
                       [&](const auto& line) { return line.second.find(text) != std::string::npos; });
}

std::size_t LogCapture::Count(engine::LogLevel level) const
{
    // Counts exactly this level, not the more severe ones as well.
    return static_cast<std::size_t>(
        std::count_if(_lines.begin(), _lines.end(), [&](const auto& line) { return line.first == level; }));
}

} // namespace test
