// The OBJ loader: the lines it reads and the ones it passes over, the per-corner lists and the
// collision mesh it builds from them, how its numbers read, and what it makes of broken texts.
#include "gfx/objloader.h"
#include "gfx/objnumbers.h"
#include "objmeshcheck.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QtTest>

#include <btBulletCollisionCommon.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>

namespace {

// A crate as a modelling tool exports it (LF here; the tests make the CRLF copy): a header,
// lines the loader passes over, 8 "v", 19 "vt", 8 "vn" and 12 triangles.
const QByteArray crateText =
    "# Exported crate\n"
    "#36 vertices, 12 faces\n"
    "mtllib crate.mtl\n"
    "o Crate\n"
    "v 1.000000 -1.000000 -1.000000\n"
    "v 1.000000 -1.000000 1.000000\n"
    "v -1.000000 -1.000000 1.000000\n"
    "v -1.000000 -1.000000 -1.000000\n"
    "v 1.000000 1.000000 -1.000000\n"
    "v 1.000000 1.000000 1.000000\n"
    "v -1.000000 1.000000 1.000000\n"
    "v -1.000000 1.000000 -1.000000\n"
    "vt 0.237965 0.544229\n"
    "vt 0.369955 0.603920\n"
    "vt 0.625720 0.065529\n"
    "vt 0.013168 0.837469\n"
    "vt 0.259354 0.234331\n"
    "vt 0.995645 0.470264\n"
    "vt 0.836461 0.476353\n"
    "vt 0.639068 0.150616\n"
    "vt 0.634861 0.868045\n"
    "vt 0.523181 0.741252\n"
    "vt 0.671411 0.064031\n"
    "vt 0.758230 0.591100\n"
    "vt 0.301268 0.031012\n"
    "vt 0.865527 0.472749\n"
    "vt 0.718824 0.878813\n"
    "vt 0.714129 0.921099\n"
    "vt 0.394963 0.800909\n"
    "vt 0.444621 0.935587\n"
    "vt 0.878867 0.097454\n"
    "vn 0.577349 -0.577349 -0.577349\n"
    "vn 0.577349 -0.577349 0.577349\n"
    "vn -0.577349 -0.577349 0.577349\n"
    "vn -0.577349 -0.577349 -0.577349\n"
    "vn 0.577349 0.577349 -0.577349\n"
    "vn 0.577349 0.577349 0.577349\n"
    "vn -0.577349 0.577349 0.577349\n"
    "vn -0.577349 0.577349 -0.577349\n"
    "g Crate_Cube\n"
    "usemtl Material\n"
    "s off\n"
    "f 1/1/1 2/2/2 3/3/3\n"
    "f 1/4/1 3/5/3 4/6/4\n"
    "f 5/7/5 8/8/8 7/9/7\n"
    "f 5/10/5 7/11/7 6/12/6\n"
    "f 1/13/1 5/14/5 6/15/6\n"
    "f 1/16/1 6/17/6 2/18/2\n"
    "f 2/19/2 6/1/6 7/2/7\n"
    "f 2/3/2 7/4/7 3/5/3\n"
    "f 3/6/3 7/7/7 8/8/8\n"
    "f 3/9/3 8/10/8 4/11/4\n"
    "f 5/12/5 1/13/1 4/14/4\n"
    "f 5/15/5 4/16/4 8/17/8\n";

// Three positions, texture coordinates and one normal, before the faces of a case.
const QByteArray threeRecords = "v 0 0 0\n"
                                "v 1 0 0\n"
                                "v 0 1 0\n"
                                "vt 0.25 0.5\n"
                                "vt 0.5 0.5\n"
                                "vt 0.5 1\n"
                                "vn 0 0 1\n";
// Positions and texture coordinates take records 1 to 3 in turn while all three corners share
// normal 1, so after `threeRecords` the positions read 0 0 0, 1 0 0, 0 1 0.
const QByteArray oneFace = "f 1/1/1 2/2/1 3/3/1\n";

// Comparing bit patterns tells -0 (0x80000000) from 0 (0x00000000) and shows a difference of one
// unit in the last place, both of which QCOMPARE on floats would let pass.
quint32 bitsOf(float value)
{
    quint32 bits;
    // memcpy copies the representation without breaking the aliasing rules that a pointer cast
    // would.
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// Nine significant digits tell every float apart, so equal texts mean equal lists.
QString listText(const std::vector<float> &values)
{
    QStringList numbers;
    for (float value : values)
        numbers << QString::number(double(value), 'g', 9);
    // An empty list gives an empty text, which is how the cases below express that no corner was
    // built.
    return numbers.join(' ');
}

// Expected lists come from the data tables as QVector. Converting them first sends both sides of a
// comparison through the same formatting.
QString listText(const QVector<float> &values)
{
    return listText(std::vector<float>(values.begin(), values.end()));
}

// Reads `text` from memory; the collision mesh must agree with the corners.
ObjCorners loadText(const QByteArray &text)
{
    QBuffer buffer;
    buffer.setData(text);
    // The buffer must be open before the loader gets it. Without the Text flag, carriage returns
    // reach the loader unchanged.
    buffer.open(QIODevice::ReadOnly);
    ObjCorners corners;
    // The mesh comes back as a raw pointer that the caller has to delete, hence the unique_ptr
    // here and at the other calls.
    const std::unique_ptr<btTriangleMesh> mesh(loadObjMesh(buffer, corners));
    // A null result means that mesh and corners agree; otherwise it is the text of the failure.
    // QFAIL would expand to a bare return, which a function with a return value can't use, so
    // qFail is called directly and the corners are still returned.
    if (const char *difference = objMeshDifference(*mesh, corners))
        QTest::qFail(difference, __FILE__, __LINE__);
    return corners;
}

// Reads `text` through a file of its own, the way the game opens its resources.
ObjCorners loadFile(const QByteArray &text, int *triangles = nullptr)
{
    QTemporaryFile file;
    // The loader opens the file by name through a handle of its own, so bytes still waiting in
    // this object's write buffer would be missing from what it reads. The flush must come before
    // the load.
    if (!file.open() || file.write(text) != text.size() || !file.flush())
        QTest::qFail("could not write the fixture file", __FILE__, __LINE__);
    ObjCorners corners;
    // `file` has to stay alive through this call, because its destructor removes the file from the
    // disk.
    const std::unique_ptr<btTriangleMesh> mesh(loadObjMesh(file.fileName(), corners));
    if (const char *difference = objMeshDifference(*mesh, corners))
        QTest::qFail(difference, __FILE__, __LINE__);
    // Only callers that want the triangle count pass a pointer; the mesh itself is gone when this
    // function returns.
    if (triangles)
        *triangles = mesh->getNumTriangles();
    return corners;
}

} // namespace

// Qt Test runs the private slots one after another. A slot whose name ends in `_data` fills a
// table, and the slot of the same name without the ending runs once for each row, fetching the
// columns by name. Column names and types must therefore match between addColumn and QFETCH.
class ObjLoaderTest : public QObject
{
    Q_OBJECT

private slots:
    void crateGivesThirtySixCornersAndTwelveTriangles();
    void crlfTextReadsAsLfText();
    void lastFaceReadsWithOrWithoutFinalLineFeed_data();
    void lastFaceReadsWithOrWithoutFinalLineFeed();
    void linesThatAreNotRecordsChangeNothing_data();
    void linesThatAreNotRecordsChangeNothing();
    void everyWhiteSpaceCharacterSeparatesTokens_data();
    void everyWhiteSpaceCharacterSeparatesTokens();
    void faceUsesOnlyItsFirstThreeCorners();
    void tokensBeyondTheUsedOnesAreIgnored();
    void texCoordsCarryBiasFormedInDouble_data();
    void texCoordsCarryBiasFormedInDouble();
    void positionAndNormalNumbersReadAsWritten_data();
    void positionAndNormalNumbersReadAsWritten();
    void cornerIndicesReadAsDecimal_data();
    void cornerIndicesReadAsDecimal();
    void cornersAndTrianglesFollowTextOrder();
    void missingOrEmptyFileGivesEmptyModel();
    void longLineReadsAsPiecesOf4095Bytes_data();
    void longLineReadsAsPiecesOf4095Bytes();
    void lineEndsAtItsFirstNulByte();
    void malformedInput_data();
    void malformedInput();
    void numberReadersAgreeWithStringStream_data();
    void numberReadersAgreeWithStringStream();
    void floatReaderAgreesWithStringStreamNearFloatMidpoints();
};

void ObjLoaderTest::crateGivesThirtySixCornersAndTwelveTriangles()
{
    // No mesh has -1 triangles, so a count that was never written would show up in the comparison.
    int triangles = -1;
    const ObjCorners corners = loadFile(crateText, &triangles);
    // Corners are not shared between faces: 12 faces of 3 corners give 36 entries, although the
    // text has only 8 positions.
    QCOMPARE(corners.cornerCount(), 36);
    QCOMPARE(triangles, 12);
    // First and last corner: v1/vt1/vn1 and v8/vt17/vn8.
    QCOMPARE(listText(std::vector<float>(corners.positions.begin(), corners.positions.begin() + 3)),
             QStringLiteral("1 -1 -1"));
    QCOMPARE(listText(std::vector<float>(corners.positions.end() - 3, corners.positions.end())),
             QStringLiteral("-1 1 -1"));
    // The text says 0.577349. Nine digits show the nearest float instead, which is where the
    // trailing 007 comes from.
    QCOMPARE(listText(std::vector<float>(corners.normals.end() - 3, corners.normals.end())),
             QStringLiteral("-0.577349007 0.577349007 -0.577349007"));
}

void ObjLoaderTest::crlfTextReadsAsLfText()
{
    QByteArray crlfText = crateText;
    // `crateText` holds no carriage return of its own, so every line ends in exactly one CR and LF
    // afterwards.
    crlfText.replace("\n", "\r\n");
    const ObjCorners lf = loadFile(crateText);
    const ObjCorners crlf = loadFile(crlfText);
    // Checked before the lists are compared, since two empty models would also be equal.
    QCOMPARE(crlf.cornerCount(), 36);
    QVERIFY(crlf.positions == lf.positions);
    QVERIFY(crlf.texCoords == lf.texCoords);
    QVERIFY(crlf.normals == lf.normals);
}

void ObjLoaderTest::lastFaceReadsWithOrWithoutFinalLineFeed_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("LF") << threeRecords + "f 1/1/1 2/2/1 3/3/1\n";
    // The last line ends at the end of the file instead of at a line feed and must still count as
    // a whole line.
    QTest::newRow("no final LF") << threeRecords + "f 1/1/1 2/2/1 3/3/1";
    QTest::newRow("CRLF") << threeRecords + "f 1/1/1 2/2/1 3/3/1\r\n";
    // The CR is the very last byte and directly follows the last index, so it has to end the
    // corner 3/3/1 without becoming part of it.
    QTest::newRow("CR, no final LF") << threeRecords + "f 1/1/1 2/2/1 3/3/1\r";
}

