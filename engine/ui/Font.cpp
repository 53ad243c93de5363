#include "engine/ui/Font.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <string_view>
#include <unordered_map>
#include <utility>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H

#include "engine/platform/Log.h"

namespace engine {
namespace {

constexpr int kMaxPixelSize = 512;

/// Box metric of text drawn without a font file, in em.
constexpr float kFallbackNarrowAdvance = 0.6f;
constexpr float kFallbackAscender = 0.8f;
constexpr float kFallbackDescender = 0.2f;
constexpr float kFallbackLineHeight = 1.2f;

std::string g_defaultPathOverride;
std::shared_ptr<Font> g_defaultFont;

/// "file.ttc#2" -> ("file.ttc", 2).
std::pair<std::string, long> SplitFaceIndex(const std::string& path)
{
    const std::size_t hash = path.rfind('#');
    if (hash != std::string::npos && hash + 1 < path.size()) {
        const std::string digits = path.substr(hash + 1);
        if (std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }) && digits.size() < 6) {
            return {path.substr(0, hash), std::stol(digits)};
        }
    }
    return {path, 0};
}

std::string JoinPaths(const std::vector<std::string>& paths)
{
    std::string out;
    for (const auto& path : paths) {
        out += (out.empty() ? "" : ", ") + path;
    }
    return out.empty() ? "no paths" : out;
}

} // namespace

struct Font::Impl {
    struct Face {
        FT_Face face = nullptr;
        std::string path;
        int pixelSize = 0;
    };

    FT_Library library = nullptr;
    std::vector<Face> faces;
    std::vector<int> regularChain;
    std::vector<int> boldChain;
    std::unordered_map<std::uint64_t, GlyphInfo> glyphs;
    std::unordered_map<std::uint64_t, FontMetrics> metrics;
    std::uint64_t glyphGeneration = 0;
    /// Opened on another thread: what it would have logged, said later on the main thread.
    bool holdLog = false;
    std::vector<std::pair<LogLevel, std::string>> heldLog;

    void Say(LogLevel level, std::string text)
    {
        if (holdLog) {
            heldLog.emplace_back(level, std::move(text));
        } else {
            Log::Write(level, text);
        }
    }

    ~Impl()
    {
        for (auto& face : faces) {
            FT_Done_Face(face.face);
        }
        if (library) {
            FT_Done_FreeType(library);
        }
    }

    /// Opens the files that exist into `chain`; a file that exists but does not load is reported.
    void Open(const std::vector<std::string>& paths, std::vector<int>& chain)
    {
        for (const auto& entry : paths) {
            const auto [path, index] = SplitFaceIndex(entry);
            std::error_code error;
            if (path.empty() || !std::filesystem::is_regular_file(path, error)) {
                continue;
            }
            FT_Face face = nullptr;
            const FT_Error status = FT_New_Face(library, path.c_str(), index, &face);
            if (status != 0 || !face) {
                Say(LogLevel::Warning, "UI text: font file " + entry + " could not be read (FreeType error " +
                                           std::to_string(status) + "); skipping it");
                continue;
            }
            if (!FT_IS_SCALABLE(face)) {
                Say(LogLevel::Warning, "UI text: font file " + entry + " has no outlines; skipping it");
                FT_Done_Face(face);
                continue;
            }
            chain.push_back(static_cast<int>(faces.size()));
            faces.push_back({face, entry, 0});
        }
    }

    bool SetSize(Face& face, int pixelSize)
    {
        if (face.pixelSize == pixelSize) {
            return true;
        }
        if (FT_Set_Pixel_Sizes(face.face, 0, static_cast<FT_UInt>(pixelSize)) != 0) {
            return false;
        }
        face.pixelSize = pixelSize;
        return true;
    }
};

Font::Font(std::unique_ptr<Impl> impl, int atlasPageSize, int atlasMaxPages)
    : _impl(std::move(impl)), _atlas(atlasPageSize, atlasMaxPages)
{
}

Font::~Font() = default;

