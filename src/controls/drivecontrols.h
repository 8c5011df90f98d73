#pragma once

// What the driver's keys ask of the truck for one step of the world: the engine force on
// each rear wheel and the brakes. Down (or "s") is a brake while the truck rolls forward and
// a reverse gear once it has nearly stopped, so a truck nosed into a wall can back out.

struct DriveKeys
{
    bool forward = false;  // "w" or Up
    bool brake = false;    // "p"
    bool back = false;     // Down or "s"
};

struct DrivePowers
{
    float engine = 0.0f;   // the tuning's engine force
    float brake = 0.0f;    // the tuning's brake
    float rolling = 0.0f;  // each wheel's brake that stands for rolling resistance
};

struct DriveControls
{
    float engineForce = 0.0f;  // on each rear wheel; negative drives backwards
    float rearBrake = 0.0f;
    float frontBrake = 0.0f;
};

// Down brakes until the truck's forward speed falls below this, then reverses.
constexpr float reverseBelowKmh = 2.0f;
// The reverse gear pulls with this share of the engine force, up to its top speed.
constexpr float reverseShare = 0.5f;
constexpr float reverseTopKmh = 20.0f;

// The controls for the held keys at this forward speed (negative while rolling backwards).
// "w" always drives forward; "p" held keeps the reverse gear out. With no key doing
// anything every wheel resists rolling, so a truck left alone comes to rest.
DriveControls driveControls(const DriveKeys &keys, float forwardSpeedKmh, const DrivePowers &powers);