void ObjLoaderTest::lastFaceReadsWithOrWithoutFinalLineFeed()
{
    QFETCH(QByteArray, text);
    // Goes through a real file, so the row without a line feed meets an actual end of file.
    const ObjCorners corners = loadFile(text);
    QCOMPARE(listText(corners.positions), QStringLiteral("0 0 0 1 0 0 0 1 0"));
}

void ObjLoaderTest::linesThatAreNotRecordsChangeNothing_data()
{
    // Each line goes first, so a line wrongly read as a record would move every index after it.
    QTest::addColumn<QByteArray>("line");
    // The hash is joined to the number here, so the first token is "#112" and not a lone "#".
    QTest::newRow("face count comment") << QByteArray("#112 vertices, 216 faces\n");
    // Holds a complete "v" record after the hash. Were it read, position 1 would be 9 9 9 and the
    // face would give 9 9 9, 0 0 0, 1 0 0.
    QTest::newRow("comment") << QByteArray("# v 9 9 9\n");
    QTest::newRow("mtllib") << QByteArray("mtllib kentta.mtl\n");
    QTest::newRow("object") << QByteArray("o Plane\n");
    QTest::newRow("group") << QByteArray("g Plane_Plane.001\n");
    QTest::newRow("usemtl") << QByteArray("usemtl Material_kentta.png\n");
    QTest::newRow("smoothing") << QByteArray("s 1\n");
    // Keywords are matched with their case and in full: "V" and "vx" are no more a position than
    // "#" is.
    QTest::newRow("upper-case V") << QByteArray("V 9 9 9\n");
    QTest::newRow("vx") << QByteArray("vx 9 9 9\n");
    QTest::newRow("upper-case VT") << QByteArray("VT 0.9 0.9\n");
    QTest::newRow("vtx") << QByteArray("vtx 0.9 0.9\n");
    QTest::newRow("vnn") << QByteArray("vnn 9 9 9\n");
    QTest::newRow("fa") << QByteArray("fa 1/1/1 2/2/1 3/3/1\n");
    QTest::newRow("upper-case F") << QByteArray("F 1/1/1 2/2/1 3/3/1\n");
    // Only the first token of a line can be a keyword, so the "v" in second place means nothing.
    QTest::newRow("keyword not first") << QByteArray("x v 9 9 9\n");
    QTest::newRow("empty line") << QByteArray("\n");
    // A line of nothing but white space has no first token at all, and the loader has to cope with
    // that as well.
    QTest::newRow("blanks and CR") << QByteArray("   \r\n");
    QTest::newRow("CR only") << QByteArray("\r\n");
    QTest::newRow("all white space") << QByteArray(" \t\v\f\r\n");
}

