// The menu music: built with the menu, started by its Music box, paused and resumed in
// place, looping without end, reporting a missing file once, and released with the menu.
#include "musicmenu.h"
#include "soundcheck.h"

#include "ui/carsettingswidget.h"
#include "ui/mainwidget.h"

#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

const char *const committedMusic = SOUNDS_DIR "/gamemusic.mp3";

} // namespace

class MusicTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void menuBuildsTheMusicAndStartsItUnshown();
    void shownMenuDrawsBeforeTheMusicIsBuilt();
    void uncheckedThenCheckedResumesWhereItPaused();
    void shortFileLoopsWithoutEnd_data();
    void shortFileLoopsWithoutEnd();
    void missingFileIsReportedOncePerErrorAndTheMenuWorks();
    void decoderReachesEverySinkThroughTheConverter_data();
    void decoderReachesEverySinkThroughTheConverter();
    void closingTheMenuReleasesTheMusic();

private:
    QTemporaryDir scratch;
};

void MusicTest::initTestCase()
{
    gst_init(nullptr, nullptr);
    QVERIFY(scratch.isValid());
}

// The game's own menu: its fixed file, elements and their order; a menu never shown asks for
// playing once the event loop runs.
void MusicTest::menuBuildsTheMusicAndStartsItUnshown()
{
    std::unique_ptr<mainWidget> installed(new mainWidget(nullptr));
    QVERIFY(!installed->isVisible());
    QVERIFY(musicBuilt(installed.get()));
    QCOMPARE(targetState(MusicProbe::pipeline(installed.get())), GST_STATE_PLAYING);
    gchar *location = nullptr;
    g_object_get(MusicProbe::source(installed.get()), "location", &location, nullptr);
    // The installed file, from /opt/tarvola or the data folder (see test_soundfiles).
    QCOMPARE(QString::fromUtf8(location), QString::fromUtf8(installedSoundFile("gamemusic.mp3")));
    g_free(location);
    QCOMPARE(QString::fromUtf8(GST_OBJECT_NAME(MusicProbe::pipeline(installed.get()))), QStringLiteral("pipeline"));
    QCOMPARE(rowEndingAt(MusicProbe::sink(installed.get())),
             QStringList({"source", "parse", "decoder", "convert", "sink"}));
    const QStringList factories{factoryOf(MusicProbe::source(installed.get())),
                                factoryOf(MusicProbe::parser(installed.get())),
                                factoryOf(MusicProbe::decoder(installed.get())),
                                factoryOf(MusicProbe::converter(installed.get())),
                                factoryOf(MusicProbe::sink(installed.get()))};
    QCOMPARE(factories, QStringList({"filesrc", "mpegaudioparse", "mpg123audiodec", "audioconvert", "autoaudiosink"}));
    installed.reset();

    // With a file to play the music is heard, still unshown.
    std::unique_ptr<mainWidget> menu(new mainWidget(nullptr, musicFrom(committedMusic)));
    QVERIFY(musicBuilt(menu.get()));
    QCOMPARE(targetState(MusicProbe::pipeline(menu.get())), GST_STATE_PLAYING);
    QVERIFY(settlesIn(MusicProbe::pipeline(menu.get()), GST_STATE_PLAYING));
    QTRY_VERIFY_WITH_TIMEOUT(positionSeconds(MusicProbe::pipeline(menu.get())) > 0.2, 10000);
    QVERIFY(!menu->isVisible());
}

// Shown, the menu's first frame comes before anything of the music; the music is built
// after it and plays.
void MusicTest::shownMenuDrawsBeforeTheMusicIsBuilt()
{
    mainWidget *menu = new mainWidget(nullptr, musicFrom(committedMusic));
    std::unique_ptr<mainWidget> owner(menu);
    struct FirstFrame : QObject
    {
        mainWidget *menu = nullptr;
        bool painted = false;
        bool musicBuiltBefore = false;
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::Paint && !painted) {
                painted = true;
                musicBuiltBefore = MusicProbe::pipeline(menu) != nullptr;
            }
            return false;
        }
    } first;
    first.menu = menu;
    menu->installEventFilter(&first);
    menu->show();
    QVERIFY(QTest::qWaitForWindowExposed(menu));
    QVERIFY(musicBuilt(menu));
    menu->removeEventFilter(&first);
    QVERIFY(first.painted);
    QVERIFY(!first.musicBuiltBefore);
    QVERIFY(settlesIn(MusicProbe::pipeline(menu), GST_STATE_PLAYING));
    QTRY_VERIFY_WITH_TIMEOUT(positionSeconds(MusicProbe::pipeline(menu)) > 0.2, 10000);
}

