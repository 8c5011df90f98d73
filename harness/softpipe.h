#pragma once

// Whether Mesa's softpipe draws the view, as in the sanitizer build: it takes longer than a
// display's refresh for one frame of a race, where llvmpipe takes a fraction of one.
#include <QByteArray>
#include <QOpenGLContext>
#include <QOpenGLFunctions>

// `view` is any GL widget of Qt's, made current for the question.
template <typename View>
bool drawsWithSoftpipe(View *view)
{
    view->makeCurrent();
    const QByteArray renderer(reinterpret_cast<const char *>(
        QOpenGLContext::currentContext()->functions()->glGetString(GL_RENDERER)));
    return renderer.contains("softpipe");
}
