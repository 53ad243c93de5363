#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace engine {

struct LayerMatrixResult;

/// Which layers (0 to 31) collide with which: a symmetric 32 x 32 table. By default every layer
/// collides with every layer. Ray casts do not use it (they take a layer mask).
///
/// Content format (JSON object; every field optional):
///   { "default": true, "ignore": [[3, 6], [6, 6]], "collide": [[2, 6]] }
/// "default" sets every pair first, then each "ignore" pair is turned off and each "collide" pair on.
class LayerCollisionMatrix {
public:
    static constexpr int kLayerCount = 32;

    LayerCollisionMatrix() { _rows.fill(~std::uint32_t{0}); }

    /// False for a layer outside 0..31.
    bool Collides(int a, int b) const
    {
        return InRange(a) && InRange(b) && ((_rows[static_cast<std::size_t>(a)] >> b) & 1u) != 0;
    }
    /// Sets both (a, b) and (b, a). A layer outside 0..31 is refused and logged.
    void SetCollides(int a, int b, bool collide);
    /// Every pair at once.
    void SetAll(bool collide) { _rows.fill(collide ? ~std::uint32_t{0} : 0u); }
    /// The layers `layer` collides with, as a bit mask (0 for a layer outside 0..31).
    std::uint32_t Row(int layer) const { return InRange(layer) ? _rows[static_cast<std::size_t>(layer)] : 0u; }
    /// True if some layer in mask `a` collides with some layer in mask `b`.
    bool AnyCollide(std::uint32_t a, std::uint32_t b) const
    {
        while (a != 0) {
            const int layer = __builtin_ctz(a);
            if ((_rows[static_cast<std::size_t>(layer)] & b) != 0) {
                return true;
            }
            a &= a - 1;
        }
        return false;
    }

    /// Reads the content format from parsed JSON; `source` names the file in errors.
    static LayerMatrixResult FromJson(const nlohmann::json& json, std::string_view source);
    /// Reads and checks a content file. A missing or malformed file is an error naming the file and
    /// the field; nothing is thrown.
    static LayerMatrixResult LoadFile(const std::filesystem::path& path);

    friend bool operator==(const LayerCollisionMatrix&, const LayerCollisionMatrix&) = default;

private:
    static bool InRange(int layer) { return layer >= 0 && layer < kLayerCount; }
    std::array<std::uint32_t, kLayerCount> _rows;
};

/// The outcome of reading a layer table: the table, or an error naming the file and the field.
struct [[nodiscard]] LayerMatrixResult {
    std::optional<LayerCollisionMatrix> matrix;
    std::string error;
    bool Ok() const { return matrix.has_value(); }
};

} // namespace engine