void MusicTest::uncheckedThenCheckedResumesWhereItPaused()
{
    mainWidget *menu = new mainWidget(nullptr, musicFrom(committedMusic));
    std::unique_ptr<mainWidget> owner(menu);
    menu->show();
    QVERIFY(QTest::qWaitForWindowExposed(menu));
    QVERIFY(musicBuilt(menu));
    QTRY_VERIFY_WITH_TIMEOUT(positionSeconds(MusicProbe::pipeline(menu)) > 1.5, 10000);

    clickMark(menu->musicCheck);
    QCOMPARE(menu->musicCheck->checkState(), Qt::Unchecked);
    QVERIFY(settlesIn(MusicProbe::pipeline(menu), GST_STATE_PAUSED));
    const double paused = positionSeconds(MusicProbe::pipeline(menu));
    QVERIFY2(paused > 1.4, qPrintable(QString::number(paused)));
    QTest::qWait(1000);
    const double held = positionSeconds(MusicProbe::pipeline(menu));
    QVERIFY2(qAbs(held - paused) < 0.05, qPrintable(QString("%1 then %2").arg(paused).arg(held)));

    clickMark(menu->musicCheck);
    QCOMPARE(menu->musicCheck->checkState(), Qt::Checked);
    QVERIFY(settlesIn(MusicProbe::pipeline(menu), GST_STATE_PLAYING));
    const double resumed = positionSeconds(MusicProbe::pipeline(menu));
    qInfo("paused at %.3f s, held %.3f s after 1 s, resumed at %.3f s", paused, held, resumed);
    QVERIFY2(resumed >= paused - 0.05 && resumed < paused + 0.5,
             qPrintable(QString("paused at %1, resumed at %2").arg(paused).arg(resumed)));
    QTRY_VERIFY_WITH_TIMEOUT(positionSeconds(MusicProbe::pipeline(menu)) > resumed + 0.3, 10000);
}

// The rewind at the end of the file is the bus watch's, run by the application's event loop.
void MusicTest::shortFileLoopsWithoutEnd_data()
{
    QTest::addColumn<int>("busyMs");
    QTest::newRow("idle event loop") << 0;
    // Each pass of the loop hands the watch its messages; the end of the file must not wait
    // behind the state and tag messages of the last rewind.
    QTest::newRow("a slow frame in every pass") << 120;
}

void MusicTest::shortFileLoopsWithoutEnd()
{
    QFETCH(int, busyMs);
    const QByteArray path = scratch.filePath(QStringLiteral("second.mp3")).toUtf8();
    QVERIFY(writeShortMp3(QString::fromUtf8(path), 1.0));
    std::unique_ptr<mainWidget> menu(new mainWidget(nullptr, musicFrom(path.constData())));
    QVERIFY(musicBuilt(menu.get()));
    QVERIFY(settlesIn(MusicProbe::pipeline(menu.get()), GST_STATE_PLAYING));
    const QVector<qint64> restarts = restartsWithin(MusicProbe::pipeline(menu.get()), 5000, busyMs);
    qInfo("%s", qPrintable(restartText(restarts)));
    QVERIFY2(restarts.size() >= 3, qPrintable(restartText(restarts)));
    QCOMPARE(targetState(MusicProbe::pipeline(menu.get())), GST_STATE_PLAYING);
}

void MusicTest::missingFileIsReportedOncePerErrorAndTheMenuWorks()
{
    const QByteArray missing = scratch.filePath(QStringLiteral("no such music.mp3")).toUtf8();
    const QString expected = "Error: " + errorTextOf("filesrc location=\"" + missing + "\" ! fakesink") + "\n";
    QVERIFY(expected.size() > 8);

    PrintCapture capture;
    PrintCapture::printed().clear();
    mainWidget *menu = new mainWidget(nullptr, musicFrom(missing.constData()));
    std::unique_ptr<mainWidget> owner(menu);
    menu->show();
    QVERIFY(QTest::qWaitForWindowExposed(menu));
    QTRY_VERIFY_WITH_TIMEOUT(!PrintCapture::printed().isEmpty(), 10000);
    QTest::qWait(500);
    QCOMPARE(PrintCapture::printed(), QStringList({expected}));

    // The menu goes on: a track opens its settings screen, and the watch is still there to
    // report the next try at playing.
    QTest::mouseClick(menu->lbutton1, Qt::LeftButton);
    QTRY_COMPARE(menu->findChildren<carSettingsWidget *>().size(), 1);
    menu->findChildren<carSettingsWidget *>().first()->close();
    clickMark(menu->musicCheck);
    clickMark(menu->musicCheck);
    QTRY_VERIFY_WITH_TIMEOUT(PrintCapture::printed().size() >= 2, 10000);
    QTest::qWait(500);
    QCOMPARE(PrintCapture::printed(), QStringList({expected, expected}));
}

