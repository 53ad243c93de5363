#pragma once

#include <cstdint>

namespace engine {

/// What the renderer sent to the GPU: per frame (reset at the start of each Renderer::Render) and
/// in total since the renderer was made.
struct RenderStats {
    /// glDraw* calls.
    std::uint64_t drawCalls = 0;
    /// Bytes of mesh data sent from the CPU (glBufferData/glBufferSubData with data).
    std::uint64_t meshBytesUploaded = 0;
    /// Bytes moved GPU-side when a mesh buffer grew (glCopyBufferSubData).
    std::uint64_t meshBytesCopied = 0;
    /// Bytes of texture pixels sent from the CPU.
    std::uint64_t textureBytesUploaded = 0;
    /// Bytes of sprite and overlay vertices sent from the CPU.
    std::uint64_t quadBytesUploaded = 0;
    /// Draws refused because a mesh's triangles name missing vertices.
    std::uint64_t meshesRefused = 0;

    void Add(const RenderStats& other)
    {
        drawCalls += other.drawCalls;
        meshBytesUploaded += other.meshBytesUploaded;
        meshBytesCopied += other.meshBytesCopied;
        textureBytesUploaded += other.textureBytesUploaded;
        quadBytesUploaded += other.quadBytesUploaded;
        meshesRefused += other.meshesRefused;
    }
};

} // namespace engine
