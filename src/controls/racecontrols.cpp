#include "controls/racecontrols.h"

#include "device/gamepad.h"
#include "device/tiltreader.h"
#include "controls/keyboardtilt.h"
#include "controls/padmapping.h"

Steering chooseSteering(bool handsetFileExists, bool accelerometerFound, bool padTiltRead)
{
    if (handsetFileExists)
        return Steering::HandsetFile;
    if (accelerometerFound)
        return Steering::Accelerometer;
    return padTiltRead ? Steering::PadTilt : Steering::Keys;
}

std::optional<Control> keyControl(int key, const QString &text)
{
    if (text == QLatin1String("w") || key == Qt::Key_Up)
        return Control::Forward;
    if (text == QLatin1String("p"))
        return Control::Brake;
    if (text == QLatin1String("s") || key == Qt::Key_Down)
        return Control::Back;
    if (text == QLatin1String("a") || key == Qt::Key_Left)
        return Control::SteerLeft;
    if (text == QLatin1String("d") || key == Qt::Key_Right)
        return Control::SteerRight;
    if (text == QLatin1String("r"))
        return Control::Reset;
    if (text == QLatin1String("u"))
        return Control::Upright;
    if (key == Qt::Key_Escape)
        return Control::Leave;
    if (text == QLatin1String("m"))
        return Control::Map;
    if (text == QLatin1String("g"))
        return Control::Ghost;
    if (key == Qt::Key_Backspace)
        return Control::Restart;
    if (key == Qt::Key_Space || key == Qt::Key_Pause)
        return Control::Pause;
    return std::nullopt;
}

RaceControls::RaceControls() = default;
RaceControls::~RaceControls() = default;

bool RaceControls::press(ControlSource source, Control control)
{
    ControlSet &mine = heldBySource[size_t(source)];
    const bool fresh = !mine.test(controlBit(control));
    mine.set(controlBit(control));
    return fresh;
}

void RaceControls::release(ControlSource source, Control control)
{
    heldBySource[size_t(source)].reset(controlBit(control));
}

void RaceControls::releaseAll(ControlSource source)
{
    heldBySource[size_t(source)].reset();
    if (source == ControlSource::Pad) {
        stickX = 0;
        padTiltReading.reset();
        chooseNow();
    }
}

bool RaceControls::held(Control control) const
{
    for (const ControlSet &source : heldBySource)
        if (source.test(controlBit(control)))
            return true;
    return false;
}

bool RaceControls::heldBy(ControlSource source, Control control) const
{
    return heldBySource[size_t(source)].test(controlBit(control));
}

DriveKeys RaceControls::driveKeys() const
{
    return DriveKeys{held(Control::Forward), held(Control::Brake), held(Control::Back)};
}

ControlSet RaceControls::reportPad(const PadControls &pad)
{
    ControlSet pressed;
    const std::pair<Control, bool> states[] = {
        {Control::Forward, pad.drive}, {Control::Back, pad.brake},
        {Control::Reset, pad.reset}, {Control::Restart, pad.restart}, {Control::Leave, pad.leave},
        {Control::Pause, pad.pause}};
    for (const auto &[control, on] : states) {
        if (!on)
            release(ControlSource::Pad, control);
        else if (press(ControlSource::Pad, control))
            pressed.set(controlBit(control));
    }
    stickX = pad.stickX;
    padTiltReading = pad.tilt;
    chooseNow();
    return pressed;
}

void RaceControls::useGamepads(bool on)
{
    if (!on) {
        gamepad.reset();
        releaseAll(ControlSource::Pad);
    } else if (!gamepad) {
        gamepad = std::make_unique<Gamepad>();
    }
}

bool RaceControls::gamepadConnected() const
{
    return gamepad && gamepad->connected() > 0;
}

void RaceControls::useSensors(const QString &handsetFile, const QString &iioFolder)
{
    // The last race's reader goes first: one sensor, one reader.
    tiltReader.reset();
    sensorReading.reset();
    handsetFound = accelerometerFound = false;
    chooseNow();
    tiltReader = std::make_unique<TiltReader>(handsetFile, iioFolder);
    takeReading(tiltReader->read(sensorPatience));
}

void RaceControls::useSensor(std::function<bool(float &)> sensor)
{
    tiltReader.reset();
    sensorReading.reset();
    handsetFound = accelerometerFound = false;
    chooseNow();
    tiltReader = std::make_unique<TiltReader>(std::move(sensor));
    takeReading(tiltReader->read(sensorPatience));
}

void RaceControls::takeReading(const TiltReading &reading)
{
    handsetFound = reading.sensor == TiltReading::Sensor::Handset;
    accelerometerFound = reading.sensor == TiltReading::Sensor::Accelerometer;
    chooseNow();
    if (reading.hasTilt)
        sensorReading = reading.tilt;
    sensorHolding = reading.holding;
}

ControlSet RaceControls::poll(long long now)
{
    ControlSet pressed;
    if (gamepad) {
        gamepad->poll(now, padInputs);
        pressed = reportPad(mergedPadControls(padInputs));
    }

    // A sensor that cannot be read, or has not answered, leaves its last reading.
    if (tiltReader)
        takeReading(tiltReader->read(sensorPatience));
    return pressed;
}

float RaceControls::tiltTarget(float speedKmh) const
{
    const float keys = keyboardTiltTarget(held(Control::SteerLeft), held(Control::SteerRight), speedKmh);
    return combinedTiltTarget(keys, stickTiltTarget(stickX, speedKmh), speedKmh);
}

void RaceControls::chooseNow()
{
    steeringChosen = chooseSteering(handsetFound, accelerometerFound, padTiltReading.has_value());
}

bool RaceControls::keysOrStickLean() const
{
    return held(Control::SteerLeft) || held(Control::SteerRight) || stickShare(stickX) != 0.0f;
}

float RaceControls::tilt(float accelX, float speedKmh, double seconds) const
{
    switch (steeringChosen) {
    case Steering::HandsetFile:
    case Steering::Accelerometer:
        return sensorReading.value_or(accelX);
    case Steering::PadTilt:
        if (!keysOrStickLean())
            return *padTiltReading;
        break;
    case Steering::Keys:
        break;
    }
    return approachTilt(accelX, tiltTarget(speedKmh), seconds);
}
