/*
 * Reads the scenario's scene names from JSON and accepts only an object whose single field is an
 * array of two or more non-empty strings. Load reads the whole file and hands the text to Parse,
 * which stops at the first fault and returns a null holder with a message. Whether the names are
 * known scenes is checked separately, by CheckScenesRegistered.
 */
#include "game/flow/GameSceneHolder.h"

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/scene/SceneManager.h"

#ifndef PELORIN_CONTENT_DIR
// Used when the build defines no folder; being relative, it then depends on the working directory.
#define PELORIN_CONTENT_DIR "content"
#endif

namespace GSM {
namespace {

constexpr const char* kField = "_sceneNames";

GameSceneHolder::LoadResult Fail(const std::string& fileName, const std::string& what)
{
    return {nullptr, fileName + ": " + what};
}

} // namespace

GameSceneHolder::GameSceneHolder(std::vector<std::string> sceneNames, std::string source)
    : _sceneNames(std::make_shared<std::vector<std::string>>(std::move(sceneNames))), _source(std::move(source))
{
}

GameSceneHolder::LoadResult GameSceneHolder::Load(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return Fail(file.string(), "cannot be read (the scenario's scene names are missing)");
    }
    std::ostringstream text;
    text << in.rdbuf();
    return Parse(text.str(), file.string());
}

GameSceneHolder::LoadResult GameSceneHolder::Parse(std::string_view text, const std::string& fileName)
{
    // The last argument turns exceptions off: malformed text gives a discarded value, tested next,
    // instead of a throw.
    const nlohmann::json document = nlohmann::json::parse(text, nullptr, false);
    if (document.is_discarded()) {
        return Fail(fileName, "is not valid JSON");
    }
    if (!document.is_object()) {
        return Fail(fileName, "must be a JSON object with the field \"" + std::string(kField) + "\"");
    }
    // Runs before the lookup, so a file holding only a misspelt field is told which name is
    // unknown, not that "_sceneNames" is missing.
    for (const auto& [key, value] : document.items()) {
        if (key != kField) {
            return Fail(fileName, "unknown field \"" + key + "\" (the only field is \"" + kField + "\")");
        }
    }
    const auto names = document.find(kField);
    if (names == document.end()) {
        return Fail(fileName, "field \"" + std::string(kField) + "\" is missing");
    }
    if (!names->is_array()) {
        return Fail(fileName, "field \"" + std::string(kField) + "\" must be an array of scene names");
    }
    // The scenario picks between the first two names by the parity of the stage progress.
    if (names->size() < 2) {
        return Fail(fileName, "field \"" + std::string(kField) + "\" must name at least two scenes, it names " +
                                  std::to_string(names->size()));
    }
    std::vector<std::string> sceneNames;
    for (std::size_t i = 0; i < names->size(); ++i) {
        const nlohmann::json& name = (*names)[i];
        // Carries the zero-based position into the messages: a bad second entry is reported as
        // "_sceneNames[1]".
        const std::string field = std::string(kField) + "[" + std::to_string(i) + "]";
        if (!name.is_string()) {
            return Fail(fileName, "field \"" + field + "\" must be a string");
        }
        // get_ref looks at the string without copying it and throws on another type, so the
        // is_string test has to come first.
        if (name.get_ref<const std::string&>().empty()) {
            return Fail(fileName, "field \"" + field + "\" is an empty scene name");
        }
        sceneNames.push_back(name.get<std::string>());
    }
    // The file name is kept as the holder's source, so that a later registration error can still
    // name the file.
    return {std::make_shared<GameSceneHolder>(std::move(sceneNames), fileName), {}};
}

// kContentFile has to stay relative: joining an absolute path would replace the content folder
// instead of extending it.
std::filesystem::path GameSceneHolder::DefaultFile() { return std::filesystem::path(PELORIN_CONTENT_DIR) / kContentFile; }

std::string GameSceneHolder::CheckScenesRegistered(const engine::SceneManager& scenes) const
{
    // A holder made in code may have no source, so a general phrase opens the message instead.
    const std::string file = _source.empty() ? std::string("the scenario's scene names") : _source;
    for (std::size_t i = 0; i < _sceneNames->size(); ++i) {
        const std::string& name = (*_sceneNames)[i];
        if (!scenes.IsRegistered(name)) {
            return file + ": field \"" + kField + "[" + std::to_string(i) + "]\": scene \"" + name +
                   "\" is not registered";
        }
    }
    return {};
}

} // namespace GSM
