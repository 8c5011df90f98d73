#include "menupicture.h"

#include "lettering.h"
#include "noise.h"
#include "softrender.h"
#include "world/trackdesign.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <vector>

namespace {

constexpr int width = 800, height = 480;
const QRgb haze = qRgb(206, 222, 236);

QImage sky()
{
    QImage image(width, height, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, height * 0.7);
    g.setColorAt(0, QColor(58, 108, 188));
    g.setColorAt(0.7, QColor(150, 190, 228));
    g.setColorAt(1, QColor(haze));
    p.fillRect(image.rect(), g);
    // Sun glow, upper right.
    QRadialGradient sun(QPointF(690, 70), 150);
    sun.setColorAt(0, QColor(255, 252, 230, 230));
    sun.setColorAt(0.12, QColor(255, 248, 210, 200));
    sun.setColorAt(1, QColor(255, 240, 200, 0));
    p.fillRect(image.rect(), sun);
    // Low-poly clouds: clusters of flat polygons, lit from above.
    const double clouds[][3] = {{130, 78, 1.0}, {420, 40, 0.8}, {560, 150, 0.7}, {250, 165, 0.55}};
    for (int c = 0; c < 4; ++c) {
        const double cx = clouds[c][0], cy = clouds[c][1], s = clouds[c][2];
        for (int k = 0; k < 7; ++k) {
            const double ox = (lattice(c, k, 700) - 0.5) * 160 * s, oy = (lattice(c, k, 701) - 0.5) * 26 * s;
            const double r = (24 + 26 * lattice(c, k, 702)) * s;
            QPolygonF blob;
            for (int j = 0; j < 7; ++j) {
                const double a = 2 * M_PI * j / 7 + lattice(c, k, 703);
                blob << QPointF(cx + ox + r * 1.5 * std::cos(a), cy + oy + r * 0.7 * std::sin(a));
            }
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(214, 226, 240, 200));
            p.drawPolygon(blob.translated(0, 5 * s));
            p.setBrush(QColor(250, 252, 255, 220));
            p.drawPolygon(blob);
        }
    }
    p.end();
    return image;
}

void rotationY(double angle, double m[3][3])
{
    const double c = std::cos(angle), s = std::sin(angle);
    const double r[3][3] = {{c, 0, s}, {0, 1, 0}, {-s, 0, c}};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            m[i][j] = r[i][j];
}

void paintTitle(QImage &image)
{
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const double cap = 74;
    QPainterPath title = titleOutline(cap);
    QTransform place;
    place.translate(330, 226);
    place.shear(-0.18, 0);
    title = place.map(title);
    const QRectF box = title.boundingRect();
    // Shadow, then a dark rim, then the fill: reads over sky and hills alike.
    p.setPen(QPen(QColor(20, 16, 40, 120), 14, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(QColor(20, 16, 40, 120));
    p.drawPath(title.translated(7, 8));
    p.setPen(QPen(QColor(44, 22, 12), 10, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(title);
    QLinearGradient fill(0, box.top(), 0, box.bottom());
    fill.setColorAt(0, QColor(255, 246, 150));
    fill.setColorAt(0.45, QColor(255, 196, 40));
    fill.setColorAt(0.55, QColor(246, 142, 22));
    fill.setColorAt(1, QColor(210, 60, 18));
    p.setPen(QPen(QColor(255, 250, 220), 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(fill);
    p.drawPath(title);
    p.end();
}

} // namespace

QImage paintMenuPicture(const MenuScene &scene)
{
    SoftRenderer renderer(width, height, 3);
    renderer.setBackground(sky());
    renderer.setFog(haze, 30, 300);
    // From the south-west bend, looking back east along the road past the tower.
    renderer.setCamera({-8, 3.2, 66.5}, {25, 9, 42}, 52);

    const double identity[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    renderer.drawMesh(scene.track, scene.trackTexture, identity, {0.1, 0.1, 0.1}, 10);

    // The truck coming west along the road towards the bend, its body and wheels where the game draws them
    // for a chassis resting on the ground: body 0.8 above the centre of mass, wheels at
    // their mounts.
    const double heading = -1.75;
    double turn[3][3];
    rotationY(heading, turn);
    std::vector<float> corners;
    for (const auto &face : scene.track.faces)
        for (const FaceCorner &c : face) {
            const Vec3 &q = scene.track.positions[c.position];
            corners.insert(corners.end(), {float(q.x), float(q.y), float(q.z)});
        }
    const double spotX = 3, spotZ = 63.5;
    double ground = 0;
    trackdesign::groundHeightAt(corners, spotX, spotZ, ground);
    // A resting chassis sits a little below the road: its wheels' mounts are 0.6 above the
    // centre of mass and the springs give a little under its weight.
    const Vec3 chassis{spotX, ground - 0.22, spotZ};
    auto place = [&](Vec3 local) {
        return chassis + Vec3{turn[0][0] * local.x + turn[0][2] * local.z, local.y,
                              turn[2][0] * local.x + turn[2][2] * local.z};
    };
    renderer.drawMesh(scene.truck, scene.truckTexture, turn, place({0, 0.8, 0}), 0.65);
    const Vec3 mounts[4] = {{0.8, 0.72, 0.7}, {-0.8, 0.72, 0.7}, {-0.8, 0.72, -1}, {0.8, 0.72, -1}};
    for (const Vec3 &m : mounts)
        renderer.drawMesh(scene.wheel, scene.wheelTexture, turn, place(m), 1.0);

    // The crate tower, thirty high as every race starts with it.
    for (int i = 0; i < 30; ++i)
        renderer.drawMesh(scene.crate, scene.crateTexture, identity,
                          {trackdesign::crateX, 1.5 + 2.0001 * i, trackdesign::crateZ}, 1.0);

    QImage image = renderer.picture();
    paintTitle(image);
    return image;
}
