#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/support/TestSupport.h"

namespace test {

/// A fresh folder for one test's store (the test's name, the suffix and the process id make it unique),
/// removed with everything in it afterwards.
class TempDataFolder {
public:
    explicit TempDataFolder(const std::string& suffix = {})
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "." + info->name() + suffix;
        for (char& c : name) {
            if (c == '/' || c == ' ') {
                c = '_';
            }
        }
        _root = test::ProcessTempDir() /
                ("pelorin-prefs-" + name + "-" + std::to_string(::getpid()));
        std::filesystem::remove_all(_root);
        std::filesystem::create_directories(_root);
    }
    ~TempDataFolder()
    {
        std::error_code ec;
        std::filesystem::remove_all(_root, ec);
    }
    TempDataFolder(const TempDataFolder&) = delete;
    TempDataFolder& operator=(const TempDataFolder&) = delete;

    /// The folder that exists; the data folder of a test is usually below it (Dir()).
    const std::filesystem::path& Root() const { return _root; }
    /// The data folder (created by the store on open).
    std::filesystem::path Dir() const { return _root / "data"; }
    std::filesystem::path File() const { return Dir() / "prefs.sqlite"; }

private:
    std::filesystem::path _root;
};

inline std::string ReadBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

} // namespace test
