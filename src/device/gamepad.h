#pragma once

// Every game controller plugged in, read as one, through SDL's game-controller layer: it
// knows the layouts of the common controllers, so "south button" and "left trigger" mean
// the same on all of them. Only SDL's controller part is started (no window, no sound),
// without its signal handlers, so the toolkit keeps Ctrl+C and the display to itself.
#include "device/padinputs.h"
#include "device/padmenuinputs.h"

#include <map>
#include <vector>

typedef struct _SDL_GameController SDL_GameController;
struct SdlControllers;

class Gamepad
{
public:
    Gamepad();
    ~Gamepad();
    Gamepad(const Gamepad &) = delete;
    Gamepad &operator=(const Gamepad &) = delete;

    // Whether SDL's controller layer started; without it every poll reads no controller.
    bool available() const { return started; }
    // The controllers plugged in or pulled out since the last poll are taken in or let go,
    // then each of them is read, in `inputs` (emptied first). A controller pulled out is no
    // longer read. `now` is the race's clock in nanoseconds: with no controller plugged in,
    // SDL is asked only four times a second whether one has come, so that a race without one
    // pays next to nothing.
    void poll(long long now, std::vector<PadInputs> &inputs);
    int connected() const { return int(controllers.size()); }

    // The menus' part of each controller read by the last poll, in `inputs` (emptied first).
    void readMenuInputs(std::vector<PadMenuInputs> &inputs) const;
    // Takes in every controller plugged in now and lets go of those pulled out, whoever has
    // had the plug events meanwhile (a race's own Gamepad reads them while it runs).
    void lookAgain();

private:
    void open(int deviceIndex);
    void closeDetached();
    // A controller's accelerometer, where SDL knows one: turned on as it is opened, then read
    // with its sticks and buttons.
    void enableAccelerometer(SDL_GameController *controller);
    bool readAccelerometer(SDL_GameController *controller, float accel[3]);

    const SdlControllers *sdl = nullptr;
    bool started = false;
    bool looked = false;
    long long lastLook = 0;
    std::map<int, SDL_GameController *> controllers;  // by SDL's instance id
};
