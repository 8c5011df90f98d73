#include "device/gamepad.h"

#include "device/boundedread.h"
#include "device/sdlcontrollers.h"

#include <QByteArray>
#include <QFile>

#include <cstdio>

namespace {

// The longest mapping file taken: SDL's own collection of every known controller is under
// half a megabyte.
const qint64 mappingFileLimit = 8 * 1024 * 1024;

// The mapping file the player names, read by the game rather than by SDL. SDL would open it
// with a plain open on this, the GUI thread, at every race's start, and a pipe or a device
// there would hold the game at "Apply" for good; a regular file does not. SDL is told to
// read no file itself, and the text is handed to it once the layer runs.
std::optional<QByteArray> takeMappingFile(const SdlControllers *sdl)
{
    const QString path = qEnvironmentVariable(SDL_HINT_GAMECONTROLLERCONFIG_FILE);
    sdl->SetHintWithPriority(SDL_HINT_GAMECONTROLLERCONFIG_FILE, "", SDL_HINT_OVERRIDE);
    if (path.isEmpty())
        return std::nullopt;
    std::optional<QByteArray> text = readRegularFile(path, mappingFileLimit);
    // Said once: every race would otherwise say it again.
    static bool told = false;
    if (!text && !told)
        std::fprintf(stderr, "Game controllers: the mappings in %s are not read: it is no regular file of at most %lld bytes\n",
                     QFile::encodeName(path).constData(), mappingFileLimit);
    told = told || !text;
    return text;
}

} // namespace

Gamepad::Gamepad()
{
    const char *why = nullptr;
    sdl = sdlControllers(&why);
    if (!sdl) {
        // Said once: every race would otherwise say it again.
        static bool told = false;
        if (!told)
            std::fprintf(stderr, "Game controllers are not available: %s\n", why);
        told = true;
        return;
    }
    // SDL would otherwise catch SIGINT and SIGTERM and turn them into a quit event no one reads.
    sdl->SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // There is no SDL window to have the focus: the controllers are read whatever has it.
    sdl->SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    const std::optional<QByteArray> mappings = takeMappingFile(sdl);
    // SDL counts its starts, so a race's Gamepad may come and go while another part of the
    // process (a test's virtual controller) keeps the layer running.
    if (sdl->InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        std::fprintf(stderr, "Game controllers are not available: %s\n", sdl->GetError());
        return;
    }
    started = true;
    if (mappings && !mappings->isEmpty())
        sdl->GameControllerAddMappingsFromRW(sdl->RWFromConstMem(mappings->constData(), mappings->size()), 1);
    // Those already plugged in, including any the layer knew of before this start.
    for (int i = 0; i < sdl->NumJoysticks(); ++i)
        open(i);
    // Only plugging in and pulling out are read as events; the state is read directly.
    sdl->FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
}

Gamepad::~Gamepad()
{
    for (auto &controller : controllers)
        sdl->GameControllerClose(controller.second);
    controllers.clear();
    if (started)
        sdl->QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

void Gamepad::open(int deviceIndex)
{
    if (!sdl->IsGameController(deviceIndex))
        return;
    const int id = sdl->JoystickGetDeviceInstanceID(deviceIndex);
    if (id < 0 || controllers.count(id))
        return;
    if (SDL_GameController *controller = sdl->GameControllerOpen(deviceIndex)) {
        controllers[id] = controller;
        enableAccelerometer(controller);
    }
}

void Gamepad::enableAccelerometer(SDL_GameController *controller)
{
    if (sdl->GameControllerHasSensor && sdl->GameControllerHasSensor(controller, SDL_SENSOR_ACCEL))
        sdl->GameControllerSetSensorEnabled(controller, SDL_SENSOR_ACCEL, SDL_TRUE);
}

bool Gamepad::readAccelerometer(SDL_GameController *controller, float accel[3])
{
    // One SDL could not turn on reads nothing, which the race takes for no tilt.
    return sdl->GameControllerHasSensor && sdl->GameControllerHasSensor(controller, SDL_SENSOR_ACCEL)
        && sdl->GameControllerGetSensorData(controller, SDL_SENSOR_ACCEL, accel, 3) == 0;
}

void Gamepad::closeDetached()
{
    for (auto it = controllers.begin(); it != controllers.end();) {
        if (sdl->GameControllerGetAttached(it->second)) {
            ++it;
        } else {
            sdl->GameControllerClose(it->second);
            it = controllers.erase(it);
        }
    }
}

void Gamepad::poll(long long now, std::vector<PadInputs> &inputs)
{
    inputs.clear();
    if (!started)
        return;
    const long long lookEvery = 250000000;
    if (controllers.empty() && looked && now - lastLook < lookEvery && now >= lastLook)
        return;
    looked = true;
    lastLook = now;
    // Looks for controllers plugged in or pulled out and reads the open ones.
    sdl->GameControllerUpdate();
    SDL_Event events[16];
    int count;
    bool changed = false;
    while ((count = sdl->PeepEvents(events, 16, SDL_GETEVENT, SDL_CONTROLLERDEVICEADDED,
                                   SDL_CONTROLLERDEVICEREMOVED)) > 0) {
        for (int i = 0; i < count; ++i) {
            if (events[i].type == SDL_CONTROLLERDEVICEADDED)
                open(events[i].cdevice.which);
            changed = true;
        }
    }
    // Every other event (the state changes among them) would only pile up in SDL's queue.
    sdl->FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    if (changed)
        closeDetached();

    for (const auto &entry : controllers) {
        SDL_GameController *pad = entry.second;
        PadInputs read;
        read.leftX = sdl->GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTX);
        read.leftTrigger = sdl->GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERLEFT);
        read.rightTrigger = sdl->GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT);
        read.south = sdl->GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_A);
        read.west = sdl->GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_X);
        read.north = sdl->GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_Y);
        read.east = sdl->GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_B);
        read.start = sdl->GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_START);
        read.hasAccel = readAccelerometer(pad, read.accel);
        read.back = sdl->GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_BACK);
        inputs.push_back(read);
    }
}
