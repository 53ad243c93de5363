#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "engine/prefs/PreferenceFile.h"
#include "engine/prefs/PreferenceValue.h"

namespace engine {

class Engine;

/// The game's key-value preference store: 32-bit ints, 32-bit floats and strings by string key,
/// kept across runs in an SQLite file in the data folder.
///
/// Reads and writes work on memory. Changes (sets, deletes, delete-all) wait until Save(), which
/// commits all of them as one SQLite transaction (WAL journal, synchronous=FULL): a value whose
/// Save() succeeded survives a kill or a power cut, and a save interrupted half way leaves the
/// previous one whole. Attach() also saves on application pause and on a clean exit.
///
/// A store file that cannot be read is moved aside with one log line and the store starts empty;
/// one that reads but that SQLite will only open read-only although it and its folder are writable
/// (its header claims a newer write format) is moved aside too, and what it held goes into a new
/// file. The first file moved aside is `<file>.corrupt`, later ones `<file>.corrupt.2`, `.3` and so
/// on, so an earlier one is never overwritten. When the file cannot be written (full disk, read-only folder) Save() fails,
/// logs once, keeps every change in memory and pending, and a later Save() tries again; the file
/// keeps its last saved state. Without a usable data folder the store runs in memory only.
///
/// Keys and values go to SQLite as bound parameters only: any text is a valid key. Main thread
/// only. Destroying the store does not save.
class PreferenceStore {
public:
    /// What Open() found.
    enum class OpenOutcome {
        /// The saved values were read (or the store file was created empty).
        Loaded,
        /// The store file could not be read: it was moved aside (see above), the store starts
        /// empty and saves into a new file.
        StartedFromDefaults,
        /// The saved values were read, but the file cannot be written now; each Save() retries.
        ReadOnly,
        /// No store file can be used: nothing was read and Save() fails. Each Save() tries to
        /// open the file again; once it can, what the file holds goes under the run's changes.
        MemoryOnly,
    };

    /// The result of Save(), which the caller must look at.
    struct [[nodiscard]] SaveResult {
        bool ok = false;
        /// What went wrong (empty on success).
        std::string message;
        /// Success that wrote nothing yet: a Transaction holds the saves, and the changes are
        /// written when it ends.
        bool deferred = false;
        explicit operator bool() const { return ok; }
    };

    /// Holds the store's saves while it lives, so that values written one after the other (each
    /// followed by its Save(), as callers that always save do) reach the file in one commit: a
    /// process ended in between then leaves all of them or none. A Save() meanwhile writes nothing
    /// and reports `deferred`; when the outermost transaction ends, one Save() writes everything if
    /// any Save() was asked for (a failure there is logged as Save() logs it). Transactions nest.
    /// Keep one within a single piece of code on the main thread, never across frames: the saves
    /// on pause and on exit wait for it too.
    class [[nodiscard]] Transaction {
    public:
        explicit Transaction(PreferenceStore& store);
        /// Ends the transaction if End() was not called.
        ~Transaction();
        Transaction(const Transaction&) = delete;
        Transaction& operator=(const Transaction&) = delete;

        /// Ends the transaction now and returns the result of its save (success without writing
        /// when no Save() was asked for, `deferred` when an outer transaction still holds the
        /// saves). A second call returns success and does nothing.
        SaveResult End();

    private:
        PreferenceStore* _store;
    };

    /// The store's file name inside the data folder.
    static constexpr const char* kFileName = PreferenceFile::kFileName;
    /// The longest key or string value accepted: preferences are small, and one value too large
    /// for SQLite would otherwise block every later save.
    static constexpr std::size_t kMaxBytes = 16u << 20;

    /// An empty store in memory only, until Open().
    PreferenceStore() = default;

    /// The run's store, which game code reads and writes (set by the application; tests set
    /// their own). Null when none is set.
    static PreferenceStore* Current();
    static void SetCurrent(PreferenceStore* store);
    /// Detaches from the engine; pending changes are dropped (call Save() first to keep them).
    ~PreferenceStore();
    PreferenceStore(const PreferenceStore&) = delete;
    PreferenceStore& operator=(const PreferenceStore&) = delete;

    /// Opens `dataDir/prefs.sqlite`, creating the folder and the file if missing, and reads every
    /// saved value. Changes made before Open() stay pending on top of what was read. Problems are
    /// logged once (see OpenOutcome); none of them stops the game.
    OpenOutcome Open(const std::filesystem::path& dataDir);

    /// The value stored under `key`, or `defaultValue` when the key is missing or holds another
    /// type (a float is not read as an int, nor an int as a float or a string).
    std::int32_t GetInt(std::string_view key, std::int32_t defaultValue = 0) const;
    float GetFloat(std::string_view key, float defaultValue = 0.0f) const;
    std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;

    /// Stores a value under `key`, replacing any value of any type; saved by the next Save().
    /// Writing the value a key already holds changes nothing. A key or string longer than
    /// kMaxBytes is refused with an error line, and the key keeps what it held.
    void SetInt(std::string_view key, std::int32_t value);
    void SetFloat(std::string_view key, float value);
    void SetString(std::string_view key, std::string_view value);

    /// Whether `key` holds a value of any type.
    bool HasKey(std::string_view key) const;
    /// Removes `key`; saved by the next Save().
    void DeleteKey(std::string_view key);
    /// Removes every key; saved by the next Save().
    void DeleteAll();

    /// Commits every pending change as one transaction. On success they are on disk (unless a
    /// Transaction holds the saves: then `deferred` is set and they are written when it ends). On failure
    /// the file keeps its last saved state, the changes stay pending in memory, the first failure
    /// of a run of failures is logged, and the next Save() tries again. Nothing pending: returns
    /// success at once, without touching the file.
    SaveResult Save();

    /// Whether there are changes that no successful Save() has written yet.
    bool HasUnsavedChanges() const { return _deleteAllPending || !_pending.empty(); }

    /// Saves on application pause (PauseChanged(true)) and when `engine` quits (Quitting), until
    /// the engine quits, Detach() is called or the store goes away. Failures there are logged by
    /// Save(). Replaces an earlier attachment. The engine must still be running.
    void Attach(Engine& engine);
    void Detach();

    /// The store file's path (empty before Open() or without a data folder).
    const std::filesystem::path& FilePath() const { return _file.Path(); }

private:
    void Put(std::string_view key, PreferenceValue value);
    void TakeSavedValues(PreferenceMap saved);
    void KeepReplacedValues(bool saveNow = true);
    void RetryOpen();
    void SaveFromEngine();

    PreferenceFile _file;
    /// The data folder given to Open() (empty: none).
    std::filesystem::path _dataDir;
    /// Every value as the game sees it: saved ones with pending changes applied.
    PreferenceMap _values;
    /// Changes since the last successful save, applied after a pending delete-all.
    PreferenceChanges _pending;
    bool _deleteAllPending = false;
    /// A save has failed and no save has succeeded since (the failure was logged).
    bool _isFailing = false;
    /// Open Transactions, and whether a Save() was asked for while one was open.
    int _transactionDepth = 0;
    bool _isSaveHeld = false;
    Engine* _engine = nullptr;
    int _pauseSubscription = 0;
    int _quitSubscription = 0;
};

} // namespace engine
