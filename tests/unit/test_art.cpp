// The committed art in resources/textures: the OBJ texts in the shape the loader reads, the
// models at the sizes the game draws them, the pictures as its textures need them, and the
// three tracks laid out so the truck drops onto the road facing along it, passes through the
// checkpoint gate on the road, finds the crate tower on level ground beside it, and cannot
// leave the world over the walls.
#include "gfx/objloader.h"
#include "world/trackdesign.h"

#include <QFile>
#include <QImage>
#include <QtTest>

#include <btBulletCollisionCommon.h>

#include <cmath>
#include <map>
#include <memory>
#include <tuple>

using namespace trackdesign;

namespace {

QString texturePath(const QString &name)
{
    return QStringLiteral(TARVOLA_SOURCE_DIR "/resources/textures/") + name;
}

QByteArray fileBytes(const QString &name)
{
    QFile file(texturePath(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A loaded track: the loader's corners, the texture, and look-ups of the ground under a
// world point (height and the texture colour the mesh puts there).
struct Track {
    const Design *design = nullptr;
    ObjCorners corners;
    QImage texture;

    bool ground(double x, double z, double &height) const { return groundHeightAt(corners.positions, x, z, height); }

    double groundOr(double x, double z, double fallback) const
    {
        double h = fallback;
        ground(x, z, h);
        return h;
    }

    // The colour the textured mesh shows from above at (x, z), through the corners' own
    // texture coordinates.
    QRgb colourAt(double x, double z) const
    {
        const double px = worldToMesh(x), pz = worldToMesh(z);
        double bestY = -1e300;
        double u = -1, v = -1;
        for (int f = 0; f < corners.cornerCount() / 3; ++f) {
            const float *c = &corners.positions[9 * f];
            const float *t = &corners.texCoords[6 * f];
            const double det = (c[3] - c[0]) * (c[8] - c[2]) - (c[6] - c[0]) * (c[5] - c[2]);
            if (std::fabs(det) < 1e-12)
                continue;
            const double b1 = ((px - c[0]) * (c[8] - c[2]) - (c[6] - c[0]) * (pz - c[2])) / det;
            const double b2 = ((c[3] - c[0]) * (pz - c[2]) - (px - c[0]) * (c[5] - c[2])) / det;
            const double b0 = 1 - b1 - b2;
            if (b0 < -1e-9 || b1 < -1e-9 || b2 < -1e-9)
                continue;
            const double y = b0 * c[1] + b1 * c[4] + b2 * c[7];
            if (y > bestY) {
                bestY = y;
                u = b0 * t[0] + b1 * t[2] + b2 * t[4];
                v = b0 * t[1] + b1 * t[3] + b2 * t[5];
            }
        }
        if (u < 0)
            return qRgb(255, 0, 255);
        // Texture coordinate (0, 0) is the picture's bottom-left corner.
        const int ix = std::clamp(int(u * texture.width()), 0, texture.width() - 1);
        const int iy = std::clamp(int((1 - v) * texture.height()), 0, texture.height() - 1);
        return texture.pixel(ix, iy);
    }
};

// The road's surface is grey (asphalt, its white lines, the start's chequers); grass,
// gravel, earth and the kerbs' red all carry colour.
bool isRoadSurface(QRgb c)
{
    const int hi = std::max({qRed(c), qGreen(c), qBlue(c)}), lo = std::min({qRed(c), qGreen(c), qBlue(c)});
    return hi - lo <= 16;
}

const Track &loadedTrack(int number)
{
    static std::map<int, Track> tracks;
    Track &track = tracks[number];
    if (!track.design) {
        track.design = &design(number);
        std::unique_ptr<btTriangleMesh> mesh(
            loadObjMesh(texturePath(QString::fromLatin1(track.design->name) + ".obj"), track.corners));
        track.texture = QImage(texturePath(QString::fromLatin1(track.design->name) + ".png"));
    }
    return track;
}

void addTrackRows()
{
    QTest::addColumn<int>("track");
    QTest::newRow("Track 1") << 1;
    QTest::newRow("Track 2") << 2;
    QTest::newRow("Track 3") << 3;
}

// Unit vector along the road at waypoint i and the unit vector to its right-hand side.
void roadFrame(const std::vector<Waypoint> &road, std::size_t i, double &tx, double &tz)
{
    const Waypoint &a = road[(i + road.size() - 1) % road.size()], &b = road[(i + 1) % road.size()];
    const double len = std::hypot(b.x - a.x, b.z - a.z);
    tx = (b.x - a.x) / len;
    tz = (b.z - a.z) / len;
}

} // namespace

class ArtTest : public QObject {
    Q_OBJECT

private slots:
    void objTextsAreInTheExportedShape_data()
    {
        QTest::addColumn<QString>("file");
        for (const char *name : {"kentta.obj", "kentta2.obj", "kentta3.obj", "truck.obj", "rengas.obj", "cube.obj"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }

    void objTextsAreInTheExportedShape()
    {
        QFETCH(QString, file);
        const QByteArray text = fileBytes(file);
        QVERIFY2(!text.isEmpty(), "the file is missing");
        QVERIFY2(text.endsWith("\r\n"), "the text does not end with a line end");
        QCOMPARE(text.count('\n'), text.count("\r\n"));
        QCOMPARE(text.count('\r'), text.count("\r\n"));

        QList<QByteArray> lines = text.split('\n');
        lines.removeLast(); // after the final line end
        for (QByteArray &line : lines)
            line.chop(1);
        QVERIFY(lines.size() > 6);
        QVERIFY2(lines[0].startsWith('#'), "the first line is not a comment");
        const char *const header[] = {"mtllib ", "o ", "g ", "usemtl ", "s "};
        for (int k = 0; k < 5; ++k)
            QVERIFY2(lines[k + 1].startsWith(header[k]), lines[k + 1].constData());
        QVERIFY2(lines[1].endsWith(".mtl"), "mtllib does not name a material file");

        // Records in blocks: every "v", then every "vt", then every "vn", then the faces.
        const QByteArray order[] = {"v", "vt", "vn", "f"};
        int block = 0;
        int counts[4] = {0, 0, 0, 0};
        QList<QList<QByteArray>> faces;
        for (int i = 6; i < lines.size(); ++i) {
            const QList<QByteArray> fields = lines[i].split(' ');
            int kind = 0;
            while (kind < 4 && fields[0] != order[kind])
                ++kind;
            QVERIFY2(kind < 4, lines[i].constData());
            QVERIFY2(kind >= block, lines[i].constData());
            block = kind;
            ++counts[kind];
            const int numbers[] = {3, 2, 3, 3};
            QVERIFY2(fields.size() == numbers[kind] + 1, lines[i].constData());
            if (kind == 3) {
                faces << fields.mid(1);
                continue;
            }
            for (int k = 1; k < fields.size(); ++k) {
                bool ok = false;
                fields[k].toDouble(&ok);
                QVERIFY2(ok, lines[i].constData());
            }
        }
        QVERIFY2(lines.last().startsWith("f "), "the last line is not a face");
        QVERIFY(counts[0] > 0 && counts[1] > 0 && counts[2] > 0 && counts[3] > 0);
        for (const QList<QByteArray> &face : faces)
            for (const QByteArray &corner : face) {
                const QList<QByteArray> index = corner.split('/');
                QCOMPARE(index.size(), 3);
                for (int k = 0; k < 3; ++k) {
                    bool ok = false;
                    const int n = index[k].toInt(&ok);
                    QVERIFY2(ok && n >= 1 && n <= counts[k], corner.constData());
                }
            }
    }

    void modelsHaveTheirSizes_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QVector<double>>("extents"); // min x, max x, min y, max y, min z, max z
        QTest::addColumn<double>("tolerance");
        QTest::addColumn<int>("minFaces");
        QTest::addColumn<int>("maxFaces");
        QTest::newRow("Track 1") << "kentta.obj" << QVector<double>{-9.98, 10.01, -1.38, 3.09, -10.00, 9.99} << 0.02
                                 << 150 << 500;
        QTest::newRow("Track 2") << "kentta2.obj" << QVector<double>{-17.04, 17.04, -1.36, 2.93, -17.04, 17.04}
                                 << 0.02 << 150 << 500;
        QTest::newRow("Track 3") << "kentta3.obj" << QVector<double>{-12.17, 11.72, -2.29, 2.27, -11.72, 11.72}
                                 << 0.02 << 150 << 500;
        QTest::newRow("truck body") << "truck.obj" << QVector<double>{-0.76, 0.80, -0.42, 0.36, -1.59, 1.53} << 0.02
                                    << 60 << 200;
        QTest::newRow("wheel") << "rengas.obj" << QVector<double>{-0.15, 0.15, -0.38, 0.38, -0.38, 0.38} << 0.02
                               << 60 << 60;
        QTest::newRow("crate") << "cube.obj" << QVector<double>{-1, 1, -1, 1, -1, 1} << 1e-6 << 12 << 12;
    }

    void modelsHaveTheirSizes()
    {
        QFETCH(QString, file);
        QFETCH(QVector<double>, extents);
        QFETCH(double, tolerance);
        QFETCH(int, minFaces);
        QFETCH(int, maxFaces);
        ObjCorners corners;
        std::unique_ptr<btTriangleMesh> mesh(loadObjMesh(texturePath(file), corners));
        const int faces = corners.cornerCount() / 3;
        QVERIFY2(faces >= minFaces && faces <= maxFaces, qPrintable(QString::number(faces)));
        QCOMPARE(mesh->getNumTriangles(), faces);
        for (int axis = 0; axis < 3; ++axis) {
            double lo = 1e300, hi = -1e300;
            for (int k = 0; k < corners.cornerCount(); ++k) {
                lo = std::min(lo, double(corners.positions[3 * k + axis]));
                hi = std::max(hi, double(corners.positions[3 * k + axis]));
            }
            QVERIFY2(std::fabs(lo - extents[2 * axis]) <= tolerance,
                     qPrintable(QStringLiteral("axis %1 starts at %2").arg(axis).arg(lo)));
            QVERIFY2(std::fabs(hi - extents[2 * axis + 1]) <= tolerance,
                     qPrintable(QStringLiteral("axis %1 ends at %2").arg(axis).arg(hi)));
        }
    }

    // Other parts of the game count on the crate's records and the wheel's sixteen sides.
    void crateAndWheelHaveTheirExactRecords_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QVector<int>>("records"); // v, vt, vn, f
        QTest::newRow("crate") << "cube.obj" << QVector<int>{8, 19, 8, 12};
        QTest::newRow("wheel") << "rengas.obj" << QVector<int>{32, -1, 32, 60};
    }

    void crateAndWheelHaveTheirExactRecords()
    {
        QFETCH(QString, file);
        QFETCH(QVector<int>, records);
        const QByteArray text = fileBytes(file);
        const QByteArray keys[] = {"\nv ", "\nvt ", "\nvn ", "\nf "};
        for (int k = 0; k < 4; ++k)
            if (records[k] >= 0)
                QCOMPARE(text.count(keys[k]), records[k]);
        ObjCorners corners;
        std::unique_ptr<btTriangleMesh> mesh(loadObjMesh(texturePath(file), corners));
        QCOMPARE(corners.cornerCount(), 3 * records[3]);
        QCOMPARE(mesh->getNumTriangles(), records[3]);
    }

    // The frame culls the crate's faces turned away from the eye, which leaves the picture the
    // same only for a closed box whose faces all wind counter-clockwise seen from outside:
    // every edge is run once each way by the two faces beside it, and the volume the faces
    // enclose, signed by their winding, is the box's own.
    void crateIsAClosedBoxWoundOutward()
    {
        ObjCorners corners;
        std::unique_ptr<btTriangleMesh> mesh(loadObjMesh(texturePath("cube.obj"), corners));
        auto corner = [&](int k) {
            return btVector3(corners.positions[3 * k], corners.positions[3 * k + 1], corners.positions[3 * k + 2]);
        };
        auto key = [&](int k) {
            const btVector3 p = corner(k);
            return std::make_tuple(p.x(), p.y(), p.z());
        };
        std::map<std::pair<std::tuple<float, float, float>, std::tuple<float, float, float>>, int> edges;
        double volume = 0;
        for (int t = 0; t < corners.cornerCount() / 3; ++t) {
            for (int e = 0; e < 3; ++e)
                edges[{key(3 * t + e), key(3 * t + (e + 1) % 3)}] += 1;
            volume += corner(3 * t).dot(corner(3 * t + 1).cross(corner(3 * t + 2))) / 6.0;
        }
        for (const auto &[edge, count] : edges) {
            QCOMPARE(count, 1);
            QVERIFY(edges.count({edge.second, edge.first}) == 1);
        }
        QCOMPARE(edges.size(), size_t(36));
        QVERIFY2(std::fabs(volume - 8.0) < 1e-4, qPrintable(QString::number(volume)));
    }

    void picturesAreEightBitRgbTextures_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::newRow("Track 1") << "kentta.png" << 1024 << 1024;
        QTest::newRow("Track 2") << "kentta2.png" << 1024 << 1024;
        QTest::newRow("Track 3") << "kentta3.png" << 1024 << 1024;
        QTest::newRow("truck body") << "kori.png" << 512 << 512;
        QTest::newRow("wheel") << "rengas.png" << 256 << 256;
        QTest::newRow("crate") << "cube.png" << 512 << 512;
        QTest::newRow("menu") << "menuback.png" << 800 << 480;
    }

    void picturesAreEightBitRgbTextures()
    {
        QFETCH(QString, file);
        QFETCH(int, width);
        QFETCH(int, height);
        const QByteArray png = fileBytes(file);
        // The header chunk: signature, then IHDR with width, height, bit depth and colour
        // type (2 is RGB without alpha).
        QVERIFY(png.size() > 33);
        QCOMPARE(png.left(8), QByteArray("\x89PNG\r\n\x1a\n", 8));
        QCOMPARE(png.mid(12, 4), QByteArray("IHDR"));
        auto word = [&](int at) {
            return (uchar(png[at]) << 24) | (uchar(png[at + 1]) << 16) | (uchar(png[at + 2]) << 8) | uchar(png[at + 3]);
        };
        QCOMPARE(int(word(16)), width);
        QCOMPARE(int(word(20)), height);
        QCOMPARE(int(uchar(png[24])), 8);
        QCOMPARE(int(uchar(png[25])), 2);
        QImage picture;
        QVERIFY(picture.loadFromData(png, "PNG"));
        QCOMPARE(picture.size(), QSize(width, height));
        QVERIFY(!picture.hasAlphaChannel());
        QVERIFY2(png.size() < 1500 * 1024, "the picture is larger than a texture needs to be");
    }

    void truckStartsOnTheRoadFacingAlongIt_data() { addTrackRows(); }

    void truckStartsOnTheRoadFacingAlongIt()
    {
        QFETCH(int, track);
        const Track &t = loadedTrack(track);
        const Design &d = *t.design;
        double ground = 0;
        QVERIFY(t.ground(d.startX, d.startZ, ground));
        QVERIFY2(d.startY - ground >= 0.5 && d.startY - ground <= 3.0, qPrintable(QString::number(ground)));

        double hx, hz;
        headingDirection(d.startHeading, hx, hz);
        const std::vector<Waypoint> road = centreLine(d, 4.0);
        QVERIFY(std::hypot(road[0].x - d.startX, road[0].z - d.startZ) < 1e-9);
        double tx, tz;
        roadFrame(road, 0, tx, tz);
        QVERIFY2(tx * hx + tz * hz > std::cos(3 * M_PI / 180), "the centre line leaves the start off the heading");

        // Ahead and behind along the heading the truck is on level road; beside the road's
        // edges it is not, so the road runs along the heading rather than across it.
        for (double s : {-12.0, -6.0, 6.0, 12.0}) {
            const double x = d.startX + s * hx, z = d.startZ + s * hz;
            double h = 0;
            QVERIFY(t.ground(x, z, h));
            QVERIFY2(std::fabs(h - ground) <= 0.08 * std::fabs(s), qPrintable(QString::number(h)));
            for (double side : {-3.0, 3.0})
                QVERIFY2(isRoadSurface(t.colourAt(x - side * hz, z + side * hx)), qPrintable(QString::number(s)));
        }
        for (double side : {-1.0, 1.0}) {
            const double off = side * (d.roadWidth / 2 + 5);
            QVERIFY2(!isRoadSurface(t.colourAt(d.startX - off * hz, d.startZ + off * hx)), "road beside the start");
        }
    }

    void checkpointGateSpansTheRoad_data() { addTrackRows(); }

    void checkpointGateSpansTheRoad()
    {
        QFETCH(int, track);
        const Track &t = loadedTrack(track);
        const Design &d = *t.design;
        double ground = 0;
        QVERIFY(t.ground(d.checkX, d.checkZ, ground));
        // The gate is a distance from the chassis' centre, which rides about at the road.
        QVERIFY2(d.checkY - ground >= 0.5 && d.checkY - ground <= 3.0, qPrintable(QString::number(ground)));
        const std::vector<Waypoint> road = centreLine(d, 2.0);
        const RoadProbe probe = nearestOnRoad(road, d.checkX, d.checkZ);
        QVERIFY2(probe.distance < 1.0, qPrintable(QString::number(probe.distance)));
        double tx, tz;
        roadFrame(road, std::size_t(probe.along), tx, tz);
        for (double side : {-3.0, 3.0})
            QVERIFY(isRoadSurface(t.colourAt(d.checkX + 3 * tx - side * tz, d.checkZ + 3 * tz + side * tx)));
    }

    void crateTowerStandsOnLevelGroundBesideTheRoad_data() { addTrackRows(); }

    void crateTowerStandsOnLevelGroundBesideTheRoad()
    {
        QFETCH(int, track);
        const Track &t = loadedTrack(track);
        const Design &d = *t.design;
        // The lowest crate's centre starts at 1.5 with half-size 1: the ground is at 0.5
        // everywhere under and round it.
        for (double r : {0.0, 1.0, 2.0, crateFlatRadius})
            for (int k = 0; k < 12; ++k) {
                const double x = crateX + r * std::cos(k * M_PI / 6), z = crateZ + r * std::sin(k * M_PI / 6);
                double h = 0;
                QVERIFY(t.ground(x, z, h));
                QVERIFY2(std::fabs(h - crateGround) < 1e-4, qPrintable(QStringLiteral("%1 at r %2").arg(h).arg(r)));
            }
        QVERIFY(!isRoadSurface(t.colourAt(crateX, crateZ)));
        const std::vector<Waypoint> road = centreLine(d, 2.0);
        const RoadProbe probe = nearestOnRoad(road, crateX, crateZ);
        QVERIFY2(probe.distance > d.roadWidth / 2 + 3, "the tower stands on the road");
        QVERIFY2(probe.distance < d.roadWidth / 2 + 20, "the tower is far from the road");
        // A truck can leave the road and drive to it: no steep ground on the way.
        const std::size_t i = std::size_t(probe.along);
        const double f = probe.along - double(i);
        const Waypoint &a = road[i], &b = road[(i + 1) % road.size()];
        const double rx = a.x + f * (b.x - a.x), rz = a.z + f * (b.z - a.z);
        const int steps = int(probe.distance);
        double previous = t.groundOr(rx, rz, 0);
        for (int k = 1; k <= steps; ++k) {
            const double x = rx + (crateX - rx) * k / steps, z = rz + (crateZ - rz) * k / steps;
            const double h = t.groundOr(x, z, 1e9);
            QVERIFY2(std::fabs(h - previous) <= 0.15 * probe.distance / steps, qPrintable(QString::number(h)));
            previous = h;
        }
    }

    void wallsRingTheWholeTrack_data() { addTrackRows(); }

    void wallsRingTheWholeTrack()
    {
        QFETCH(int, track);
        const Track &t = loadedTrack(track);
        const Design &d = *t.design;
        const double x0 = meshToWorld(d.minX), x1 = meshToWorld(d.maxX), z0 = meshToWorld(d.minZ), z1 = meshToWorld(d.maxZ);
        // Ground under every point of the field, no holes to fall through.
        for (double x = x0 + 0.5; x < x1; x += 5)
            for (double z = z0 + 0.5; z < z1; z += 5) {
                double h = 0;
                QVERIFY2(t.ground(x, z, h), qPrintable(QStringLiteral("no ground at %1, %2").arg(x).arg(z)));
            }
        // At the border the ground stands at least 10 above the land 12 units inside it (or,
        // near a corner, inside both walls).
        auto wallHolds = [&](double x, double z) {
            double edge = 0, inside = 0;
            return t.ground(x, z, edge)
                   && t.ground(std::clamp(x, x0 + 12, x1 - 12), std::clamp(z, z0 + 12, z1 - 12), inside)
                   && edge - inside >= 10;
        };
        for (double x = x0 + 0.5; x < x1; x += 4) {
            QVERIFY2(wallHolds(x, z0 + 0.5), qPrintable(QStringLiteral("north at %1").arg(x)));
            QVERIFY2(wallHolds(x, z1 - 0.5), qPrintable(QStringLiteral("south at %1").arg(x)));
        }
        for (double z = z0 + 0.5; z < z1; z += 4) {
            QVERIFY2(wallHolds(x0 + 0.5, z), qPrintable(QStringLiteral("west at %1").arg(z)));
            QVERIFY2(wallHolds(x1 - 0.5, z), qPrintable(QStringLiteral("east at %1").arg(z)));
        }
    }

    void roadLoopIsGentleEnoughToDrive_data()
    {
        QTest::addColumn<int>("track");
        QTest::addColumn<double>("tightestBend");
        QTest::newRow("Track 1") << 1 << 20.0;
        QTest::newRow("Track 2") << 2 << 20.0;
        QTest::newRow("Track 3: the tight one") << 3 << 14.0;
    }

    void roadLoopIsGentleEnoughToDrive()
    {
        QFETCH(int, track);
        QFETCH(double, tightestBend);
        const Track &t = loadedTrack(track);
        const Design &d = *t.design;
        const std::vector<Waypoint> road = centreLine(d, 4.0);
        const std::size_t n = road.size();
        const double x0 = meshToWorld(d.minX), x1 = meshToWorld(d.maxX), z0 = meshToWorld(d.minZ), z1 = meshToWorld(d.maxZ);
        const double half = d.roadWidth / 2;
        std::vector<double> centre(n);
        for (std::size_t i = 0; i < n; ++i) {
            const Waypoint &w = road[i];
            const QString where = QStringLiteral("at (%1, %2)").arg(w.x, 0, 'f', 1).arg(w.z, 0, 'f', 1);
            QVERIFY2(t.ground(w.x, w.z, centre[i]), qPrintable(where));
            QVERIFY2(std::min({w.x - x0, x1 - w.x, w.z - z0, z1 - w.z}) > half + 8, qPrintable("near a wall " + where));
            // Level from side to side, and painted as road on both sides of the middle line.
            double tx, tz;
            roadFrame(road, i, tx, tz);
            for (double side : {-(half - 1), half - 1}) {
                const double h = t.groundOr(w.x - side * tz, w.z + side * tx, 1e9);
                QVERIFY2(std::fabs(h - centre[i]) <= 0.04 * std::fabs(side), qPrintable("cross slope " + where));
            }
            if (std::hypot(w.x - d.checkX, w.z - d.checkZ) > 2.5)
                for (double side : {-3.0, 3.0})
                    QVERIFY2(isRoadSurface(t.colourAt(w.x - side * tz, w.z + side * tx)), qPrintable("not road " + where));
            QVERIFY2(!isRoadSurface(t.colourAt(w.x - (half + 5) * tz, w.z + (half + 5) * tx)), qPrintable("wide " + where));
        }
        for (std::size_t i = 0; i < n; ++i) {
            const Waypoint &a = road[i], &b = road[(i + 1) % n];
            const double grade = std::fabs(centre[(i + 1) % n] - centre[i]) / std::hypot(b.x - a.x, b.z - a.z);
            QVERIFY2(grade < 0.08, qPrintable(QStringLiteral("grade %1 at (%2, %3)").arg(grade).arg(a.x).arg(a.z)));
            // The bend through the points three waypoints either side.
            const Waypoint &p = road[(i + n - 3) % n], &q = road[(i + 3) % n];
            const double cross = (a.x - p.x) * (q.z - a.z) - (a.z - p.z) * (q.x - a.x);
            const double radius = std::fabs(cross) < 1e-9
                                      ? 1e9
                                      : std::hypot(a.x - p.x, a.z - p.z) * std::hypot(q.x - a.x, q.z - a.z)
                                            * std::hypot(q.x - p.x, q.z - p.z) / (2 * std::fabs(cross));
            QVERIFY2(radius >= tightestBend, qPrintable(QStringLiteral("bend %1 at (%2, %3)").arg(radius).arg(a.x).arg(a.z)));
        }
    }
};

QTEST_GUILESS_MAIN(ArtTest)
#include "test_art.moc"
