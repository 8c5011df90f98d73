// Writes the game's meshes and pictures: artgen <outdir>.
#include "menupicture.h"
#include "models.h"
#include "objwriter.h"
#include "world/trackdesign.h"
#include "trackmesh.h"
#include "tracktexture.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QString>

#include <cstdio>
#include <vector>

namespace {

// A write that takes fewer bytes than it was given counts as a failure, just like a file that does
// not open.
bool writeFile(const QDir &dir, const char *name, const QByteArray &bytes)
{
    QFile file(dir.filePath(QString::fromLatin1(name)));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "artgen: cannot write %s\n", qPrintable(file.fileName()));
        return false;
    }
    return true;
}

bool writePicture(const QDir &dir, const char *name, const QImage &picture)
{
    // Plain 8-bit RGB, no alpha, the same bytes on every run.
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
    // The format is named outright, so the file's suffix does not decide it.
    if (!rgb.save(dir.filePath(QString::fromLatin1(name)), "PNG")) {
        std::fprintf(stderr, "artgen: cannot write %s\n", name);
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    // The exit status is 2 for wrong usage and 1 when the directory or any output fails.
    if (argc != 2) {
        std::fprintf(stderr, "usage: artgen <outdir>\n");
        return 2;
    }
    QDir dir(QString::fromLocal8Bit(argv[1]));
    // Makes the directory with any missing parents, and also succeeds when it already exists.
    if (!dir.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "artgen: cannot make %s\n", argv[1]);
        return 1;
    }
    bool ok = true;
    // Meshes and textures outlive the loop because the menu picture needs the first track again.
    std::vector<MeshData> tracks;
    std::vector<QImage> trackTextures;
    for (int track = 1; track <= 3; ++track) {
        const trackdesign::Design &d = trackdesign::design(track);
        tracks.push_back(buildTrackMesh(track));
        // The texture is painted from the mesh just added, so the mesh has to be built first.
        trackTextures.push_back(paintTrackTexture(track, tracks.back()));
        const QByteArray base(d.name);
        // The call stands to the left of "&& ok" so that it runs even after an earlier failure:
        // one bad file does not stop the rest, yet ok stays false.
        ok = writeFile(dir, (base + ".obj").constData(), objText(tracks.back(), d.name, "ground")) && ok;
        ok = writePicture(dir, (base + ".png").constData(), trackTextures.back()) && ok;
    }
    const MeshData truck = buildTruckMesh(), wheel = buildWheelMesh(), crate = buildCrateMesh();
    const QImage truckTexture = paintTruckTexture(), wheelTexture = paintWheelTexture(),
                 crateTexture = paintCrateTexture();
    ok = writeFile(dir, "truck.obj", objText(truck, "truck", "paint")) && ok;
    ok = writePicture(dir, "kori.png", truckTexture) && ok;
    ok = writeFile(dir, "rengas.obj", objText(wheel, "rengas", "rubber")) && ok;
    ok = writePicture(dir, "rengas.png", wheelTexture) && ok;
    ok = writeFile(dir, "cube.obj", objText(crate, "cube", "wood")) && ok;
    ok = writePicture(dir, "cube.png", crateTexture) && ok;
    // The scene holds references only, so the two vectors must not grow while it is in use. Index
    // 0 is track 1.
    const MenuScene scene{tracks[0], trackTextures[0], truck, truckTexture, wheel, wheelTexture, crate, crateTexture};
    ok = writePicture(dir, "menuback.png", paintMenuPicture(scene)) && ok;
    return ok ? 0 : 1;
}
