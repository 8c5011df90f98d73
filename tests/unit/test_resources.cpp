// The resource bundle is registered by a static initialiser, so the game's meshes and
// pictures are there before main runs: this test checks them before it creates any
// application object, the way the game's first line would see them.
#include "gfx/objloader.h"

#include <QDir>
#include <QFile>
#include <QApplication>
#include <QImage>
#include <QtTest>

#include <btBulletCollisionCommon.h>

#include <cstdio>

namespace {

// Both lists serve the check before main and the exact listing test, so a file added to :/textures
// or taken out of it has to be changed here too.
const char *const bundledMeshes[] = {
    ":/textures/kentta.obj", ":/textures/kentta2.obj", ":/textures/kentta3.obj",
    ":/textures/truck.obj",  ":/textures/rengas.obj",  ":/textures/cube.obj",
};
const char *const bundledPictures[] = {
    ":/textures/kentta.png", ":/textures/kentta2.png", ":/textures/kentta3.png",
    ":/textures/kori.png",   ":/textures/rengas.png",  ":/textures/cube.png",
    ":/textures/menuback.png",
};

// What the bundle looked like before the application object existed.
QStringList failuresBeforeApplication;

// Runs outside QTest::qExec, where no test function is there to report a failure, so it gathers
// messages for everyFileIsThereBeforeMain to read later.
void checkBundleBeforeApplication()
{
    for (const char *path : bundledMeshes) {
        QFile file(QString::fromLatin1(path));
        // An entry that opens but holds no bytes counts as a failure too, under the same message.
        if (!file.open(QIODevice::ReadOnly) || file.size() == 0)
            failuresBeforeApplication << QStringLiteral("%1 does not open").arg(path);
    }
    for (const char *path : bundledPictures) {
        QImage picture;
        // Loading decodes the picture, so damaged data fails here as well as a missing file.
        if (!picture.load(QString::fromLatin1(path)))
            failuresBeforeApplication << QStringLiteral("%1 does not load").arg(path);
    }
}

} // namespace

class ResourceBundleTest : public QObject {
    Q_OBJECT

private slots:
    void everyFileIsThereBeforeMain()
    {
        // Joins the messages, so one run names all the files that failed.
        QVERIFY2(failuresBeforeApplication.isEmpty(),
                 qPrintable(failuresBeforeApplication.join(QStringLiteral("; "))));
    }

    void theBundleHoldsExactlyTheThirteenFiles()
    {
        QStringList expected;
        // The prefix ":/textures/" is 11 characters long, so ":/textures/truck.obj" becomes
        // "truck.obj", the bare form entryList returns.
        for (const char *path : bundledMeshes)
            expected << QString::fromLatin1(path).mid(11);
        for (const char *path : bundledPictures)
            expected << QString::fromLatin1(path).mid(11);
        // The comparison goes by position, so the expected names are sorted to match the listing's
        // order by name.
        expected.sort();
        QStringList listed = QDir(QStringLiteral(":/textures")).entryList(QDir::Files, QDir::Name);
        QCOMPARE(listed, expected);
    }

    void pathsOutsideTheBundleDoNotOpen_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("another track") << QStringLiteral(":/textures/kentta4.obj");
        QTest::newRow("the material file the meshes name") << QStringLiteral(":/textures/kentta.mtl");
        QTest::newRow("another extension") << QStringLiteral(":/textures/menuback.jpg");
        QTest::newRow("case matters") << QStringLiteral(":/textures/Cube.obj");
        QTest::newRow("outside the directory") << QStringLiteral(":/cube.obj");
    }

    void pathsOutsideTheBundleDoNotOpen()
    {
        QFETCH(QString, path);
        QFile file(path);
        QVERIFY(!file.open(QIODevice::ReadOnly));
        // The loader then gives a model without vertices.
        ObjCorners corners;
        // A path that does not open must still yield a mesh object, empty rather than null: its
        // triangles are counted directly, and the test deletes it.
        btTriangleMesh *mesh = loadObjMesh(path, corners);
        QCOMPARE(corners.cornerCount(), 0);
        QCOMPARE(mesh->getNumTriangles(), 0);
        delete mesh;
    }
};

int main(int argc, char *argv[])
{
    // Has to stay ahead of the QApplication line, or the check no longer shows what is there
    // without an application object.
    checkBundleBeforeApplication();
    QApplication application(argc, argv);
    ResourceBundleTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_resources.moc"