void ObjLoaderTest::linesThatAreNotRecordsChangeNothing()
{
    QFETCH(QByteArray, line);
    const ObjCorners plain = loadText(threeRecords + oneFace);
    // The copies after the records are there for the face-like rows. Before the records such a
    // face would name nothing and be dropped anyway; the second and third copy would each add
    // three corners, giving 9 instead of 3.
    const ObjCorners withLine = loadText(line + threeRecords + line + oneFace + line);
    QCOMPARE(withLine.cornerCount(), 3);
    QVERIFY(withLine.positions == plain.positions);
    QVERIFY(withLine.texCoords == plain.texCoords);
    QVERIFY(withLine.normals == plain.normals);
}

void ObjLoaderTest::everyWhiteSpaceCharacterSeparatesTokens_data()
{
    QTest::addColumn<char>("separator");
    QTest::newRow("blank") << ' ';
    QTest::newRow("tab") << '\t';
    QTest::newRow("carriage return") << '\r';
    QTest::newRow("vertical tab") << '\v';
    QTest::newRow("form feed") << '\f';
}

void ObjLoaderTest::everyWhiteSpaceCharacterSeparatesTokens()
{
    QFETCH(char, separator);
    QByteArray text = threeRecords + oneFace;
    // Each blank becomes two separators, so a run of them must count as a single gap: "v 0 0 0"
    // turns into "v", two tabs, "0" and so on. Line feeds stay, as they end lines.
    text.replace(' ', QByteArray(2, separator));
    QCOMPARE(listText(loadText(text).positions), QStringLiteral("0 0 0 1 0 0 0 1 0"));
}

