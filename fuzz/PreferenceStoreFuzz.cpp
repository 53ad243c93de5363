// Fuzz target "prefs": the store file as the disk may hand it back (damaged, cut short, replaced
// by another program's file). Whatever the bytes, opening the store either reads it, or moves it
// aside unchanged as `*.corrupt` with one log line and starts from defaults (or, for a file that
// reads but would never save again, keeps what it read); and the next save works and is read back.

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/platform/Log.h"
#include "engine/prefs/PreferenceStore.h"
#include "fuzz/FuzzTarget.h"

namespace {

namespace fs = std::filesystem;
using engine::PreferenceStore;

std::string ReadBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// One folder for the whole run, in memory where the system has a tmpfs: the store syncs every
// commit, which costs nothing there.
const fs::path& DataDir()
{
    static const fs::path dir = [] {
        std::error_code ec;
        const fs::path shm = "/dev/shm";
        const fs::path base = fs::is_directory(shm, ec) ? shm : fs::temp_directory_path();
        return base / ("pelorin-fuzz-prefs-" + std::to_string(::getpid()));
    }();
    return dir;
}

struct Line {
    engine::LogLevel level;
    std::string text;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const fs::path& dir = DataDir();
    std::error_code ec;
    fs::remove_all(dir, ec);
    fs::create_directories(dir, ec);
    const fs::path file = dir / PreferenceStore::kFileName;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        FUZZ_CHECK(out.good(), "the input can be written to the data folder");
    }
    static const bool muted = (engine::Log::SetStderr(false), true);
    (void)muted;
    std::vector<Line> lines;
    engine::ScopedLogSink sink([&lines](engine::LogLevel level, std::string_view text) {
        lines.push_back({level, std::string(text)});
    });
    const auto dumpLog = [&lines] {
        for (const Line& line : lines) {
            std::fprintf(stderr, "log: %s\n", line.text.c_str());
        }
    };

    {
        PreferenceStore store;
        const PreferenceStore::OpenOutcome outcome = store.Open(dir);
        if (outcome != PreferenceStore::OpenOutcome::Loaded &&
            outcome != PreferenceStore::OpenOutcome::StartedFromDefaults) {
            dumpLog();
        }
        FUZZ_CHECK(outcome == PreferenceStore::OpenOutcome::Loaded ||
                       outcome == PreferenceStore::OpenOutcome::StartedFromDefaults,
                   "a writable folder always gives a store that saves");
        if (outcome == PreferenceStore::OpenOutcome::StartedFromDefaults) {
            FUZZ_CHECK(!store.HasKey("StageNo") && !store.HasUnsavedChanges(), "a file moved aside gives defaults");
            FUZZ_CHECK(lines.size() == 1 && lines[0].text.find(".corrupt") != std::string::npos,
                       "moving a file aside is said in one line");
            FUZZ_CHECK(ReadBytes(file.string() + ".corrupt") == bytes, "the moved-aside file is the damaged one");
        } else if (fs::exists(file.string() + ".corrupt", ec)) {
            // Read, but moved aside as a file that would never save again: its values are kept.
            FUZZ_CHECK(!store.HasUnsavedChanges(), "the values read are in the new file at once");
            FUZZ_CHECK(lines.size() == 1 && lines[0].text.find(".corrupt") != std::string::npos,
                       "moving a file aside is said in one line");
            FUZZ_CHECK(ReadBytes(file.string() + ".corrupt") == bytes, "the moved-aside file is the damaged one");
        }
        store.SetInt("fuzz.saved", 7);
        const PreferenceStore::SaveResult saved = store.Save();
        if (!saved.ok) {
            dumpLog();
        }
        FUZZ_CHECK(saved.ok, "the first save after opening works");
    }

    lines.clear();
    PreferenceStore reopened;
    FUZZ_CHECK(reopened.Open(dir) == PreferenceStore::OpenOutcome::Loaded, "the saved file opens again");
    FUZZ_CHECK(reopened.GetInt("fuzz.saved") == 7, "the saved value is read back");
    fs::remove_all(dir, ec);
    return 0;
}
