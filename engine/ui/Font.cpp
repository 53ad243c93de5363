#include "engine/ui/Font.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H
#include <unistd.h>

#include "engine/platform/Log.h"

namespace engine {
namespace {

// Glyph(), Metrics() and Kerning() clamp to this size, and glyph list lines above it are skipped.
constexpr int kMaxPixelSize = 512;
/// Glyphs a glyph list holds at most (the game's first frame asks for about 50).
constexpr std::size_t kMaxListedGlyphs = 512;

/// Box metric of text drawn without a font file, in em.
constexpr float kFallbackNarrowAdvance = 0.6f;
// At 20 pixels these three give 16 above the baseline, 4 below it and 24 from line to line.
constexpr float kFallbackAscender = 0.8f;
constexpr float kFallbackDescender = 0.2f;
constexpr float kFallbackLineHeight = 1.2f;

// When not empty, this path comes first in DefaultRegularPaths() and leaves the bold list empty.
std::string g_defaultPathOverride;
std::shared_ptr<Font> g_defaultFont;

/// "file.ttc#2" -> ("file.ttc", 2).
std::pair<std::string, long> SplitFaceIndex(const std::string& path)
{
    // Only a last '#' followed by one to five digits counts as a face index, so "a#b.ttf" stays a
    // whole path. The digit limit also keeps std::stol from overflowing.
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

std::uint64_t GlyphKey(char32_t codepoint, int pixelSize, FontStyle style)
{
    // Bold sits in bit 62, the pixel size in bits 32 to 61 and the code point in the low 32 bits.
    // DrawAhead() and WriteGlyphList() take keys apart by this layout, so all three must change
    // together.
    return (static_cast<std::uint64_t>(style == FontStyle::Bold) << 62) | (static_cast<std::uint64_t>(pixelSize) << 32) |
           static_cast<std::uint64_t>(codepoint);
}

/// A glyph as FreeType draws it, before it has a place in the atlas: its metrics, and when it
/// has ink, its coverage (rows from the top, one byte a pixel).
struct RasterGlyph {
    GlyphInfo info;
    int width = 0;
    int rows = 0;
    glm::vec2 bearing{0.0f};
    // Empty when there is no ink or drawing failed; Glyph() then leaves the atlas alone and keeps
    // just the metrics.
    std::vector<std::uint8_t> coverage;
};

} // namespace

struct Font::Impl {
    struct Face {
        FT_Face face = nullptr;
        // The entry as it was given, with any "#index" suffix.
        std::string path;
        // The size last set on the FreeType face, 0 before the first; see SetSize().
        int pixelSize = 0;
    };

    FT_Library library = nullptr;
    std::vector<Face> faces;
    std::vector<int> regularChain;
    std::vector<int> boldChain;
    /// The bold files, opened when bold text is first drawn or measured: most runs show none
    /// (the privacy dialog's developer line is the game's only bold text), and the bold CJK face
    /// costs about 2 MB of tables and mapped file.
    std::vector<std::string> boldPaths;
    bool boldOpened = false;
    // Keyed by GlyphKey() and good only for the atlas generation in `glyphGeneration`, since
    // entries hold atlas coordinates.
    std::unordered_map<std::uint64_t, GlyphInfo> glyphs;
    // Uses a key layout of its own, built in Metrics(), and outlives atlas wipes because nothing
    // in it points into the atlas.
    std::unordered_map<std::uint64_t, FontMetrics> metrics;
    std::uint64_t glyphGeneration = 0;
    /// The glyphs drawn ahead from an earlier run's list, in its order, and those asked for
    /// since (in order, at most kMaxListedGlyphs; not recorded while drawing ahead).
    std::vector<std::uint64_t> listed;
    std::vector<std::uint64_t> asked;
    // The same keys as `asked`, so that a repeated glyph is found without searching the ordered
    // list.
    std::unordered_set<std::uint64_t> askedSet;
    bool recording = true;
    GlyphStats stats;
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
        // Faces go before the library: FT_Done_FreeType releases faces still open, so freeing them
        // afterwards would touch dead memory.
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
            // The error_code overload keeps a file system error from throwing. Absent files are
            // passed over in silence because the path lists name candidates, not requirements.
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
            // Rasterize() loads outlines only and at whatever size is asked, which a bitmap-only
            // face cannot serve.
            if (!FT_IS_SCALABLE(face)) {
                Say(LogLevel::Warning, "UI text: font file " + entry + " has no outlines; skipping it");
                FT_Done_Face(face);
                continue;
            }
            // Taken before the push_back, so the size is the index the new face is about to get.
            chain.push_back(static_cast<int>(faces.size()));
            faces.push_back({face, entry, 0});
        }
    }

