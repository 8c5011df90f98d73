#include "models.h"

#include "noise.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

MeshData buildCrateMesh()
{
    MeshData mesh;
    for (int i = 0; i < 8; ++i) {
        const Vec3 p{(i & 1) ? 1.0 : -1.0, (i & 2) ? 1.0 : -1.0, (i & 4) ? 1.0 : -1.0};
        mesh.positions.push_back(p);
        mesh.normals.push_back(normalized(p));
    }
    // Each face as its corners (position indices) from bottom-left, counter-clockwise seen from
    // outside, with the square of texture space it takes: the picture repeats, so any unit
    // square shows it whole. Three sides run on as one strip; the other three have squares of
    // their own, the lid's touching the strip at one corner.
    struct Side {
        int corners[4];
        double u, v;
    };
    const Side sides[6] = {
        {{4, 5, 7, 6}, 0, 0}, // front, +z
        {{5, 1, 3, 7}, 1, 0}, // right, +x
        {{1, 0, 2, 3}, 2, 0}, // back, -z
        {{0, 4, 6, 2}, 3, 1}, // left, -x
        {{6, 7, 3, 2}, 0, 2}, // top, +y
        {{0, 1, 5, 4}, 5, 0}, // bottom, -y
    };
    for (const Side &side : sides) {
        int t[4];
        const Vec2 square[4] = {{side.u, side.v}, {side.u + 1, side.v}, {side.u + 1, side.v + 1}, {side.u, side.v + 1}};
        for (int k = 0; k < 4; ++k)
            t[k] = mesh.texCoordIndex(square[k]);
        const int *c = side.corners;
        mesh.faces.push_back({FaceCorner{c[0], t[0], c[0]}, FaceCorner{c[1], t[1], c[1]}, FaceCorner{c[2], t[2], c[2]}});
        mesh.faces.push_back({FaceCorner{c[0], t[0], c[0]}, FaceCorner{c[2], t[2], c[2]}, FaceCorner{c[3], t[3], c[3]}});
    }
    return mesh;
}

QImage paintCrateTexture()
{
    const int size = 512;
    QImage image(size, size, QImage::Format_RGB32);
    // Pine boards: grain runs along each board, each board a shade of its own.
    auto wood = [&](double along, double across, int board, double tone) {
        const double grain = valueNoise(along / 60.0, across / 5.0, 40 + board);
        const double streak = 0.5 + 0.5 * std::sin(across * 0.9 + 6 * valueNoise(along / 90.0, across / 14.0, 60 + board));
        const double shade = tone * (0.86 + 0.1 * grain + 0.06 * streak) * (0.94 + 0.12 * lattice(board, 0, 77));
        return qRgb(int(196 * shade), int(146 * shade), int(86 * shade));
    };
    const int frame = 58;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            QRgb c;
            if (y < frame || y >= size - frame)
                c = wood(x, y, y < frame ? 1 : 2, 1.02);
            else if (x < frame || x >= size - frame)
                c = wood(y, x, x < frame ? 3 : 4, 1.0);
            else {
                const int board = (y - frame) / 66;
                c = wood(x, y, 10 + board, 0.92);
                if ((y - frame) % 66 < 3)
                    c = qRgb(70, 48, 26); // gap between boards
            }
            image.setPixel(x, y, c);
        }
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // The brace across the face, its own grain, with a shadow under it.
    QPainterPath brace;
    brace.moveTo(frame, size - frame - 50);
    brace.lineTo(frame + 50, size - frame);
    brace.lineTo(size - frame, frame + 50);
    brace.lineTo(size - frame - 50, frame);
    brace.closeSubpath();
    painter.translate(6, 6);
    painter.fillPath(brace, QColor(60, 40, 20, 110));
    painter.translate(-6, -6);
    QImage braceWood(size, size, QImage::Format_RGB32);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            braceWood.setPixel(x, y, wood((x - y) * 0.707, (x + y) * 0.707, 30, 1.06));
    painter.setClipPath(brace);
    painter.drawImage(0, 0, braceWood);
    painter.setClipping(false);
    // Dark edges round the frame boards and the brace, and nails at the corners.
    painter.setPen(QPen(QColor(80, 54, 28), 3));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRectF(1.5, 1.5, size - 3, size - 3));
    painter.drawRect(QRectF(frame, frame, size - 2 * frame, size - 2 * frame));
    painter.drawPath(brace);
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < 4; ++i) {
        const double cx = (i & 1) ? size - frame / 2.0 : frame / 2.0, cy = (i & 2) ? size - frame / 2.0 : frame / 2.0;
        for (int k = -1; k <= 1; k += 2) {
            painter.setBrush(QColor(50, 50, 54));
            painter.drawEllipse(QPointF(cx + k * 13, cy + k * 13), 5, 5);
            painter.setBrush(QColor(150, 150, 156));
            painter.drawEllipse(QPointF(cx + k * 13 - 1, cy + k * 13 - 1), 2, 2);
        }
    }
    painter.end();
    return image;
}
