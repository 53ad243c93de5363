#pragma once

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "engine/prefs/PreferenceStore.h"
#include "tests/support/TestSupport.h"

namespace flowtest {

/// What a store file holds, read with sqlite3 itself (not through the store): key -> value as
/// text. Empty when there is no readable file.
inline std::map<std::string, std::string> FileContents(const std::filesystem::path& file)
{
    std::map<std::string, std::string> rows;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return rows;
    }
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT key, value FROM prefs", -1, &statement, nullptr) == SQLITE_OK) {
        while (sqlite3_step(statement) == SQLITE_ROW) {
            const auto* key = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
            const auto* value = reinterpret_cast<const char*>(sqlite3_column_text(statement, 1));
            rows[key ? key : ""] = value ? value : "";
        }
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return rows;
}

inline std::string ReadBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

/// A fresh data folder and the run's preference store on it, current while the test runs.
/// NewRun() drops the store without saving (as a killed or ended process would) and opens a new
/// one on the same folder.
class StoreOnDisk : public ::testing::Test {
protected:
    StoreOnDisk()
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "." + info->name();
        for (char& c : name) {
            if (c == '/') {
                c = '_';
            }
        }
        folder = test::ProcessTempDir() / ("pelorin-stored-" + name + "-" + std::to_string(::getpid()));
        std::filesystem::remove_all(folder);
        opened = NewRun();
    }
    ~StoreOnDisk() override
    {
        engine::PreferenceStore::SetCurrent(nullptr);
        store.reset();
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }

    engine::PreferenceStore::OpenOutcome NewRun()
    {
        engine::PreferenceStore::SetCurrent(nullptr);
        store.reset();
        store = std::make_unique<engine::PreferenceStore>();
        const auto outcome = store->Open(folder);
        engine::PreferenceStore::SetCurrent(store.get());
        return outcome;
    }

    std::filesystem::path File() const { return folder / engine::PreferenceStore::kFileName; }
    std::map<std::string, std::string> OnDisk() const { return FileContents(File()); }

    std::filesystem::path folder;
    std::unique_ptr<engine::PreferenceStore> store;
    engine::PreferenceStore::OpenOutcome opened{};
};

} // namespace flowtest