namespace {

/// Opens the font files; with `holdLog` nothing is logged yet (another thread).
std::unique_ptr<Font::Impl> OpenFaces(const std::vector<std::string>& regularPaths,
                                      const std::vector<std::string>& boldPaths, bool holdLog)
{
    auto impl = std::make_unique<Font::Impl>();
    impl->holdLog = holdLog;
    if (FT_Init_FreeType(&impl->library) != 0) {
        impl->library = nullptr;
        impl->Say(LogLevel::Error, "UI text: FreeType could not start; text is laid out with box metrics and not drawn");
    } else {
        impl->Open(regularPaths, impl->regularChain);
        impl->Open(boldPaths, impl->boldChain);
        if (impl->regularChain.empty()) {
            impl->Say(LogLevel::Error,
                      "UI text: no font file could be loaded (tried " + JoinPaths(regularPaths) +
                          "); install fonts-noto-cjk or fonts-dejavu-core, or set PELORIN_FONT to a font file. "
                          "Text is laid out with box metrics and not drawn.");
        }
    }
    return impl;
}

/// The default font being opened on another thread, and the paths it was started with.
struct Preload {
    std::vector<std::string> regularPaths;
    std::vector<std::string> boldPaths;
    std::future<std::unique_ptr<Font::Impl>> faces;
};
Preload g_preload;

/// The preloaded faces if they were opened from `regular` and `bold` (the preload is used up
/// either way).
std::unique_ptr<Font::Impl> TakePreload(const std::vector<std::string>& regular, const std::vector<std::string>& bold)
{
    if (!g_preload.faces.valid()) {
        return nullptr;
    }
    std::unique_ptr<Font::Impl> impl = g_preload.faces.get();
    if (g_preload.regularPaths != regular || g_preload.boldPaths != bold) {
        return nullptr;
    }
    impl->holdLog = false;
    for (auto& [level, text] : std::exchange(impl->heldLog, {})) {
        Log::Write(level, text);
    }
    return impl;
}

} // namespace

std::shared_ptr<Font> Font::Load(const std::vector<std::string>& regularPaths, const std::vector<std::string>& boldPaths,
                                 int atlasPageSize, int atlasMaxPages)
{
    return std::shared_ptr<Font>(new Font(OpenFaces(regularPaths, boldPaths, false), atlasPageSize, atlasMaxPages));
}

const std::shared_ptr<Font>& Font::Default()
{
    if (!g_defaultFont) {
        std::vector<std::string> regular = DefaultRegularPaths();
        std::vector<std::string> bold = DefaultBoldPaths();
        if (auto impl = TakePreload(regular, bold)) {
            g_defaultFont = std::shared_ptr<Font>(new Font(std::move(impl), kAtlasPageSize, kAtlasMaxPages));
        } else {
            g_defaultFont = Load(regular, bold);
        }
    }
    return g_defaultFont;
}

void Font::PreloadDefault()
{
    if (g_defaultFont || g_preload.faces.valid()) {
        return;
    }
    g_preload.regularPaths = DefaultRegularPaths();
    g_preload.boldPaths = DefaultBoldPaths();
    g_preload.faces = std::async(std::launch::async, [regular = g_preload.regularPaths, bold = g_preload.boldPaths] {
        return OpenFaces(regular, bold, true);
    });
}

void Font::SetDefaultPath(std::string path)
{
    // A preload from the old paths is of no use now.
    if (g_preload.faces.valid()) {
        g_preload.faces.get();
    }
    g_defaultPathOverride = std::move(path);
    g_defaultFont.reset();
}

std::vector<std::string> Font::DefaultRegularPaths()
{
    std::vector<std::string> paths;
    if (!g_defaultPathOverride.empty()) {
        paths.push_back(g_defaultPathOverride);
    }
    if (const char* env = std::getenv("PELORIN_FONT"); env && *env) {
        paths.emplace_back(env);
    }
    for (const char* path : {"/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc",
                             "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                             "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf",
                             "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf",
                             "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf"}) {
        paths.emplace_back(path);
    }
    return paths;
}

std::vector<std::string> Font::DefaultBoldPaths()
{
    // A chosen font file has no matching bold here: it is emboldened instead.
    const char* env = std::getenv("PELORIN_FONT");
    if (!g_defaultPathOverride.empty() || (env && *env)) {
        return {};
    }
    return {"/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc", "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
            "/usr/share/fonts/truetype/noto/NotoSans-Bold.ttf",
            "/usr/share/fonts/truetype/liberation/LiberationSans-Bold.ttf"};
}

bool Font::HasFaces() const { return !_impl->regularChain.empty(); }

std::vector<std::string> Font::LoadedPaths() const
{
    std::vector<std::string> paths;
    for (const auto& face : _impl->faces) {
        paths.push_back(face.path);
    }
    return paths;
}

