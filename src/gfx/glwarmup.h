#pragma once

#include <functional>
#include <memory>

class QOffscreenSurface;
class QOpenGLContext;

// The process's first GL context loads the driver and starts its shader compiler, and each
// context's first draws compile the driver's code for what they draw; the driver keeps all of
// that only while the context lives. Done once ahead on another thread, in a context kept
// from then on, whoever draws in that context does not wait for it.

// Makes a GL context of this thread's own on `surface` and runs `rehearse` with it current:
// the draws to have ready. The context is returned no longer current and handed to the GUI
// thread, for keeping; null where it could not be made or runs no shaders.
std::unique_ptr<QOpenGLContext> warmUpOpenGL(QOffscreenSurface &surface,
                                             const std::function<void(QOpenGLContext &)> &rehearse);

// Keeps the context and its surface, on the GUI thread, until they are let go or the
// application object goes.
void keepOpenGLReady(std::unique_ptr<QOffscreenSurface> surface, std::unique_ptr<QOpenGLContext> context);
// Lets the kept context and its surface go, on the GUI thread, with all the driver keeps for
// the context: its buffers and its compiled code. Nothing may draw in it any more.
void letOpenGLReadyGo();

// The context kept ready, or null while there is none.
QOpenGLContext *keptOpenGLContext();
