#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace engine {

/// Linked programs kept between runs as the driver's own binaries, so that a later start skips the
/// GLSL compiler (on Mesa its first use in a process costs about 4 ms). A binary is found by a key
/// made of the sources, the driver's name and version, and the number of cores the process may use
/// (llvmpipe's binaries depend on it: one stored by a run on other cores would be refused at every
/// start that alternates with it, and written over each time). A file that is damaged, truncated or
/// refused by the driver is never trusted: the program is built from source and written again.
/// Needs a current context.
class GlProgramCache {
public:
    /// A program binary as the driver hands it out.
    struct Binary {
        std::uint32_t format = 0;
        std::vector<unsigned char> bytes;
    };

    /// Keeps binaries in `folder` (made when first written).
    explicit GlProgramCache(std::filesystem::path folder);

    /// The key of a program of these sources for the current context's driver.
    std::string Key(const std::string& vertexSource, const std::string& fragmentSource) const;
    /// The stored binary for `key`, or nothing if there is none or it is damaged.
    std::optional<Binary> Load(const std::string& key) const;
    /// Stores `binary` for `key`, replacing the file whole; a failure is logged once and the
    /// game goes on building from source.
    void Save(const std::string& key, const Binary& binary);

    const std::filesystem::path& Folder() const { return _folder; }

private:
    std::filesystem::path FileOf(const std::string& key) const;

    std::filesystem::path _folder;
    std::string _driver;
    bool _saveFailureLogged = false;
};

} // namespace engine
