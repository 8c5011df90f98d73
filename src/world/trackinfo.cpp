#include "world/trackinfo.h"

TrackInfo::TrackInfo(const QString &objPath, const QString &pngPath, const btVector3 &startPosition,
                     float startHeading, const btVector3 &checkpoint, float gateRadius)
    : objPath(objPath), pngPath(pngPath), startPosition(startPosition),
      startHeading(startHeading), checkpoint(checkpoint), gateRadius(gateRadius)
{
}

static TrackInfo *trackInfoFor(int number)
{
    switch (number) {
    case 1:
        return new TrackInfo(QStringLiteral(":/textures/kentta.obj"), QStringLiteral(":/textures/kentta.png"),
                             btVector3(-40, 3, -65), 94, btVector3(-60, 2, -3.6), 13);
    case 2:
        return new TrackInfo(QStringLiteral(":/textures/kentta2.obj"), QStringLiteral(":/textures/kentta2.png"),
                             btVector3(-110, -2, 80), 80, btVector3(114, 3, 81), 30);
    case 3:
        return new TrackInfo(QStringLiteral(":/textures/kentta3.obj"), QStringLiteral(":/textures/kentta3.png"),
                             btVector3(-40, 3, -10), -170, btVector3(20, 2, -11), 20);
    default:
        return nullptr;
    }
}

TrackInfo *createTrackInfo(int number)
{
    TrackInfo *track = trackInfoFor(number);
    if (track)
        track->number = number;
    return track;
}
