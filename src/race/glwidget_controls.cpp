// The race's controls as the view meets them: keys, the game controllers' poll and the tilt,
// all through the one unit that knows who holds what.
#include "race/glwidget.h"

#include "device/iioaccelerometer.h"
#include "world/raceworld.h"

#include <QKeyEvent>

void GLWidget::useAccelerometerFile(const QString &path)
{
    controls.useSensors(path, iioDevicesFolder());
}

void GLWidget::useGamepads(bool on)
{
    start.gamepadsWanted = on;
    if (on && !start.firstFrameShown)
        return;
    controls.useGamepads(on);
}

void GLWidget::pressControl(ControlSource source, Control control)
{
    const bool fresh = controls.press(source, control);
    if (fresh)
        act(control);
}

void GLWidget::releaseControl(ControlSource source, Control control)
{
    controls.release(source, control);
}

void GLWidget::releaseControls(ControlSource source)
{
    controls.releaseAll(source);
}

// The acting controls; the held ones act through the tick. A paused race only goes on or
// ends: the world stays as the pause found it.
void GLWidget::act(Control control)
{
    if (pause->paused() && control != Control::Pause && control != Control::Leave)
        return;
    switch (control) {
    case Control::Reset: resetTrack(); break;
    case Control::Upright: rightTruck(); break;
    case Control::Leave: hideGame(); break;
    case Control::Map: overlay->toggleMap(); break;
    case Control::Ghost: records->toggleGhost(); break;
    case Control::Restart: restartRace(); break;
    case Control::Pause: pause->paused() ? goOn() : pauseRace(); break;
    default: break;
    }
}

// The controllers and the sensor, then the tilt for this tick and the steering it gives. A
// controller's press of Escape may end the race: it acts last.
void GLWidget::readControls(qint64 now)
{
    const ControlSet pressed = controls.poll(now);
    const float speed = world ? world->speedKmh() : 0.0f;
    driveTick.steerBy(controls.tilt(driveTick.accelX, speed, double(now - driveTick.lastTick) * 1e-9));
    for (Control control : {Control::Reset, Control::Restart, Control::Upright, Control::Pause, Control::Leave})
        if (pressed.test(controlBit(control)))
            act(control);
}

// The handset's keys ("w", "p", "r") and the desktop's (Up drives as "w", Down or "s" brakes
// and then reverses, "u" rights the truck, "m" hides or shows the map, "g" the ghost, Backspace
// starts afresh, Space or Pause pauses the race and goes on, Escape closes the race as Close
// does, and Left, Right, "a" and "d" steer where no sensor does). Auto-repeat
// changes nothing.
void GLWidget::keyPressEvent(QKeyEvent *event)
{
    if (event->isAutoRepeat())
        return;
    if (const std::optional<Control> control = keyControl(event->key(), event->text()))
        pressControl(ControlSource::Keyboard, *control);
}

void GLWidget::keyReleaseEvent(QKeyEvent *event)
{
    if (event->isAutoRepeat())
        return;
    if (const std::optional<Control> control = keyControl(event->key(), event->text()))
        releaseControl(ControlSource::Keyboard, *control);
}
