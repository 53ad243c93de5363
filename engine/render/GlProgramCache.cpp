#include "engine/render/GlProgramCache.h"

#include "engine/render/GlFunctions.h"
#include <unistd.h>
#if defined(__linux__)
#include <sched.h>
#endif

#include <array>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <system_error>

#include "engine/platform/Log.h"

namespace engine {
namespace {

constexpr std::array<char, 8> kMagic = {'P', 'E', 'L', 'P', 'R', 'O', 'G', '1'};
/// No program of the game comes near this; a larger size in a header is damage.
constexpr std::uint32_t kMaxBinaryBytes = 16u * 1024u * 1024u;

std::uint64_t Fnv1a(const void* data, std::size_t size, std::uint64_t hash = 14695981039346656037ull)
{
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i) {
        hash ^= bytes[i];
        hash *= 1099511628211ull;
    }
    return hash;
}

std::uint64_t Fnv1a(const std::string& text, std::uint64_t hash)
{
    // The length goes in too, so that the parts' boundaries count.
    const std::uint64_t length = text.size();
    return Fnv1a(text.data(), text.size(), Fnv1a(&length, sizeof length, hash));
}

std::string GlText(GLenum name)
{
    const auto* text = reinterpret_cast<const char*>(glGetString(name));
    return text ? text : "";
}

/// The number of cores this thread may run on. Mesa's llvmpipe makes it part of its binaries'
/// identity (the same program built under `taskset -c 0` and under two cores is refused by the
/// other), while the GL strings stay the same.
std::string CoresSeen()
{
#if defined(__linux__)
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        return std::to_string(CPU_COUNT(&set));
    }
#endif
    return "?";
}

/// The file's header, as written: magic, format, size, checksum of the bytes.
struct Header {
    std::array<char, 8> magic;
    std::uint32_t format;
    std::uint32_t size;
    std::uint64_t checksum;
};

} // namespace

GlProgramCache::GlProgramCache(std::filesystem::path folder)
    : _folder(std::move(folder)),
      _driver(GlText(GL_VENDOR) + "\n" + GlText(GL_RENDERER) + "\n" + GlText(GL_VERSION) + "\n" +
              GlText(GL_SHADING_LANGUAGE_VERSION) + "\ncores " + CoresSeen())
{
}

std::string GlProgramCache::Key(const std::string& vertexSource, const std::string& fragmentSource) const
{
    std::uint64_t hash = Fnv1a(_driver, 14695981039346656037ull);
    hash = Fnv1a(vertexSource, hash);
    hash = Fnv1a(fragmentSource, hash);
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

std::filesystem::path GlProgramCache::FileOf(const std::string& key) const { return _folder / (key + ".bin"); }

std::optional<GlProgramCache::Binary> GlProgramCache::Load(const std::string& key) const
{
    std::ifstream in(FileOf(key), std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    Header header{};
    if (!in.read(reinterpret_cast<char*>(&header), sizeof header) || header.magic != kMagic || header.size == 0 ||
        header.size > kMaxBinaryBytes) {
        return std::nullopt;
    }
    Binary binary;
    binary.format = header.format;
    binary.bytes.resize(header.size);
    if (!in.read(reinterpret_cast<char*>(binary.bytes.data()), header.size) || in.peek() != EOF ||
        Fnv1a(binary.bytes.data(), binary.bytes.size()) != header.checksum) {
        return std::nullopt;
    }
    return binary;
}

void GlProgramCache::Save(const std::string& key, const Binary& binary)
{
    if (binary.bytes.empty() || binary.bytes.size() > kMaxBinaryBytes) {
        return;
    }
    std::error_code error;
    std::filesystem::create_directories(_folder, error);
    const std::filesystem::path file = FileOf(key);
    const std::filesystem::path partial = file.string() + ".part" + std::to_string(::getpid());
    bool written = !error;
    if (written) {
        Header header{kMagic, binary.format, static_cast<std::uint32_t>(binary.bytes.size()),
                      Fnv1a(binary.bytes.data(), binary.bytes.size())};
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(&header), sizeof header);
        out.write(reinterpret_cast<const char*>(binary.bytes.data()), static_cast<std::streamsize>(binary.bytes.size()));
        out.close();
        written = static_cast<bool>(out);
    }
    // A whole file or none: the new one replaces the old in one step.
    if (written) {
        std::filesystem::rename(partial, file, error);
        written = !error;
    }
    if (!written) {
        std::filesystem::remove(partial, error);
        if (!_saveFailureLogged) {
            _saveFailureLogged = true;
            Log::Warning("shader cache: cannot write to " + _folder.string() +
                         "; programs are built from source at each start");
        }
    }
}

} // namespace engine
