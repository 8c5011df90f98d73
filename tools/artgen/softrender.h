#pragma once

#include "meshdata.h"

#include <QImage>

#include <vector>

// A small textured-triangle rasterizer with a depth buffer, used to paint the menu picture
// from the game's own models: a scene is drawn into a supersampled buffer and boxed down.
class SoftRenderer {
public:
    SoftRenderer(int width, int height, int supersample);

    void setBackground(const QImage &picture);
    // A camera at `eye` looking at `target` with vertical field of view `fovYDegrees`.
    void setCamera(Vec3 eye, Vec3 target, double fovYDegrees);
    // Land fades to `colour` from `start` world units out to `end`.
    void setFog(QRgb colour, double start, double end);

    // Draws every face of `mesh`, each point p placed at origin + scale * rotation * p
    // (rotation as three rows), textured from `texture` (coordinate (0, 0) at its bottom-left).
    void drawMesh(const MeshData &mesh, const QImage &texture, const double rotation[3][3], Vec3 origin,
                  double scale, double brightness = 1.0);

    QImage picture() const;

private:
    struct ClipVertex {
        Vec3 view; // camera space: x right, y up, z forward
        double u, v;
    };
    void drawTriangle(const ClipVertex *corners, const QImage &texture, double brightness);

    int width, height, factor;
    std::vector<QRgb> colour;
    std::vector<float> depth;
    Vec3 eye{0, 0, 0}, right{1, 0, 0}, up{0, 1, 0}, forward{0, 0, 1};
    double focal = 1;
    QRgb fogColour = 0;
    double fogStart = 1e9, fogEnd = 2e9;
};
