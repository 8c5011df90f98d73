// Draws each track from above: the textured triangles, tinted by height and outlined, with the
// road's centre line, the start and its heading, both lap gates and the crate site, and prints
// what the ground looks like at those places. trackmap <outdir> [texturedir]
// These are the physics world itself seen from above, world x to the right and z down, for
// working on the tracks' coordinates: the mirror of the race's picture and of its map, which
// put z up.
#include "gfx/objloader.h"
#include "world/trackdesign.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <btBulletCollisionCommon.h>

#include <cmath>
#include <cstdio>
#include <memory>

using namespace trackdesign;

namespace {

constexpr int mapSize = 1024;

// Blue in the hollows through green to brown and white on the heights.
QColor heightColour(double share)
{
    const QColor stops[] = {QColor(30, 60, 200), QColor(40, 170, 90), QColor(230, 210, 80), QColor(150, 80, 40),
                            QColor(255, 255, 255)};
    share = std::clamp(share, 0.0, 1.0) * 4;
    const int i = std::min(3, int(share));
    const double f = share - i;
    const QColor &a = stops[i], &b = stops[i + 1];
    return QColor(int(a.red() + (b.red() - a.red()) * f), int(a.green() + (b.green() - a.green()) * f),
                  int(a.blue() + (b.blue() - a.blue()) * f));
}

// The affine map taking three texture points onto three map points.
QTransform triangleMap(const QPointF from[3], const QPointF to[3])
{
    const double ux = from[1].x() - from[0].x(), uy = from[1].y() - from[0].y();
    const double vx = from[2].x() - from[0].x(), vy = from[2].y() - from[0].y();
    const double det = ux * vy - vx * uy;
    const double px = to[1].x() - to[0].x(), py = to[1].y() - to[0].y();
    const double qx = to[2].x() - to[0].x(), qy = to[2].y() - to[0].y();
    // M * (u v) = (p q), so M = (p q) * inverse(u v).
    const double m11 = (px * vy - qx * uy) / det, m21 = (qx * ux - px * vx) / det;
    const double m12 = (py * vy - qy * uy) / det, m22 = (qy * ux - py * vx) / det;
    const double dx = to[0].x() - m11 * from[0].x() - m21 * from[0].y();
    const double dy = to[0].y() - m12 * from[0].x() - m22 * from[0].y();
    return QTransform(m11, m12, m21, m22, dx, dy);
}

bool drawTrack(int track, const QDir &textures, const QDir &out)
{
    const Design &d = design(track);
    ObjCorners corners;
    std::unique_ptr<btTriangleMesh> collision(
        loadObjMesh(textures.filePath(QString::fromLatin1(d.name) + ".obj"), corners));
    QImage texture(textures.filePath(QString::fromLatin1(d.name) + ".png"));
    if (corners.cornerCount() == 0 || texture.isNull()) {
        std::fprintf(stderr, "trackmap: %s does not load from %s\n", d.name, qPrintable(textures.path()));
        return false;
    }
    const double x0 = meshToWorld(d.minX), x1 = meshToWorld(d.maxX), z0 = meshToWorld(d.minZ), z1 = meshToWorld(d.maxZ);
    const double lowest = meshToWorld(d.minY), highest = meshToWorld(d.maxY);
    auto onMap = [&](double x, double z) {
        return QPointF((x - x0) / (x1 - x0) * mapSize, (z - z0) / (z1 - z0) * mapSize);
    };
    const double unit = mapSize / (x1 - x0);

    QImage map(mapSize, mapSize, QImage::Format_RGB32);
    map.fill(Qt::black);
    QPainter p(&map);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const int faces = corners.cornerCount() / 3;
    for (int f = 0; f < faces; ++f) {
        QPointF from[3], to[3];
        double meanHeight = 0;
        for (int k = 0; k < 3; ++k) {
            const float *pos = &corners.positions[(3 * f + k) * 3];
            const float *uv = &corners.texCoords[(3 * f + k) * 2];
            to[k] = onMap(meshToWorld(pos[0]), meshToWorld(pos[2]));
            from[k] = QPointF(uv[0] * texture.width(), (1 - uv[1]) * texture.height());
            meanHeight += meshToWorld(pos[1]) / 3;
        }
        QPainterPath shape;
        shape.addPolygon(QPolygonF({to[0], to[1], to[2]}));
        shape.closeSubpath();
        p.save();
        p.setClipPath(shape);
        p.setTransform(triangleMap(from, to));
        p.drawImage(0, 0, texture);
        p.restore();
        QColor tint = heightColour((meanHeight - lowest) / (highest - lowest));
        tint.setAlpha(70);
        p.setPen(QPen(QColor(255, 255, 255, 90), 1));
        p.setBrush(tint);
        p.drawPath(shape);
    }

    // The road's centre line as an autopilot would follow it.
    const std::vector<Waypoint> road = centreLine(d, 8.0);
    QPainterPath line;
    line.moveTo(onMap(road[0].x, road[0].z));
    for (const Waypoint &w : road)
        line.lineTo(onMap(w.x, w.z));
    line.closeSubpath();
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(0, 255, 255), 2, Qt::DashLine));
    p.drawPath(line);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 255, 255));
    for (const Waypoint &w : road)
        p.drawEllipse(onMap(w.x, w.z), 2.5, 2.5);

    // Gates: the start (white) with the truck's heading, the checkpoint (magenta).
    double hx, hz;
    headingDirection(d.startHeading, hx, hz);
    const QPointF start = onMap(d.startX, d.startZ), check = onMap(d.checkX, d.checkZ);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Qt::white, 3));
    p.drawEllipse(start, d.gateRadius * unit, d.gateRadius * unit);
    p.setPen(QPen(QColor(255, 0, 255), 3));
    p.drawEllipse(check, d.gateRadius * unit, d.gateRadius * unit);
    const QPointF tip = onMap(d.startX + 24 * hx, d.startZ + 24 * hz);
    const QPointF side(-(tip - start).y() * 0.25, (tip - start).x() * 0.25);
    p.setPen(QPen(Qt::white, 4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(start, tip);
    p.setBrush(Qt::white);
    p.drawPolygon(QPolygonF({tip + (tip - start) * 0.35, tip + side, tip - side}));
    // The crate site: the tower's footprint and the level ring it needs.
    const QPointF crate = onMap(crateX, crateZ);
    p.setPen(QPen(QColor(255, 140, 0), 2));
    p.setBrush(QColor(160, 100, 40));
    p.drawRect(QRectF(crate - QPointF(unit, unit), crate + QPointF(unit, unit)));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(crate, crateFlatRadius * unit, crateFlatRadius * unit);
    // Height scale along the bottom edge, low to high.
    for (int i = 0; i < 200; ++i) {
        p.setPen(heightColour(i / 199.0));
        p.drawLine(QPointF(12 + i, mapSize - 22), QPointF(12 + i, mapSize - 10));
    }
    p.end();

    auto ground = [&](double x, double z) {
        double h = 0;
        return groundHeightAt(corners.positions, x, z, h) ? h : std::nan("");
    };
    std::printf("%s: %d faces; start ground %.2f (gate at %.1f), checkpoint ground %.2f (gate at %.1f), "
                "crate ground %.2f\n",
                d.name, faces, ground(d.startX, d.startZ), d.startY, ground(d.checkX, d.checkZ), d.checkY,
                ground(crateX, crateZ));
    const QString path = out.filePath(QStringLiteral("track%1.png").arg(track));
    if (!map.save(path)) {
        std::fprintf(stderr, "trackmap: cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: trackmap <outdir> [texturedir]\n");
        return 2;
    }
    QDir out(QString::fromLocal8Bit(argv[1]));
    out.mkpath(QStringLiteral("."));
    const QDir textures(argc == 3 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral(TARVOLA_TEXTURE_DIR));
    bool ok = true;
    for (int track = 1; track <= 3; ++track)
        ok = drawTrack(track, textures, out) && ok;
    return ok ? 0 : 1;
}
