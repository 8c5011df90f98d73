#include "race/glwidget.h"

#include "world/carsettings.h"
#include "records/racerecords.h"
#include "world/trackinfo.h"
#include "device/accelerometer.h"
#include "world/gameclock.h"
#include "race/layoutplace.h"
#include "gfx/projection.h"
#include "race/racecontext.h"
#include "race/raceparts.h"
#include "gfx/objmodel.h"
#include "gfx/shaderprogram.h"
#include "world/raceworld.h"

#include <QApplication>
#include <QFile>
#include <QFont>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QWindow>
#include <QTimer>

#include <malloc.h>

#include <cstdio>

GLWidget *activeGameWidget = nullptr;

GLWidget::GLWidget(CarSettings *carSettings, TrackInfo *trackInfo, bool audio, QWidget *parent)
    : GLWidget(carSettings, trackInfo, audio, parent, EngineSoundFactories())
{
}

GLWidget::GLWidget(CarSettings *carSettings, TrackInfo *trackInfo, bool audio, QWidget *parent,
                   const EngineSoundFactories &sound)
    : QGLWidget(contextForRace(), parent, nullptr, Qt::WindowFlags())
{
    // The frame swaps the buffers itself once the painter has ended; a second, automatic
    // swap at the painter's end would show the undrawn buffer every other frame.
    setAutoBufferSwap(false);

    activeGameWidget = this;

    // Keys reach the race from its first moment, without a touch or a focus change. The
    // mouse is not grabbed: a grab would send the Close button's own clicks to the view.
    grabKeyboard();

    audioEnabled = audio;

    setAttribute(Qt::WA_DeleteOnClose);
    // A touch screen's fingers come as touches, each followed on its own, not as one mouse.
    setAttribute(Qt::WA_AcceptTouchEvents);

    tickTimer = new QTimer(this);
    // Woken for each step and frame to the millisecond, not to the coarse timer's 5 %.
    tickTimer->setTimerType(Qt::PreciseTimer);

    if (carSettings)
        setup.tuning = std::make_unique<CarSettings>(*carSettings);
    if (trackInfo)
        setup.track = std::make_unique<TrackInfo>(*trackInfo);
    this->carSettings = setup.tuning.get();
    this->trackInfo = setup.track.get();
    if (this->trackInfo)
        lapTimer.useTrack(*this->trackInfo);

    // The texts' font, set once: the painter of every frame starts with the view's own.
    const QFont viewFont = font();
    const QFont figureFont = raceFigureFont(viewFont);
    setFont(figureFont);
    // The captions smaller than the figures they name.
    overlay = std::make_unique<RaceOverlay>(figureFont, raceCaptionFont(viewFont), this->trackInfo);

    QHBoxLayout *layout = new QHBoxLayout(this);
    closeButton = new QPushButton(tr("Close"), this);
    // The button keeps the toolkit's own font; the texts' size is for the texts alone.
    closeButton->setFont(QApplication::font(closeButton));
    layout->addWidget(closeButton);
    setLayout(layout);
    closeButton->setVisible(false);
    connect(closeButton, SIGNAL(clicked()), this, SLOT(hideGame()));

    rateTimer = new QTimer(this);
    new LayoutPlace(this);

    pause = std::make_unique<RacePause>(nullptr);
    connect(pause.get(), &RacePause::padPollDue, this, [this] { pollWhilePaused(); });
    connect(pause.get(), &RacePause::applicationLeft, this, [this] {
        if (pause->focusWasHad())
            pauseForFocus();
    });

    useAccelerometerFile(QString::fromLatin1(accelerometerPath));
    useTickClock(monotonicNanoseconds);
    useShaderTexts(vertexShaderText, fragmentShaderText);
    useGamepads(true);
    startRecords();

    if (audio) {
        engineSound = std::make_unique<EngineSound>(sound, engineBusWatch);
        connect(rateTimer, SIGNAL(timeout()), this, SLOT(updateRate()));
        rateTimer->start(2000);
    }
}

void GLWidget::useTickClock(std::function<qint64()> clock)
{
    // The race's clock is this one less the race's pauses.
    const qint64 before = pause->useClock(std::move(clock));
    driveTick.useClock([this] { return pause->now(); });
    // A lap or a frame count already running goes on with its time so far.
    lapTimer.lapClock.moveToClock(before, driveTick.lastTick);
    countdown.moveToClock(before, driveTick.lastTick);
    overlay->moveToClock(before, driveTick.lastTick);
}

void GLWidget::useRefreshRate(double hertz)
{
    driveTick.useRefreshRate(hertz);
}

void GLWidget::useRaceTexts(RaceTexts which)
{
    overlay->useTexts(which);
}

void GLWidget::useRaceParts(std::unique_ptr<RaceParts> parts)
{
    setup.partsMadeAhead = std::move(parts);
    if (!setup.partsMadeAhead)
        return;
    overlay->useSheets(std::move(setup.partsMadeAhead->figures), std::move(setup.partsMadeAhead->captions));
    overlay->useCountWords(std::move(setup.partsMadeAhead->count));
}

