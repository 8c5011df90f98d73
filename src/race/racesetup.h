#pragma once

#include "race/raceparts.h"
#include "world/carsettings.h"
#include "world/trackinfo.h"

#include <QByteArray>

#include <memory>

// What a race is made of, before its world exists: its own copies of the settings screen's
// tuning and track (a race closed but not yet deleted may still tick or draw after the
// screen let go of them), the shader texts it is drawn with, and the parts "Apply" made
// ahead, until the world is built of them.
struct RaceSetup
{
    std::unique_ptr<CarSettings> tuning;
    std::unique_ptr<TrackInfo> track;
    QByteArray vertexShaderText;
    QByteArray fragmentShaderText;
    std::unique_ptr<RaceParts> partsMadeAhead;
};
