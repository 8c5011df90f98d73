// The controllers as the menus read them.
#include "device/gamepad.h"

#include "device/sdlcontrollers.h"

void Gamepad::readMenuInputs(std::vector<PadMenuInputs> &inputs) const
{
    inputs.clear();
    for (const auto &entry : controllers) {
        SDL_GameController *pad = entry.second;
        PadMenuInputs read;
        read.leftX = sdl->GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTX);
        read.leftY = sdl->GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTY);
        read.up = sdl->GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_DPAD_UP);
        read.down = sdl->GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_DPAD_DOWN);
        read.left = sdl->GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_DPAD_LEFT);
        read.right = sdl->GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
        read.south = sdl->GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_A);
        read.east = sdl->GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_B);
        inputs.push_back(read);
    }
}

void Gamepad::lookAgain()
{
    if (!started)
        return;
    sdl->GameControllerUpdate();
    closeDetached();
    for (int i = 0; i < sdl->NumJoysticks(); ++i)
        open(i);
}
