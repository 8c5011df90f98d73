#include "device/sdlcontrollers.h"

#include <dlfcn.h>

namespace {

template <typename Function>
bool take(void *library, const char *name, Function &function)
{
    function = reinterpret_cast<Function>(dlsym(library, name));
    return function != nullptr;
}

struct Loaded
{
    SdlControllers functions {};
    const char *why = nullptr;
    bool ok = false;

    Loaded()
    {
        // The library stays loaded: SDL keeps threads and state of its own until exit.
        void *library = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
        if (!library) {
            why = dlerror();
            return;
        }
        SdlControllers &f = functions;
        ok = take(library, "SDL_SetHint", f.SetHint) && take(library, "SDL_InitSubSystem", f.InitSubSystem)
             && take(library, "SDL_SetHintWithPriority", f.SetHintWithPriority)
             && take(library, "SDL_RWFromConstMem", f.RWFromConstMem)
             && take(library, "SDL_GameControllerAddMappingsFromRW", f.GameControllerAddMappingsFromRW)
             && take(library, "SDL_QuitSubSystem", f.QuitSubSystem) && take(library, "SDL_GetError", f.GetError)
             && take(library, "SDL_NumJoysticks", f.NumJoysticks) && take(library, "SDL_FlushEvents", f.FlushEvents)
             && take(library, "SDL_PeepEvents", f.PeepEvents)
             && take(library, "SDL_IsGameController", f.IsGameController)
             && take(library, "SDL_JoystickGetDeviceInstanceID", f.JoystickGetDeviceInstanceID)
             && take(library, "SDL_GameControllerOpen", f.GameControllerOpen)
             && take(library, "SDL_GameControllerClose", f.GameControllerClose)
             && take(library, "SDL_GameControllerGetAttached", f.GameControllerGetAttached)
             && take(library, "SDL_GameControllerUpdate", f.GameControllerUpdate)
             && take(library, "SDL_GameControllerGetAxis", f.GameControllerGetAxis)
             && take(library, "SDL_GameControllerGetButton", f.GameControllerGetButton);
        if (!ok)
            why = "the SDL library lacks the game-controller functions";
        if (!(take(library, "SDL_GameControllerHasSensor", f.GameControllerHasSensor)
              && take(library, "SDL_GameControllerSetSensorEnabled", f.GameControllerSetSensorEnabled)
              && take(library, "SDL_GameControllerGetSensorData", f.GameControllerGetSensorData)))
            f.GameControllerHasSensor = nullptr;
    }
};

} // namespace

const SdlControllers *sdlControllers(const char **why)
{
    static const Loaded loaded;
    if (why)
        *why = loaded.why;
    return loaded.ok ? &loaded.functions : nullptr;
}