void GLWidget::useShaderTexts(const QByteArray &vertexText, const QByteArray &fragmentText)
{
    setup.vertexShaderText = vertexText;
    setup.fragmentShaderText = fragmentText;
}

// A race that cannot run says why on standard error and to whoever opened it, then closes
// its window, once. Both wait for the event loop: the failure is found inside a paint or
// a GL initialisation, where the window must not go away.
void GLWidget::failToStart(const QString &reason)
{
    if (start.failed)
        return;
    start.failed = true;
    tickTimer->stop();
    rateTimer->stop();
    const QString message = tr("The race could not start: %1").arg(reason);
    std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
    std::fflush(stderr);
    QTimer::singleShot(0, this, [this, message] {
        emit raceNotStarted(message);
        hideGame();
    });
}

// Torn down as it was built, backwards: the engine sound, the world with its bodies and
// shapes, then the models with their own shapes and GL objects.
GLWidget::~GLWidget()
{
    engineSound.reset();
    world.reset();

    // With the context current the models and the program release their GL objects now,
    // not only when the context goes; a view that never initialised GL has none.
    if (program)
        makeCurrent();
    delete trackModel;
    delete truckModel;
    delete wheelModel;
    delete crateModel;
    QOpenGLContext *glContext = context()->contextHandle();
    if (program && glContext && QOpenGLContext::currentContext() == glContext)
        glContext->functions()->glDeleteProgram(program);
    // On a display without OpenGL the toolkit keeps the context object it failed to create:
    // its reset passes over an invalid context, so each refused race would leave one behind.
    // Nothing was made on the display for it, and nothing else holds it.
    if (!isValid())
        delete glContext;

    if (activeGameWidget == this)
        activeGameWidget = nullptr;
    letRaceContextGo(context());
}

void GLWidget::mousePressEvent(QMouseEvent *event)
{
    closeShown = !closeShown;
    closeButton->setVisible(closeShown);
    event->accept();
}

// The race needs OpenGL 2.0 or OpenGL ES 2.0: without a context, or with an older one, it
// is refused before anything is asked of the driver.
bool GLWidget::openGLMissing()
{
    if (isValid() && contextRunsShaders(context()->contextHandle()))
        return false;
    failToStart(tr("this display offers no OpenGL."));
    return true;
}

void GLWidget::initializeGL()
{
    if (openGLMissing())
        return;
    connect(tickTimer, SIGNAL(timeout()), this, SLOT(paivita()));
    tickTimer->start();
    glEnable(GL_DEPTH_TEST);

    program = buildShaderProgram(setup.vertexShaderText.constData(), setup.fragmentShaderText.constData());
    QOpenGLFunctions *gl = context()->contextHandle()->functions();
    matrixLocation = gl->glGetUniformLocation(program, "matrix");
    projectionLocation = gl->glGetUniformLocation(program, "projection");
    scaleLocation = gl->glGetUniformLocation(program, "scale");
    // Without a linked program nothing of the race would be seen.
    if (!programLinked(program)) {
        failToStart(tr("the graphics driver could not link the game's shader program."));
        return;
    }

    if (!buildWorld())
        return;
    driveTick.holdPose(*world, false);
    // The ghost stands at its lap's start until go.
    records->startLap(ghostSampleNow());

    // The race's clock starts now, and the count with it: the first step is due 1/60 s
    // after the world exists, and the first frame at once.
    std::optional<double> screenRate;
    if (window()->windowHandle() && window()->windowHandle()->screen())
        screenRate = window()->windowHandle()->screen()->refreshRate();
    driveTick.start(screenRate);
    countdown.begin(driveTick.lastTick);
}

// What the race starts once its first frame is on the screen, so that the player does not
// wait for it: the game controllers, and the allocator's return of the pages the models'
// pictures were decoded in.
void GLWidget::startAfterFirstFrame()
{
    if (start.gamepadsWanted)
        useGamepads(true);
    // The pictures, decoded and handed to the GL, are freed by now, but the allocator would
    // keep their pages for allocations to come: some 10 MB of a race's resident size. They go
    // back now, for about 3 ms.
    malloc_trim(0);
    start.inFull = true;
    emit raceStarted();
}

// The whole picture in the display's own pixels: on a scaled screen the view's size is in the
// design's pixels, and the toolkit's resize arguments drop the fraction of the last one.
QSize GLWidget::pixelSize() const
{
    return QSize(qRound(width() * devicePixelRatioF()), qRound(height() * devicePixelRatioF()));
}

void GLWidget::resizeGL(int, int)
{
    glViewport(0, 0, pixelSize().width(), pixelSize().height());
    // The aspect comes from the view's own size, in floating point: the picture keeps its
    // proportions on every screen.
    perspectiveProjection(projectionMatrix, this->width(), this->height());
}
