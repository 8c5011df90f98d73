// How fast the OBJ loader reads a large text, against tinyobjloader reading the same file in the
// same run. The text is a track-like height field of about a million triangles, written the
// way the game's modelling tool writes (CRLF, exponent numbers, all records before the faces).
//   bench_objloader [repetitions]
#include "gfx/objloader.h"

#include <QByteArray>
#include <QTemporaryFile>

#include <btBulletCollisionCommon.h>

#include <tiny_obj_loader.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace {

// The exporter's number format: "-1.2669704e-2", "0.0000000e+0" (no padded exponent).
void appendNumber(QByteArray &text, double value)
{
    char number[32];
    std::snprintf(number, sizeof number, "%.7e", value);
    // The exponent's digits start two characters on, past the 'e' and its sign. In
    // "-1.2669704e-02" that is "02".
    char *exponent = std::strchr(number, 'e');
    char *digits = exponent + 2;
    // Each turn drops one leading zero. The move takes strlen(digits) bytes from the next
    // character on, so the terminator comes along: "02" becomes "2". The last digit stays even
    // when it is zero, so "00" ends as "0".
    while (digits[0] == '0' && digits[1] != '\0')
        std::memmove(digits, digits + 1, std::strlen(digits));
    text += number;
}

// A grid of (side + 1)^2 vertices, each with two texture coordinates, and 2 side^2 faces.
QByteArray trackLikeText(int side)
{
    QByteArray text;
    // Room up front, so that the many small appends below do not keep moving a growing text.
    text.reserve(150 * 1024 * 1024);
    text += "# Benchmark track\r\nmtllib bench.mtl\r\no Plane\r\n";
    const int row = side + 1;
    // The fixed seed makes the text the same in every run, so results can be compared between
    // runs.
    unsigned seed = 12345;
    auto noise = [&seed] {
        // Unsigned overflow wraps, which the generator relies on. The upper 24 bits over 2^24 give
        // a value from 0 up to, but not including, 1.
        seed = seed * 1664525u + 1013904223u;
        return double(seed >> 8) / double(1u << 24);
    };
    for (int z = 0; z < row; ++z) {
        for (int x = 0; x < row; ++x) {
            text += "v ";
            appendNumber(text, -10.0 + 20.0 * x / side);
            text += ' ';
            appendNumber(text, 3.0 * noise() - 1.4);
            text += ' ';
            appendNumber(text, -10.0 + 20.0 * z / side);
            text += "\r\n";
        }
    }
    // Vertex v owns the texture coordinates 2v and 2v + 1, which the faces below count on.
    for (int i = 0; i < 2 * row * row; ++i) {
        text += "vt ";
        appendNumber(text, noise());
        text += ' ';
        appendNumber(text, noise());
        text += "\r\n";
    }
    for (int i = 0; i < row * row; ++i) {
        const double nx = 0.2 * noise() - 0.1;
        const double nz = 0.2 * noise() - 0.1;
        text += "vn ";
        appendNumber(text, nx);
        text += ' ';
        // With nx and nz within 0.1 of zero this stays between 0.98 and 1, so the normal points
        // nearly straight up and is close to unit length.
        appendNumber(text, 1.0 - nx * nx - nz * nz);
        text += ' ';
        appendNumber(text, nz);
        text += "\r\n";
    }
    text += "g Plane_Plane.001\r\nusemtl Material\r\ns off\r\n";
    // Takes indices from zero and writes them from one, as OBJ counts. The normal shares the
    // vertex's number: corner(1, 2) writes "2/3/2".
    auto corner = [&text](int vertex, int texCoord) {
        text += QByteArray::number(vertex + 1);
        text += '/';
        text += QByteArray::number(texCoord + 1);
        text += '/';
        text += QByteArray::number(vertex + 1);
    };
    for (int z = 0; z < side; ++z) {
        for (int x = 0; x < side; ++x) {
            // The cell's corners: a and b on this row, c and d below them on the next. For side
            // 708 the first cell has 0, 1, 709 and 710, and its first face is "1/1/1 2/3/2
            // 711/1422/711".
            const int a = z * row + x;
            const int b = a + 1;
            const int c = a + row;
            const int d = c + 1;
            text += "f ";
            corner(a, 2 * a);
            text += ' ';
            corner(b, 2 * b);
            text += ' ';
            corner(d, 2 * d + 1);
            text += "\r\nf ";
            // The second triangle shares the diagonal a-d but takes the other texture coordinate
            // at both ends, so the same position comes with different coordinates.
            corner(a, 2 * a + 1);
            text += ' ';
            corner(d, 2 * d);
            text += ' ';
            corner(c, 2 * c);
            text += "\r\n";
        }
    }
    return text;
}