bool Font::HasGlyph(char32_t codepoint) const
{
    for (int index : _impl->regularChain) {
        if (FT_Get_Char_Index(_impl->faces[static_cast<std::size_t>(index)].face, codepoint) != 0) {
            return true;
        }
    }
    return false;
}

GlyphInfo Font::Glyph(char32_t codepoint, int pixelSize, FontStyle style)
{
    pixelSize = std::clamp(pixelSize, 1, kMaxPixelSize);
    Impl& impl = *_impl;
    if (impl.glyphGeneration != _atlas.Generation()) {
        impl.glyphs.clear();
        impl.glyphGeneration = _atlas.Generation();
    }
    const std::uint64_t key = (static_cast<std::uint64_t>(style == FontStyle::Bold) << 62) |
                              (static_cast<std::uint64_t>(pixelSize) << 32) | static_cast<std::uint64_t>(codepoint);
    if (auto found = impl.glyphs.find(key); found != impl.glyphs.end()) {
        return found->second;
    }

    GlyphInfo info;
    const float em = static_cast<float>(pixelSize);
    info.advance = em * (IsWideCharacter(codepoint) ? 1.0f : kFallbackNarrowAdvance);
    if (impl.regularChain.empty()) {
        impl.glyphs.emplace(key, info);
        return info;
    }

    // The face that draws the character: the bold chain for bold text, else (or when no bold file
    // has it) the regular chain, emboldened for bold text.
    int faceIndex = -1;
    FT_UInt glyphIndex = 0;
    bool embolden = false;
    auto search = [&](const std::vector<int>& chain) {
        for (int index : chain) {
            const FT_UInt found = FT_Get_Char_Index(impl.faces[static_cast<std::size_t>(index)].face, codepoint);
            if (found != 0) {
                faceIndex = index;
                glyphIndex = found;
                return true;
            }
        }
        return false;
    };
    if (style == FontStyle::Bold && search(impl.boldChain)) {
        info.present = true;
    } else if (search(impl.regularChain)) {
        info.present = true;
        embolden = style == FontStyle::Bold;
    } else {
        // The missing-glyph box of the first face.
        faceIndex = impl.regularChain.front();
        glyphIndex = 0;
        embolden = style == FontStyle::Bold;
    }

    Impl::Face& face = impl.faces[static_cast<std::size_t>(faceIndex)];
    info.face = faceIndex;
    info.glyphIndex = glyphIndex;
    if (!impl.SetSize(face, pixelSize) || FT_Load_Glyph(face.face, glyphIndex, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP) != 0) {
        impl.glyphs.emplace(key, info);
        return info;
    }
    FT_GlyphSlot slot = face.face->glyph;
    if (embolden) {
        FT_GlyphSlot_Embolden(slot);
    }
    info.advance = static_cast<float>(slot->advance.x) / 64.0f;
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) == 0) {
        const FT_Bitmap& bitmap = slot->bitmap;
        const int width = static_cast<int>(bitmap.width);
        const int rows = static_cast<int>(bitmap.rows);
        if (width > 0 && rows > 0 && bitmap.buffer &&
            (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY || bitmap.pixel_mode == FT_PIXEL_MODE_MONO)) {
            // Coverage rows from the top, one byte a pixel, whatever the bitmap's flow and depth.
            std::vector<std::uint8_t> coverage(static_cast<std::size_t>(width) * static_cast<std::size_t>(rows));
            const int pitch = bitmap.pitch;
            const std::uint8_t* top = bitmap.buffer + (pitch < 0 ? static_cast<std::ptrdiff_t>(-pitch) * (rows - 1) : 0);
            for (int r = 0; r < rows; ++r) {
                const std::uint8_t* row = top + static_cast<std::ptrdiff_t>(r) * pitch;
                for (int x = 0; x < width; ++x) {
                    std::uint8_t value = 0;
                    if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) {
                        const int levels = std::max(2, static_cast<int>(bitmap.num_grays));
                        value = static_cast<std::uint8_t>(row[x] * 255 / (levels - 1));
                    } else {
                        value = (row[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
                    }
                    coverage[static_cast<std::size_t>(r) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)] = value;
                }
            }
            if (auto placed = _atlas.Add(width, rows, coverage.data(), width)) {
                info.texture = placed->texture;
                info.uvMin = placed->uvMin;
                info.uvMax = placed->uvMax;
                info.size = {width, rows};
                info.bearing = {static_cast<float>(slot->bitmap_left), static_cast<float>(slot->bitmap_top)};
            }
            if (impl.glyphGeneration != _atlas.Generation()) {
                // Placing this glyph wiped the atlas: every other slot is gone.
                impl.glyphs.clear();
                impl.glyphGeneration = _atlas.Generation();
            }
        }
    }
    impl.glyphs.emplace(key, info);
    return info;
}