void ObjLoaderTest::faceUsesOnlyItsFirstThreeCorners()
{
    // The fourth corner names records that exist, so nothing but its place in the line keeps it
    // out. A face of four corners gives one triangle, not two.
    const ObjCorners corners =
        loadText("v 1 0 0\nv 2 0 0\nv 3 0 0\nv 4 0 0\n"
                 "vt 0.1 0\nvt 0.2 0\nvt 0.3 0\nvt 0.4 0\n"
                 "vn 1 0 0\nvn 2 0 0\nvn 3 0 0\nvn 4 0 0\n"
                 "f 1/1/1 2/2/2 3/3/3 4/4/4\r\n");
    QCOMPARE(listText(corners.positions), QStringLiteral("1 0 0 2 0 0 3 0 0"));
    // The normals 2 0 0 and 3 0 0 come out at their written length; the loader does not normalise
    // them.
    QCOMPARE(listText(corners.normals), QStringLiteral("1 0 0 2 0 0 3 0 0"));
    // There are two floats for each corner, so index 4 is the u of the third one. Records 2 and 4
    // would give 0.2 and 0.4 here.
    QCOMPARE(corners.texCoords[4], float(double(0.3f) + 1e-8));
}

void ObjLoaderTest::tokensBeyondTheUsedOnesAreIgnored()
{
    // The extra corner 9/9/9 names no record. It stands after the three that are used, so it must
    // not cost the face, unlike a bad index among the first three.
    const ObjCorners corners = loadText("v 0 0 0 1\nv 1 0 0 junk\nv 0 1 0 0.5 7\n"
                                        "vt 0.25 0.5 0.75\nvn 0 0 1 2\n"
                                        "f 1/1/1/9 2/1/1/x/y 3/1/1 9/9/9 junk\n");
    QCOMPARE(listText(corners.positions), QStringLiteral("0 0 0 1 0 0 0 1 0"));
    QCOMPARE(listText(corners.normals), QStringLiteral("0 0 1 0 0 1 0 0 1"));
}

// Both coordinates come out with 1e-8 added. It shows near zero but is lost at 0.5, where the next
// float is about 6e-8 away and the sum rounds back to 0.5.
void ObjLoaderTest::texCoordsCarryBiasFormedInDouble_data()
{
    QTest::addColumn<QByteArray>("record");
    QTest::addColumn<float>("u");
    QTest::addColumn<float>("v");
    QTest::newRow("zero") << QByteArray("vt 0 0") << 1e-8f << 1e-8f;
    QTest::newRow("exporter zero") << QByteArray("vt 0.0000000e+0 0.0000000e+0") << 1e-8f << 1e-8f;
    // Too small a change to show at these magnitudes.
    QTest::newRow("half and one") << QByteArray("vt 0.5 1") << 0.5f << 1.0f;
    // 7.45196083e-09 is 0x1.000c24p-27; summed in float it would round to 0x1.2bd288p-26.
    QTest::newRow("sum in double") << QByteArray("vt 7.45196083e-09 0") << 0x1.2bd28ap-26f
                                   << 1e-8f;
}

void ObjLoaderTest::texCoordsCarryBiasFormedInDouble()
{
    QFETCH(QByteArray, record);
    QFETCH(float, u);
    QFETCH(float, v);
    // One record of each kind is enough, because a face may name the same one three times. The
    // triangle has no area and is kept all the same.
    const ObjCorners corners = loadText("v 0 0 0\n" + record + "\nvn 0 0 1\nf 1/1/1 1/1/1 1/1/1\n");
    // Three corners with two coordinates each. If the face had been dropped, the indexing below
    // would run past the end of an empty list.
    QCOMPARE(corners.texCoords.size(), size_t(6));
    // The two candidate sums in the last row differ only in their final bits, so an approximate
    // comparison could not tell them apart.
    QCOMPARE(bitsOf(corners.texCoords[0]), bitsOf(u));
    QCOMPARE(bitsOf(corners.texCoords[1]), bitsOf(v));
}

void ObjLoaderTest::positionAndNormalNumbersReadAsWritten_data()
{
    QTest::addColumn<QByteArray>("number");
    QTest::addColumn<float>("value");
    QTest::newRow("exporter negative") << QByteArray("-1.2669704e-2") << -1.2669704e-2f;
    QTest::newRow("exporter sixty thousandths") << QByteArray("-6.0000000e-2") << -6.0000000e-2f;
    QTest::newRow("exporter zero") << QByteArray("0.0000000e+0") << 0.0f;
    // The sign of a zero must survive, which only the bit comparison in the test can see.
    QTest::newRow("negative zero") << QByteArray("-0") << -0.0f;
    QTest::newRow("plus sign") << QByteArray("+2.5") << 2.5f;
    QTest::newRow("upper-case exponent") << QByteArray("1E3") << 1000.0f;
    QTest::newRow("no integer part") << QByteArray(".75") << 0.75f;
    QTest::newRow("no fraction digits") << QByteArray("5.") << 5.0f;
    // Reading stops at the first character that can't continue the number, and what is left of the
    // token is ignored.
    QTest::newRow("number then letters") << QByteArray("1.5abc") << 1.5f;
    QTest::newRow("hex reads its zero") << QByteArray("0x10") << 0.0f;
    // A number too small for a float reads as zero and the record stays good. One too large makes
    // the record bad, as the 1e39 case in `malformedInput_data` shows.
    QTest::newRow("below every float") << QByteArray("1e-50") << 0.0f;
    // The smallest float above zero, 2 to the power -149, is about 1.4e-45 and is the nearest one
    // to 1e-45.
    QTest::newRow("denormal") << QByteArray("1e-45") << 0x1p-149f;
    QTest::newRow("not normalised") << QByteArray("3") << 3.0f;
}

