#pragma once

// SDL's game-controller functions, taken from the SDL library once the menu's first frame is
// drawn (or when a race first looks for a controller) rather than linked into the game: SDL
// brings a dozen libraries of its own (sound servers, D-Bus, Wayland), and loading them at
// start would delay the menu's first frame for a feature most players never plug in.
#include <SDL.h>

struct SdlControllers
{
    decltype(&SDL_SetHint) SetHint;
    decltype(&SDL_SetHintWithPriority) SetHintWithPriority;
    decltype(&SDL_RWFromConstMem) RWFromConstMem;
    decltype(&SDL_GameControllerAddMappingsFromRW) GameControllerAddMappingsFromRW;
    decltype(&SDL_InitSubSystem) InitSubSystem;
    decltype(&SDL_QuitSubSystem) QuitSubSystem;
    decltype(&SDL_GetError) GetError;
    decltype(&SDL_NumJoysticks) NumJoysticks;
    decltype(&SDL_FlushEvents) FlushEvents;
    decltype(&SDL_PeepEvents) PeepEvents;
    decltype(&SDL_IsGameController) IsGameController;
    decltype(&SDL_JoystickGetDeviceInstanceID) JoystickGetDeviceInstanceID;
    decltype(&SDL_GameControllerOpen) GameControllerOpen;
    decltype(&SDL_GameControllerClose) GameControllerClose;
    decltype(&SDL_GameControllerGetAttached) GameControllerGetAttached;
    decltype(&SDL_GameControllerUpdate) GameControllerUpdate;
    decltype(&SDL_GameControllerGetAxis) GameControllerGetAxis;
    decltype(&SDL_GameControllerGetButton) GameControllerGetButton;
    // A controller's motion sensors; all three null on an SDL older than 2.0.14, where the
    // controllers are read without them.
    decltype(&SDL_GameControllerHasSensor) GameControllerHasSensor;
    decltype(&SDL_GameControllerSetSensorEnabled) GameControllerSetSensorEnabled;
    decltype(&SDL_GameControllerGetSensorData) GameControllerGetSensorData;
};

// The functions, loaded once and kept for the life of the process; null where the SDL
// library (Debian's libsdl2-2.0-0) is not installed or lacks one of them, with the reason
// in `why`.
const SdlControllers *sdlControllers(const char **why);
