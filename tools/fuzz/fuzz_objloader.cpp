// libFuzzer target for the OBJ loader. Each input is an OBJ text fed through a QBuffer. It
// checks what the game relies on when a model is built from the lists (equal list lengths, one
// collision triangle per three corners, made of those corners' positions), and compares the
// loader with a slow reading that follows the text format word for word: string streams for
// lines, tokens, numbers and std::getline for the corner fields. Any difference aborts.
#include "gfx/objloader.h"
#include "gfx/objnumbers.h"
#include "objmeshcheck.h"

#include <QBuffer>
#include <QByteArray>

#include <btBulletCollisionCommon.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Aborting is what makes libFuzzer count the input as a crash and keep it; the text on stderr
// tells which check failed.
void require(bool condition, const char *what)
{
    if (!condition) {
        std::fprintf(stderr, "fuzz_objloader: %s\n", what);
        std::abort();
    }
}

// Compares bytes, not values: two NaNs with the same bits match, while 0.0 and -0.0 differ. Empty
// lists are settled before memcmp, as data() of an empty vector may be null.
bool sameBits(const std::vector<float> &a, const std::vector<float> &b)
{
    return a.size() == b.size()
           && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0);
}

// The reference reading, with the loader's rules for broken records and faces.
struct Records {
    int width;
    // Holds width floats for each record, a broken one included, so that values and usable stay in
    // step and later records keep their numbers.
    std::vector<float> values;
    std::vector<bool> usable;

    const float *slot(int index) const
    {
        // OBJ indices count from 1. Testing index < 1 first keeps a negative number from turning
        // into a huge size_t. With width 2, index 3 starts at values[4]. The pointer returned
        // lasts only until the next record is added.
        if (index < 1 || size_t(index) > usable.size() || !usable[size_t(index) - 1])
            return nullptr;
        return values.data() + size_t(index - 1) * size_t(width);
    }
};

void referenceRecord(std::istringstream &line, Records &records, bool biased)
{
    // After the first field that fails, the rest are stored as zeros and the record is marked
    // unusable: "v 1 x 3" stores 1, 0, 0. It still takes a number, so faces that name later
    // records are not shifted.
    bool readWell = true;
    for (int i = 0; i < records.width; ++i) {
        std::string token;
        float value = 0.0f;
        if (readWell && line >> token) {
            // A stream of its own for each token means trailing characters are dropped: "1.5abc"
            // reads as 1.5, and the next number starts at the next token.
            std::istringstream number(token);
            readWell = bool(number >> value);
        } else {
            readWell = false;
        }
        // The sum is made in double and then rounded to float, so 0 becomes about 1e-8 while 0.5
        // stays 0.5. Adding in another precision could change the bits compared later.
        records.values.push_back(biased ? float(double(value) + 1e-8) : value);
    }
    records.usable.push_back(readWell);
}

void referenceFace(std::istringstream &line, const Records (&records)[3], ObjCorners &corners)
{
    // All nine pointers are found before anything is appended, so a face that fails at its third
    // corner leaves the lists untouched. Tokens after the third corner are not read.
    const float *face[3][3];
    for (auto &corner : face) {
        std::string token;
        if (!(line >> token))
            return;
        std::istringstream fields(token);
        for (int k = 0; k < 3; ++k) {
            std::string field;
            int index = 0;
            // "1/2" runs out of fields here, while "1//3" gives an empty second field that fails
            // as a number below; both drop the face. A fourth field, as in "1/2/3/4", is ignored.
            if (!std::getline(fields, field, '/'))
                return;
            std::istringstream number(field);
            if (!(number >> std::dec >> index))
                return;
            // Only records from earlier lines are there to be found, so a face that names a later
            // one is dropped.
            corner[k] = records[k].slot(index);
            if (!corner[k])
                return;
        }
    }
    for (const auto &corner : face) {
        corners.positions.insert(corners.positions.end(), corner[0], corner[0] + 3);
        corners.texCoords.insert(corners.texCoords.end(), corner[1], corner[1] + 2);
        corners.normals.insert(corners.normals.end(), corner[2], corner[2] + 3);
    }
}