void ObjLoaderTest::positionAndNormalNumbersReadAsWritten()
{
    QFETCH(QByteArray, number);
    QFETCH(float, value);
    // The number under test is the y of the position and the x of the normal, hence `positions[1]`
    // and `normals[0]` below.
    const ObjCorners corners = loadText("v 0 " + number + " 0\nvt 0 0\nvn " + number
                                        + " 0 0\nf 1/1/1 1/1/1 1/1/1\n");
    QCOMPARE(corners.cornerCount(), 3);
    QCOMPARE(bitsOf(corners.positions[1]), bitsOf(value));
    QCOMPARE(bitsOf(corners.normals[0]), bitsOf(value));
}

void ObjLoaderTest::cornerIndicesReadAsDecimal_data()
{
    // The position index read from the first corner; 0 names no record, so no face.
    QTest::addColumn<QByteArray>("corner");
    QTest::addColumn<int>("index");
    QTest::newRow("plain") << QByteArray("7/1/1") << 7;
    // Read as octal this would be 8. Position 8 exists too, so the mistake would show as x = 8
    // instead of as a missing face.
    QTest::newRow("leading zero is not octal") << QByteArray("010/1/1") << 10;
    QTest::newRow("plus sign") << QByteArray("+2/1/1") << 2;
    QTest::newRow("digits then letters") << QByteArray("3x/1/1") << 3;
    // The index ends at the point, and the ".9" before the slash is skipped without spoiling the
    // corner.
    QTest::newRow("decimal point ends the index") << QByteArray("6.9/1/1") << 6;
    QTest::newRow("hex reads its zero") << QByteArray("0x5/1/1") << 0;
    QTest::newRow("fourth field") << QByteArray("4/1/1/2") << 4;
    QTest::newRow("trailing slash") << QByteArray("5/1/1/") << 5;
}

void ObjLoaderTest::cornerIndicesReadAsDecimal()
{
    QFETCH(QByteArray, corner);
    QFETCH(int, index);
    // Record i is at x = i.
    QByteArray text;
    // Ten positions cover every index in the table, the 10 of "010" included.
    for (int i = 1; i <= 10; ++i)
        text += "v " + QByteArray::number(i) + " 0 0\n";
    const ObjCorners corners = loadText(text + "vt 0 0\nvn 0 0 1\nf " + corner + " 1/1/1 1/1/1\n");
    // An index of 0 drops the whole face, so the two good corners after it vanish as well and the
    // count is 0, not 2.
    QCOMPARE(corners.cornerCount(), index > 0 ? 3 : 0);
    if (index > 0)
        QCOMPARE(listText(corners.positions),
                 QStringLiteral("%1 0 0 1 0 0 1 0 0").arg(index));
}

void ObjLoaderTest::cornersAndTrianglesFollowTextOrder()
{
    QBuffer buffer;
    // The second face mixes its indices: 4/4/2 takes position 2 2 2, texture coordinate 0.75 0.75
    // and normal 0 1 0. Fields read in the wrong order would put other values into the lists.
    buffer.setData(threeRecords + "vt 0.75 0.75\nvn 0 1 0\nv 2 2 2\n"
                   "f 2/2/1 3/3/1 1/1/1\nf 4/4/2 1/1/1 2/2/2\n");
    buffer.open(QIODevice::ReadOnly);
    ObjCorners corners;
    const std::unique_ptr<btTriangleMesh> mesh(loadObjMesh(buffer, corners));
    QCOMPARE(listText(corners.positions), QStringLiteral("1 0 0 0 1 0 0 0 0 2 2 2 0 0 0 1 0 0"));
    // The bias of 1e-8 doesn't show in these texts. The smallest value is 0.25, where half the
    // step to the next float is about 1.5e-8, so each sum rounds back to the written number.
    QCOMPARE(listText(corners.texCoords),
             QStringLiteral("0.5 0.5 0.5 1 0.25 0.5 0.75 0.75 0.25 0.5 0.5 0.5"));
    QCOMPARE(listText(corners.normals), QStringLiteral("0 0 1 0 0 1 0 0 1 0 1 0 0 0 1 0 1 0"));
    QCOMPARE(mesh->getNumTriangles(), 2);
    const char *difference = objMeshDifference(*mesh, corners);
    QVERIFY2(!difference, difference);
}

void ObjLoaderTest::missingOrEmptyFileGivesEmptyModel()
{
    const QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QTemporaryFile empty;
    // Opening creates the file on disk and gives it its name, so the loader finds a file that
    // exists and holds no bytes.
    QVERIFY(empty.open());
    // Three ways to have nothing to read: a name in a fresh directory where no file was made, a
    // file of zero length, and a path in Qt's resource system.
    for (const QString &path : {dir.filePath("kentta4.obj"), empty.fileName(),
                                QStringLiteral(":/textures/kentta4.obj")}) {
        // Lists left from an earlier model must not survive.
        ObjCorners corners = loadText(threeRecords + oneFace);
        QCOMPARE(corners.cornerCount(), 3);
        const std::unique_ptr<btTriangleMesh> mesh(loadObjMesh(path, corners));
        // Even when there is nothing to read the result is a mesh with no triangles, not null, so
        // callers can use it without a check.
        QVERIFY(mesh);
        QCOMPARE(mesh->getNumTriangles(), 0);
        QCOMPARE(corners.cornerCount(), 0);
        // All three lists are looked at, because the corner count is a single number and could not
        // reveal leftovers in each of them.
        QVERIFY(corners.positions.empty() && corners.texCoords.empty() && corners.normals.empty());
    }
}

