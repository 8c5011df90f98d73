#ifndef GLWIDGET_H
#define GLWIDGET_H

#include "sound/enginesound.h"
#include "sound/gsttypes.h"
#include "race/drivetick.h"
#include "world/gameclock.h"
#include "records/racerecords.h"
#include "controls/racecontrols.h"
#include "world/countdown.h"
#include "world/laptimer.h"
#include "overlay/raceoverlay.h"
#include "race/racepause.h"
#include "race/racesetup.h"
#include "race/racestart.h"
#include "race/racetouch.h"

#include <QByteArray>
#include <QGLWidget>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

#include <LinearMath/btTransform.h>

class ObjModel;
class RaceWorld;
class QPushButton;
class QTimer;
class QTouchEvent;
struct CarSettings;
struct RaceParts;
struct TrackInfo;

// The game view: one race, from the settings screen's "Apply" to the "Close" button.
// It owns the physics world (with the vehicle), the models and the engine sound, and races
// with copies of the tuning and the track that the settings screen hands it.
class GLWidget : public QGLWidget
{
    Q_OBJECT

public:
    GLWidget(CarSettings *carSettings, TrackInfo *trackInfo, bool audio, QWidget *parent);
    // For tests: the engine sound from another file or other factories. The game's own
    // constructor plays the installed file.
    GLWidget(CarSettings *carSettings, TrackInfo *trackInfo, bool audio, QWidget *parent,
             const EngineSoundFactories &sound);
    ~GLWidget() override;

