#include "models.h"

#include "noise.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

// Where each kind of surface takes its picture from. The texture is laid out as views:
// the side in the top half, the top view, the front and the back in the lower half, and
// small swatches (chrome, black, lamps, bed liner) in the lower right corner.
enum class View { Side, Top, Front, Back, Chrome, Black, Lamps, Liner };

constexpr double halfWidth = 0.76, cabHalfWidth = 0.64;

Vec2 viewCoordinate(View view, Vec3 p)
{
    const double sideU = (p.z + 1.6) / 3.2, sideV = (p.y + 0.44) / 0.82;
    const double acrossU = (p.x + 0.8) / 1.6;
    switch (view) {
    case View::Side:
        return {sideU, 0.5 + 0.5 * sideV};
    case View::Top:
        return {0.5 * acrossU, 0.5 * sideU};
    case View::Front:
        return {0.5 + 0.25 * acrossU, 0.25 + 0.25 * sideV};
    case View::Back:
        return {0.75 + 0.25 * (1 - acrossU), 0.25 + 0.25 * sideV};
    case View::Chrome:
        return {0.5 + 0.125 * (0.1 + 0.8 * acrossU), 0.125 * (0.1 + 0.8 * sideV)};
    case View::Black:
        return {0.625 + 0.125 * (0.1 + 0.8 * acrossU), 0.125 * (0.1 + 0.8 * sideV)};
    case View::Lamps:
        return {0.75 + 0.125 * (0.1 + 0.8 * acrossU), 0.125 * (0.1 + 0.8 * sideV)};
    case View::Liner:
        return {0.875 + 0.125 * (0.1 + 0.8 * acrossU), 0.125 * (0.1 + 0.8 * sideU)};
    }
    return {0, 0};
}

class TruckBuilder {
public:
    int point(double x, double y, double z)
    {
        mesh.positions.push_back({x, y, z});
        return int(mesh.positions.size()) - 1;
    }
    void triangle(int a, int b, int c, View view)
    {
        auto corner = [&](int p) { return FaceCorner{p, mesh.texCoordIndex(viewCoordinate(view, mesh.positions[p])), p}; };
        mesh.faces.push_back({corner(a), corner(b), corner(c)});
    }
    void quad(int a, int b, int c, int d, View view)
    {
        triangle(a, b, c, view);
        triangle(a, c, d, view);
    }
    // A box without its bottom (it always sits on something), each face from `views`:
    // top, front (+z), back (-z), right (+x), left (-x).
    void box(Vec3 lo, Vec3 hi, View top, View front, View back, View sides)
    {
        const int b = int(mesh.positions.size());
        for (int i = 0; i < 8; ++i)
            point((i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z);
        quad(b + 2, b + 3, b + 7, b + 6, top);
        quad(b + 4, b + 5, b + 7, b + 6, front);
        quad(b + 0, b + 1, b + 3, b + 2, back);
        quad(b + 1, b + 5, b + 7, b + 3, sides);
        quad(b + 0, b + 4, b + 6, b + 2, sides);
    }
    MeshData mesh;
};

// The hull's side outline (z, y) from the rear bottom round to the nose; the two roof points
// belong to the cab, which is narrower than the body.
const double outline[9][2] = {
    {-1.52, -0.42}, {-1.52, -0.03}, {-0.42, -0.03}, {-0.36, 0.33}, {0.16, 0.33},
    {0.56, 0.00},   {1.30, -0.07},  {1.45, -0.15},  {1.45, -0.42},
};

bool isCab(int k) { return k == 3 || k == 4; }

} // namespace