    void OpenBold()
    {
        if (!boldOpened) {
            boldOpened = true;
            if (library) {
                Open(boldPaths, boldChain);
            }
        }
    }

    /// Draws one glyph with FreeType, not yet placed in the atlas.
    RasterGlyph Rasterize(char32_t codepoint, int pixelSize, FontStyle style)
    {
        RasterGlyph raster;
        GlyphInfo& info = raster.info;
        const float em = static_cast<float>(pixelSize);
        info.advance = em * (IsWideCharacter(codepoint) ? 1.0f : kFallbackNarrowAdvance);
        if (regularChain.empty()) {
            return raster;
        }

        // The face that draws the character: the bold chain for bold text, else (or when no bold
        // file has it) the regular chain, emboldened for bold text.
        int faceIndex = -1;
        FT_UInt glyphIndex = 0;
        bool embolden = false;
        auto search = [&](const std::vector<int>& chain) {
            for (int index : chain) {
                const FT_UInt found = FT_Get_Char_Index(faces[static_cast<std::size_t>(index)].face, codepoint);
                if (found != 0) {
                    faceIndex = index;
                    glyphIndex = found;
                    return true;
                }
            }
            return false;
        };
        if (style == FontStyle::Bold) {
            OpenBold();
        }
        if (style == FontStyle::Bold && search(boldChain)) {
            info.present = true;
        } else if (search(regularChain)) {
            info.present = true;
            embolden = style == FontStyle::Bold;
        } else {
            // The missing-glyph box of the first face.
            faceIndex = regularChain.front();
            glyphIndex = 0;
            embolden = style == FontStyle::Bold;
        }

        Face& face = faces[static_cast<std::size_t>(faceIndex)];
        info.face = faceIndex;
        info.glyphIndex = glyphIndex;
        if (!SetSize(face, pixelSize) || FT_Load_Glyph(face.face, glyphIndex, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP) != 0) {
            return raster;
        }
        FT_GlyphSlot slot = face.face->glyph;
        if (embolden) {
            FT_GlyphSlot_Embolden(slot);
        }
        info.advance = static_cast<float>(slot->advance.x) / 64.0f;
        if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) {
            return raster;
        }
        const FT_Bitmap& bitmap = slot->bitmap;
        const int width = static_cast<int>(bitmap.width);
        const int rows = static_cast<int>(bitmap.rows);
        if (width <= 0 || rows <= 0 || !bitmap.buffer ||
            (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY && bitmap.pixel_mode != FT_PIXEL_MODE_MONO)) {
            return raster;
        }
        // Coverage rows from the top, one byte a pixel, whatever the bitmap's flow and depth.
        raster.coverage.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(rows));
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
                raster.coverage[static_cast<std::size_t>(r) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)] = value;
            }
        }
        raster.width = width;
        raster.rows = rows;
        raster.bearing = {static_cast<float>(slot->bitmap_left), static_cast<float>(slot->bitmap_top)};
        return raster;
    }

    // Glyph drawing and Metrics() share the faces at differing sizes, so each sets the size it
    // needs before reading from a face. Repeats of the current size cost no FreeType call.
    bool SetSize(Face& face, int pixelSize)
    {
        if (face.pixelSize == pixelSize) {
            return true;
        }
        // A width of 0 means the same as the height. On failure the recorded size stays as it was,
        // so a later call tries again.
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

// Defined here, where Impl is complete, because destroying the unique_ptr needs its full type.
Font::~Font() = default;

namespace {

/// Opens the font files; with `holdLog` nothing is logged yet (another thread).
std::unique_ptr<Font::Impl> OpenFaces(const std::vector<std::string>& regularPaths,
                                      const std::vector<std::string>& boldPaths, bool holdLog)
{
    auto impl = std::make_unique<Font::Impl>();
    impl->holdLog = holdLog;
    impl->boldPaths = boldPaths;
    if (FT_Init_FreeType(&impl->library) != 0) {
        impl->library = nullptr;
        impl->Say(LogLevel::Error, "UI text: FreeType could not start; text is laid out with box metrics and not drawn");
    } else {
        impl->Open(regularPaths, impl->regularChain);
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
    std::future<std::shared_ptr<Font>> font;
};
// A valid future means a preload was started and not yet collected. Default() and SetDefaultPath()
// both collect it with get(), which waits for the thread to finish.
Preload g_preload;

/// Reads a glyph list: one glyph a line, "code point, pixel size, 1 for bold" (what
/// Font::WriteGlyphList writes). Lines that do not read as a glyph are skipped; a missing file is
/// an empty list.
std::vector<std::uint64_t> ReadGlyphList(const std::filesystem::path& file)
{
    std::vector<std::uint64_t> keys;
    std::ifstream in(file);
    std::string line;
    // The size is tested first, so reading stops once the list is full.
    while (keys.size() < kMaxListedGlyphs && std::getline(in, line)) {
        std::istringstream fields(line);
        long long codepoint = -1;
        int pixelSize = 0;
        int bold = -1;
        std::string rest;
        // The extra read catches trailing words: "65 24 1" is accepted, "65 24" and "65 24 1 x"
        // are not. The code point is range-checked as a long long, before it is narrowed to
        // char32_t.
        if (!(fields >> codepoint >> pixelSize >> bold) || (fields >> rest) || codepoint < 0 || codepoint > 0x10FFFF ||
            pixelSize < 1 || pixelSize > kMaxPixelSize || (bold != 0 && bold != 1)) {
            continue;
        }
        const std::uint64_t key =
            GlyphKey(static_cast<char32_t>(codepoint), pixelSize, bold == 1 ? FontStyle::Bold : FontStyle::Regular);
        // A linear search is enough at this list size; a duplicate keeps its first position.
        if (std::find(keys.begin(), keys.end(), key) == keys.end()) {
            keys.push_back(key);
        }
    }
    return keys;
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
        if (g_preload.font.valid()) {
            // The preload is used up either way; it serves if it opened the same files.
            std::shared_ptr<Font> font = g_preload.font.get();
            // The paths were worked out afresh above, and the environment may have changed since
            // the preload began. On a mismatch the preloaded font is dropped along with its held
            // messages, and Load() opens the right files.
            if (g_preload.regularPaths == regular && g_preload.boldPaths == bold) {
                Impl& impl = *font->_impl;
                impl.holdLog = false;
                // The held list is moved out first, leaving the font with none to repeat.
                for (auto& [level, text] : std::exchange(impl.heldLog, {})) {
                    Log::Write(level, text);
                }
                // DrawAhead() switched recording off on the other thread; from here on, glyphs
                // asked for belong to this run.
                impl.recording = true;
                g_defaultFont = std::move(font);
            }
        }
        if (!g_defaultFont) {
            g_defaultFont = Load(regular, bold);
        }
    }
    // This refers to the global itself, so a caller that must keep this font across
    // SetDefaultPath() has to copy the shared_ptr.
    return g_defaultFont;
}

void Font::PreloadDefault(std::filesystem::path glyphList)
{
    if (g_defaultFont || g_preload.font.valid()) {
        return;
    }
    // Resolved on the calling thread and copied into the task, so the thread reads neither the
    // path override nor g_preload. The stored copies are what Default() compares against.
    g_preload.regularPaths = DefaultRegularPaths();
    g_preload.boldPaths = DefaultBoldPaths();
    // The async policy forces a separate thread; the default policy could put the work off until
    // get().
    g_preload.font = std::async(std::launch::async, [regular = g_preload.regularPaths, bold = g_preload.boldPaths,
                                                     list = std::move(glyphList)] {
        std::shared_ptr<Font> font(new Font(OpenFaces(regular, bold, true), kAtlasPageSize, kAtlasMaxPages));
        if (!list.empty()) {
            font->DrawAhead(ReadGlyphList(list));
        }
        return font;
    });
}

void Font::DrawAhead(const std::vector<std::uint64_t>& keys)
{
    Impl& impl = *_impl;
    // If these were recorded, the old list would be written out again each run, and glyphs no
    // longer used would never leave it.
    impl.recording = false;
    for (const std::uint64_t key : keys) {
        // One page at most: a full atlas would be wiped (and say so) on this thread.
        if (_atlas.Pages().size() > 1) {
            break;
        }
        // A key already in the cache draws nothing, so only the real increase counts as drawn
        // ahead.
        const std::size_t before = impl.stats.rasterised;
        Glyph(static_cast<char32_t>(key & 0xffffffffu), static_cast<int>((key >> 32) & 0x3fffffffu),
              (key >> 62) != 0 ? FontStyle::Bold : FontStyle::Regular);
        // Added for each key handled, drawn or cached, so that WriteGlyphList() can compare this
        // list with what was asked for.
        impl.listed.push_back(key);
        impl.stats.drawnAhead += impl.stats.rasterised - before;
    }
}

// Null until Default() has made the font; it neither opens one nor waits for a preload.
Font* Font::DefaultIfOpen() { return g_defaultFont.get(); }

bool Font::WriteGlyphList(const std::filesystem::path& file)
{
    Impl& impl = *_impl;
    // Recording ends here and is not resumed by this call, so later glyphs are missing from the
    // list.
    impl.recording = false;
    // The comparison includes order: the same glyphs asked for in another order are written again.
    // A run that asked for nothing leaves the file as it is.
    if (impl.asked.empty() || impl.asked == impl.listed) {
        return true;
    }
    std::ostringstream text;
    for (const std::uint64_t key : impl.asked) {
        // Bold 'A' at 24 pixels becomes "65 24 1", the form ReadGlyphList() takes.
        text << (key & 0xffffffffu) << ' ' << ((key >> 32) & 0x3fffffffu) << ' ' << (key >> 62) << '\n';
    }
    std::error_code error;
    // The result is not tested here; a folder that could not be made shows up as a failed write
    // below.
    std::filesystem::create_directories(file.parent_path(), error);
    // Named for this process, as the shader cache's files are: two games sharing a cache folder
    // never write into one partial file.
    const std::filesystem::path partial = file.string() + ".part" + std::to_string(::getpid());
    {
        std::ofstream out(partial, std::ios::trunc);
        out << text.str();
        // Also fails when the file could not be opened. The enclosing block closes the stream
        // before the rename.
        if (!out.flush()) {
            std::filesystem::remove(partial, error);
            return false;
        }
    }
    // Replaces an existing list in one step, so a reader finds the old list or the new one, not
    // half of one.
    std::filesystem::rename(partial, file, error);
    if (error) {
        std::filesystem::remove(partial, error);
        return false;
    }
    return true;
}

Font::GlyphStats Font::Stats() const { return _impl->stats; }

void Font::SetDefaultPath(std::string path)
{
    // A preload from the old paths is of no use now.
    if (g_preload.font.valid()) {
        // Besides waiting, this makes the future invalid, so PreloadDefault() can start again with
        // the new path.
        g_preload.font.get();
    }
    g_defaultPathOverride = std::move(path);
    // Only this reference is dropped; code holding its own shared_ptr keeps the old font alive.
    // The next Default() opens the new one.
    g_defaultFont.reset();
}

std::vector<std::string> Font::DefaultRegularPaths()
{
    std::vector<std::string> paths;
    // Order is preference: the override, then the environment, then system files. Later files
    // still matter, as they supply characters the earlier ones lack.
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
    // Searches the regular chain only, so a character found just in a bold file counts as absent.
    for (int index : _impl->regularChain) {
        if (FT_Get_Char_Index(_impl->faces[static_cast<std::size_t>(index)].face, codepoint) != 0) {
            return true;
        }
    }
    return false;
}

GlyphInfo Font::Glyph(char32_t codepoint, int pixelSize, FontStyle style)
{
    // Clamped before the key is built, so sizes 0 and 1 share one entry and the size fits its
    // bits.
    pixelSize = std::clamp(pixelSize, 1, kMaxPixelSize);
    Impl& impl = *_impl;
    // The atlas has been wiped since the last call, so the cached texture coordinates point at
    // slots that are gone.
    if (impl.glyphGeneration != _atlas.Generation()) {
        impl.glyphs.clear();
        impl.glyphGeneration = _atlas.Generation();
    }
    const std::uint64_t key = GlyphKey(codepoint, pixelSize, style);
    // Done ahead of the cache lookup, so a glyph drawn ahead is also recorded when first asked
    // for.
    if (impl.recording) {
        if (impl.asked.size() < kMaxListedGlyphs && impl.askedSet.insert(key).second) {
            impl.asked.push_back(key);
        }
        // Switches itself off when the list is full, sparing later calls the set insertion.
        impl.recording = impl.asked.size() < kMaxListedGlyphs;
    }
    if (auto found = impl.glyphs.find(key); found != impl.glyphs.end()) {
        return found->second;
    }

    RasterGlyph raster = impl.Rasterize(codepoint, pixelSize, style);
    ++impl.stats.rasterised;
    GlyphInfo info = raster.info;
    if (!raster.coverage.empty()) {
        // If the atlas has no place for it, the glyph keeps its advance but gets no texture data
        // from here.
        if (auto placed = _atlas.Add(raster.width, raster.rows, raster.coverage.data(), raster.width)) {
            info.texture = placed->texture;
            info.uvMin = placed->uvMin;
            info.uvMax = placed->uvMax;
            info.size = {raster.width, raster.rows};
            info.bearing = raster.bearing;
        }
        if (impl.glyphGeneration != _atlas.Generation()) {
            // Placing this glyph wiped the atlas: every other slot is gone.
            impl.glyphs.clear();
            impl.glyphGeneration = _atlas.Generation();
        }
    }
    // Follows any clear above, so the new glyph survives. Failed and blank glyphs are cached too,
    // or they would be rasterised on each request.
    impl.glyphs.emplace(key, info);
    return info;
}

float Font::Kerning(const GlyphInfo& left, const GlyphInfo& right, int pixelSize, FontStyle style)
{
    (void)style;
    // Kerning pairs exist only within one face, so glyphs from different files get none. A
    // negative index is refused before the cast to an unsigned type.
    if (left.face < 0 || left.face != right.face || static_cast<std::size_t>(left.face) >= _impl->faces.size()) {
        return 0.0f;
    }
    FT_Face face = _impl->faces[static_cast<std::size_t>(left.face)].face;
    if (!FT_HAS_KERNING(face) || face->units_per_EM == 0) {
        return 0.0f;
    }
    FT_Vector delta{0, 0};
    // Unscaled values are in font units and do not depend on the size currently set on the face,
    // so SetSize() is not needed. With 1000 units per em, -50 at 20 pixels gives -1 pixel.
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
    if (style == FontStyle::Bold) {
        impl.OpenBold();
    }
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
    // Bounds are inclusive. Half-width forms, starting at 0xFF61, fall between two ranges and
    // count as narrow.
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
