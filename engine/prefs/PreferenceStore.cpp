#include "engine/prefs/PreferenceStore.h"

#include <utility>

#include "engine/loop/Engine.h"
#include "engine/platform/Browser.h"
#include "engine/platform/Log.h"

namespace engine {

namespace {
PreferenceStore* g_currentStore = nullptr;
} // namespace

PreferenceStore* PreferenceStore::Current() { return g_currentStore; }
void PreferenceStore::SetCurrent(PreferenceStore* store) { g_currentStore = store; }


PreferenceStore::~PreferenceStore() { Detach(); }

void PreferenceStore::TakeSavedValues(PreferenceMap saved)
{
    // What the game sees: the saved values, then whatever was changed before they were read.
    _values = std::move(saved);
    if (_deleteAllPending) {
        _values.clear();
    }
    for (const auto& [key, change] : _pending) {
        if (change) {
            _values.insert_or_assign(key, *change);
        } else {
            _values.erase(key);
        }
    }
}

PreferenceStore::OpenOutcome PreferenceStore::Open(const std::filesystem::path& dataDir)
{
    _dataDir = dataDir;
    PreferenceFile::OpenResult opened = _file.Open(dataDir);
    TakeSavedValues(std::move(opened.values));

#ifdef __EMSCRIPTEN__
    // A file made or moved aside while opening is written through at once as well.
    Browser::FlushStorage();
#endif
    const std::string path = _file.Path().string();
    const std::string note = opened.note.empty() ? std::string() : " (" + opened.note + ")";
    _isFailing = false;
    switch (opened.status) {
    case PreferenceFile::OpenStatus::Opened:
        if (!opened.note.empty()) {
            Log::Warning("Preferences: " + opened.note + "; the saved settings are loaded from " + path);
        }
        return OpenOutcome::Loaded;
    case PreferenceFile::OpenStatus::Recovered:
        Log::Warning("Preferences: the store file " + path + " could not be read (" + opened.message +
                     "); it was moved aside as " + _file.AsidePath().string() +
                     " and the game starts from default settings" + note);
        return OpenOutcome::StartedFromDefaults;
    case PreferenceFile::OpenStatus::Replaced:
        Log::Warning("Preferences: the store file " + path + " would never save again (" + opened.message +
                     "); it was moved aside as " + _file.AsidePath().string() +
                     " and the settings it held are loaded and saved into a new file" + note);
        KeepReplacedValues();
        return OpenOutcome::Loaded;
    case PreferenceFile::OpenStatus::ReadOnly:
        // Said once here; failing saves stay quiet until one succeeds.
        _isFailing = true;
        Log::Warning("Preferences: " + opened.message +
                     "; the saved settings are loaded, but changes cannot be saved until it is writable" + note);
        return OpenOutcome::ReadOnly;
    case PreferenceFile::OpenStatus::Unavailable:
        break;
    }
    _isFailing = true;
    Log::Error("Preferences: " + opened.message +
               "; the game starts from default settings and keeps changes in memory only, without saving them" +
               note);
    return OpenOutcome::MemoryOnly;
}

std::int32_t PreferenceStore::GetInt(std::string_view key, std::int32_t defaultValue) const
{
    const auto it = _values.find(key);
    const std::int32_t* value = it == _values.end() ? nullptr : std::get_if<std::int32_t>(&it->second);
    return value ? *value : defaultValue;
}

float PreferenceStore::GetFloat(std::string_view key, float defaultValue) const
{
    const auto it = _values.find(key);
    const float* value = it == _values.end() ? nullptr : std::get_if<float>(&it->second);
    return value ? *value : defaultValue;
}

std::string PreferenceStore::GetString(std::string_view key, std::string_view defaultValue) const
{
    const auto it = _values.find(key);
    const std::string* value = it == _values.end() ? nullptr : std::get_if<std::string>(&it->second);
    return value ? *value : std::string(defaultValue);
}

void PreferenceStore::SetInt(std::string_view key, std::int32_t value) { Put(key, value); }

void PreferenceStore::SetFloat(std::string_view key, float value) { Put(key, value); }

void PreferenceStore::SetString(std::string_view key, std::string_view value) { Put(key, std::string(value)); }

void PreferenceStore::Put(std::string_view key, PreferenceValue value)
{
    const std::string* text = std::get_if<std::string>(&value);
    if (key.size() > kMaxBytes || (text && text->size() > kMaxBytes)) {
        const std::size_t bytes = key.size() > kMaxBytes ? key.size() : text->size();
        Log::Error("Preferences: refused to store the key \"" + std::string(key.substr(0, 40)) +
                   (key.size() > 40 ? "...\"" : "\"") + ": " + std::to_string(bytes) + " bytes is over the limit of " +
                   std::to_string(kMaxBytes) + "; the key keeps what it held");
        return;
    }
    const auto it = _values.find(key);
    if (it != _values.end() && SamePreferenceValue(it->second, value)) {
        // Already the value the game sees: if it is pending, the pending write says the same.
        return;
    }
    _pending.insert_or_assign(std::string(key), value);
    _values.insert_or_assign(std::string(key), std::move(value));
}

bool PreferenceStore::HasKey(std::string_view key) const { return _values.find(key) != _values.end(); }

void PreferenceStore::DeleteKey(std::string_view key)
{
    const auto it = _values.find(key);
    if (it == _values.end()) {
        return;
    }
    _values.erase(it);
    _pending.insert_or_assign(std::string(key), std::nullopt);
}

void PreferenceStore::DeleteAll()
{
    _values.clear();
    _pending.clear();
    _deleteAllPending = true;
}

PreferenceStore::Transaction::Transaction(PreferenceStore& store) : _store(&store) { ++store._transactionDepth; }

PreferenceStore::Transaction::~Transaction()
{
    // A failure is logged by the store's Save() and the changes stay pending for the next one.
    const SaveResult result = End();
    (void)result;
}

PreferenceStore::SaveResult PreferenceStore::Transaction::End()
{
    PreferenceStore* store = std::exchange(_store, nullptr);
    if (!store) {
        return {true, {}};
    }
    if (--store->_transactionDepth > 0) {
        return {true, {}, store->_isSaveHeld};
    }
    if (!std::exchange(store->_isSaveHeld, false)) {
        return {true, {}};
    }
    return store->Save();
}

PreferenceStore::SaveResult PreferenceStore::Save()
{
    if (_transactionDepth > 0) {
        _isSaveHeld = true;
        return {true, {}, true};
    }
    if (!HasUnsavedChanges()) {
        return {true, {}};
    }
    if (_file.Status() == PreferenceFile::OpenStatus::Unavailable && !_dataDir.empty()) {
        RetryOpen();
    }
    PreferenceFile::CommitResult commit = _file.Commit(_deleteAllPending, _pending);
    if (!commit.ok && commit.corrupt) {
        // Damaged under a running game: what the game holds is the whole truth, so it goes into a
        // new file in full.
        std::string why;
        const std::string path = _file.Path().string();
        if (_file.ReplaceDamaged(why)) {
            Log::Warning("Preferences: the store file " + path + " was found damaged while saving (" +
                         commit.message + "); it was moved aside as " + _file.AsidePath().string() +
                         " and every current setting is saved into a new file");
            PreferenceChanges everything;
            for (const auto& [key, value] : _values) {
                everything.emplace(key, value);
            }
            commit = _file.Commit(true, everything);
        } else {
            commit.message += "; the damaged file cannot be replaced: " + why;
        }
    }
    if (!commit.ok) {
        if (!_isFailing) {
            _isFailing = true;
            Log::Error("Preferences: could not save to " + _file.Path().string() + ": " + commit.message +
                       "; the changes are kept in memory and the next save tries again");
        }
        return {false, std::move(commit.message)};
    }
    _pending.clear();
    _deleteAllPending = false;
#ifdef __EMSCRIPTEN__
    // A page's files live in memory: the commit reaches the browser's storage with this write.
    Browser::FlushStorage();
#endif
    if (_isFailing) {
        _isFailing = false;
        Log::Info("Preferences: saved to " + _file.Path().string() + " again");
    }
    return {true, {}};
}

void PreferenceStore::KeepReplacedValues(bool saveNow)
{
    // The new file is empty: everything the game holds goes into it, at once, so that the values
    // are not left only in the file moved aside.
    for (const auto& [key, value] : _values) {
        _pending.insert_or_assign(key, value);
    }
    if (saveNow) {
        // A failure is logged by Save() and the values stay pending for the next save.
        const SaveResult saved = Save();
        (void)saved;
    }
}

void PreferenceStore::RetryOpen()
{
    // The store had no usable file when it opened (the disk was full when it had to be created,
    // the folder could not be made yet): try again at each save, so the run's progress is kept
    // once the cause is gone. Nothing was read then, so what the file holds now goes under every
    // change the game made, as for changes made before Open(). A failed try stays quiet (the
    // failure was logged when the store opened).
    PreferenceFile::OpenResult opened = _file.Open(_dataDir);
    if (opened.status == PreferenceFile::OpenStatus::Unavailable) {
        return;
    }
    TakeSavedValues(std::move(opened.values));
    const std::string path = _file.Path().string();
    if (opened.status == PreferenceFile::OpenStatus::Recovered) {
        Log::Warning("Preferences: the store file " + path + " could not be read (" + opened.message +
                     "); it was moved aside as " + _file.AsidePath().string() +
                     " and the settings of this run are saved into a new file");
    } else if (opened.status == PreferenceFile::OpenStatus::Replaced) {
        // Saved by the Save() under way.
        Log::Warning("Preferences: the store file " + path + " would never save again (" + opened.message +
                     "); it was moved aside as " + _file.AsidePath().string() +
                     " and the settings it held and those of this run are saved into a new file");
        KeepReplacedValues(false);
    } else {
        Log::Info("Preferences: the store file " + path + " can be used now; the settings of this run are saved into it");
    }
}

void PreferenceStore::SaveFromEngine()
{
    // A failure is logged by Save() and the changes stay pending; there is no caller to tell.
    const SaveResult result = Save();
    (void)result;
}

void PreferenceStore::Attach(Engine& engine)
{
    Detach();
    _engine = &engine;
    _pauseSubscription = engine.PauseChanged().Add([this](bool paused) {
        if (paused) {
            SaveFromEngine();
        }
    });
    _quitSubscription = engine.Quitting().Add([this] {
        SaveFromEngine();
        // The engine is going away: forget it before it does.
        Detach();
    });
}

void PreferenceStore::Detach()
{
    if (!_engine) {
        return;
    }
    _engine->PauseChanged().Remove(_pauseSubscription);
    _engine->Quitting().Remove(_quitSubscription);
    _engine = nullptr;
}

} // namespace engine