MeshData buildTruckMesh()
{
    TruckBuilder t;
    int right[9], left[9];
    for (int k = 0; k < 9; ++k) {
        const double w = isCab(k) ? cabHalfWidth : halfWidth;
        right[k] = t.point(w, outline[k][1], outline[k][0]);
        left[k] = t.point(-w, outline[k][1], outline[k][0]);
    }
    // Sides: the outline cut into triangles, the cab's side leaning in.
    const int sideFaces[7][3] = {{0, 1, 2}, {0, 2, 5}, {0, 5, 8}, {5, 6, 8}, {6, 7, 8}, {2, 3, 4}, {2, 4, 5}};
    for (const auto &f : sideFaces) {
        t.triangle(right[f[0]], right[f[1]], right[f[2]], View::Side);
        t.triangle(left[f[0]], left[f[2]], left[f[1]], View::Side);
    }
    // The band round the outline: tailgate, cab back, roof, windscreen, bonnet, nose, grille, floor.
    const View band[9] = {View::Back, View::Top, View::Back, View::Top, View::Front,
                          View::Top,  View::Front, View::Front, View::Black};
    for (int k = 0; k < 9; ++k) {
        if (k == 1)
            continue; // the load bed, below
        const int n = (k + 1) % 9;
        t.quad(right[k], right[n], left[n], left[k], band[k]);
    }
    // The load bed: a rim round a sunken floor.
    const double rimX = 0.66, rimRear = -1.44, rimFront = -0.50, rimY = -0.03, floorY = -0.25;
    const int iR1 = t.point(rimX, rimY, rimRear), iR2 = t.point(rimX, rimY, rimFront);
    const int iL2 = t.point(-rimX, rimY, rimFront), iL1 = t.point(-rimX, rimY, rimRear);
    const int fR1 = t.point(rimX, floorY, rimRear), fR2 = t.point(rimX, floorY, rimFront);
    const int fL2 = t.point(-rimX, floorY, rimFront), fL1 = t.point(-rimX, floorY, rimRear);
    t.quad(right[1], right[2], iR2, iR1, View::Top);
    t.quad(right[2], left[2], iL2, iR2, View::Top);
    t.quad(left[2], left[1], iL1, iL2, View::Top);
    t.quad(left[1], right[1], iR1, iL1, View::Top);
    t.quad(iR1, iR2, fR2, fR1, View::Liner);
    t.quad(iR2, iL2, fL2, fR2, View::Liner);
    t.quad(iL2, iL1, fL1, fL2, View::Liner);
    t.quad(iL1, iR1, fR1, fL1, View::Liner);
    t.quad(fR1, fR2, fL2, fL1, View::Top);
    // Bumpers, the roof lamp bar, a bonnet scoop and the exhaust stack behind the cab.
    t.box({-0.70, -0.42, 1.40}, {0.70, -0.28, 1.53}, View::Chrome, View::Chrome, View::Chrome, View::Chrome);
    t.box({-0.70, -0.42, -1.59}, {0.70, -0.30, -1.47}, View::Chrome, View::Chrome, View::Chrome, View::Chrome);
    t.box({-0.45, 0.33, 0.02}, {0.45, 0.36, 0.10}, View::Black, View::Lamps, View::Black, View::Black);
    t.box({-0.20, -0.06, 0.74}, {0.20, 0.05, 1.06}, View::Top, View::Black, View::Top, View::Side);
    t.box({0.72, -0.20, -0.50}, {0.80, 0.30, -0.44}, View::Chrome, View::Chrome, View::Chrome, View::Chrome);
    assignVertexNormals(t.mesh);
    return t.mesh;
}

namespace {

const int textureSize = 512;

QPointF pixelOf(View view, double x, double y, double z)
{
    const Vec2 uv = viewCoordinate(view, {x, y, z});
    return {uv.x * textureSize, (1 - uv.y) * textureSize};
}

QPolygonF sidePolygon(std::initializer_list<std::pair<double, double>> zy)
{
    QPolygonF poly;
    for (const auto &p : zy)
        poly << pixelOf(View::Side, 0, p.second, p.first);
    return poly;
}

QRectF frontRect(View view, double xLo, double xHi, double yLo, double yHi)
{
    return QRectF(pixelOf(view, xLo, yHi, 0), pixelOf(view, xHi, yLo, 0)).normalized();
}

const QColor paint(198, 34, 30), paintDark(150, 22, 20), stripe(244, 244, 236), glass(34, 52, 78);

void paintGlass(QPainter &p, const QPolygonF &shape)
{
    QLinearGradient g(shape.boundingRect().topLeft(), shape.boundingRect().bottomRight());
    g.setColorAt(0, QColor(90, 120, 150));
    g.setColorAt(0.45, glass);
    g.setColorAt(1, QColor(20, 30, 46));
    p.setPen(QPen(QColor(20, 20, 22), 3));
    p.setBrush(g);
    p.drawPolygon(shape);
}

} // namespace

