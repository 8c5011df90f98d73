// What a race's four models cost to build and to give back, and whether building them again
// and again grows the process: the resident size after many rounds against the size after
// the first few, in the same run, on the same GL context.
//   bench_models [rounds]
#include "gfx/objmodel.h"

#include <LinearMath/btVector3.h>

#include "resident.h"

#include <QApplication>
#include <QGLWidget>
#include <QOpenGLContext>
#include <QOpenGLFunctions>

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

// One race's models, built and released as the game view does.
void buildAndReleaseARace()
{
    ObjModel *track = new ObjModel(":/textures/kentta.obj", ":/textures/kentta.png", 0,
                                   btVector3(0.1f, 0.1f, 0.1f), 10, 1);
    ObjModel *truck = new ObjModel(":/textures/truck.obj", ":/textures/kori.png", 900,
                                   btVector3(10, 10, 10), 1, 10);
    ObjModel *wheel = new ObjModel(":/textures/rengas.obj", ":/textures/rengas.png", 0,
                                   btVector3(0, 0, 0), 10, 10);
    ObjModel *crate = new ObjModel(":/textures/cube.obj", ":/textures/cube.png", 20,
                                   btVector3(0, 0, 0), 1, 30);
    QOpenGLContext::currentContext()->functions()->glFinish();
    delete track;
    delete truck;
    delete wheel;
    delete crate;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(20, std::atoi(argv[1])) : 200;

    QGLWidget surface;
    surface.resize(64, 64);
    surface.show();
    app.processEvents();
    surface.makeCurrent();

    const int warmUp = 10;
    for (int i = 0; i < warmUp; ++i)
        buildAndReleaseARace();
    const long baseline = residentKiB();

    const auto start = std::chrono::steady_clock::now();
    for (int i = warmUp; i < rounds; ++i)
        buildAndReleaseARace();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const long after = residentKiB();

    std::printf("races of four models built and released: %d after %d to warm up\n",
                rounds - warmUp, warmUp);
    std::printf("time per race: %.2f ms\n", 1000.0 * seconds / (rounds - warmUp));
    std::printf("resident size: %ld KiB after the warm-up, %ld KiB at the end, ratio %.3f\n",
                baseline, after, double(after) / double(baseline));
    return 0;
}
