// Where the sounds are played from: the fixed folder of the handset's install first, then
// the installed data folder, and the fixed path again for a file in neither, so that its
// error reads as it always did.
#include "sound/soundfiles.h"

#include <QtTest>

#include <string>

class SoundFilesTest : public QObject
{
    Q_OBJECT

private slots:
    void firstFolderHoldingTheFileWins_data();
    void firstFolderHoldingTheFileWins();
    void noFoldersLeavesTheBareName();
    void fileInNeitherPlaceKeepsTheFixedPath();
};

void SoundFilesTest::firstFolderHoldingTheFileWins_data()
{
    // What each folder holds under the sound's name: "" nothing, "file" a sound (even an
    // empty one, as a broken copy is still where the player put it), "folder" a folder.
    QTest::addColumn<QString>("inFixed");
    QTest::addColumn<QString>("inData");
    QTest::addColumn<QString>("played");
    QTest::newRow("only the fixed folder") << "file" << "" << "fixed";
    QTest::newRow("both folders") << "file" << "file" << "fixed";
    QTest::newRow("only the data folder") << "" << "file" << "data";
    QTest::newRow("neither") << "" << "" << "fixed";
    QTest::newRow("a folder of that name in the fixed one") << "folder" << "file" << "data";
    QTest::newRow("an empty file in the fixed one") << "empty" << "file" << "fixed";
}

static void place(const QString &folder, const QString &what)
{
    const QString path = folder + QStringLiteral("/engine.mp3");
    if (what == QLatin1String("folder")) {
        QVERIFY(QDir().mkpath(path));
    } else if (!what.isEmpty()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        if (what == QLatin1String("file"))
            file.write("ID3");
    }
}

void SoundFilesTest::firstFolderHoldingTheFileWins()
{
    QFETCH(QString, inFixed);
    QFETCH(QString, inData);
    QFETCH(QString, played);
    QTemporaryDir fixed;
    QTemporaryDir data;
    QVERIFY(fixed.isValid() && data.isValid());
    place(fixed.path(), inFixed);
    place(data.path(), inData);

    const std::string path = soundFileIn({fixed.path().toStdString(), data.path().toStdString()},
                                         "engine.mp3");
    const QString expected = (played == QLatin1String("fixed") ? fixed.path() : data.path())
                             + QStringLiteral("/engine.mp3");
    QCOMPARE(QString::fromStdString(path), expected);
}

void SoundFilesTest::noFoldersLeavesTheBareName()
{
    QCOMPARE(soundFileIn({}, "engine.mp3"), std::string("engine.mp3"));
}

void SoundFilesTest::fileInNeitherPlaceKeepsTheFixedPath()
{
    QCOMPARE(QString::fromUtf8(installedSoundFile("no-such-sound.mp3")),
             QStringLiteral("/opt/tarvola/no-such-sound.mp3"));
}

QTEST_GUILESS_MAIN(SoundFilesTest)
#include "test_soundfiles.moc"
