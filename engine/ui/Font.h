#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/ui/GlyphAtlas.h"

namespace engine {

enum class FontStyle { Regular, Bold };

/// Vertical metrics of a font at one pixel size, in pixels. Descender and underline offsets are
/// measured downwards from the baseline (positive below it).
struct FontMetrics {
    float ascender = 0.0f;
    float descender = 0.0f;
    /// Baseline-to-baseline distance of single-spaced text.
    float lineHeight = 0.0f;
    float underlineOffset = 0.0f;
    float underlineThickness = 0.0f;
};

/// One glyph at one pixel size, in pixels. `texture` is null for glyphs without ink (spaces) and
/// when no font file could be loaded.
struct GlyphInfo {
    /// The font has the character (false: drawn as the missing-glyph box, or not at all).
    bool present = false;
    float advance = 0.0f;
    /// From the pen position on the baseline to the bitmap's top-left corner (y up).
    glm::vec2 bearing{0.0f};
    glm::ivec2 size{0};
    const Texture* texture = nullptr;
    glm::vec2 uvMin{0.0f};
    glm::vec2 uvMax{0.0f};
    /// Which face of the font holds the glyph (for kerning), -1 for none.
    int face = -1;
    unsigned glyphIndex = 0;
};

/// A font for UI text on FreeType: a chain of font files for regular text (the first file that
/// has a character draws it) and one for bold (synthetic emboldening of the regular chain when no
/// bold file loads). Glyphs are rasterised on demand into the font's glyph atlas. A font whose
/// files all failed to load still answers: every character gets a box metric (0.6 em wide, 1 em
/// for wide East Asian characters), nothing is drawn, and one error says so when it is loaded.
class Font {
public:
    /// Loads the files that exist among `regularPaths` (a ".ttc" path may end in "#N" for face N);
    /// those among `boldPaths` load when bold text is first drawn or measured (a bold file that
    /// does not load is reported then). Logs one error if no regular file loads.
    static constexpr int kAtlasPageSize = 512;
    static constexpr int kAtlasMaxPages = 8;
    static std::shared_ptr<Font> Load(const std::vector<std::string>& regularPaths,
                                      const std::vector<std::string>& boldPaths = {},
                                      int atlasPageSize = kAtlasPageSize, int atlasMaxPages = kAtlasMaxPages);

    /// The process's UI font, loaded on first use from DefaultRegularPaths() / DefaultBoldPaths().
    static const std::shared_ptr<Font>& Default();
    /// Starts opening the default font's files on another thread (about 1.5 ms for the Noto CJK
    /// pair), for a start that has other work to do meanwhile; Default() then takes the result,
    /// and logs what the opening had to say, on its own thread. The same thread draws the glyphs
    /// of `glyphList` into the atlas (written by WriteGlyphList in an earlier run; a missing file
    /// or a line that does not read as a glyph is skipped), so the first frame finds its text's
    /// glyphs ready (about 1 ms of the first frame here).
    static void PreloadDefault(std::filesystem::path glyphList = {});
    /// The default font if Default() has made it, else null (nothing is opened).
    static Font* DefaultIfOpen();
    /// A font file tried before the Debian font packages (a setting); empty removes it. Takes
    /// effect on the next Default() (the current default font is dropped), so set it at start-up.
    static void SetDefaultPath(std::string path);
    /// Where the default font is looked for: the override setting, then $PELORIN_FONT, then the
    /// Noto CJK (Latin and Japanese) and DejaVu files of Debian's font packages.
    static std::vector<std::string> DefaultRegularPaths();
    static std::vector<std::string> DefaultBoldPaths();

    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    /// True when at least one regular font file loaded.
    bool HasFaces() const;
    /// The files that loaded, regular chain first.
    std::vector<std::string> LoadedPaths() const;
    /// True when a loaded regular file has this character.
    bool HasGlyph(char32_t codepoint) const;

    /// The glyph at `pixelSize` (clamped to 1..512), rasterised into the atlas on first use.
    GlyphInfo Glyph(char32_t codepoint, int pixelSize, FontStyle style);
    /// The kerning between two glyphs from the same face, in pixels (0 when the face has none).
    float Kerning(const GlyphInfo& left, const GlyphInfo& right, int pixelSize, FontStyle style);
    FontMetrics Metrics(int pixelSize, FontStyle style);

    /// Writes the glyphs asked for so far (at most 512, in the order they were first asked for;
    /// not those only drawn ahead) to `file` for a later PreloadDefault, replacing it whole, and
    /// stops noting them. Leaves the file as it is when nothing was asked for or just the list
    /// the font was preloaded with. False if it could not be written.
    bool WriteGlyphList(const std::filesystem::path& file);
    /// Glyphs drawn by FreeType so far, and how many of them were drawn ahead from a list.
    struct GlyphStats {
        std::size_t rasterised = 0;
        std::size_t drawnAhead = 0;
    };
    GlyphStats Stats() const;

    GlyphAtlas& Atlas() { return _atlas; }
    /// Changes whenever glyph slots handed out before became invalid (the atlas was wiped).
    std::uint64_t Generation() const { return _atlas.Generation(); }

    /// The FreeType side (Font.cpp).
    struct Impl;

private:
    Font(std::unique_ptr<Impl> impl, int atlasPageSize, int atlasMaxPages);
    /// Draws the glyphs of these keys into the atlas (on the opening thread), up to one page.
    void DrawAhead(const std::vector<std::uint64_t>& keys);

    std::unique_ptr<Impl> _impl;
    GlyphAtlas _atlas;
};

/// True for characters set as wide in East Asian text (kana, CJK ideographs, Hangul, full-width
/// forms): text may break between any two of them.
bool IsWideCharacter(char32_t codepoint);

} // namespace engine