    // For tests: read the tilt from another file than the handset's sensor (without that
    // file an Industrial I/O accelerometer steers, and without one Left and Right), and
    // take the time from another clock than the monotonic one, in nanoseconds: the
    // physics' steps, the lap clock and the frame rate all run on it. The game keeps what
    // the constructor chooses.
    void useAccelerometerFile(const QString &path);
    void useTickClock(std::function<qint64()> clock);
    // For tests and benches: pace the frames to another refresh rate than the screen's.
    void useRefreshRate(double hertz);
    // For tests: build the program from other shader texts than the game's, before the
    // view is first shown.
    void useShaderTexts(const QByteArray &vertexText, const QByteArray &fragmentText);
    // For benches: a race without the game controllers' layer at all, as a baseline. The
    // game reads the controllers.
    void useGamepads(bool on);
    // For tests and benches: which texts a frame writes over the race (see RaceTexts).
    using RaceTexts = ::RaceTexts;
    void useRaceTexts(RaceTexts which);
    // The race's models and letters made ahead, before the view is first shown; whatever of
    // them was made for another track or another font the race makes itself.
    void useRaceParts(std::unique_ptr<RaceParts> parts);

signals:
    void onClose();
    // The race cannot be run on this display or with these files: no GL context, a
    // program that does not link, or a model that does not load. Sent once, from the
    // event loop, just before the view closes its game window; the message says why.
    void raceNotStarted(const QString &message);
    // The race is on the screen: its first frame is drawn. Sent once, from the event loop.
    void raceStarted();
    // The race has ended with these laps, in a line for the player ("Last race: 3 laps, best
    // 28.933 (record 27.501)"). Sent once, as the race is left, by a race that had started.
    void raceEnded(const QString &laps);

protected:
    bool event(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void initializeGL() override;
    void resizeGL(int width, int height) override;
    QSize pixelSize() const;  // the view's size in the display's own pixels

private slots:
    void paivita();
    void hideGame();
    void updateRate();
    void replaySound();

private:
    void resetTrack();
    void rightTruck();
    // The count before the lap (glwidget_start.cpp).
    void restartRace();
    void countStep(qint64 stepTime);
    bool buildWorld();
    void failToStart(const QString &reason);
    bool openGLMissing();
    // Every source of a control reports here: the keyboard's handlers, the controllers'
    // poll and the touch screen's. The acting controls act on a source's fresh press.
    void pressControl(ControlSource source, Control control);
    void releaseControl(ControlSource source, Control control);
    void releaseControls(ControlSource source);
    void act(Control control);
    // The race paused and going on (glwidget_pause.cpp): the tick, the engine sound and the
    // race's clock stop, and start again where they stood.
    void pauseRace();
    void pauseForFocus();  // the player has turned away from the race
    void goOn();
    void pollWhilePaused();
    void reportLaps();
    void readControls(qint64 now);
    void drawAtPlaces(ObjModel *model, const btTransform *places, int count, float view[16]);
    void drawTruckBody(const btTransform &chassis, const btQuaternion &orientation,
                       const btQuaternion &chassisRotation, float view[16]);
    void timeLap(const btVector3 &position, qint64 stepTime);
    void stepWorld();
    void scheduleNextTick(qint64 now);
    // What the overlay writes over this frame, as the race stands now.
    OverlayFrame overlayFrame() const;
    // The touch screen's controls: a touch screen's fingers reach them through the view's
    // event(), and once the race has had one the frame draws them.
    void takeTouch(QTouchEvent *event);
    void takeTouchActions();
    // The track's record and its ghost (glwidget_records.cpp).
    void startRecords();
    GhostSample ghostSampleNow() const;
    void ghostStep();
    void lapCompleted(int lapMs, qint64 stepTime);
    void lapMissed();
    void drawGhost(float view[16]);
    // The engine sound's bus watch, which finds the sound through activeGameWidget.
    static int engineBusWatch(GstBus *bus, GstMessage *message, void *);

    friend struct GameViewProbe;  // tests read the race's state through it
    friend struct EngineSoundProbe;  // and the engine sound's

    // Every member starts as a race before its first frame has it: no world yet, nothing
    // held, no lap run, the camera high above the origin until the first tick.
    // The physics (the world, the vehicle, the crates), built with the models in initializeGL.
    std::unique_ptr<RaceWorld> world;
    ObjModel *trackModel = nullptr;
    ObjModel *truckModel = nullptr;
    ObjModel *wheelModel = nullptr;
    float projectionMatrix[16] = {};
    bool audioEnabled = false;
    // The lap clock, the best lap, the laps completed and the gates of the running lap.
    LapTimer lapTimer;
    // "3", "2", "1", "go": the truck held and the lap clock stopped until go.
    Countdown countdown;
    TrackInfo *trackInfo = nullptr;  // the race's own copy, below
    QTimer *tickTimer = nullptr;
    QTimer *rateTimer = nullptr;
    bool closeShown = false;
    // The touch screen's fingers, and whether its controls are shown yet.
    RaceTouch touch;
    QPushButton *closeButton = nullptr;
    GLuint program = 0;
    GLint projectionLocation = -1;
    GLint matrixLocation = -1;
    float savedView[16] = {};
    GLint scaleLocation = -1;
    ObjModel *crateModel = nullptr;
    CarSettings *carSettings = nullptr;  // the race's own copy, below
    // The engine sound, with its pipeline, bus and elements; none with audio off.
    std::unique_ptr<EngineSound> engineSound;

    // Who holds which control, the game controllers and the tilt sensors.
    RaceControls controls;

    // What the frame draws over the race with the painter: the map, the texts with the
    // frame rate's clock and count, the touch controls. Made with the view's font.
    std::unique_ptr<RaceOverlay> overlay;

    // The race's clock, the pace of its steps and frames, the poses they draw, the tilt and
    // the steering: what the drive tick keeps from one tick to the next.
    DriveTick driveTick;

    // What the race is made of until its world is built, and how far its start has come.
    RaceSetup setup;
    RaceStart start;

    // The track's record and the ghost truck driving its lap.
    std::unique_ptr<RaceRecords> records;

    // The race's clock less its pauses, and what a pause holds until the race goes on.
    std::unique_ptr<RacePause> pause;

    void startAfterFirstFrame();
};

// The most recently built game view, null once it is gone; the engine sound's bus watch
// reaches its pipeline here.
extern GLWidget *activeGameWidget;

#endif