void ObjLoaderTest::longLineReadsAsPiecesOf4095Bytes_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QString>("positions");

    // A 5000-byte line: 4095 bytes of comment, then a record that is read as a line of its own.
    QByteArray commentThenRecord = '#' + QByteArray(4094, 'x') + "v 4 5 6";
    // The comment and the record take 4095 + 7 = 4102 bytes, so 897 blanks and the line feed bring
    // the line to 5000. The second piece then starts exactly at the "v".
    commentThenRecord += QByteArray(4999 - commentThenRecord.size(), ' ') + '\n';
    QTest::newRow("record after 4095 bytes of comment")
        << commentThenRecord << QStringLiteral("4 5 6 4 5 6 4 5 6");

    // A record whose last number is its 4095th byte fits in the first piece...
    QByteArray fits = "v 4 5" + QByteArray(4094 - 5, ' ') + "6";
    // "v 4 5" is 5 bytes and 4089 blanks follow, so the "6" is byte 4095. What remains for the
    // second piece is white space, which changes nothing. With one blank in front, the "6" becomes
    // byte 4096 and opens a piece whose first token is no keyword.
    QTest::newRow("third number ends the first piece")
        << fits + "    \n" << QStringLiteral("4 5 6 4 5 6 4 5 6");
    // ...one byte later it starts the second, and the record is short of a number.
    QTest::newRow("third number starts the second piece")
        << ' ' + fits + "    \n" << QString();
}

void ObjLoaderTest::longLineReadsAsPiecesOf4095Bytes()
{
    QFETCH(QByteArray, line);
    QFETCH(QString, positions);
    // The long line supplies the only position. If its record is short of a number, position 1 is
    // bad, the face naming it is dropped and the list is empty.
    const ObjCorners corners = loadFile(line + "vt 0 0\nvn 0 0 1\nf 1/1/1 1/1/1 1/1/1\r\n");
    QCOMPARE(listText(corners.positions), positions);
}

void ObjLoaderTest::lineEndsAtItsFirstNulByte()
{
    // What follows a NUL up to the line feed is not part of the line; the next line is.
    const QByteArray nul(1, '\0');
    // The second "v" is cut to two numbers and becomes a bad record that still takes slot 2. The
    // third has its three numbers before the NUL and stays good, so the last face can name it as
    // 3.
    const ObjCorners corners = loadText("v 1 0 0\n"
                                        "v 2 0" + nul + " 0\n"
                                        "v 3 0 0" + nul + "junk\n"
                                        "vt 0 0\nvn 0 0 1\n"
                                        "f 1/1/1 1/1/1 1/1/1" + nul + " junk\n"
                                        "f 2/1/1 1/1/1 1/1/1\n"
                                        "f 1/1/1 1/1/1" + nul + " 1/1/1\n"
                                        "f 3/1/1 1/1/1 1/1/1\n");
    // Faces one and four remain. The second names the bad position 2, and the third has only two
    // corners before its NUL.
    QCOMPARE(listText(corners.positions), QStringLiteral("1 0 0 1 0 0 1 0 0 3 0 0 1 0 0 1 0 0"));
}

