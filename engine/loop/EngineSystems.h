#pragma once

namespace engine {

/// Platform events of a frame: window, lifecycle, quit. The pointer is read through IPointerSource.
class IPlatformSystem {
public:
    virtual ~IPlatformSystem() = default;
    /// Handles pending platform events (first phase of the frame).
    virtual void PollEvents() = 0;
};

/// The physics world as the frame loop drives it.
class IPhysicsSystem {
public:
    virtual ~IPhysicsSystem() = default;
    /// One fixed step of `seconds` of scaled time (after the physics-step hooks).
    virtual void Step(double seconds) = 0;
    /// Delivers the collision-enter and trigger-enter callbacks found by the last step.
    virtual void DispatchContacts() = 0;
};

/// Draws the frame (window and offscreen modes only).
class IRenderSystem {
public:
    virtual ~IRenderSystem() = default;
    virtual void Render() = 0;
};

} // namespace engine
