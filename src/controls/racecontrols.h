#pragma once

// The race's controls in one place. Every source of a control reports to it: the keyboard,
// the game controllers, the touch screen, and the tilt sensors for the steering. It knows
// which source holds what, and the drive tick asks it once per step what is held and where
// the tilt reading stands. A control is held while any of its sources holds it, so letting
// go of a controller's trigger does not stop a truck that "w" still drives.
//
// Everything here runs on the GUI thread; the sensor is read on its own (see TiltReader).
#include "controls/drivecontrols.h"

#include "device/iioaccelerometer.h"

#include <QString>

#include <array>
#include <bitset>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class Gamepad;
class TiltReader;
struct TiltReading;
struct PadControls;
struct PadInputs;

enum class ControlSource { Keyboard, Pad, Touch };
constexpr int controlSourceCount = 3;

// What a source can hold. The first five are held for as long as the player holds them;
// the last seven act once, when they are pressed.
enum class Control {
    Forward,     // "w" or Up
    Brake,       // "p"
    Back,        // Down or "s": a brake going forward, a reverse gear at a stop
    SteerLeft,   // Left or "a", where the keys steer
    SteerRight,  // Right or "d"
    Reset,       // "r": every body back to its start
    Upright,     // "u": the truck back on its wheels
    Leave,       // Escape: the race ends, as its Close button ends it
    Map,         // "m": the track's map hidden or shown
    Ghost,       // "g": the record lap's ghost hidden or shown
    Restart,     // Backspace: a fresh start, the count and the lap from the beginning
    Pause,       // Space or Pause: the race paused, or going on again
};
constexpr int controlCount = 12;

using ControlSet = std::bitset<controlCount>;

inline size_t controlBit(Control control) { return size_t(control); }

// What makes the tilt reading for a race: the handset's sensor file where it exists, else an
// Industrial I/O accelerometer, else a game controller's accelerometer while one with an
// accelerometer is plugged in, else the keys (and a controller's left stick) lean a pretend
// handset. The screen's own sensors come first: a device that has one is held in the hands
// to race, and a controller plugged in beside it must not take the steering from those
// hands. They are looked for on their reader's thread as the race starts; until it has
// answered, and for good where it never does, a controller's tilt or the keys steer. A
// controller's tilt steers from the poll that first reads it to the one that finds the
// controller gone; while it steers, the keys, the touch screen and the stick still steer
// whenever they lean (see RaceControls::tilt).
enum class Steering { HandsetFile, Accelerometer, PadTilt, Keys };

Steering chooseSteering(bool handsetFileExists, bool accelerometerFound, bool padTiltRead);

// The control a key stands for, if any. The handset's keys are told by their text ("w", not
// "W"), the desktop's by their key code (Up, Down, Left, Right, Escape, Backspace).
std::optional<Control> keyControl(int key, const QString &text);

class RaceControls
{
public:
    RaceControls();
    ~RaceControls();
    RaceControls(const RaceControls &) = delete;
    RaceControls &operator=(const RaceControls &) = delete;

    // A source presses or lets go of a control. True when this source did not hold it
    // already: the press of an acting control (Reset, Upright, Leave) then acts once.
    bool press(ControlSource source, Control control);
    void release(ControlSource source, Control control);
    // A source that has gone (a controller pulled out, a touch the system cancelled) holds
    // nothing any more.
    void releaseAll(ControlSource source);

    bool held(Control control) const;
    bool heldBy(ControlSource source, Control control) const;
    // The drive keys as the world's step takes them, every source together.
    DriveKeys driveKeys() const;
    // "w" (or Up) and "p", held by any source.
    bool forwardHeld() const { return driveKeys().forward; }
    bool brakeHeld() const { return driveKeys().brake; }

    // The controllers' state, all of them read as one: "w" is the drive, Down the brake,
    // "r" the reset, Backspace the fresh start, Escape the leave and Space the pause, each pressed or
    // let go as the Pad source; the stick is kept for the steering. The newly pressed controls are
    // returned.
    ControlSet reportPad(const PadControls &pad);

    // The devices. Without a call to useGamepads(true) no controller is read; without a
    // call to useSensors the keys steer.
    void useGamepads(bool on);
    bool readsGamepads() const { return gamepad != nullptr; }
    // Whether a game controller is plugged in now.
    bool gamepadConnected() const;
    // The handset's sensor at `handsetFile`, else the first accelerometer in the
    // Industrial I/O folder `iioFolder`, else a controller's tilt or the keys (see Steering).
    void useSensors(const QString &handsetFile, const QString &iioFolder);
    // For tests: a sensor of the test's own making in the handset's place, read on the
    // reader's thread (see TiltReader).
    void useSensor(std::function<bool(float &)> sensor);
    // How long a tick waits for the sensor's answer to its ask while the reader answers
    // promptly: a quarter of a tick at 120 Hz, so a slow sensor never costs a frame. Tests
    // that run the ticks themselves wait longer, for each tick to have its own reading.
    void useSensorPatience(std::chrono::nanoseconds patience) { sensorPatience = patience; }
    Steering steering() const { return steeringChosen; }
    // Whether the keys and the touch screen's steering lean the tilt: where no sensor of the
    // screen steers.
    bool keysSteer() const { return steeringChosen == Steering::Keys || steeringChosen == Steering::PadTilt; }
    // How the screen is held, as the accelerometer last read it.
    Holding holding() const { return sensorHolding; }

    // Once per tick, first: the controllers are read and the sensor is asked for a reading.
    // Returns the controls that the controllers newly pressed, for the race to act on.
    ControlSet poll(long long now);
    // Where the keys and the stick lean the pretend handset at this speed.
    float tiltTarget(float speedKmh) const;
    // The tilt reading for this tick, from `accelX` at the last one `seconds` ago: the
    // sensor's latest reading (or `accelX` while it has none), or the keys' and the stick's
    // lean approached smoothly. A controller's tilt is taken as the handset's sensor
    // reading is, except while the keys, a touch or the stick lean: a controller is never
    // held quite level, and a lean added to its tilt would reach further or less far
    // depending on how the hands happen to hold it; a thumb on the stick means the stick.
    float tilt(float accelX, float speedKmh, double seconds) const;

private:
    std::array<ControlSet, controlSourceCount> heldBySource;
    int stickX = 0;
    std::optional<float> padTiltReading;  // the controllers' tilt, as the handset's sensor reads

    void takeReading(const TiltReading &reading);
    void chooseNow();
    bool keysOrStickLean() const;

    Steering steeringChosen = Steering::Keys;
    bool handsetFound = false;
    bool accelerometerFound = false;
    std::unique_ptr<TiltReader> tiltReader;
    std::chrono::nanoseconds sensorPatience = std::chrono::microseconds(2000);
    std::optional<float> sensorReading;
    Holding sensorHolding = Holding::Upright;

    std::unique_ptr<Gamepad> gamepad;
    std::vector<PadInputs> padInputs;  // kept between polls, so a poll allocates nothing
};