void ObjLoaderTest::malformedInput_data()
{
    // Each case follows `threeRecords` (3 "v", 3 "vt", 1 "vn"); the expected corner positions.
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QVector<float>>("positions");
    const QVector<float> none;
    const QVector<float> good = {0, 0, 0, 1, 0, 0, 0, 1, 0};

    // The first face fails on position 9 and the last on normal 0. Each is dropped whole,
    // including its valid corners, and neither disturbs the face in between.
    QTest::newRow("bad_face_between_good_ones")
        << "f 1/1/1 2/2/1 9/3/1\n" + oneFace + "f 1/1/1 2/2/1 3/3/0\n" << good;
    QTest::newRow("out_of_range_position_index") << QByteArray("f 1/1/1 2/2/1 4/3/1\n") << none;
    QTest::newRow("out_of_range_texcoord_index") << QByteArray("f 1/1/1 2/4/1 3/3/1\n") << none;
    QTest::newRow("out_of_range_normal_index") << QByteArray("f 1/1/1 2/2/2 3/3/1\n") << none;
    // Records are counted from 1, so 0 is outside the range just as 4 is with three positions.
    QTest::newRow("zero_index") << QByteArray("f 0/1/1 2/2/1 3/3/1\n") << none;
    // The OBJ format lets negative indices count back from the latest record. This loader does not
    // resolve them and drops the face.
    QTest::newRow("negative_index") << QByteArray("f -1/1/1 2/2/1 3/3/1\n") << none;
    // 4294967297 is 2 to the power 32 plus 1. Cut to 32 bits it would become 1, a valid index, so
    // it must be refused and not wrapped.
    QTest::newRow("index_beyond_int") << QByteArray("f 1/4294967297/1 2/2/1 3/3/1\n") << none;
    // Indices are checked against the records read so far. Position 4 does come, but only after
    // the face that names it.
    QTest::newRow("index_of_a_later_record")
        << QByteArray("f 4/1/1 2/2/1 3/3/1\nv 5 5 5\n") << none;
    QTest::newRow("face_of_two_corners") << QByteArray("f 1/1/1 2/2/1\n") << none;
    QTest::newRow("face_without_corners") << QByteArray("f\n") << none;
    QTest::newRow("corner_without_texcoord") << QByteArray("f 1//1 2/2/1 3/3/1\n") << none;
    QTest::newRow("corner_of_two_fields") << QByteArray("f 1/1/1 2/2 1/1/1\n") << none;
    QTest::newRow("corner_of_one_field") << QByteArray("f 1/1/1 2/2/1 3\n") << none;
    QTest::newRow("corner_with_empty_normal") << QByteArray("f 1/1/1 2/2/ 3/3/1\n") << none;
    QTest::newRow("corner_with_empty_position") << QByteArray("f /1/1 2/2/1 3/3/1\n") << none;
    QTest::newRow("corner_field_not_a_number") << QByteArray("f 1/a/1 2/2/1 3/3/1\n") << none;

    // A bad record keeps its slot: the face that names it goes, later indices still hold.
    const QVector<float> fifth = {5, 5, 5, 0, 0, 0, 0, 0, 0};
    // `threeRecords` fills slots 1 to 3, so the bad record is 4 and "v 5 5 5" is 5. Only the
    // second face survives, as 5 5 5, 0 0 0, 0 0 0. Without the kept slot, 5 5 5 would be number 4
    // and the first face would survive in its place.
    const QByteArray usesFourthThenFifth = "f 4/1/1 2/2/1 3/3/1\nf 5/1/1 1/1/1 1/1/1\n";
    QTest::newRow("position_number_does_not_read")
        << "v 1 x 3\nv 5 5 5\n" + usesFourthThenFifth << fifth;
    QTest::newRow("position_of_two_numbers") << "v 1 2\nv 5 5 5\n" + usesFourthThenFifth << fifth;
    QTest::newRow("position_beyond_float_range")
        << "v 1e39 0 0\nv 5 5 5\n" + usesFourthThenFifth << fifth;
    // An exponent without digits makes the number fail altogether; it is not read as 1.
    QTest::newRow("position_exponent_without_digits")
        << "v 1e 0 0\nv 5 5 5\n" + usesFourthThenFifth << fifth;
    QTest::newRow("position_inf") << "v inf 0 0\nv 5 5 5\n" + usesFourthThenFifth << fifth;
    QTest::newRow("position_nan") << "v nan 0 0\nv 5 5 5\n" + usesFourthThenFifth << fifth;
    // The face naming the bad slot 4 lists its corners in reverse, so if it were kept, the
    // positions would start with 0 1 0 and differ from `good`.
    QTest::newRow("texcoord_of_one_number")
        << QByteArray("vt 0.5\nvt 0 0\nf 3/4/1 2/2/1 1/1/1\nf 1/5/1 2/2/1 3/3/1\n") << good;
    QTest::newRow("normal_of_two_numbers")
        << QByteArray("vn 0 1\nvn 0 1 0\nf 3/1/2 2/2/1 1/1/1\nf 1/1/3 2/2/1 3/3/1\n") << good;
    // Bare keywords count as bad records at the end of each list. They leave records 1 to 3 alone,
    // so a face that names only those is unaffected.
    QTest::newRow("keyword_alone") << QByteArray("v\nvt\nvn\nf 1/1/1 2/2/1 3/3/1\n") << good;
}

void ObjLoaderTest::malformedInput()
{
    QFETCH(QByteArray, text);
    QFETCH(QVector<float>, positions);
    const ObjCorners corners = loadText(threeRecords + text);
    QCOMPARE(listText(corners.positions), listText(positions));
}

void ObjLoaderTest::numberReadersAgreeWithStringStream_data()
{
    QTest::addColumn<QByteArray>("token");
    // The table holds no expected values: the standard stream works them out in the test. Each
    // token is also the name of its row, so a failure shows which text it was.
    for (const char *token :
         {"0", "-0", "+0", "1", "+3", "-7", "3x", "010", "007", "0x5", "0x1p3", "1.5abc", ".5",
          "-.5", "5.", ".", "-", "+", "+-3", "-+3", "e5", ".e1", "1e", "1e+", "1e-", "1ex", "0e",
          "1e5", "1E5", "1e+5", "1e5e3", "1.2.3", "1e5.5", "00012.5", "-1.2669704e-2",
          "-6.0000000e-2", "0.0000000e+0", "inf", "-inf", "nan", "infinity", "3.4028235e38",
          "3.4028236e38", "-3.4028236e38", "1e39", "1e-40", "1e-45", "7e-46", "-7e-46", "1e-50",
          "1e-99999999999", "1e99999999999", "0.000000000000000000000000000000000000000000000001",
          "123456789012345678901234567890", "2147483647", "2147483648", "-2147483648",
          "-2147483649", "99999999999999999999", "4/75/4", "1,5", "\xb2", "1\xb2",
          // Around the exact double path: 17 and 18 significant digits, 2^53, 10^22, exact
          // float midpoints, and decimals just off a midpoint whose double lands on it.
          "12345678901234567", "123456789012345678", "9007199254740992", "9007199254740993e-5",
          "1e22", "1e23", "1e-22", "1e-23", "0.000000000000000000000000000000000000000012",
          "1.00000005960464477539062500", "1.000000059604644775390625001", "1.0000000596046448",
          "1.0000000596046447", "2.280011980232213e+21", "6.908791483613053e+18",
          "3.97042261079776e+23", "18446744073709551617", "16777217",
          "33554435", "3.4028235677973366e38"}) {
        QTest::newRow(token) << QByteArray(token);
    }
}

