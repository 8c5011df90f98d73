/*
 * Paints textured meshes into colour and depth buffers that are larger than the final picture by
 * the supersampling factor. drawMesh takes each corner from model to world to camera space;
 * drawTriangle clips, projects and fills it, and picture averages the blocks down. Background,
 * camera and fog are plain state read as pixels are drawn, so they must be set before the meshes
 * they should affect. Mesh normals are not used: the only shading is one brightness per mesh.
 */
#include "softrender.h"

#include <algorithm>
#include <cmath>

namespace {

// Being above zero, this keeps the later divisions by z away from zero and negative depths.
constexpr double nearPlane = 0.2;

QRgb sample(const QImage &texture, double u, double v)
{
    const int w = texture.width(), h = texture.height();
    // Repeat wrap, as the game's textures are sampled; rows count from the bottom.
    double x = (u - std::floor(u)) * w - 0.5, y = (1 - (v - std::floor(v))) * h - 0.5;
    // Texel centres lie at half steps, hence the 0.5 taken off above. With a texture 4 wide, u = 0
    // gives x = -0.5, an even blend of columns -1 and 0.
    const int ix = int(std::floor(x)), iy = int(std::floor(y));
    const double fx = x - ix, fy = y - iy;
    auto at = [&](int px, int py) {
        // C++ keeps the sign in %, so w is added before the second %: for w = 4, column -1 becomes
        // 3.
        px = ((px % w) + w) % w;
        py = ((py % h) + h) % h;
        return texture.pixel(px, py);
    };
    const QRgb a = at(ix, iy), b = at(ix + 1, iy), c = at(ix, iy + 1), d = at(ix + 1, iy + 1);
    auto channel = [&](int shift) {
        const double top = ((a >> shift) & 255) * (1 - fx) + ((b >> shift) & 255) * fx;
        const double bottom = ((c >> shift) & 255) * (1 - fx) + ((d >> shift) & 255) * fx;
        return top * (1 - fy) + bottom * fy;
    };
    return qRgb(int(channel(16) + 0.5), int(channel(8) + 0.5), int(channel(0) + 0.5));
}

} // namespace

// The parameters hide the members of the same name, so the buffers are sized through this->width,
// which is already multiplied. The huge starting depth lets the first surface at a pixel win.
SoftRenderer::SoftRenderer(int width, int height, int supersample)
    : width(width * supersample), height(height * supersample), factor(supersample),
      colour(std::size_t(this->width) * this->height, qRgb(0, 0, 0)),
      depth(std::size_t(this->width) * this->height, 1e30f)
{
}

// Overwrites the whole colour buffer but leaves depth alone, so it belongs before the first
// drawMesh.
void SoftRenderer::setBackground(const QImage &picture)
{
    const QImage big = picture.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                           .convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            colour[std::size_t(y) * width + x] = big.pixel(x, y);
}

// The view must not point straight up or down, as right comes from crossing forward with the
// world's y axis.
void SoftRenderer::setCamera(Vec3 eyePosition, Vec3 target, double fovYDegrees)
{
    eye = eyePosition;
    forward = normalized(target - eye);
    right = normalized(cross(forward, Vec3{0, 1, 0}));
    up = cross(right, forward);
    // Focal length in buffer pixels; dividing by 360 gives half the angle in radians. For 1440
    // rows and 52 degrees it is 720 / tan(26°), about 1476.
    focal = (height / 2.0) / std::tan(fovYDegrees * M_PI / 360.0);
}

// The distances are measured along the view direction, not straight from the eye, and end must
// differ from start. With 30 and 300, a depth of 165 is half fogged.
void SoftRenderer::setFog(QRgb fog, double start, double end)
{
    fogColour = fog;
    fogStart = start;
    fogEnd = end;
}

void SoftRenderer::drawMesh(const MeshData &mesh, const QImage &texture, const double rotation[3][3], Vec3 origin,
                            double scale, double brightness)
{
    // Converted once per mesh, so every texel is read from one known format.
    const QImage rgb = texture.convertToFormat(QImage::Format_RGB32);
    for (const auto &face : mesh.faces) {
        ClipVertex corners[3];
        for (int k = 0; k < 3; ++k) {
            const Vec3 p = mesh.positions[face[k].position];
            const Vec3 r{rotation[0][0] * p.x + rotation[0][1] * p.y + rotation[0][2] * p.z,
                         rotation[1][0] * p.x + rotation[1][1] * p.y + rotation[1][2] * p.z,
                         rotation[2][0] * p.x + rotation[2][1] * p.y + rotation[2][2] * p.z};
            const Vec3 world = origin + scale * r;
            const Vec3 rel = world - eye;
            const Vec2 t = mesh.texCoords[face[k].texCoord];
            corners[k] = {{dot(rel, right), dot(rel, up), dot(rel, forward)}, t.x, t.y};
        }
        drawTriangle(corners, rgb, brightness);
    }
}