ObjCorners referenceLoad(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    // The order is that of a corner's fields: position, texture coordinate, normal. referenceFace
    // uses the field's number as the index here.
    Records records[3] = {{3, {}, {}}, {2, {}, {}}, {3, {}, {}}};
    ObjCorners corners;
    char piece[4096];
    while (!buffer.atEnd()) {
        // readLine keeps one byte for the closing NUL, so a piece has at most 4095 bytes. The rest
        // of a longer line comes back as a line of its own, with its own keyword.
        const qint64 length = buffer.readLine(piece, sizeof piece);
        if (length <= 0)
            break;
        // strnlen ends the line at the first NUL byte in it; what follows up to the line's end is
        // ignored.
        std::istringstream line(std::string(piece, strnlen(piece, size_t(length))));
        std::string keyword;
        if (!(line >> keyword))
            continue;
        if (keyword == "v")
            referenceRecord(line, records[0], false);
        else if (keyword == "vt")
            referenceRecord(line, records[1], true);
        else if (keyword == "vn")
            referenceRecord(line, records[2], false);
        else if (keyword == "f")
            referenceFace(line, records, corners);
    }
    return corners;
}

// Every white-space-separated token, and every '/' field of one, through both number readers
// and through the string streams they imitate.
void checkNumberReaders(const uint8_t *data, size_t size)
{
    auto compare = [](const char *begin, const char *end) {
        const std::string text(begin, end);
        auto stop = [](std::istringstream &stream) {
            // Asks the buffer for the position, because tellg() gives -1 once a read has hit the
            // end of the text, as it does for a plain "12".
            return std::ptrdiff_t(stream.rdbuf()->pubseekoff(0, std::ios_base::cur,
                                                             std::ios_base::in));
        };
        std::istringstream floatStream(text);
        float streamFloat = 0.0f;
        floatStream >> streamFloat;
        float ownFloat = 0.0f;
        const char *floatEnd = readObjFloat(begin, end, ownFloat);
        // Both must agree on whether there is a number at all; value and end are compared only
        // where one was read. The value is compared by its bits, so a lost minus sign on zero
        // shows up.
        require((floatEnd != nullptr) == !floatStream.fail(), "float reader disagrees on reading");
        require(!floatEnd || std::memcmp(&ownFloat, &streamFloat, sizeof(float)) == 0,
                "float reader disagrees on value");
        require(!floatEnd || floatEnd - begin == stop(floatStream),
                "float reader ends elsewhere");

        std::istringstream intStream(text);
        int streamInt = 0;
        intStream >> std::dec >> streamInt;
        int ownInt = 0;
        const char *intEnd = readObjInt(begin, end, ownInt);
        require((intEnd != nullptr) == !intStream.fail(), "int reader disagrees on reading");
        require(!intEnd || ownInt == streamInt, "int reader disagrees on value");
        require(!intEnd || intEnd - begin == stop(intStream), "int reader ends elsewhere");
    };

    const char *p = reinterpret_cast<const char *>(data);
    const char *const end = p + size;
    // Space and the codes from tab to carriage return, the same set that >> skips in the classic
    // locale.
    auto blank = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    while (p != end) {
        while (p != end && blank(*p))
            ++p;
        const char *tokenBegin = p;
        while (p != end && !blank(*p))
            ++p;
        // Blanks at the end of the input leave an empty token.
        if (tokenBegin == p)
            continue;
        compare(tokenBegin, p);
        if (!std::memchr(tokenBegin, '/', size_t(p - tokenBegin)))
            continue;
        // For "1//3" the whole token has been compared already; here "1" and "3" follow, and the
        // empty field between them is passed over.
        for (const char *field = tokenBegin; field < p;) {
            const char *slash = static_cast<const char *>(std::memchr(field, '/', size_t(p - field)));
            const char *fieldEnd = slash ? slash : p;
            if (fieldEnd != field)
                compare(field, fieldEnd);
            field = fieldEnd + 1;
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    ObjCorners corners;
    // The caller owns the mesh loadObjMesh returns, so it is held here and freed after each input.
    const std::unique_ptr<btTriangleMesh> mesh(loadObjMesh(buffer, corners));
    require(mesh != nullptr, "no mesh");
    const char *difference = objMeshDifference(*mesh, corners);
    // The message is null when mesh and lists agree, which does no harm: require reads it only
    // when the condition fails.
    require(difference == nullptr, difference);

    const ObjCorners reference = referenceLoad(bytes);
    require(sameBits(corners.positions, reference.positions), "positions differ from reference");
    require(sameBits(corners.texCoords, reference.texCoords), "texture coordinates differ");
    require(sameBits(corners.normals, reference.normals), "normals differ from reference");

    // Works on the raw input, so numbers on lines that the loader skips, or after a NUL, are tried
    // as well.
    checkNumberReaders(data, size);
    return 0;
}
