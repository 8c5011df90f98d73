#include "gfx/glwarmup.h"

#include "gfx/shaderprogram.h"

#include <QCoreApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>

namespace {

struct KeptContext
{
    // The context goes before the surface it was made on.
    std::unique_ptr<QOffscreenSurface> surface;
    std::unique_ptr<QOpenGLContext> context;
};

KeptContext *kept = nullptr;

// Called as the application object goes, while its display connection is still there, or
// when the game lets the context go.
void releaseKeptContext()
{
    if (kept)
        kept->context.reset();
    delete kept;
    kept = nullptr;
}

} // namespace

std::unique_ptr<QOpenGLContext> warmUpOpenGL(QOffscreenSurface &surface,
                                             const std::function<void(QOpenGLContext &)> &rehearse)
{
    if (!surface.isValid())
        return nullptr;
    auto context = std::make_unique<QOpenGLContext>();
    context->setFormat(surface.requestedFormat());
    if (!context->create() || !context->makeCurrent(&surface))
        return nullptr;
    const bool shaders = contextRunsShaders(context.get());
    if (shaders)
        rehearse(*context);
    context->doneCurrent();
    if (!shaders)
        return nullptr;
    // Its share group goes with it: a group is deleted at once only on its own thread, and
    // this one ends before the context does.
    if (QCoreApplication *application = QCoreApplication::instance()) {
        context->shareGroup()->moveToThread(application->thread());
        context->moveToThread(application->thread());
    }
    return context;
}

void keepOpenGLReady(std::unique_ptr<QOffscreenSurface> surface, std::unique_ptr<QOpenGLContext> context)
{
    if (!context || kept)
        return;
    kept = new KeptContext {std::move(surface), std::move(context)};
    qAddPostRoutine(releaseKeptContext);
}

void letOpenGLReadyGo()
{
    if (!kept)
        return;
    qRemovePostRoutine(releaseKeptContext);
    releaseKeptContext();
}

QOpenGLContext *keptOpenGLContext()
{
    return kept ? kept->context.get() : nullptr;
}
