#include "gfx/objloader.h"

#include "gfx/objnumbers.h"

#include <QFile>

#include <btBulletCollisionCommon.h>

#include <cstring>

// Malformed input. The game's own models have none; a text from elsewhere must never make the
// loader read outside its lists, and one bad line should cost as little of the model as it can.
// - A "v", "vt" or "vn" record with too few numbers, or with a number that does not read (one
//   beyond the float range included), still takes its slot, so that the absolute indices of the
//   records after it keep addressing what their writer meant; the slot is only marked unusable.
//   Skipping it would shift every later index, zero-filling it would invent a vertex.
// - A face is dropped whole when it has fewer than three corners, when one of its first three
//   corners lacks a field ("1//1", "1/1", "1") or has a field that does not read as an int, or
//   when an index is not between 1 and the number of records of its kind read so far (0 and
//   negative ones included) or names an unusable record.
// Nothing else is rejected: the rest of the text reads as usual.

namespace {

// One kind of record ("v", "vt" or "vn"): `Width` floats per record, in text order.
template <int Width>
struct RecordList {
    std::vector<float> values;
    std::vector<bool> usable;

    int count() const { return int(usable.size()); }

    void append(const float (&record)[Width], bool readWell)
    {
        for (float value : record)
            values.push_back(value);
        usable.push_back(readWell);
    }

    // The 0-based slot of a 1-based face index, or -1 when the index names nothing usable.
    int slotOf(int index) const
    {
        if (index < 1 || index > count() || !usable[index - 1])
            return -1;
        return index - 1;
    }

