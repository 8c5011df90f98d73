// The baselines for "Apply": a bare GL window, full screen, that builds the race's four models
// in its GL initialisation and clears the screen, timed from making the window to its first
// frame; or, in the mode "window", a full-screen button whose press opens a window with a GL
// view that only clears, as "Apply" opens the race's, timed from the press, a moment after the
// button shows, to its first frame; or, in the mode "quad", the same with a view that draws
// one textured quad over the picture through the game's program.
#include "firstframe.h"

#include "../referenceview.h"
#include "windows/glpaintengine.h"
#include "world/trackinfo.h"
#include "race/raceparts.h"
#include "gfx/objmodel.h"
#include "gfx/shaderprogram.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions>

#include <QApplication>
#include <QGLWidget>
#include <QMainWindow>
#include <QPushButton>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

class BareView : public QGLWidget
{
public:
    enum class Content { Clear, TexturedQuad, FourModels };
    explicit BareView(Content content) : content(content) {}

protected:
    void initializeGL() override
    {
        if (content == Content::TexturedQuad) {
            // The least a race's first frame draws.
            quad = std::make_unique<ScreenQuad>(QStringLiteral(":/textures/kentta.png"));
            return;
        }
        if (content != Content::FourModels)
            return;
        // The models are built with the game's program in use, as the race builds them.
        const GLuint program = buildShaderProgram(vertexShaderText, fragmentShaderText);
        context()->contextHandle()->functions()->glUseProgram(program);
        // The race's own recipes, for its first track; where the bodies stand does not matter here.
        const std::unique_ptr<TrackInfo> track(createTrackInfo(1));
        const RaceModelRecipes recipes = raceModelRecipes(*track);
        for (const ModelRecipe *recipe : {&recipes.track, &recipes.truck, &recipes.wheel, &recipes.crate})
            models.emplace_back(new ObjModel(makeModelParts(*recipe), btVector3(0, 0, 0), 1));
    }
    void paintGL() override
    {
        glClearColor(0.0f, 0.0f, 0.4f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        if (quad)
            quad->draw();
    }

private:
    const Content content;
    std::unique_ptr<ScreenQuad> quad;
    std::vector<std::unique_ptr<ObjModel>> models;
};

} // namespace

int main(int argc, char *argv[])
{
    preferOpenGLPaintEngine();
    QApplication application(argc, argv);
    const char *mode = std::getenv("TARVOLA_BENCH_MODE");
    const bool quad = mode && std::strcmp(mode, "quad") == 0;
    if (mode && (std::strcmp(mode, "window") == 0 || quad)) {
        QPushButton button(QStringLiteral("Apply"));
        QObject::connect(&button, &QPushButton::clicked, [quad] {
            const long long pressed = monotonicNs();
            QMainWindow *window = new QMainWindow;
            BareView *view = new BareView(quad ? BareView::Content::TexturedQuad : BareView::Content::Clear);
            window->setCentralWidget(view);
            new FirstFrame(view, [pressed](long long at) {
                std::printf("race %lld\n", at - pressed);
                std::fflush(stdout);
                std::_Exit(0);
            });
            window->showFullScreen();
        });
        new FirstFrame(&button, [&button](long long) {
            QTimer::singleShot(lookBeforePressingMs, &button, &QPushButton::click);
        });
        button.showFullScreen();
        return application.exec();
    }
    const long long made = monotonicNs();
    BareView view(BareView::Content::FourModels);
    new FirstFrame(&view, [made](long long at) {
        std::printf("race %lld\n", at - made);
        std::fflush(stdout);
        std::_Exit(0);
    });
    view.showFullScreen();
    return application.exec();
}
