#include "controls/touchfingers.h"

#include <algorithm>

namespace {

// Held for as long as a finger is on them; the others act once.
bool heldControl(Control control)
{
    return control == Control::Forward || control == Control::Back || control == Control::SteerLeft
        || control == Control::SteerRight;
}

} // namespace

TouchFingers::Finger *TouchFingers::find(int finger)
{
    for (Finger &f : fingers)
        if (f.id == finger)
            return &f;
    return nullptr;
}

void TouchFingers::hold(Finger &finger, std::optional<Control> control, std::vector<TouchAction> &actions)
{
    if (finger.holding == control)
        return;
    if (finger.holding && --holders[size_t(*finger.holding)] == 0)
        actions.push_back({TouchAction::Release, *finger.holding});
    finger.holding = control;
    if (control && holders[size_t(*control)]++ == 0)
        actions.push_back({TouchAction::Press, *control});
}

void TouchFingers::down(int finger, TouchTarget target, std::vector<TouchAction> &actions)
{
    // A finger the system never lifted is taken as lifted now.
    if (find(finger))
        up(finger, TouchTarget(), actions);
    fingers.push_back({finger, target.kind,
                       target.kind == TouchTarget::OnControl && heldControl(target.control), std::nullopt});
    if (target.kind == TouchTarget::OnControl)
        hold(fingers.back(), target.control, actions);
    else if (target.kind == TouchTarget::Elsewhere)
        actions.push_back({TouchAction::ToggleClose});
}

void TouchFingers::moved(int finger, TouchTarget target, std::vector<TouchAction> &actions)
{
    Finger *f = find(finger);
    if (!f || f->began != TouchTarget::OnControl)
        return;
    const bool onHeld = target.kind == TouchTarget::OnControl && heldControl(target.control);
    if (f->follows)
        hold(*f, onHeld ? std::optional<Control>(target.control) : std::nullopt, actions);
    else if (f->holding && !(target.kind == TouchTarget::OnControl && target.control == *f->holding))
        hold(*f, std::nullopt, actions);  // off "r" or "u": let go, and nothing else taken up
}

void TouchFingers::up(int finger, TouchTarget target, std::vector<TouchAction> &actions)
{
    Finger *f = find(finger);
    if (!f)
        return;
    hold(*f, std::nullopt, actions);
    if (f->began == TouchTarget::OnClose && target.kind == TouchTarget::OnClose)
        actions.push_back({TouchAction::PressClose});
    fingers.erase(std::remove_if(fingers.begin(), fingers.end(), [finger](const Finger &g) { return g.id == finger; }),
                  fingers.end());
}

void TouchFingers::cancel(std::vector<TouchAction> &actions)
{
    for (Finger &f : fingers)
        hold(f, std::nullopt, actions);
    fingers.clear();
}
