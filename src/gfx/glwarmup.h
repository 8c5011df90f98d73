#pragma once

#include <memory>

class QOffscreenSurface;
class QOpenGLContext;

// The process's first GL context loads the driver and starts its shader compiler, and the
// first program reads the driver's shader cache; the driver keeps all of that only while some
// context lives. Done once ahead on another thread, and kept by a small idle context, the
// races do not wait for it.

// Makes a GL context of this thread's own on `surface` and builds the game's program in it.
// The context is returned no longer current and handed to the GUI thread, for keeping; null
// where it could not be made or runs no shaders.
std::unique_ptr<QOpenGLContext> warmUpOpenGL(QOffscreenSurface &surface);

// Keeps the context and its surface, on the GUI thread, until the application object goes.
void keepOpenGLReady(std::unique_ptr<QOffscreenSurface> surface, std::unique_ptr<QOpenGLContext> context);
