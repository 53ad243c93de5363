/*
 * Finds the first SDL haptic device that can play a rumble and keeps it, with SDL's haptic
 * subsystem, open until the object is destroyed.
 */
#include "engine/platform/SdlHaptics.h"

#include <SDL.h>

namespace engine {

std::unique_ptr<SdlHaptics> SdlHaptics::Open()
{
    if (SDL_InitSubSystem(SDL_INIT_HAPTIC) != 0) {
        return nullptr;
    }
    for (int i = 0; i < SDL_NumHaptics(); ++i) {
        SDL_Haptic* haptic = SDL_HapticOpen(i);
        if (!haptic) {
            continue;
        }
        if (SDL_HapticRumbleSupported(haptic) == SDL_TRUE && SDL_HapticRumbleInit(haptic) == 0) {
            return std::unique_ptr<SdlHaptics>(new SdlHaptics(haptic));
        }
        SDL_HapticClose(haptic);
    }
    // Balances the init above, since no object exists whose destructor would do it.
    SDL_QuitSubSystem(SDL_INIT_HAPTIC);
    return nullptr;
}

SdlHaptics::~SdlHaptics()
{
    // The device has to be closed before its subsystem is shut down.
    SDL_HapticRumbleStop(_haptic);
    SDL_HapticClose(_haptic);
    SDL_QuitSubSystem(SDL_INIT_HAPTIC);
}

void SdlHaptics::Rumble(float strength, std::uint32_t milliseconds)
{
    SDL_HapticRumblePlay(_haptic, strength, milliseconds);
}

} // namespace engine
