// The two records that travel between the screens: the tuning defaults, the three tracks,
// and how sliders load and store the tuning.
#include "world/carsettings.h"
#include "world/trackinfo.h"
#include "ui/sliderfields.h"
#include "ui_settingswidget.h"

#include <QtTest>

#include <cmath>
#include <limits>
#include <memory>

// Test data columns hold their values in a QVariant, so a pointer to a float member has to be
// known to Qt's metatype system before addColumn and QFETCH accept it. With it a row can name a
// field of CarSettings, and the test body reads that field as settings.*field.
Q_DECLARE_METATYPE(float CarSettings::*)

class RecordsTest : public QObject
{
    Q_OBJECT

private slots:
    void tuningDefaults_data();
    void tuningDefaults();
    void tracks_data();
    void tracks();
    void unknownTrackNumberHasNoTrack();
    void sliderPositionTruncatesTowardZero_data();
    void sliderPositionTruncatesTowardZero();
    void defaultsLoadAsWholeNumbers();
    void eachSliderStoresOnlyItsField_data();
    void eachSliderStoresOnlyItsField();
    void applyingUntouchedSlidersGivesWholeNumberDefaults();
};

// Sixteen rows, one for each float the static_assert in tuningDefaults counts.
void RecordsTest::tuningDefaults_data()
{
    QTest::addColumn<float CarSettings::*>("field");
    QTest::addColumn<float>("value");
    QTest::newRow("chassisMass") << &CarSettings::chassisMass << 900.0f;
    QTest::newRow("enginePower") << &CarSettings::enginePower << 2000.0f;
    QTest::newRow("brakePower") << &CarSettings::brakePower << 200.0f;
    QTest::newRow("wheelRadius") << &CarSettings::wheelRadius << 0.5f;
    QTest::newRow("frictionFront") << &CarSettings::frictionFront << 1000.0f;
    QTest::newRow("frictionRear") << &CarSettings::frictionRear << 1000.0f;
    QTest::newRow("suspensionStiffnessRear") << &CarSettings::suspensionStiffnessRear << 20.0f;
    QTest::newRow("suspensionDampingRear") << &CarSettings::suspensionDampingRear << 2.3f;
    QTest::newRow("suspensionCompressionRear") << &CarSettings::suspensionCompressionRear << 4.4f;
    QTest::newRow("suspensionStiffnessFront") << &CarSettings::suspensionStiffnessFront << 20.0f;
    QTest::newRow("suspensionDampingFront") << &CarSettings::suspensionDampingFront << 2.3f;
    QTest::newRow("suspensionCompressionFront") << &CarSettings::suspensionCompressionFront << 4.4f;
    QTest::newRow("rollInfluence") << &CarSettings::rollInfluence << 0.2f;
    QTest::newRow("suspensionRestLengthFront") << &CarSettings::suspensionRestLengthFront << 0.4f;
    QTest::newRow("suspensionRestLengthRear") << &CarSettings::suspensionRestLengthRear << 0.4f;
    QTest::newRow("massPosition") << &CarSettings::massPosition << 1.0f;
}

void RecordsTest::tuningDefaults()
{
    QFETCH(float CarSettings::*, field);
    QFETCH(float, value);
    const CarSettings settings;
    QCOMPARE(settings.*field, value);
    // A field added to CarSettings stops this file compiling until the count is raised here, which
    // is the moment to give the field its row of default above.
    static_assert(sizeof(CarSettings) == 16 * sizeof(float), "sixteen floats, nothing else");
}

void RecordsTest::tracks_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("objPath");
    QTest::addColumn<QString>("pngPath");
    // The vectors hold x, y and z; the fourth component has no column, as tracks() expects it to
    // be 0 on every track.
    QTest::addColumn<QVector<float>>("start");
    QTest::addColumn<float>("heading");
    QTest::addColumn<QVector<float>>("checkpoint");
    QTest::addColumn<float>("radius");
    QTest::newRow("Track 1") << 1 << ":/textures/kentta.obj" << ":/textures/kentta.png"
                             << QVector<float>{-40, 3, -65} << 94.0f << QVector<float>{-60, 2, -3.6f} << 13.0f;
    QTest::newRow("Track 2") << 2 << ":/textures/kentta2.obj" << ":/textures/kentta2.png"
                             << QVector<float>{-110, -2, 80} << 80.0f << QVector<float>{114, 3, 81} << 30.0f;
    QTest::newRow("Track 3") << 3 << ":/textures/kentta3.obj" << ":/textures/kentta3.png"
                             << QVector<float>{-40, 3, -10} << -170.0f << QVector<float>{20, 2, -11} << 20.0f;
}

