#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class SceneManager;
}

namespace GSM {

/// The scenario's list of content scene names, authored in content/flow/GameSceneHolder.json:
///
///     { "_sceneNames": ["Game", "Game"] }
///
/// The scenario alternates between the first two names, so the file must name at least two
/// scenes; each must be a scene the scene loader can add beside the root scene.
class GameSceneHolder {
public:
    /// The content file, relative to the content folder.
    static constexpr const char* kContentFile = "flow/GameSceneHolder.json";

    /// What Load() and Parse() give: a holder, or the reason there is none (naming the file and
    /// the field).
    struct LoadResult {
        std::shared_ptr<GameSceneHolder> holder;
        std::string error;
    };

    explicit GameSceneHolder(std::vector<std::string> sceneNames, std::string source = {});

    /// The names themselves (shared, not copied, by the scenario that takes them).
    const std::shared_ptr<std::vector<std::string>>& SceneNames() const { return _sceneNames; }
    /// Where the names were read from (empty for a holder made in code).
    const std::string& Source() const { return _source; }

    /// Reads and checks the content file.
    static LoadResult Load(const std::filesystem::path& file);
    /// Checks the text of a content file; `fileName` is used in the error messages.
    static LoadResult Parse(std::string_view text, const std::string& fileName);
    /// The content file of this build (content/flow/GameSceneHolder.json in the source tree).
    static std::filesystem::path DefaultFile();

    /// Empty when every name is a registered scene; otherwise the first name that is not, with
    /// the file and the field ("..._sceneNames[1]: scene \"X\" is not registered").
    std::string CheckScenesRegistered(const engine::SceneManager& scenes) const;

private:
    std::shared_ptr<std::vector<std::string>> _sceneNames;
    std::string _source;
};

} // namespace GSM
