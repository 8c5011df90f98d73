#pragma once

// The reference a race has no reason to exceed, in frame cost and in memory: a full-screen
// window that paints one quad over the whole picture through the game's own shader program
// with a track's texture, and swaps, on the game's own frame pacing.
#include "world/trackinfo.h"
#include "race/framepacer.h"
#include "world/gameclock.h"
#include "gfx/objmodel.h"
#include "gfx/shaderprogram.h"

#include <QFile>
#include <QGLWidget>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QTemporaryDir>
#include <QTimer>

#include <memory>

// One quad over the whole picture through the game's program with a picture of the game's,
// built and drawn with the caller's GL context current; its program and buffers end with the
// context.
class ScreenQuad
{
public:
    explicit ScreenQuad(const QString &texturePath)
    {
        program = buildShaderProgram(vertexShaderText, fragmentShaderText);
        QFile obj(folder.filePath("quad.obj"));
        obj.open(QIODevice::WriteOnly);
        obj.write("v -1 -1 0\nv 1 -1 0\nv 1 1 0\nv -1 1 0\nvt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\nvn 0 0 1\n"
                  "f 1/1/1 2/2/1 3/3/1\nf 1/1/1 3/3/1 4/4/1\n");
        obj.close();
        quad = std::make_unique<ObjModel>(obj.fileName(), texturePath, 0.0f, btVector3(0, 0, 0), 1.0f, 0.5f);
    }
    void draw()
    {
        QOpenGLFunctions *gl = QOpenGLContext::currentContext()->functions();
        gl->glEnable(GL_DEPTH_TEST);
        gl->glUseProgram(program);
        static const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        gl->glUniformMatrix4fv(gl->glGetUniformLocation(program, "projection"), 1, GL_FALSE, identity);
        gl->glUniformMatrix4fv(gl->glGetUniformLocation(program, "matrix"), 1, GL_FALSE, identity);
        gl->glUniform1f(gl->glGetUniformLocation(program, "scale"), 1.0f);
        quad->draw();
        gl->glUseProgram(0);
    }

private:
    QTemporaryDir folder;
    GLuint program = 0;
    std::unique_ptr<ObjModel> quad;
};

class ReferenceView : public QGLWidget
{
public:
    ReferenceView(int track, double refreshRate)
    {
        const std::unique_ptr<TrackInfo> info(createTrackInfo(track));
        texturePath = info->pngPath;
        pacer.setRefreshRate(refreshRate);
        timer.setTimerType(Qt::PreciseTimer);
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, [this] { tick(); });
        setAutoFillBackground(false);
    }
    ~ReferenceView() override
    {
        makeCurrent();
        quad.reset();
    }
    void run()
    {
        pacer.start(monotonicNanoseconds());
        tick();
    }
    void stop() { timer.stop(); }

protected:
    void initializeGL() override { quad = std::make_unique<ScreenQuad>(texturePath); }
    void paintEvent(QPaintEvent *) override
    {
        makeCurrent();
        QOpenGLFunctions *gl = context()->contextHandle()->functions();
        gl->glViewport(0, 0, qRound(width() * devicePixelRatioF()), qRound(height() * devicePixelRatioF()));
        gl->glClearColor(0.0f, 0.0f, 0.4f, 1.0f);
        // Cleared as the race clears: the stencil with the depth, one plain fill for Mesa's
        // software rasterizer, where the depth alone has it keep the stencil bits of every pixel.
        gl->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        quad->draw();
        swapBuffers();
    }

private:
    void tick()
    {
        const qint64 now = monotonicNanoseconds();
        if (pacer.frameDue(now))
            repaint();
        timer.start(millisecondsUntil(monotonicNanoseconds(), pacer.nextDue()));
    }

    QString texturePath;
    std::unique_ptr<ScreenQuad> quad;
    FramePacer pacer;
    QTimer timer;
};