double secondsOf(const std::function<void()> &run)
{
    const auto start = std::chrono::steady_clock::now();
    run();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Takes a copy, so the caller's times keep their order. Needs at least one time; an even count
// gives the mean of the middle two.
double median(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    const size_t n = times.size();
    return n % 2 ? times[n / 2] : (times[n / 2 - 1] + times[n / 2]) / 2;
}

} // namespace

int main(int argc, char **argv)
{
    // atoi gives 0 for text that is no number, which is raised to 1, so the medians and minimums
    // below have a time to work on.
    const int repetitions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const int side = 708; // 2 * 708^2 = 1 002 528 faces

    QTemporaryFile file;
    if (!file.open()) {
        std::fprintf(stderr, "cannot create the temporary OBJ file\n");
        return 1;
    }
    const QByteArray text = trackLikeText(side);
    file.write(text);
    // The readers open the file by name while it is still open here, so what is buffered must
    // reach it first.
    file.flush();
    const QString path = file.fileName();
    const QByteArray pathBytes = path.toLocal8Bit();
    std::printf("text: %.1f MB, %d faces, %d repetitions each\n", text.size() / 1e6,
                2 * side * side, repetitions);

    std::vector<double> ours;
    std::vector<double> theirs;
    long long ourCorners = 0;
    long long theirCorners = 0;
    // Alternating the two readers spreads any drift of the machine over both.
    for (int i = 0; i < repetitions; ++i) {
        // The corners and the mesh are locals of the timed function, so the time includes freeing
        // them, as it does for the other reader's results.
        ours.push_back(secondsOf([&] {
            ObjCorners corners;
            const std::unique_ptr<btTriangleMesh> mesh(loadObjMesh(path, corners));
            ourCorners = corners.cornerCount();
        }));
        theirs.push_back(secondsOf([&] {
            tinyobj::attrib_t attrib;
            std::vector<tinyobj::shape_t> shapes;
            std::vector<tinyobj::material_t> materials;
            std::string warn;
            std::string err;
            tinyobj::LoadObj(&attrib, &shapes, &materials, &warn, &err, pathBytes.constData());
            // Counted afresh in each repetition, or the sum would grow with every round and no
            // longer match.
            theirCorners = 0;
            for (const tinyobj::shape_t &shape : shapes)
                theirCorners += (long long)shape.mesh.indices.size();
        }));
    }
    // Times only compare if both readers took in the same faces: here 3 * 1 002 528 = 3 007 584
    // corners. The counts are those of the last repetition.
    if (ourCorners != theirCorners) {
        std::fprintf(stderr, "the readers disagree: %lld corners against %lld\n", ourCorners,
                     theirCorners);
        return 1;
    }

    const double ourBest = *std::min_element(ours.begin(), ours.end());
    const double theirBest = *std::min_element(theirs.begin(), theirs.end());
    std::printf("loadObjMesh:           best %7.3f s, median %7.3f s (%lld corners)\n", ourBest,
                median(ours), ourCorners);
    std::printf("tinyobjloader LoadObj: best %7.3f s, median %7.3f s\n", theirBest, median(theirs));
    // Below 1 the game's loader is the faster. The second figure divides the two medians; it is
    // not the median of each round's ratio.
    std::printf("ours / theirs:         best %7.3f, median %7.3f\n", ourBest / theirBest,
                median(ours) / median(theirs));
    return 0;
}
