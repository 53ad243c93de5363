#pragma once

#include <string>

#include "engine/di/Interfaces.h"
#include "game/flow/IPlayerPrefs.h"

namespace SDM {

/// The preference store with a fixed per-application prefix in front of every key ("Vantrel" +
/// key, nothing between). DeleteAll and Save take no key and go straight to the store.
class UniquePlayerPrefs final : public IPlayerPrefs {
public:
    using Interfaces = engine::Interfaces<IPlayerPrefs>;

    explicit UniquePlayerPrefs(std::string id) : _keyPrefix(std::move(id)) {}

    void DeleteAll() override;
    void DeleteKey(const std::string& key) override;
    float GetFloat(const std::string& key, float defaultValue) override;
    void SetFloat(const std::string& key, float value) override;
    int GetInt(const std::string& key, int defaultValue) override;
    void SetInt(const std::string& key, int value) override;
    std::string GetString(const std::string& key, const std::string& defaultValue) override;
    void SetString(const std::string& key, const std::string& value) override;
    bool HasKey(const std::string& key) override;
    void Save() override;

private:
    std::string ApplyKeyPrefix(const std::string& key) const { return _keyPrefix + key; }

    std::string _keyPrefix;
};

} // namespace SDM