    const float *at(int slot) const { return values.data() + size_t(slot) * Width; }
};

// The white space of the classic locale: blank, \t, \n, \v, \f and \r. Most bytes are above
// the blank, which the first test settles.
bool isBlank(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    return byte <= ' ' && (byte == ' ' || (byte >= '\t' && byte <= '\r'));
}

// A line is the bytes before the first NUL: readLine ends every piece with one, and one that
// the text itself holds ends the line as well. Each scan below stops at it, none goes past it.

// Moves `p` to the start of the next token, as `stream >> string` would; false at the line's end.
bool toNextToken(const char *&p)
{
    while (isBlank(*p))
        ++p;
    return *p != '\0';
}

const char *tokenEnd(const char *p)
{
    while (*p != '\0' && !isBlank(*p))
        ++p;
    return p;
}

// The numbers hold neither white space nor NUL, so each is read from its token's start onwards
// and stops where it would within the token; the rest of the token is then passed over.
template <int Width>
void readRecord(const char *p, const char *end, RecordList<Width> &list, double bias)
{
    float record[Width] = {};
    bool readWell = true;
    for (int i = 0; i < Width && readWell; ++i) {
        const char *numberEnd = toNextToken(p) ? readObjFloat(p, end, record[i]) : nullptr;
        readWell = numberEnd != nullptr;
        if (readWell)
            p = tokenEnd(numberEnd);
    }
    if (bias != 0.0) {
        for (float &value : record)
            value = float(double(value) + bias);
    }
    list.append(record, readWell);
}

struct Corner {
    int position;
    int texCoord;
    int normal;
};

// Reads the corner token "p/t/n" at `p` into its three indices and moves `p` past the token.
// The fields are what std::getline with '/' would give; a missing field and an empty one both
// fail to read as an int. Like the float numbers, each index is read onwards to the line's end,
// and its field's '/' looked for after it, within the token.
bool readCorner(const char *&p, const char *end, int (&indices)[3])
{
    for (int i = 0; i < 3; ++i) {
        p = readObjInt(p, end, indices[i]);
        if (!p)
            return false;
        if (i == 2)
            break;
        while (*p != '/' && *p != '\0' && !isBlank(*p))
            ++p;
        if (*p != '/')
            return false;
        ++p;
    }
    p = tokenEnd(p);
    return true;
}

struct ObjText {
    RecordList<3> positions;
    RecordList<2> texCoords;
    RecordList<3> normals;
};

// Adds the corners of one face record; false if the face is dropped.
bool readFace(const char *p, const char *end, const ObjText &text, ObjCorners &corners)
{
    Corner face[3];
    for (Corner &corner : face) {
        int indices[3];
        if (!toNextToken(p) || !readCorner(p, end, indices))
            return false;
        corner = {text.positions.slotOf(indices[0]), text.texCoords.slotOf(indices[1]),
                  text.normals.slotOf(indices[2])};
        if (corner.position < 0 || corner.texCoord < 0 || corner.normal < 0)
            return false;
    }

    for (int i = 0; i < 3; ++i) {
        const float *position = text.positions.at(face[i].position);
        const float *texCoord = text.texCoords.at(face[i].texCoord);
        const float *normal = text.normals.at(face[i].normal);
        corners.positions.push_back(position[0]);
        corners.positions.push_back(position[1]);
        corners.positions.push_back(position[2]);
        corners.texCoords.push_back(texCoord[0]);
        corners.texCoords.push_back(texCoord[1]);
        corners.normals.push_back(normal[0]);
        corners.normals.push_back(normal[1]);
        corners.normals.push_back(normal[2]);
    }
    return true;
}

bool tokenIs(const char *begin, const char *end, const char *keyword)
{
    const size_t length = std::strlen(keyword);
    return size_t(end - begin) == length && std::memcmp(begin, keyword, length) == 0;
}

// Reads one line; true if it added a face.
bool readLine(const char *p, const char *end, ObjText &text, ObjCorners &corners)
{
    if (!toNextToken(p))
        return false;
    const char *keyword = p;
    const char *keywordEnd = p = tokenEnd(p);
    if (tokenIs(keyword, keywordEnd, "v")) {
        readRecord(p, end, text.positions, 0.0);
    } else if (tokenIs(keyword, keywordEnd, "vt")) {
        // The bias keeps a coordinate of exactly 0 off the texture's edge.
        readRecord(p, end, text.texCoords, 1e-8);
    } else if (tokenIs(keyword, keywordEnd, "vn")) {
        readRecord(p, end, text.normals, 0.0);
    } else if (tokenIs(keyword, keywordEnd, "f")) {
        return readFace(p, end, text, corners);
    }
    return false;
}

// The faces come last, in lines of much the same length, so the first one tells roughly how
// many follow; room for them spares the corner lists most of their growing. A face line holds
// at least 18 bytes, so the room is at most a few times what is left of the text.
void reserveForFaces(const QIODevice &device, qint64 faceLineLength, ObjCorners &corners)
{
    const qint64 rest = device.size() - device.pos();
    if (device.isSequential() || rest <= 0)
        return;
    const size_t cornerCount =
        size_t(corners.cornerCount()) + 3 * size_t(rest / faceLineLength + 1);
    corners.positions.reserve(3 * cornerCount);
    corners.texCoords.reserve(2 * cornerCount);
    corners.normals.reserve(3 * cornerCount);
}

// The collision mesh gets every triangle once the count is known, so that its arrays are
// allocated once: triangle i from corner positions 3i, 3i + 1 and 3i + 2.
void addTriangles(const ObjCorners &corners, btTriangleMesh &mesh)
{
    const int cornerCount = corners.cornerCount();
    mesh.preallocateVertices(cornerCount);
    mesh.preallocateIndices(cornerCount);
    for (int i = 0; i < cornerCount; i += 3) {
        const float *p = corners.positions.data() + size_t(i) * 3;
        mesh.addTriangle(btVector3(p[0], p[1], p[2]), btVector3(p[3], p[4], p[5]),
                         btVector3(p[6], p[7], p[8]), false);
    }
}

} // namespace

btTriangleMesh *loadObjMesh(QIODevice &device, ObjCorners &corners)
{
    corners = ObjCorners();
    ObjText text;

    // readLine with 4096 gives at most 4095 bytes, so a longer line comes in pieces, each of
    // which is read as a line of its own.
    char line[4096];
    bool reserved = false;
    while (!device.atEnd()) {
        const qint64 length = device.readLine(line, sizeof line);
        // A device that stops giving bytes before its end ends the text rather than spinning.
        if (length <= 0)
            break;
        if (readLine(line, line + length, text, corners) && !reserved) {
            reserveForFaces(device, length, corners);
            reserved = true;
        }
    }
    auto *mesh = new btTriangleMesh(true, true);
    addTriangles(corners, *mesh);
    return mesh;
}

btTriangleMesh *loadObjMesh(const QString &objPath, ObjCorners &corners)
{
    // Without QIODevice::Text, so the CR of a CRLF line reaches the tokenizer as white space.
    QFile file(objPath);
    file.open(QIODevice::ReadOnly);
    return loadObjMesh(file, corners);
}
