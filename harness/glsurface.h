#pragma once

// A small shown GL widget whose context the tests draw into directly, outside any paint
// event, and whose back buffer they read back.
#include <QGLWidget>
#include <QImage>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QtTest>

struct GLSurface : QGLWidget
{
    explicit GLSurface(int size = 128)
    {
        resize(size, size);
        show();
        ready = QTest::qWaitForWindowExposed(this);
        makeCurrent();
        gl = QOpenGLContext::currentContext()->functions();
        gl->glViewport(0, 0, size, size);
    }

    void clear(float r, float g, float b)
    {
        gl->glClearColor(r, g, b, 1.0f);
        gl->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        gl->glEnable(GL_DEPTH_TEST);
    }

    // The back buffer as an image the right way up (GL's rows start at the bottom).
    QImage readBack()
    {
        gl->glFinish();
        QImage image(width(), height(), QImage::Format_RGBA8888);
        gl->glReadPixels(0, 0, width(), height(), GL_RGBA, GL_UNSIGNED_BYTE, image.bits());
        return image.mirrored();
    }

    bool ready = false;
    QOpenGLFunctions *gl = nullptr;
};