void ObjLoaderTest::numberReadersAgreeWithStringStream()
{
    // Same success, same value and, where the stream reads, the same end of the number.
    QFETCH(QByteArray, token);
    const char *begin = token.constData();
    const char *end = begin + token.size();
    // Asks the buffer for its position, because tellg gives -1 once the stream has met its end.
    // That happens with a token like "1e5", which is a number up to its last character.
    auto streamStop = [](std::istringstream &stream) {
        return qint64(stream.rdbuf()->pubseekoff(0, std::ios_base::cur, std::ios_base::in));
    };

    std::istringstream floatStream(token.toStdString());
    float streamFloat = 0.0f;
    floatStream >> streamFloat;
    // A start value that no token stands for. The reader must leave it alone on failure, whereas
    // the stream stores a value of its own even then, so the two can't simply be compared.
    float ownFloat = 42.0f;
    // The reader returns the place just past the number, or null when there is none.
    const char *floatEnd = readObjFloat(begin, end, ownFloat);
    QCOMPARE(floatEnd != nullptr, !floatStream.fail());
    QCOMPARE(bitsOf(ownFloat), bitsOf(floatEnd ? streamFloat : 42.0f));
    if (floatEnd)
        QCOMPARE(qint64(floatEnd - begin), streamStop(floatStream));

    std::istringstream intStream(token.toStdString());
    int streamInt = 0;
    // Decimal is fixed so that "010" means 10 and "0x5" stops after its zero, as corner indices
    // are read.
    intStream >> std::dec >> streamInt;
    int ownInt = 42;
    const char *intEnd = readObjInt(begin, end, ownInt);
    QCOMPARE(intEnd != nullptr, !intStream.fail());
    // For 2147483648, one more than an int holds, both sides must fail and `ownInt` must still be
    // 42.
    QCOMPARE(ownInt, intEnd ? streamInt : 42);
    if (intEnd)
        QCOMPARE(qint64(intEnd - begin), streamStop(intStream));
}

void ObjLoaderTest::floatReaderAgreesWithStringStreamNearFloatMidpoints()
{
    // Decimals of 6 to 17 digits written from the points halfway between neighbouring floats,
    // and one unit of their last digit either side: where rounding to double first and then
    // to float can go wrong. The generator is fixed, so every run reads the same numbers.
    quint64 state = 0x9e3779b97f4a7c15u;
    // A xorshift generator. Its state must not be zero, since shifting and combining zero gives
    // zero for ever.
    auto next = [&state] {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    };
    int disagreements = 0;
    QByteArray firstDisagreement;
    for (int i = 0; i < 20000; ++i) {
        const quint64 random = next();
        // The significand is a whole number from 2^23 to 2^24 - 1, which a float holds exactly,
        // and the exponent runs from -80 to 39. That gives normal floats from 2^-57 to just below
        // 2^63.
        const float low = std::ldexp(float((1u << 23) + (random & 0x7fffffu)),
                                     int((random >> 23) % 120) - 80);
        // The midpoint of two neighbouring floats needs one bit more than a float has. A double
        // has room for it, so the value is exact before it is printed.
        const double midpoint = (double(low) + double(std::nextafter(low, 1e30f))) / 2;
        const int digits = 6 + int((random >> 40) % 12);
        char text[64];
        // The precision counts the digits after the point, so one less than `digits` gives that
        // many significant digits in all.
        std::snprintf(text, sizeof text, "%.*e", digits - 1, midpoint);
        for (int step = -1; step <= 1; ++step) {
            QByteArray number(text);
            const int last = number.indexOf('e') - 1;
            // A last digit of 9 can't go up, nor a 0 down, without a carry. In those cases the
            // number stays as it was and is simply tried again.
            if (step != 0 && number[last] - '0' + step >= 0 && number[last] - '0' + step <= 9)
                number[last] = char(number[last] + step);
            std::istringstream stream(number.toStdString());
            float streamValue = 0.0f;
            stream >> streamValue;
            float ownValue = 0.0f;
            const bool read = readObjFloat(number.constBegin(), number.constEnd(), ownValue);
            if (read != !stream.fail() || bitsOf(ownValue) != bitsOf(streamValue)) {
                // Counts every disagreement but keeps the text of the first only.
                if (disagreements++ == 0)
                    firstDisagreement = number;
            }
        }
    }
    // Compared before the count, so that a failure prints a number with which it can be
    // reproduced.
    QCOMPARE(firstDisagreement, QByteArray());
    QCOMPARE(disagreements, 0);
}

// Supplies main() with a QCoreApplication, so no display is needed. The class is declared in a
// .cpp file, which is why its moc output has to be included after it.
QTEST_GUILESS_MAIN(ObjLoaderTest)
#include "test_objloader.moc"
