#ifndef TRACKINFO_H
#define TRACKINFO_H

#include <QString>
#include <LinearMath/btVector3.h>

// One track: its model and texture, where the truck starts and the two lap gates.
struct TrackInfo
{
    TrackInfo(const QString &objPath, const QString &pngPath, const btVector3 &startPosition,
              float startHeading, const btVector3 &checkpoint, float gateRadius);

    QString objPath;
    QString pngPath;
    btVector3 startPosition;  // also the centre of the start/finish gate
    float startHeading;       // the start rotation about +y is startHeading * 180 / pi radians
    btVector3 checkpoint;
    float gateRadius;         // radius of both gates
    int number = 0;           // the menu's "Track <number>", which names its records
};

// The track behind the menu's button "Track <number>" (1, 2 or 3), or null for any other number.
TrackInfo *createTrackInfo(int number);

#endif
