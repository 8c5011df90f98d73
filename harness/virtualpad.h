#pragma once

// A game controller that exists only inside SDL: its sticks, triggers and buttons are set by
// the test, and the game reads it through the same controller layer as a real one. SDL's
// controller layer stays started for as long as the test holds one of these, across the
// races that start and stop their own use of it.
#include <SDL.h>

#include <QtTest>

namespace {

struct SdlControllers
{
    SdlControllers() { started = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0; }
    ~SdlControllers()
    {
        if (started)
            SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    }
    bool started = false;
};

// Started with the first virtual controller and held to the end of the test program, so
// that a test may first look at a process where nothing has started SDL yet.
inline bool holdSdlControllers()
{
    static SdlControllers held;
    return held.started;
}

struct VirtualPad
{
    ~VirtualPad() { unplug(); }

    // Plugged in with every stick centred, both triggers released and no button held.
    bool plugIn()
    {
        if (!holdSdlControllers())
            return false;
        SDL_VirtualJoystickDesc desc;
        SDL_zero(desc);
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.name = "Tarvola test pad";
        const int index = SDL_JoystickAttachVirtualEx(&desc);
        if (index < 0)
            return false;
        joystick = SDL_JoystickOpen(index);
        if (!joystick)
            return false;
        setTrigger(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 0);
        setTrigger(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0);
        return true;
    }

    void unplug()
    {
        if (!joystick)
            return;
        const SDL_JoystickID id = SDL_JoystickInstanceID(joystick);
        SDL_JoystickClose(joystick);
        joystick = nullptr;
        for (int i = 0; i < SDL_NumJoysticks(); ++i)
            if (SDL_JoystickGetDeviceInstanceID(i) == id)
                SDL_JoystickDetachVirtual(i);
    }

    void setStick(int x) { SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTX, Sint16(x)); }
    void setStickY(int y) { SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTY, Sint16(y)); }
    // A virtual controller's axes run over the full range, and the controller layer maps
    // that range onto a trigger's 0 to 32767: 0 released is the axis's lowest value.
    void setTrigger(SDL_GameControllerAxis trigger, int pulled)
    {
        SDL_JoystickSetVirtualAxis(joystick, trigger, Sint16(qBound(-32768, pulled * 2 - 32768, 32767)));
    }
    void setButton(SDL_GameControllerButton button, bool held)
    {
        SDL_JoystickSetVirtualButton(joystick, button, held ? 1 : 0);
    }

    SDL_Joystick *joystick = nullptr;
};

} // namespace