void RecordsTest::tracks()
{
    QFETCH(int, number);
    QFETCH(QString, objPath);
    QFETCH(QString, pngPath);
    QFETCH(QVector<float>, start);
    QFETCH(float, heading);
    QFETCH(QVector<float>, checkpoint);
    QFETCH(float, radius);

    // A failing QCOMPARE returns from the function at once; the unique_ptr frees the track on that
    // path too.
    std::unique_ptr<TrackInfo> track(createTrackInfo(number));
    // Everything below dereferences the track, so a null one has to end the test here.
    QVERIFY(track);
    QCOMPARE(track->objPath, objPath);
    QCOMPARE(track->pngPath, pngPath);
    for (int i = 0; i < 3; ++i) {
        // QCOMPARE wants both sides of one type; the cast brings the vector's component to the
        // float of the column.
        QCOMPARE(float(track->startPosition[i]), start[i]);
        QCOMPARE(float(track->checkpoint[i]), checkpoint[i]);
    }
    // QCOMPARE's tolerance for floats is relative and shrinks to nothing at zero, so w has to be
    // exactly 0.
    QCOMPARE(float(track->startPosition.w()), 0.0f);
    QCOMPARE(float(track->checkpoint.w()), 0.0f);
    QCOMPARE(track->startHeading, heading);
    QCOMPARE(track->gateRadius, radius);
}

// The numbers just below and just above the three tracks, 0 and 4, must give null, not the nearest
// track.
void RecordsTest::unknownTrackNumberHasNoTrack()
{
    QVERIFY(!createTrackInfo(0));
    QVERIFY(!createTrackInfo(4));
}

void RecordsTest::sliderPositionTruncatesTowardZero_data()
{
    QTest::addColumn<float>("value");
    QTest::addColumn<int>("position");
    QTest::newRow("2.3") << 2.3f << 2;
    QTest::newRow("4.4") << 4.4f << 4;
    QTest::newRow("0.4") << 0.4f << 0;
    QTest::newRow("0.2") << 0.2f << 0;
    QTest::newRow("900") << 900.0f << 900;
    // Only negative values tell truncation from rounding down: floor would make -0.7 a -1 and -1.9
    // a -2.
    QTest::newRow("-0.7 goes up to 0") << -0.7f << 0;
    QTest::newRow("-1.9 goes up to -1") << -1.9f << -1;
    // Converting a float that does not fit an int is undefined behaviour in C++, so sliderPosition
    // has to deal with these values before any cast: too large gives the largest int, too small
    // the smallest, and not a number gives 0.
    QTest::newRow("beyond int") << 1e20f << std::numeric_limits<int>::max();
    QTest::newRow("below int") << -1e20f << std::numeric_limits<int>::min();
    QTest::newRow("not a number") << std::nanf("") << 0;
}

void RecordsTest::sliderPositionTruncatesTowardZero()
{
    QFETCH(float, value);
    QFETCH(int, position);
    QCOMPARE(sliderPosition(value), position);
}

void RecordsTest::defaultsLoadAsWholeNumbers()
{
    // setupUi makes the sliders children of screen, which deletes them; form only points at them
    // and must not be used once screen is gone.
    QWidget screen;
    Ui_settingsWidget form;
    form.setupUi(&screen);
    loadSliders(form, CarSettings());

    // In the order of sliderFields, so reordering that table means reordering this list. Fractions
    // are cut off: damping 2.3 shows as 2, compression 4.4 as 4, roll influence 0.2 and the rest
    // lengths 0.4 as 0. The wheel radius has no entry.
    const int expected[15] = {900, 2000, 200, 1, 0, 1000, 20, 2, 0, 4, 1000, 20, 2, 0, 4};
    for (int i = 0; i < 15; ++i)
        QCOMPARE((form.*sliderFields[i].slider)->value(), expected[i]);
}

