#pragma once

#include <filesystem>
#include <string>

#include "engine/prefs/PreferenceValue.h"

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

/// The SQLite file behind the preference store: one table `prefs(key, kind, value)` in WAL mode
/// with `synchronous=FULL`, so a commit that returned is on disk. It checks the file when it opens
/// it, moves an unreadable one aside, and commits change sets as one transaction each. It does not
/// log; it reports what happened and the store decides what to tell the player. Main thread only.
class PreferenceFile {
public:
    /// The store's file name inside the data folder.
    static constexpr const char* kFileName = "prefs.sqlite";

    enum class OpenStatus {
        /// The file was read (or created empty) and is writable.
        Opened,
        /// The file could not be read; it was moved aside (AsidePath()) and a new empty one was
        /// created. `message` says what was wrong.
        Recovered,
        /// The file was read, but SQLite opens it only read-only although it and its folder are
        /// writable (its header claims a newer write format, so it would never save again): it
        /// was moved aside (AsidePath()) and a new empty one was created. `values` holds what it
        /// gave, for the caller to commit into the new file; `message` says what was wrong.
        Replaced,
        /// The file was read but cannot be written now (read-only file or folder). Commits try to
        /// reconnect for writing each time.
        ReadOnly,
        /// No usable file: the folder cannot be created or opened, or an unreadable file cannot be
        /// moved aside. Nothing was read and every commit fails.
        Unavailable,
    };

    struct OpenResult {
        OpenStatus status = OpenStatus::Unavailable;
        /// The values read from the file (empty unless Opened, Replaced or ReadOnly).
        PreferenceMap values;
        /// What went wrong, for Recovered, ReadOnly and Unavailable.
        std::string message;
        /// Things repaired or skipped on the way that lose nothing saved (a stale temporary file,
        /// a write-ahead log without its database, rows of an unknown kind); empty if none.
        std::string note;
    };

    struct CommitResult {
        bool ok = false;
        /// SQLite's or the file system's words for the failure.
        std::string message;
        /// The failure says the file is damaged (SQLite reported corruption or "not a database",
        /// or opens it only read-only although it and its folder are writable).
        bool corrupt = false;
    };

    PreferenceFile() = default;
    ~PreferenceFile();
    PreferenceFile(const PreferenceFile&) = delete;
    PreferenceFile& operator=(const PreferenceFile&) = delete;

    /// Opens (creating if needed) `dataDir/kFileName`, creating `dataDir` if missing, checks it with
    /// `PRAGMA quick_check` and reads every value. Closes any file opened before.
    OpenResult Open(const std::filesystem::path& dataDir);

    /// Writes `changes` (after deleting every row first if `deleteAll`) in one transaction; all or
    /// nothing. Fails without touching the file when the store is Unavailable or still read-only.
    CommitResult Commit(bool deleteAll, const PreferenceChanges& changes);

    /// Moves the current file aside (AsidePath()) and starts a new empty one, for a file
    /// found damaged after it was opened. Returns false (and the file becomes Unavailable) if that
    /// is impossible; `message` then says why.
    bool ReplaceDamaged(std::string& message);

    void Close();

    OpenStatus Status() const { return _status; }
    /// The path of the store file (empty before Open).
    const std::filesystem::path& Path() const { return _path; }
    /// Where the last damaged file was moved: `<file>.corrupt` for the first, then the first free
    /// of `<file>.corrupt.2`, `.3`, ... so that no earlier one is overwritten (empty: none yet).
    const std::filesystem::path& AsidePath() const { return _aside; }

private:
    enum class Check {
        Ok,
        /// The file is damaged or not a store: move it aside.
        Unreadable,
        /// The file cannot be used now (permissions, locks, the disk).
        Failed,
        /// Read-only, in WAL mode, and SQLite cannot build the log's index: retry as immutable.
        NeedsImmutable,
    };

    /// Connects to the file: checks it, then (when writable) sets WAL and FULL sync and prepares
    /// the write statements. A read-only connection is left for reading only. `made` says the
    /// file was just made whole by CreateFresh in this open: its integrity check is skipped.
    Check Connect(std::string& message, bool made = false);
    Check ConnectOnce(bool immutable, bool made, std::string& message);
    Check ReadAll(PreferenceMap& values, std::string& message, std::string& note);
    bool CreateFresh(std::string& message, std::string& note);
    bool MoveAside(std::string& message);
    bool PrepareWriteStatements(std::string& message);
    void FinalizeStatements();
    std::string ErrorText(int rc) const;

    std::filesystem::path _path;
    std::filesystem::path _aside;
    OpenStatus _status = OpenStatus::Unavailable;
    sqlite3* _db = nullptr;
    /// The connected file has the prefs table (a read-only one may lack it).
    bool _hasTable = false;
    sqlite3_stmt* _begin = nullptr;
    sqlite3_stmt* _commit = nullptr;
    sqlite3_stmt* _rollback = nullptr;
    sqlite3_stmt* _deleteAll = nullptr;
    sqlite3_stmt* _upsert = nullptr;
    sqlite3_stmt* _deleteKey = nullptr;
};

} // namespace engine