float Font::Kerning(const GlyphInfo& left, const GlyphInfo& right, int pixelSize, FontStyle style)
{
    (void)style;
    if (left.face < 0 || left.face != right.face || static_cast<std::size_t>(left.face) >= _impl->faces.size()) {
        return 0.0f;
    }
    FT_Face face = _impl->faces[static_cast<std::size_t>(left.face)].face;
    if (!FT_HAS_KERNING(face) || face->units_per_EM == 0) {
        return 0.0f;
    }
    FT_Vector delta{0, 0};
    if (FT_Get_Kerning(face, left.glyphIndex, right.glyphIndex, FT_KERNING_UNSCALED, &delta) != 0) {
        return 0.0f;
    }
    return static_cast<float>(delta.x) * static_cast<float>(std::clamp(pixelSize, 1, kMaxPixelSize)) /
           static_cast<float>(face->units_per_EM);
}

FontMetrics Font::Metrics(int pixelSize, FontStyle style)
{
    pixelSize = std::clamp(pixelSize, 1, kMaxPixelSize);
    Impl& impl = *_impl;
    const std::uint64_t key = (static_cast<std::uint64_t>(style == FontStyle::Bold) << 32) | static_cast<std::uint64_t>(pixelSize);
    if (auto found = impl.metrics.find(key); found != impl.metrics.end()) {
        return found->second;
    }
    const float em = static_cast<float>(pixelSize);
    FontMetrics metrics{kFallbackAscender * em, kFallbackDescender * em, kFallbackLineHeight * em, 0.1f * em,
                        std::max(1.0f, 0.05f * em)};
    const std::vector<int>& chain = style == FontStyle::Bold && !impl.boldChain.empty() ? impl.boldChain : impl.regularChain;
    if (!chain.empty()) {
        Impl::Face& face = impl.faces[static_cast<std::size_t>(chain.front())];
        if (impl.SetSize(face, pixelSize)) {
            const FT_Size_Metrics& size = face.face->size->metrics;
            metrics.ascender = static_cast<float>(size.ascender) / 64.0f;
            metrics.descender = static_cast<float>(-size.descender) / 64.0f;
            metrics.lineHeight = std::max(static_cast<float>(size.height) / 64.0f, metrics.ascender + metrics.descender);
            if (face.face->units_per_EM > 0) {
                const float perUnit = em / static_cast<float>(face.face->units_per_EM);
                if (face.face->underline_thickness > 0) {
                    metrics.underlineOffset = static_cast<float>(-face.face->underline_position) * perUnit;
                    metrics.underlineThickness = std::max(1.0f, static_cast<float>(face.face->underline_thickness) * perUnit);
                }
            }
        }
    }
    impl.metrics.emplace(key, metrics);
    return metrics;
}

bool IsWideCharacter(char32_t c)
{
    return (c >= 0x1100 && c <= 0x115F) ||  // Hangul Jamo
           (c >= 0x2E80 && c <= 0x303E) ||  // CJK radicals, symbols and punctuation
           (c >= 0x3041 && c <= 0x33FF) ||  // kana, CJK compatibility
           (c >= 0x3400 && c <= 0x4DBF) ||  // CJK extension A
           (c >= 0x4E00 && c <= 0x9FFF) ||  // CJK unified ideographs
           (c >= 0xA000 && c <= 0xA4CF) ||  // Yi
           (c >= 0xAC00 && c <= 0xD7A3) ||  // Hangul syllables
           (c >= 0xF900 && c <= 0xFAFF) ||  // CJK compatibility ideographs
           (c >= 0xFE30 && c <= 0xFE4F) ||  // CJK compatibility forms
           (c >= 0xFF00 && c <= 0xFF60) ||  // full-width forms
           (c >= 0xFFE0 && c <= 0xFFE6) ||  // full-width signs
           (c >= 0x20000 && c <= 0x3FFFD);  // CJK extensions B and later
}

} // namespace engine