void SoftRenderer::drawTriangle(const ClipVertex *corners, const QImage &texture, double brightness)
{
    // Clip against the near plane, then fan the polygon into triangles.
    ClipVertex poly[4];
    int count = 0;
    for (int k = 0; k < 3; ++k) {
        const ClipVertex &a = corners[k], &b = corners[(k + 1) % 3];
        const bool aIn = a.view.z >= nearPlane, bIn = b.view.z >= nearPlane;
        if (aIn)
            poly[count++] = a;
        // Exactly one end is inside, so the depths differ and the division holds. Depths 0.1 and
        // 0.3 give f = 0.5.
        if (aIn != bIn) {
            const double f = (nearPlane - a.view.z) / (b.view.z - a.view.z);
            poly[count++] = {a.view + f * (b.view - a.view), a.u + f * (b.u - a.u), a.v + f * (b.v - a.v)};
        }
    }
    // A triangle wholly behind the plane leaves count at 0 and draws nothing; four corners make
    // two triangles.
    for (int fan = 1; fan + 1 < count; ++fan) {
        const ClipVertex *tri[3] = {&poly[0], &poly[fan], &poly[fan + 1]};
        double sx[3], sy[3], iw[3], uw[3], vw[3];
        for (int k = 0; k < 3; ++k) {
            const double z = tri[k]->view.z;
            sx[k] = width / 2.0 + focal * tri[k]->view.x / z;
            sy[k] = height / 2.0 - focal * tri[k]->view.y / z;
            // Across the screen 1/z, u/z and v/z vary linearly while u and v do not, so these are
            // what gets interpolated.
            iw[k] = 1 / z;
            uw[k] = tri[k]->u / z;
            vw[k] = tri[k]->v / z;
        }
        // Twice the signed area. The weights below are divided by it, so its sign cancels and both
        // windings are drawn.
        const double area = (sx[1] - sx[0]) * (sy[2] - sy[0]) - (sx[2] - sx[0]) * (sy[1] - sy[0]);
        if (std::fabs(area) < 1e-9)
            continue;
        // Clamped to the buffer; a triangle off to one side ends with x0 > x1 and the loop does
        // not run.
        const int x0 = std::max(0, int(std::floor(std::min({sx[0], sx[1], sx[2]})))),
                  x1 = std::min(width - 1, int(std::ceil(std::max({sx[0], sx[1], sx[2]}))));
        const int y0 = std::max(0, int(std::floor(std::min({sy[0], sy[1], sy[2]})))),
                  y1 = std::min(height - 1, int(std::ceil(std::max({sy[0], sy[1], sy[2]}))));
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                const double px = x + 0.5, py = y + 0.5;
                const double w1 = ((px - sx[0]) * (sy[2] - sy[0]) - (sx[2] - sx[0]) * (py - sy[0])) / area;
                const double w2 = ((sx[1] - sx[0]) * (py - sy[0]) - (px - sx[0]) * (sy[1] - sy[0])) / area;
                const double w0 = 1 - w1 - w2;
                if (w0 < 0 || w1 < 0 || w2 < 0)
                    continue;
                // Halfway on screen between depths 1 and 3, inv is 2/3 and z is 1.5, not 2.
                const double inv = w0 * iw[0] + w1 * iw[1] + w2 * iw[2];
                const double z = 1 / inv;
                const std::size_t index = std::size_t(y) * width + x;
                if (z >= depth[index])
                    continue;
                depth[index] = float(z);
                const QRgb texel = sample(texture, (w0 * uw[0] + w1 * uw[1] + w2 * uw[2]) * z,
                                          (w0 * vw[0] + w1 * vw[1] + w2 * vw[2]) * z);
                const double fog = std::clamp((z - fogStart) / (fogEnd - fogStart), 0.0, 1.0);
                auto channel = [&](int shift) {
                    // Capped before the fog is mixed in, since qRgb keeps only eight bits per
                    // channel and a larger value would wrap round.
                    const double lit = std::min(255.0, ((texel >> shift) & 255) * brightness);
                    return int(lit + (((fogColour >> shift) & 255) - lit) * fog + 0.5);
                };
                colour[index] = qRgb(channel(16), channel(8), channel(0));
            }
    }
}

QImage SoftRenderer::picture() const
{
    QImage out(width / factor, height / factor, QImage::Format_RGB32);
    // Adding n / 2 rounds to nearest: with a factor of 3, n is 9, so a sum of 13 gives 1 and 14
    // gives 2.
    const int n = factor * factor;
    for (int y = 0; y < out.height(); ++y)
        for (int x = 0; x < out.width(); ++x) {
            int r = 0, g = 0, b = 0;
            for (int dy = 0; dy < factor; ++dy)
                for (int dx = 0; dx < factor; ++dx) {
                    const QRgb c = colour[std::size_t(y * factor + dy) * width + x * factor + dx];
                    r += qRed(c);
                    g += qGreen(c);
                    b += qBlue(c);
                }
            out.setPixel(x, y, qRgb((r + n / 2) / n, (g + n / 2) / n, (b + n / 2) / n));
        }
    return out;
}
