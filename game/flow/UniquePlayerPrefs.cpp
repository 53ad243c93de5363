/*
 * Forwards calls to the shared engine store, putting the prefix given at construction before the
 * key on reads, writes, lookups and single deletions alike, so a value is found again only under
 * the same prefix.
 */
#include "game/flow/UniquePlayerPrefs.h"

#include "engine/prefs/PreferenceStore.h"
#include "game/flow/EngineStore.h"

namespace SDM {

// No prefix applies here, so keys that other code wrote directly to the store are included.
void UniquePlayerPrefs::DeleteAll() { EngineStore().DeleteAll(); }
void UniquePlayerPrefs::DeleteKey(const std::string& key) { EngineStore().DeleteKey(ApplyKeyPrefix(key)); }

float UniquePlayerPrefs::GetFloat(const std::string& key, float defaultValue)
{
    return EngineStore().GetFloat(ApplyKeyPrefix(key), defaultValue);
}

void UniquePlayerPrefs::SetFloat(const std::string& key, float value) { EngineStore().SetFloat(ApplyKeyPrefix(key), value); }

int UniquePlayerPrefs::GetInt(const std::string& key, int defaultValue)
{
    return EngineStore().GetInt(ApplyKeyPrefix(key), defaultValue);
}

void UniquePlayerPrefs::SetInt(const std::string& key, int value) { EngineStore().SetInt(ApplyKeyPrefix(key), value); }

std::string UniquePlayerPrefs::GetString(const std::string& key, const std::string& defaultValue)
{
    return EngineStore().GetString(ApplyKeyPrefix(key), defaultValue);
}

void UniquePlayerPrefs::SetString(const std::string& key, const std::string& value)
{
    EngineStore().SetString(ApplyKeyPrefix(key), value);
}

bool UniquePlayerPrefs::HasKey(const std::string& key) { return EngineStore().HasKey(ApplyKeyPrefix(key)); }

// The setters and deletions above do not call this, so callers decide when to save.
void UniquePlayerPrefs::Save() { SaveEngineStore(); }

} // namespace SDM