QImage paintTruckTexture()
{
    QImage image(textureSize, textureSize, QImage::Format_RGB32);
    // Paint with a faint mottle so large panels do not look flat.
    for (int y = 0; y < textureSize; ++y)
        for (int x = 0; x < textureSize; ++x) {
            const double n = 0.95 + 0.08 * valueNoise(x / 24.0, y / 24.0, 500);
            image.setPixel(x, y, qRgb(int(paint.red() * n), int(paint.green() * n), int(paint.blue() * n)));
        }
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);

    // Side view: rocker, stripe and flames, door, window.
    p.setBrush(QColor(38, 38, 42));
    p.drawPolygon(sidePolygon({{-1.6, -0.44}, {1.6, -0.44}, {1.6, -0.35}, {-1.6, -0.35}}));
    p.setBrush(stripe);
    p.drawPolygon(sidePolygon({{-1.6, -0.25}, {0.55, -0.25}, {0.55, -0.19}, {-1.6, -0.19}}));
    QPolygonF flame;
    flame << pixelOf(View::Side, 0, -0.30, 1.46);
    const double tips[][2] = {{0.50, -0.05}, {0.78, -0.24}, {0.30, -0.12}, {0.62, -0.27}, {0.16, -0.20},
                              {0.55, -0.31}, {0.10, -0.30}};
    for (const auto &tip : tips)
        flame << pixelOf(View::Side, 0, tip[1], tip[0]);
    flame << pixelOf(View::Side, 0, -0.34, 1.46);
    p.setBrush(QColor(250, 170, 30));
    p.drawPolygon(flame);
    QPolygonF inner;
    for (const QPointF &q : flame)
        inner << QPointF(pixelOf(View::Side, 0, 0, 1.46).x() + (q.x() - pixelOf(View::Side, 0, 0, 1.46).x()) * 0.8,
                         q.y() + 4);
    p.setBrush(QColor(252, 230, 90));
    p.drawPolygon(inner);
    p.setPen(QPen(paintDark, 2));
    p.drawLine(pixelOf(View::Side, 0, -0.35, -0.40), pixelOf(View::Side, 0, 0.0, -0.40));
    p.drawLine(pixelOf(View::Side, 0, -0.35, 0.50), pixelOf(View::Side, 0, 0.0, 0.50));
    p.drawLine(pixelOf(View::Side, 0, -0.03, -1.52), pixelOf(View::Side, 0, -0.03, -0.42));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(60, 60, 64));
    p.drawRoundedRect(QRectF(pixelOf(View::Side, 0, -0.06, 0.30), pixelOf(View::Side, 0, -0.09, 0.40)), 2, 2);
    paintGlass(p, sidePolygon({{-0.31, 0.05}, {-0.27, 0.29}, {0.12, 0.29}, {0.45, 0.04}}));
    p.setBrush(paint);
    p.drawPolygon(sidePolygon({{-0.02, 0.03}, {-0.02, 0.30}, {0.03, 0.30}, {0.03, 0.03}}));
    p.setBrush(QColor(255, 140, 30));
    p.drawEllipse(QRectF(pixelOf(View::Side, 0, -0.04, 1.36), pixelOf(View::Side, 0, -0.10, 1.42)));

    // Top view: bonnet and roof stripes, the bed floor.
    p.setBrush(stripe);
    for (double side : {-1.0, 1.0}) {
        QRectF band(pixelOf(View::Top, side * 0.09, 0, -0.42), pixelOf(View::Top, side * 0.21, 0, 1.46));
        p.drawRect(band.normalized());
    }
    QRectF bed(pixelOf(View::Top, -0.66, 0, -1.44), pixelOf(View::Top, 0.66, 0, -0.50));
    p.setBrush(QColor(46, 46, 50));
    p.drawRect(bed.normalized());
    p.setPen(QPen(QColor(70, 70, 76), 3));
    for (double x = -0.55; x <= 0.56; x += 0.11)
        p.drawLine(pixelOf(View::Top, x, 0, -1.42), pixelOf(View::Top, x, 0, -0.52));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(58, 58, 62));
    for (double side : {-1.0, 1.0})
        p.drawRect(QRectF(pixelOf(View::Top, side * 0.66, 0, -1.52), pixelOf(View::Top, side * 0.76, 0, -0.42)).normalized());

    // Front view: windscreen, grille and lamps.
    QRectF screen = frontRect(View::Front, -0.60, 0.60, 0.02, 0.31);
    paintGlass(p, QPolygonF(screen));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(28, 28, 30));
    p.drawRect(frontRect(View::Front, -0.50, 0.50, -0.40, -0.17));
    p.setBrush(QColor(200, 200, 206));
    for (double y = -0.37; y < -0.18; y += 0.05)
        p.drawRect(frontRect(View::Front, -0.48, 0.48, y, y + 0.02));
    for (double side : {-1.0, 1.0}) {
        const QRectF lamp = frontRect(View::Front, side > 0 ? 0.54 : -0.72, side > 0 ? 0.72 : -0.54, -0.31, -0.19);
        p.setBrush(QColor(250, 246, 200));
        p.drawEllipse(lamp);
        p.setBrush(QColor(255, 255, 255));
        p.drawEllipse(lamp.adjusted(lamp.width() * 0.3, lamp.height() * 0.25, -lamp.width() * 0.3, -lamp.height() * 0.35));
    }

    // Back view: rear window, tailgate band and lamps.
    paintGlass(p, QPolygonF(frontRect(View::Back, -0.58, 0.58, 0.02, 0.30)));
    p.setPen(Qt::NoPen);
    p.setBrush(paintDark);
    p.drawRect(frontRect(View::Back, -0.76, 0.76, -0.26, -0.20));
    for (double side : {-1.0, 1.0}) {
        p.setBrush(QColor(220, 30, 24));
        p.drawRect(frontRect(View::Back, side > 0 ? 0.58 : -0.74, side > 0 ? 0.74 : -0.58, -0.22, -0.08));
        p.setBrush(QColor(255, 180, 60));
        p.drawRect(frontRect(View::Back, side > 0 ? 0.58 : -0.74, side > 0 ? 0.74 : -0.58, -0.26, -0.22));
    }

    // Swatches: chrome, black, lamps, bed liner.
    const double s = textureSize / 8.0;
    QLinearGradient chrome(0, textureSize - s, 0, textureSize);
    chrome.setColorAt(0, QColor(236, 236, 240));
    chrome.setColorAt(0.5, QColor(130, 132, 140));
    chrome.setColorAt(1, QColor(210, 210, 216));
    p.setBrush(chrome);
    p.drawRect(QRectF(4 * s, textureSize - s, s, s));
    p.setBrush(QColor(26, 26, 28));
    p.drawRect(QRectF(5 * s, textureSize - s, s, s));
    p.setBrush(QColor(30, 30, 32));
    p.drawRect(QRectF(6 * s, textureSize - s, s, s));
    // The lamp bar's face samples a thin row of this swatch, so its four lamps are bars
    // running the swatch's height.
    for (double x : {-0.33, -0.11, 0.11, 0.33}) {
        const QPointF lo = pixelOf(View::Lamps, x - 0.07, 0.345, 0), hi = pixelOf(View::Lamps, x + 0.07, 0.345, 0);
        p.setBrush(QColor(255, 236, 150));
        p.drawRect(QRectF(lo.x(), textureSize - s, hi.x() - lo.x(), s));
    }
    p.setBrush(QColor(44, 44, 48));
    p.drawRect(QRectF(7 * s, textureSize - s, s, s));
    p.end();
    return image;
}
