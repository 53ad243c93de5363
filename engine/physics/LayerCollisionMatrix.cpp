/*
 * Reads and edits the table that says which pairs of the 32 layers collide, one bit mask per
 * layer. LoadFile turns a file into JSON and passes it to FromJson, which checks the fields and
 * fills a local matrix through ReadPairs and SetCollides. The first problem ends the reading, and
 * the result then carries an error naming the source and the field instead of a matrix.
 */
#include "engine/physics/LayerCollisionMatrix.h"

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/platform/Log.h"

namespace engine {
namespace {

LayerMatrixResult Fail(std::string_view source, const std::string& field, const std::string& problem)
{
    LayerMatrixResult result;
    result.error = std::string(source) + ": " + field + ": " + problem;
    return result;
}

/// Reads a list of [a, b] layer pairs into `matrix` with `collide`; returns an error or "".
std::string ReadPairs(const nlohmann::json& list, const std::string& field, bool collide, LayerCollisionMatrix& matrix)
{
    if (!list.is_array()) {
        return field + ": must be a list of [layer, layer] pairs";
    }
    // Pairs are applied as they are read, so an error at a later entry leaves the earlier ones in
    // the matrix. FromJson drops its local matrix in that case, so no caller sees a partial one.
    for (std::size_t i = 0; i < list.size(); ++i) {
        const nlohmann::json& pair = list[i];
        const std::string at = field + "[" + std::to_string(i) + "]";
        if (!pair.is_array() || pair.size() != 2) {
            return at + ": must be a pair [layer, layer]";
        }
        int layers[2];
        for (std::size_t k = 0; k < 2; ++k) {
            const nlohmann::json& value = pair[k];
            const std::string element = at + "[" + std::to_string(k) + "]";
            // Tests the JSON type, not the value, so 3.0 is refused although it is whole.
            if (!value.is_number_integer()) {
                return element + ": must be a whole number from 0 to 31";
            }
            // Read as 64 bits so that a large number is caught by the range check; 4294967296 cut
            // to 32 bits would pass as layer 0.
            const auto layer = value.get<std::int64_t>();
            if (layer < 0 || layer >= LayerCollisionMatrix::kLayerCount) {
                return element + ": layer " + std::to_string(layer) + " is outside 0 to 31";
            }
            layers[k] = static_cast<int>(layer);
        }
        matrix.SetCollides(layers[0], layers[1], collide);
    }
    return {};
}

} // namespace

void LayerCollisionMatrix::SetCollides(int a, int b, bool collide)
{
    // Must come before the shifts and row lookups below, because shifting a 32-bit value by 32 or
    // more, or by a negative amount, is undefined.
    if (!InRange(a) || !InRange(b)) {
        Log::Error("LayerCollisionMatrix::SetCollides: layers are 0 to 31, not " + std::to_string(a) + " and " +
                   std::to_string(b) + "; nothing changed");
        return;
    }
    const auto ua = static_cast<std::size_t>(a);
    const auto ub = static_cast<std::size_t>(b);
    if (collide) {
        // Both rows are written to keep the table symmetric, so a lookup gives the same answer in
        // either order. Layers 2 and 5 set bit 5 in row 2 and bit 2 in row 5; for a layer paired
        // with itself both lines touch the same bit.
        _rows[ua] |= std::uint32_t{1} << b;
        _rows[ub] |= std::uint32_t{1} << a;
    } else {
        _rows[ua] &= ~(std::uint32_t{1} << b);
        _rows[ub] &= ~(std::uint32_t{1} << a);
    }
}

LayerMatrixResult LayerCollisionMatrix::FromJson(const nlohmann::json& json, std::string_view source)
{
    if (!json.is_object()) {
        return Fail(source, "(top level)", "must be an object with \"default\", \"ignore\" and \"collide\"");
    }
    // Unknown keys are refused up front, so a misspelt field gives an error instead of being
    // silently skipped.
    for (const auto& [key, value] : json.items()) {
        if (key != "default" && key != "ignore" && key != "collide") {
            return Fail(source, key, "unknown field (expected \"default\", \"ignore\" or \"collide\")");
        }
    }
    LayerCollisionMatrix matrix;
    if (auto it = json.find("default"); it != json.end()) {
        if (!it->is_boolean()) {
            return Fail(source, "default", "must be true or false");
        }
        // Has to run before the pair lists, since it sets the whole table and would wipe out their
        // entries.
        matrix.SetAll(it->get<bool>());
    }
    if (auto it = json.find("ignore"); it != json.end()) {
        if (std::string error = ReadPairs(*it, "ignore", false, matrix); !error.empty()) {
            return {std::nullopt, std::string(source) + ": " + error};
        }
    }
    // Applied after the ignore list, so a pair named in both ends up colliding.
    if (auto it = json.find("collide"); it != json.end()) {
        if (std::string error = ReadPairs(*it, "collide", true, matrix); !error.empty()) {
            return {std::nullopt, std::string(source) + ": " + error};
        }
    }
    return {matrix, {}};
}

LayerMatrixResult LayerCollisionMatrix::LoadFile(const std::filesystem::path& path)
{
    const std::string name = path.string();
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return {std::nullopt, name + ": cannot be opened"};
    }
    std::stringstream text;
    text << in.rdbuf();
    // The last argument turns exceptions off; malformed text then comes back as a discarded value,
    // which the next check catches.
    nlohmann::json json = nlohmann::json::parse(text.str(), nullptr, false);
    if (json.is_discarded()) {
        return {std::nullopt, name + ": not valid JSON"};
    }
    // The path serves as the source name, so errors about fields also say which file they came
    // from.
    return FromJson(json, name);
}

} // namespace engine
