#include "engine/prefs/PreferenceFile.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>
#include <system_error>
#include <type_traits>

namespace engine {
namespace {

namespace fs = std::filesystem;

// The kind column: which member of PreferenceValue a row holds.
constexpr int kKindInt = 1;
constexpr int kKindFloat = 2;
constexpr int kKindString = 3;

constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS prefs (key TEXT NOT NULL PRIMARY KEY, kind INTEGER NOT NULL, value)";

// How long a commit waits for another process's lock (a second copy of the game on the same
// folder) before it fails and leaves the changes pending.
constexpr int kBusyTimeoutMs = 1000;

bool IsCorruptCode(int rc)
{
    const int primary = rc & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

// While the file is only being read and checked, two more codes mean damage: a plain error, as
// SQLite says "unsupported file format" for a header whose schema format bytes are garbage (none
// of the statements that read the file fails for any other reason), and running out of memory,
// which reading a few kilobytes of settings only does when the file claims absurd sizes (left as
// it is, such a file would stop every save on every run). Permissions, locks and the disk have
// codes of their own.
bool IsUnreadableCode(int rc)
{
    const int primary = rc & 0xff;
    return IsCorruptCode(rc) || primary == SQLITE_ERROR || primary == SQLITE_NOMEM;
}

fs::path WithSuffix(const fs::path& path, const char* suffix)
{
    fs::path result = path;
    result += suffix;
    return result;
}

// Flushes a file or folder to disk; a rename is only durable once its folder is synced.
bool SyncPath(const fs::path& path, bool directory, std::string& message)
{
    const int fd = ::open(path.c_str(), directory ? (O_RDONLY | O_DIRECTORY) : O_RDONLY);
    if (fd < 0) {
        message = "cannot open " + path.string() + " to sync it: " + std::strerror(errno);
        return false;
    }
    const bool ok = ::fsync(fd) == 0;
    if (!ok) {
        message = "cannot sync " + path.string() + ": " + std::strerror(errno);
    }
    ::close(fd);
    return ok;
}

// Whether the file and its folder can be written as far as the system is concerned (SQLite may
// still refuse, by what the file's header says).
bool WritableOnDisk(const fs::path& path)
{
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    ::close(fd);
    // Checked as the process would write it (effective and file-system ids), as open() was.
    return ::faccessat(AT_FDCWD, path.parent_path().c_str(), W_OK | X_OK, AT_EACCESS) == 0;
}

// The name a damaged file is moved to: `.corrupt`, or for a later one the first free numbered
// name, so that each is kept. Past the last number the last name is reused.
fs::path FreeAsideName(const fs::path& path)
{
    constexpr int kLastNumber = 999;
    fs::path aside = WithSuffix(path, ".corrupt");
    std::error_code ec;
    for (int number = 2; number <= kLastNumber && fs::exists(fs::symlink_status(aside, ec)); ++number) {
        aside = WithSuffix(path, (".corrupt." + std::to_string(number)).c_str());
    }
    return aside;
}

// Removes a file if it exists; returns whether one was there.
bool RemoveIfPresent(const fs::path& path)
{
    std::error_code ec;
    return fs::remove(path, ec);
}

// A path as the file part of an SQLite URI: everything but unreserved characters and slashes is
// percent-encoded.
std::string UriPath(const fs::path& path)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string uri;
    for (const char c : path.string()) {
        const auto byte = static_cast<unsigned char>(c);
        if (std::isalnum(byte) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
            uri += c;
        } else {
            uri += '%';
            uri += kHex[byte >> 4];
            uri += kHex[byte & 0x0f];
        }
    }
    return uri;
}

// One statement for the duration of a block.
class Statement {
public:
    Statement(sqlite3* db, const char* sql) { _rc = sqlite3_prepare_v2(db, sql, -1, &_stmt, nullptr); }
    ~Statement() { sqlite3_finalize(_stmt); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    int PrepareResult() const { return _rc; }
    sqlite3_stmt* Get() const { return _stmt; }

private:
    sqlite3_stmt* _stmt = nullptr;
    int _rc = SQLITE_OK;
};

// Runs a statement that returns nothing (or whose rows do not matter) to its end.
int RunToEnd(sqlite3* db, const char* sql)
{
    Statement statement(db, sql);
    if (statement.PrepareResult() != SQLITE_OK) {
        return statement.PrepareResult();
    }
    int rc;
    while ((rc = sqlite3_step(statement.Get())) == SQLITE_ROW) {
    }
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// Runs a statement and returns its first row's first column as text.
int FirstText(sqlite3* db, const char* sql, std::string& text)
{
    Statement statement(db, sql);
    if (statement.PrepareResult() != SQLITE_OK) {
        return statement.PrepareResult();
    }
    int rc = sqlite3_step(statement.Get());
    if (rc == SQLITE_ROW) {
        const unsigned char* value = sqlite3_column_text(statement.Get(), 0);
        text = value ? reinterpret_cast<const char*>(value) : "";
        while ((rc = sqlite3_step(statement.Get())) == SQLITE_ROW) {
        }
    }
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

int BindValue(sqlite3_stmt* statement, const PreferenceValue& value)
{
    return std::visit(
        [statement](const auto& v) -> int {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::int32_t>) {
                const int rc = sqlite3_bind_int(statement, 2, kKindInt);
                return rc != SQLITE_OK ? rc : sqlite3_bind_int(statement, 3, v);
            } else if constexpr (std::is_same_v<T, float>) {
                const int rc = sqlite3_bind_int(statement, 2, kKindFloat);
                // SQLite stores NaN as NULL; a NULL float reads back as NaN.
                return rc != SQLITE_OK ? rc
                       : std::isnan(v) ? sqlite3_bind_null(statement, 3)
                                       : sqlite3_bind_double(statement, 3, static_cast<double>(v));
            } else {
                const int rc = sqlite3_bind_int(statement, 2, kKindString);
                return rc != SQLITE_OK ? rc
                                       : sqlite3_bind_text64(statement, 3, v.data(), v.size(), SQLITE_STATIC,
                                                             SQLITE_UTF8);
            }
        },
        value);
}

// Reads the value column of a row of the given kind; false for a kind or storage class this
// version does not know.
bool ReadValue(sqlite3_stmt* statement, int kind, PreferenceValue& value)
{
    const int type = sqlite3_column_type(statement, 2);
    switch (kind) {
    case kKindInt: {
        if (type != SQLITE_INTEGER) {
            return false;
        }
        const sqlite3_int64 stored = sqlite3_column_int64(statement, 2);
        if (stored < std::numeric_limits<std::int32_t>::min() || stored > std::numeric_limits<std::int32_t>::max()) {
            return false;
        }
        value = static_cast<std::int32_t>(stored);
        return true;
    }
    case kKindFloat:
        if (type == SQLITE_NULL) {
            value = std::numeric_limits<float>::quiet_NaN();
            return true;
        }
        if (type != SQLITE_FLOAT && type != SQLITE_INTEGER) {
            return false;
        }
        value = static_cast<float>(sqlite3_column_double(statement, 2));
        return true;
    case kKindString: {
        if (type != SQLITE_TEXT) {
            return false;
        }
        const unsigned char* text = sqlite3_column_text(statement, 2);
        const int bytes = sqlite3_column_bytes(statement, 2);
        value = std::string(text ? reinterpret_cast<const char*>(text) : "", static_cast<std::size_t>(bytes));
        return true;
    }
    default:
        return false;
    }
}

void AppendNote(std::string& note, const std::string& text)
{
    if (!note.empty()) {
        note += "; ";
    }
    note += text;
}

} // namespace

PreferenceFile::~PreferenceFile() { Close(); }

std::string PreferenceFile::ErrorText(int rc) const
{
    std::string text = _db ? sqlite3_errmsg(_db) : sqlite3_errstr(rc);
    const int primary = rc & 0xff;
    if (primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB) {
        return text;
    }
    // The extended code and the system's words tell a full disk from a read-only one.
    text += " (SQLite code " + std::to_string(rc);
    const int systemErrno = _db ? sqlite3_system_errno(_db) : 0;
    if (systemErrno != 0) {
        text += ", ";
        text += std::strerror(systemErrno);
    }
    text += ")";
    return text;
}

void PreferenceFile::FinalizeStatements()
{
    for (sqlite3_stmt** statement : {&_begin, &_commit, &_rollback, &_deleteAll, &_upsert, &_deleteKey}) {
        sqlite3_finalize(*statement);
        *statement = nullptr;
    }
}

void PreferenceFile::Close()
{
    FinalizeStatements();
    if (_db) {
        sqlite3_close_v2(_db);
        _db = nullptr;
    }
}

PreferenceFile::OpenResult PreferenceFile::Open(const fs::path& dataDir)
{
    Close();
    _status = OpenStatus::Unavailable;
    OpenResult result;
    if (dataDir.empty()) {
        result.message = "no data folder was given";
        return result;
    }

    // 1. The folder.
    std::error_code ec;
    fs::create_directories(dataDir, ec);
    std::error_code isDirError;
    if (!fs::is_directory(dataDir, isDirError)) {
        result.message = "the data folder " + dataDir.string() + " cannot be created: " +
                         (ec ? ec.message() : std::string("a file of that name is in the way"));
        return result;
    }
    _path = dataDir / kFileName;

    // 2. Leftovers of an interrupted creation hold nothing saved.
    const fs::path fresh = WithSuffix(_path, ".new");
    bool leftover = false;
    for (const char* suffix : {"-wal", "-shm", "-journal", ""}) {
        leftover = RemoveIfPresent(WithSuffix(fresh, suffix)) || leftover;
    }
    if (leftover) {
        AppendNote(result.note, "removed the leftovers of an interrupted creation of the store file");
    }

    // 3. A missing file is created empty, whole, under its final name.
    std::error_code existsError;
    const bool made = !fs::exists(fs::symlink_status(_path, existsError));
    if (made) {
        if (!CreateFresh(result.message, result.note)) {
            result.message = "the store file " + _path.string() + " cannot be created: " + result.message;
            return result;
        }
    }

    // 4. Open and check it, read every value; an unreadable file is moved aside and replaced.
    std::string problem;
    Check check = Connect(problem, made);
    if (check == Check::Ok) {
        check = ReadAll(result.values, problem, result.note);
    }
    if (check == Check::Failed) {
        Close();
        result.values.clear();
        result.message = "the store file " + _path.string() + " cannot be opened: " + problem;
        return result;
    }
    if (check == Check::Unreadable) {
        Close();
        result.values.clear();
        std::string step;
        if (!MoveAside(step)) {
            result.message = "the store file " + _path.string() + " cannot be read (" + problem +
                             ") and cannot be moved aside: " + step;
            return result;
        }
        if (!CreateFresh(step, result.note) || Connect(step, true) != Check::Ok) {
            Close();
            result.message = "the store file " + _path.string() + " cannot be read (" + problem +
                             "); it was moved aside but a new one cannot be made: " + step;
            return result;
        }
        _status = OpenStatus::Recovered;
        result.status = _status;
        result.message = problem;
        return result;
    }

    if (sqlite3_db_readonly(_db, "main") == 1 && WritableOnDisk(_path)) {
        // Nothing stops a write but the file itself: left as it is, it would never save again.
        // What it gave is kept, for the caller to write into a new file.
        Close();
        std::string step;
        if (!MoveAside(step)) {
            result.values.clear();
            result.message = "the store file " + _path.string() +
                             " can only be read, although it and its folder are writable, and cannot be moved aside: " +
                             step;
            return result;
        }
        if (!CreateFresh(step, result.note) || Connect(step, true) != Check::Ok) {
            Close();
            result.values.clear();
            result.message = "the store file " + _path.string() +
                             " can only be read, although it and its folder are writable; it was moved aside but a "
                             "new one cannot be made: " +
                             step;
            return result;
        }
        _status = OpenStatus::Replaced;
        result.status = _status;
        result.message = "SQLite opens it only for reading, although it and its folder are writable (its header "
                         "claims a newer write format)";
        return result;
    }
    if (sqlite3_db_readonly(_db, "main") == 1) {
        // Nothing to write through this connection: Commit reconnects for writing.
        Close();
        _status = OpenStatus::ReadOnly;
        result.message = "the store file " + _path.string() + " or its folder is read-only";
    } else {
        _status = OpenStatus::Opened;
    }
    result.status = _status;
    return result;
}

PreferenceFile::Check PreferenceFile::Connect(std::string& message, bool made)
{
    Check check = ConnectOnce(false, made, message);
    if (check != Check::NeedsImmutable) {
        return check;
    }
    // A read-only folder without the log's index: SQLite can read such a file only as immutable,
    // which ignores the log, so only when there is no log to miss.
    std::error_code ec;
    const fs::path wal = WithSuffix(_path, "-wal");
    if (fs::exists(wal, ec) && fs::file_size(wal, ec) > 0) {
        Close();
        message = "the folder is read-only and the store's log cannot be read without writing its index";
        return Check::Failed;
    }
    check = ConnectOnce(true, made, message);
    return check == Check::NeedsImmutable ? Check::Failed : check;
}

PreferenceFile::Check PreferenceFile::ConnectOnce(bool immutable, bool made, std::string& message)
{
    Close();
    _hasTable = false;
    // SQLite reads an empty file as an empty database, but this store never leaves one (see
    // CreateFresh): an empty file lost what it held.
    std::error_code ec;
    if (fs::is_regular_file(_path, ec) && fs::file_size(_path, ec) == 0 && !ec) {
        message = "the file is empty";
        return Check::Unreadable;
    }
    // Never creates: a missing file is made whole by CreateFresh first.
    const std::string name = immutable ? "file:" + UriPath(_path) + "?immutable=1" : _path.string();
    const int flags = immutable ? (SQLITE_OPEN_READONLY | SQLITE_OPEN_URI) : SQLITE_OPEN_READWRITE;
    int rc = sqlite3_open_v2(name.c_str(), &_db, flags, nullptr);
    if (rc != SQLITE_OK) {
        message = ErrorText(rc);
        Close();
        return IsCorruptCode(rc) ? Check::Unreadable : Check::Failed;
    }
    sqlite3_extended_result_codes(_db, 1);
    sqlite3_busy_timeout(_db, kBusyTimeoutMs);
    const bool readOnly = sqlite3_db_readonly(_db, "main") == 1;
    const auto fail = [&](int code) {
        message = ErrorText(code);
        if ((code & 0xff) == SQLITE_READONLY && readOnly && !immutable) {
            return Check::NeedsImmutable;
        }
        return IsCorruptCode(code) ? Check::Unreadable : Check::Failed;
    };

    // Checks first, changing nothing, so a file that is not ours is moved aside as it was found.
    // The first statement reads the header: a file that is not a database fails here.
    std::string mode;
    rc = FirstText(_db, "PRAGMA journal_mode", mode);
    // A file this open made a moment ago holds one empty table: nothing to check (on a first
    // start in the browser the check is a good part of opening the store).
    std::string verdict = "ok";
    if (rc == SQLITE_OK && !made) {
        rc = FirstText(_db, "PRAGMA quick_check", verdict);
    }
    std::string tables;
    if (rc == SQLITE_OK) {
        rc = FirstText(_db, "SELECT count(*) FROM sqlite_schema WHERE type = 'table' AND name = 'prefs'", tables);
    }
    if (rc != SQLITE_OK) {
        const Check check = fail(rc);
        return check == Check::Failed && IsUnreadableCode(rc) ? Check::Unreadable : check;
    }
    if (verdict != "ok") {
        // SQLite lists the problems on several lines; the log takes one.
        std::replace(verdict.begin(), verdict.end(), '\n', ' ');
        message = "the integrity check failed: " + verdict;
        return Check::Unreadable;
    }
    _hasTable = tables != "0";
    if (_hasTable) {
        Statement shape(_db, "SELECT key, kind, value FROM prefs LIMIT 0");
        if (shape.PrepareResult() != SQLITE_OK) {
            message = "the store's table is not in the expected form: " + ErrorText(shape.PrepareResult());
            return Check::Unreadable;
        }
    }
    if (readOnly) {
        return Check::Ok;
    }

    // Then the settings every commit relies on.
    if (mode != "wal") {
        rc = FirstText(_db, "PRAGMA journal_mode=WAL", mode);
        if (rc == SQLITE_OK && mode != "wal") {
            message = "cannot switch the store to write-ahead logging (journal mode stays " + mode + ")";
            return Check::Failed;
        }
    }
    if (rc == SQLITE_OK) {
        rc = RunToEnd(_db, "PRAGMA synchronous=FULL");
    }
    if (rc == SQLITE_OK && !_hasTable) {
        rc = RunToEnd(_db, kCreateTable);
        _hasTable = rc == SQLITE_OK;
    }
    if (rc != SQLITE_OK) {
        return fail(rc);
    }
    return PrepareWriteStatements(message) ? Check::Ok : Check::Failed;
}

bool PreferenceFile::PrepareWriteStatements(std::string& message)
{
    const struct {
        sqlite3_stmt** statement;
        const char* sql;
    } statements[] = {
        {&_begin, "BEGIN IMMEDIATE"},
        {&_commit, "COMMIT"},
        {&_rollback, "ROLLBACK"},
        {&_deleteAll, "DELETE FROM prefs"},
        {&_upsert, "INSERT OR REPLACE INTO prefs (key, kind, value) VALUES (?1, ?2, ?3)"},
        {&_deleteKey, "DELETE FROM prefs WHERE key = ?1"},
    };
    for (const auto& entry : statements) {
        const int rc = sqlite3_prepare_v3(_db, entry.sql, -1, SQLITE_PREPARE_PERSISTENT, entry.statement, nullptr);
        if (rc != SQLITE_OK) {
            message = ErrorText(rc);
            FinalizeStatements();
            return false;
        }
    }
    return true;
}

PreferenceFile::Check PreferenceFile::ReadAll(PreferenceMap& values, std::string& message, std::string& note)
{
    values.clear();
    if (!_hasTable) {
        // A database that never held a value, opened read-only.
        return Check::Ok;
    }
    Statement select(_db, "SELECT key, kind, value FROM prefs");
    if (select.PrepareResult() != SQLITE_OK) {
        message = ErrorText(select.PrepareResult());
        return IsUnreadableCode(select.PrepareResult()) ? Check::Unreadable : Check::Failed;
    }
    int skipped = 0;
    int rc;
    while ((rc = sqlite3_step(select.Get())) == SQLITE_ROW) {
        sqlite3_stmt* row = select.Get();
        PreferenceValue value;
        if (sqlite3_column_type(row, 0) != SQLITE_TEXT ||
            !ReadValue(row, sqlite3_column_int(row, 1), value)) {
            ++skipped;
            continue;
        }
        const unsigned char* key = sqlite3_column_text(row, 0);
        const int bytes = sqlite3_column_bytes(row, 0);
        values.insert_or_assign(std::string(reinterpret_cast<const char*>(key), static_cast<std::size_t>(bytes)),
                                std::move(value));
    }
    if (rc != SQLITE_DONE) {
        message = ErrorText(rc);
        values.clear();
        return IsUnreadableCode(rc) ? Check::Unreadable : Check::Failed;
    }
    if (skipped > 0) {
        AppendNote(note, "ignored " + std::to_string(skipped) +
                             " stored entries of a kind this version does not read (they stay in the file)");
    }
    return Check::Ok;
}

bool PreferenceFile::CreateFresh(std::string& message, std::string& note)
{
    // Built under a temporary name and renamed into place, so the store file never exists half
    // made: an empty or headless file under the real name is always someone else's damage.
    const fs::path fresh = WithSuffix(_path, ".new");
    for (const char* suffix : {"-wal", "-shm", "-journal", ""}) {
        RemoveIfPresent(WithSuffix(fresh, suffix));
    }
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(fresh.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    std::string mode;
    if (rc == SQLITE_OK) {
        rc = FirstText(db, "PRAGMA journal_mode=WAL", mode);
    }
    if (rc == SQLITE_OK && mode != "wal") {
        rc = SQLITE_ERROR;
    }
    if (rc == SQLITE_OK) {
        rc = RunToEnd(db, "PRAGMA synchronous=FULL");
    }
    if (rc == SQLITE_OK) {
        rc = RunToEnd(db, kCreateTable);
    }
    if (rc != SQLITE_OK) {
        message = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        if (mode != "wal" && rc == SQLITE_ERROR) {
            message = "cannot switch the new store to write-ahead logging";
        }
        sqlite3_close_v2(db);
        RemoveIfPresent(fresh);
        return false;
    }
    // Closing the only connection checkpoints the log into the file and removes it.
    rc = sqlite3_close(db);
    std::error_code ec;
    if (rc != SQLITE_OK || fs::exists(WithSuffix(fresh, "-wal"), ec)) {
        message = "the new store file could not be finished";
        RemoveIfPresent(WithSuffix(fresh, "-wal"));
        RemoveIfPresent(fresh);
        return false;
    }
    if (!SyncPath(fresh, false, message)) {
        RemoveIfPresent(fresh);
        return false;
    }
    // A log or index under the real name belongs to no database now; it must not be replayed
    // into the new file.
    bool orphan = RemoveIfPresent(WithSuffix(_path, "-wal"));
    orphan = RemoveIfPresent(WithSuffix(_path, "-journal")) || orphan;
    RemoveIfPresent(WithSuffix(_path, "-shm"));
    if (orphan) {
        AppendNote(note, "removed a journal left without its store file");
    }
    fs::rename(fresh, _path, ec);
    if (ec) {
        message = "cannot rename " + fresh.string() + ": " + ec.message();
        RemoveIfPresent(fresh);
        return false;
    }
    return SyncPath(_path.parent_path(), true, message);
}

bool PreferenceFile::MoveAside(std::string& message)
{
    const fs::path aside = FreeAsideName(_path);
    _aside = aside;
    // An older copy's journals would otherwise pair with the newly moved file.
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
        RemoveIfPresent(WithSuffix(aside, suffix));
    }
    std::error_code ec;
    fs::rename(_path, aside, ec);
    if (ec) {
        message = "cannot rename it to " + aside.string() + ": " + ec.message();
        return false;
    }
    // Its journals go with it (named so that SQLite opens the pair together); the index is rebuilt
    // from the log by whoever opens it.
    for (const char* suffix : {"-wal", "-journal"}) {
        const fs::path journal = WithSuffix(_path, suffix);
        if (fs::exists(journal, ec)) {
            fs::rename(journal, WithSuffix(aside, suffix), ec);
            if (ec && !RemoveIfPresent(journal)) {
                message = "cannot move or remove " + journal.string() + ": " + ec.message();
                return false;
            }
        }
    }
    RemoveIfPresent(WithSuffix(_path, "-shm"));
    return SyncPath(_path.parent_path(), true, message);
}

bool PreferenceFile::ReplaceDamaged(std::string& message)
{
    Close();
    std::string note;
    if (_path.empty() || !MoveAside(message) || !CreateFresh(message, note) || Connect(message, true) != Check::Ok) {
        Close();
        _status = OpenStatus::Unavailable;
        return false;
    }
    _status = OpenStatus::Recovered;
    return true;
}

PreferenceFile::CommitResult PreferenceFile::Commit(bool deleteAll, const PreferenceChanges& changes)
{
    CommitResult result;
    if (_status == OpenStatus::Unavailable) {
        result.message = "the store has no usable file";
        return result;
    }
    if (!_db) {
        // Read-only when opened (or after a failed reconnect): see whether it is writable now.
        std::string problem;
        const Check check = Connect(problem);
        if (check != Check::Ok || sqlite3_db_readonly(_db, "main") == 1) {
            Close();
            // Writable on disk but not to SQLite: the file itself refuses (see Open), for ever.
            const bool refusesWrites = check == Check::Ok && WritableOnDisk(_path);
            if (refusesWrites) {
                result.message = "SQLite opens the store file only for reading, although it and its folder are writable";
            } else {
                result.message = check == Check::Ok ? "the store file or its folder is read-only" : problem;
            }
            result.corrupt = check == Check::Unreadable || refusesWrites;
            return result;
        }
        _status = OpenStatus::Opened;
    }

    // Steps a cached statement once; the first failure's words are kept before anything else
    // (a reset, the rollback) can replace them.
    const auto step = [&](sqlite3_stmt* statement) {
        const int rc = sqlite3_step(statement);
        const bool ok = rc == SQLITE_DONE || rc == SQLITE_ROW;
        if (!ok && result.message.empty()) {
            result.message = ErrorText(rc);
            result.corrupt = IsCorruptCode(rc);
        }
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
        return ok;
    };
    const auto bound = [&](int rc, sqlite3_stmt* statement) {
        if (rc != SQLITE_OK && result.message.empty()) {
            result.message = ErrorText(rc);
            sqlite3_clear_bindings(statement);
        }
        return rc == SQLITE_OK;
    };

    bool ok = step(_begin);
    if (ok && deleteAll) {
        ok = step(_deleteAll);
    }
    for (auto it = changes.begin(); ok && it != changes.end(); ++it) {
        const std::string& key = it->first;
        sqlite3_stmt* statement = it->second ? _upsert : _deleteKey;
        ok = bound(sqlite3_bind_text64(statement, 1, key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8), statement) &&
             (!it->second || bound(BindValue(statement, *it->second), statement)) && step(statement);
    }
    if (ok) {
        ok = step(_commit);
    }
    if (!ok) {
        if (sqlite3_get_autocommit(_db) == 0) {
            step(_rollback);
        }
        return result;
    }
    result.ok = true;
    return result;
}

} // namespace engine