// The decoder gives 16-bit samples; every audio sink autoaudiosink may choose must take
// what comes out of the converter, and the table shows which would not take it without.
void MusicTest::decoderReachesEverySinkThroughTheConverter_data()
{
    QTest::addColumn<QString>("sink");
    GList *sinks = gst_element_factory_list_get_elements(
        GST_ELEMENT_FACTORY_TYPE_SINK | GST_ELEMENT_FACTORY_TYPE_MEDIA_AUDIO, GST_RANK_MARGINAL);
    for (GList *item = sinks; item; item = item->next) {
        const QString name = QString::fromUtf8(gst_plugin_feature_get_name(GST_PLUGIN_FEATURE(item->data)));
        QTest::newRow(qPrintable(name)) << name;
    }
    gst_plugin_feature_list_free(sinks);
}

void MusicTest::decoderReachesEverySinkThroughTheConverter()
{
    QFETCH(QString, sink);
    GstElementFactory *factory = gst_element_factory_find(sink.toUtf8().constData());
    QVERIFY(factory);
    // The raw audio the sink takes; what else it takes (encoded streams) is no matter here.
    GstCaps *raw = gst_caps_new_empty();
    for (const GList *t = gst_element_factory_get_static_pad_templates(factory); t; t = t->next) {
        auto *pad = static_cast<GstStaticPadTemplate *>(t->data);
        if (pad->direction != GST_PAD_SINK)
            continue;
        GstCaps *accepted = gst_static_caps_get(&pad->static_caps);
        for (guint i = 0; i < gst_caps_get_size(accepted); ++i) {
            const GstStructure *structure = gst_caps_get_structure(accepted, i);
            if (gst_structure_has_name(structure, "audio/x-raw"))
                raw = gst_caps_merge_structure(raw, gst_structure_copy(structure));
        }
        gst_caps_unref(accepted);
    }
    gst_object_unref(factory);
    QVERIFY(!gst_caps_is_empty(raw));
    gchar *caps = gst_caps_to_string(raw);
    gst_caps_unref(raw);

    const QByteArray decoded = QByteArray("filesrc location=\"") + committedMusic
                               + "\" ! mpegaudioparse ! mpg123audiodec name=decoder ! ";
    const QByteArray into = QByteArray(" ! capsfilter caps=\"") + QByteArray(caps) + "\" ! fakesink sync=false";
    g_free(caps);
    const QString converted = errorTextOf(decoded + "audioconvert" + into);
    QVERIFY2(converted.isEmpty(), qPrintable(sink + ": " + converted));
    const QString direct = errorTextOf(decoded + "identity" + into, 5);
    if (!direct.isEmpty())
        qInfo("without the converter: %s", qPrintable(direct));
}

void MusicTest::closingTheMenuReleasesTheMusic()
{
    mainWidget *menu = new mainWidget(nullptr, musicFrom(committedMusic));
    QCOMPARE(theMainWidget, menu);
    QVERIFY(musicBuilt(menu));
    QVERIFY(settlesIn(MusicProbe::pipeline(menu), GST_STATE_PLAYING));
    Released pipeline(MusicProbe::pipeline(menu)), bus(MusicProbe::bus(menu)), source(MusicProbe::source(menu)),
        parser(MusicProbe::parser(menu)), decoder(MusicProbe::decoder(menu)),
        converter(MusicProbe::converter(menu)), sink(MusicProbe::sink(menu));
    QVERIFY(!pipeline.gone());

    menu->show();
    QVERIFY(QTest::qWaitForWindowExposed(menu));
    QTest::mouseClick(menu->quitButton, Qt::LeftButton);
    QTRY_VERIFY(theMainWidget == nullptr);
    for (const Released *object : {&pipeline, &bus, &source, &parser, &decoder, &converter, &sink})
        QVERIFY(object->gone());
}

QTEST_MAIN(MusicTest)
#include "test_music.moc"