// Each position differs from the one the defaults load, or the move would change nothing and the
// count of changed fields would be 0. It must also lie within its slider's range in the form.
void RecordsTest::eachSliderStoresOnlyItsField_data()
{
    QTest::addColumn<QString>("slider");
    QTest::addColumn<float CarSettings::*>("field");
    QTest::addColumn<int>("position");
    QTest::newRow("sMass") << "sMass" << &CarSettings::chassisMass << 4321;
    QTest::newRow("sEngine") << "sEngine" << &CarSettings::enginePower << 15000;
    QTest::newRow("sBreak") << "sBreak" << &CarSettings::brakePower << 777;
    QTest::newRow("sMassPos") << "sMassPos" << &CarSettings::massPosition << -1;
    QTest::newRow("sRollInf") << "sRollInf" << &CarSettings::rollInfluence << 3;
    QTest::newRow("sFrictionF") << "sFrictionF" << &CarSettings::frictionFront << 3999;
    QTest::newRow("sSusStiffF") << "sSusStiffF" << &CarSettings::suspensionStiffnessFront << 33;
    QTest::newRow("sSusDampF") << "sSusDampF" << &CarSettings::suspensionDampingFront << 31;
    QTest::newRow("sSusLengthF") << "sSusLengthF" << &CarSettings::suspensionRestLengthFront << 7;
    QTest::newRow("sSusCompF") << "sSusCompF" << &CarSettings::suspensionCompressionFront << 17;
    QTest::newRow("sFrictionR") << "sFrictionR" << &CarSettings::frictionRear << 12;
    QTest::newRow("sSusStiffR") << "sSusStiffR" << &CarSettings::suspensionStiffnessRear << 39;
    QTest::newRow("sSusDampR") << "sSusDampR" << &CarSettings::suspensionDampingRear << 38;
    QTest::newRow("sSusLengthR") << "sSusLengthR" << &CarSettings::suspensionRestLengthRear << 9;
    QTest::newRow("sSusCompR") << "sSusCompR" << &CarSettings::suspensionCompressionRear << 19;
}

// Moving one slider and storing changes exactly the field that slider loads from.
void RecordsTest::eachSliderStoresOnlyItsField()
{
    QFETCH(QString, slider);
    QFETCH(float CarSettings::*, field);
    QFETCH(int, position);

    QWidget screen;
    Ui_settingsWidget form;
    form.setupUi(&screen);
    const CarSettings defaults;
    loadSliders(form, defaults);
    // The baseline is what the sliders store before any is moved, not the defaults themselves.
    // Loading cuts the fractions off seven fields, so against the defaults a move of sMass would
    // count eight changes instead of one.
    CarSettings untouched;
    storeSliders(form, untouched);

    // Found by object name, independently of sliderFields, so a table entry that pairs a slider
    // with the wrong field is caught.
    QSlider *moved = screen.findChild<QSlider *>(slider);
    QVERIFY(moved);
    moved->setValue(position);
    // QSlider clamps a value outside its range without a word; a row out of range fails here
    // rather than looking like a fault in storing.
    QCOMPARE(moved->value(), position);

    CarSettings stored;
    storeSliders(form, stored);
    QCOMPARE(stored.*field, float(position));

    int changed = 0;
    for (const SliderField &entry : sliderFields)
        if (stored.*entry.field != untouched.*entry.field)
            ++changed;
    QCOMPARE(changed, 1);
    // The loop above goes through sliderFields, which has no wheel radius, so that field is
    // checked by itself.
    QCOMPARE(stored.wheelRadius, 0.5f);
}

// Loading and storing without a move is not neutral: 2.3 comes back as 2, 4.4 as 4, and 0.2 and
// 0.4 as 0. The wheel radius keeps its 0.5 because no slider writes it.
void RecordsTest::applyingUntouchedSlidersGivesWholeNumberDefaults()
{
    QWidget screen;
    Ui_settingsWidget form;
    form.setupUi(&screen);
    loadSliders(form, CarSettings());
    CarSettings stored;
    storeSliders(form, stored);

    QCOMPARE(stored.chassisMass, 900.0f);
    QCOMPARE(stored.enginePower, 2000.0f);
    QCOMPARE(stored.brakePower, 200.0f);
    QCOMPARE(stored.wheelRadius, 0.5f);
    QCOMPARE(stored.frictionFront, 1000.0f);
    QCOMPARE(stored.frictionRear, 1000.0f);
    QCOMPARE(stored.suspensionStiffnessFront, 20.0f);
    QCOMPARE(stored.suspensionStiffnessRear, 20.0f);
    QCOMPARE(stored.suspensionDampingFront, 2.0f);
    QCOMPARE(stored.suspensionDampingRear, 2.0f);
    QCOMPARE(stored.suspensionCompressionFront, 4.0f);
    QCOMPARE(stored.suspensionCompressionRear, 4.0f);
    QCOMPARE(stored.rollInfluence, 0.0f);
    QCOMPARE(stored.suspensionRestLengthFront, 0.0f);
    QCOMPARE(stored.suspensionRestLengthRear, 0.0f);
    QCOMPARE(stored.massPosition, 1.0f);
}

// The tests build real widgets, which need the application object this main creates; a guiless
// main would not do.
QTEST_MAIN(RecordsTest)
#include "test_records.moc"
