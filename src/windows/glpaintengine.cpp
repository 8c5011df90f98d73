#include "windows/glpaintengine.h"

#include <QGLWidget>

void preferOpenGLPaintEngine()
{
#if QT_VERSION < QT_VERSION_CHECK(5, 0, 0)
    QGL::setPreferredPaintEngine(QPaintEngine::OpenGL);
#endif
}
