#pragma once

// The fingers on the race's touch controls, each followed from the moment it touches down
// until it lifts: what it holds, and what the race is to do about it. Several fingers at once
// hold several controls (a thumb on the drive pedal while the other steers or brakes); a
// control stays held while any finger holds it. A finger that went down on a held control
// (a pedal, a steering zone) holds whatever held control is under it as it slides, so a thumb
// rolls from one steering zone to the other, and holds nothing once it slides off them all;
// "r" and "u" act only for a finger that went down on them. A finger that went down on the
// "Close" button presses it when it lifts there; one that went down anywhere else shows or
// hides the button at once, as a click does, and does nothing more.
#include "controls/racecontrols.h"

#include <array>
#include <optional>
#include <vector>

struct TouchTarget
{
    enum Kind { OnControl, OnClose, Elsewhere } kind = Elsewhere;
    Control control = Control::Forward;  // when OnControl
};

struct TouchAction
{
    enum Kind { Press, Release, ToggleClose, PressClose } kind;
    Control control = Control::Forward;  // for Press and Release

    bool operator==(const TouchAction &other) const
    {
        return kind == other.kind && ((kind != Press && kind != Release) || control == other.control);
    }
};

class TouchFingers
{
public:
    // The actions are added to `actions`, in the order the race is to take them.
    void down(int finger, TouchTarget target, std::vector<TouchAction> &actions);
    void moved(int finger, TouchTarget target, std::vector<TouchAction> &actions);
    void up(int finger, TouchTarget target, std::vector<TouchAction> &actions);
    // The system took the touch away: every finger lets go of everything.
    void cancel(std::vector<TouchAction> &actions);

    bool anyDown() const { return !fingers.empty(); }

private:
    struct Finger
    {
        int id;
        TouchTarget::Kind began;
        bool follows;  // went down on a held control, so takes up whichever it slides onto
        std::optional<Control> holding;
    };

    Finger *find(int finger);
    void hold(Finger &finger, std::optional<Control> control, std::vector<TouchAction> &actions);

    std::vector<Finger> fingers;
    std::array<int, controlCount> holders{};  // how many fingers hold each control
};
