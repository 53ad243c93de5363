#pragma once

#include <string>

namespace SDM {

/// The game's view of the preference store. Writes stay pending until Save().
class IPlayerPrefs {
public:
    virtual ~IPlayerPrefs() = default;
    /// Deletes every key of the store, whatever wrote it.
    virtual void DeleteAll() = 0;
    virtual void DeleteKey(const std::string& key) = 0;
    virtual float GetFloat(const std::string& key, float defaultValue) = 0;
    virtual void SetFloat(const std::string& key, float value) = 0;
    virtual int GetInt(const std::string& key, int defaultValue) = 0;
    virtual void SetInt(const std::string& key, int value) = 0;
    virtual std::string GetString(const std::string& key, const std::string& defaultValue) = 0;
    virtual void SetString(const std::string& key, const std::string& value) = 0;
    virtual bool HasKey(const std::string& key) = 0;
    /// Commits every pending write.
    virtual void Save() = 0;
};

} // namespace SDM
