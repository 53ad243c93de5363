// Fuzz target "prefs": the store file as the disk may hand it back (damaged, cut short, replaced
// by another program's file). Whatever the bytes, opening the store either reads it or moves it
// aside unchanged as `*.corrupt` and starts a new file, and the next save works.

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/prefs/PreferenceFile.h"
#include "fuzz/FuzzTarget.h"

namespace {

namespace fs = std::filesystem;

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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using engine::PreferenceFile;
    const fs::path& dir = DataDir();
    std::error_code ec;
    fs::remove_all(dir, ec);
    fs::create_directories(dir, ec);
    const fs::path file = dir / PreferenceFile::kFileName;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        FUZZ_CHECK(out.good(), "the input can be written to the data folder");
    }

    {
        PreferenceFile store;
        const PreferenceFile::OpenResult opened = store.Open(dir);
        if (opened.status != PreferenceFile::OpenStatus::Opened) {
            std::fprintf(stderr, "open: status %d: %s\n", static_cast<int>(opened.status), opened.message.c_str());
        }
        FUZZ_CHECK(opened.status == PreferenceFile::OpenStatus::Opened ||
                       opened.status == PreferenceFile::OpenStatus::Recovered,
                   "a writable folder always gives a usable store");
        if (opened.status == PreferenceFile::OpenStatus::Recovered) {
            FUZZ_CHECK(opened.values.empty(), "a file moved aside gives no values");
            FUZZ_CHECK(!opened.message.empty(), "moving a file aside says why");
            FUZZ_CHECK(ReadBytes(file.string() + ".corrupt") == bytes, "the moved-aside file is the damaged one");
        }
        engine::PreferenceChanges changes;
        changes.emplace("fuzz.saved", engine::PreferenceValue(std::int32_t{7}));
        const PreferenceFile::CommitResult commit = store.Commit(false, changes);
        FUZZ_CHECK(commit.ok, "the first save after opening works");
    }

    PreferenceFile reopened;
    const PreferenceFile::OpenResult again = reopened.Open(dir);
    FUZZ_CHECK(again.status == PreferenceFile::OpenStatus::Opened, "the saved file opens again");
    const auto saved = again.values.find("fuzz.saved");
    FUZZ_CHECK(saved != again.values.end() && saved->second == engine::PreferenceValue(std::int32_t{7}),
               "the saved value is read back");
    reopened.Close();
    fs::remove_all(dir, ec);
    return 0;
}
