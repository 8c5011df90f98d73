#include "gfx/glwarmup.h"

#include "gfx/shaderprogram.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>

void warmUpOpenGL(QOffscreenSurface &surface)
{
    if (!surface.isValid())
        return;
    QOpenGLContext context;
    context.setFormat(surface.requestedFormat());
    if (!context.create() || !context.makeCurrent(&surface))
        return;
    if (contextRunsShaders(&context))
        context.functions()->glDeleteProgram(buildShaderProgram(vertexShaderText, fragmentShaderText));
    context.doneCurrent();
}
