/*
 * Turns a MeshData into OBJ text held in memory, leaving the writing to the caller. objText lays
 * out the records in list order, since faces refer to them by position, and passes each coordinate
 * through fixedNumber.
 */
#include "objwriter.h"

#include <cmath>
#include <cstdlib>

QByteArray fixedNumber(double value)
{
    // Integer arithmetic rather than printf, whose decimal point follows the locale.
    long long scaled = std::llround(value * 1e7);
    QByteArray text;
    // The sign is written apart because the whole part can be zero: -0.25 scales to -2500000 and
    // must give "-0.2500000". A value that rounds to zero gets no sign.
    if (scaled < 0) {
        text += '-';
        scaled = -scaled;
    }
    text += QByteArray::number(scaled / 10000000);
    text += '.';
    const QByteArray fraction = QByteArray::number(scaled % 10000000);
    // Leading zeros lost in the remainder are put back: 1.05 leaves 500000, padded to "0500000".
    text += QByteArray(7 - fraction.size(), '0') + fraction;
    return text;
}

QByteArray objText(const MeshData &mesh, const char *name, const char *material)
{
    const QByteArray crlf("\r\n");
    QByteArray text;
    text += "# Tarvola " + QByteArray(name) + ": " + QByteArray::number(int(mesh.positions.size()))
            + " vertices, " + QByteArray::number(int(mesh.faces.size())) + " faces" + crlf;
    text += "mtllib " + QByteArray(name) + ".mtl" + crlf;
    text += "o " + QByteArray(name) + crlf;
    text += "g " + QByteArray(name) + crlf;
    text += "usemtl " + QByteArray(material) + crlf;
    text += "s 1" + crlf;
    for (const Vec3 &p : mesh.positions)
        text += "v " + fixedNumber(p.x) + ' ' + fixedNumber(p.y) + ' ' + fixedNumber(p.z) + crlf;
    for (const Vec2 &t : mesh.texCoords)
        text += "vt " + fixedNumber(t.x) + ' ' + fixedNumber(t.y) + crlf;
    for (const Vec3 &n : mesh.normals)
        text += "vn " + fixedNumber(n.x) + ' ' + fixedNumber(n.y) + ' ' + fixedNumber(n.z) + crlf;
    // OBJ counts from 1, so a corner with indices 0, 0, 0 is written " 1/1/1".
    for (const auto &face : mesh.faces) {
        text += 'f';
        for (const FaceCorner &c : face)
            text += ' ' + QByteArray::number(c.position + 1) + '/' + QByteArray::number(c.texCoord + 1)
                    + '/' + QByteArray::number(c.normal + 1);
        text += crlf;
    }
    return text;
}
