#include "models.h"

#include "noise.h"

#include <QPainter>

#include <cmath>

namespace {

constexpr int sides = 16;
constexpr double radius = 0.38;
constexpr double halfWidth = 0.15;

// The tyre's outside circle on the texture: the side wall and hub, in texture units.
constexpr double discU = 0.5, discV = 0.75, discRadius = 0.23;

} // namespace

MeshData buildWheelMesh()
{
    MeshData mesh;
    // Positions 0..15 on the -x rim, 16..31 on the +x rim, the first at the top.
    for (int rim = 0; rim < 2; ++rim)
        for (int k = 0; k < sides; ++k) {
            const double a = 2 * M_PI * k / sides;
            mesh.positions.push_back({rim ? halfWidth : -halfWidth, radius * std::cos(a), radius * std::sin(a)});
        }
    // The tread: a band round the lower half of the texture, one column per side.
    for (int k = 0; k < sides; ++k) {
        const int a0 = k, a1 = (k + 1) % sides, b0 = sides + k, b1 = sides + (k + 1) % sides;
        const int ta0 = mesh.texCoordIndex({double(k) / sides, 0.02}), ta1 = mesh.texCoordIndex({double(k + 1) / sides, 0.02});
        const int tb0 = mesh.texCoordIndex({double(k) / sides, 0.48}), tb1 = mesh.texCoordIndex({double(k + 1) / sides, 0.48});
        mesh.faces.push_back({FaceCorner{a0, ta0, a0}, FaceCorner{b0, tb0, b0}, FaceCorner{b1, tb1, b1}});
        mesh.faces.push_back({FaceCorner{a0, ta0, a0}, FaceCorner{b1, tb1, b1}, FaceCorner{a1, ta1, a1}});
    }
    // The side walls: fans from the top corner, both sides on the same disc of the picture.
    for (int rim = 0; rim < 2; ++rim) {
        auto corner = [&](int k) {
            const int p = rim * sides + k;
            const Vec3 &q = mesh.positions[p];
            return FaceCorner{p, mesh.texCoordIndex({discU + discRadius * q.z / radius, discV + discRadius * q.y / radius}), p};
        };
        for (int k = 1; k + 1 < sides; ++k) {
            if (rim)
                mesh.faces.push_back({corner(0), corner(k), corner(k + 1)});
            else
                mesh.faces.push_back({corner(0), corner(k + 1), corner(k)});
        }
    }
    assignVertexNormals(mesh);
    return mesh;
}

QImage paintWheelTexture()
{
    const int size = 256;
    QImage image(size, size, QImage::Format_RGB32);
    image.fill(QColor(34, 34, 36));
    // Tread: chunky blocks, staggered across the width, sixteen to a turn (texture rows
    // 128..255 hold the band; one side of the tyre is a 16-pixel column).
    for (int y = size / 2; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const int column = x / 8, across = (y - size / 2) * 4 / (size / 2);
            const bool lug = ((x + (across & 1) * 4) % 8) < 5 && ((y - size / 2) % 32) > 3;
            const double n = 0.9 + 0.2 * valueNoise(x / 3.0, y / 3.0, 90 + column);
            const int base = lug ? 48 : 22;
            image.setPixel(x, y, qRgb(int(base * n), int(base * n), int((base + 3) * n)));
        }
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre(discU * size, (1 - discV) * size);
    const double r = discRadius * size;
    // Side wall, rim, spokes and hub.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(28, 28, 30));
    painter.drawEllipse(centre, r + 4, r + 4);
    painter.setBrush(QColor(44, 44, 46));
    painter.drawEllipse(centre, r * 0.9, r * 0.9);
    painter.setBrush(QColor(250, 196, 32));
    painter.drawEllipse(centre, r * 0.62, r * 0.62);
    painter.setBrush(QColor(180, 130, 16));
    painter.drawEllipse(centre, r * 0.5, r * 0.5);
    painter.setBrush(QColor(250, 204, 48));
    for (int k = 0; k < 5; ++k) {
        painter.save();
        painter.translate(centre);
        painter.rotate(72.0 * k);
        painter.drawRect(QRectF(-r * 0.09, -r * 0.56, r * 0.18, r * 0.42));
        painter.restore();
    }
    painter.setBrush(QColor(210, 210, 214));
    painter.drawEllipse(centre, r * 0.2, r * 0.2);
    painter.setBrush(QColor(120, 120, 126));
    for (int k = 0; k < 5; ++k) {
        const double a = 2 * M_PI * k / 5 + M_PI / 5;
        painter.drawEllipse(centre + QPointF(r * 0.13 * std::cos(a), r * 0.13 * std::sin(a)), r * 0.035, r * 0.035);
    }
    painter.end();
    return image;
}
