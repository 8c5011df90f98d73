#pragma once

// One race as "Apply" opens it: a game window with the view inside, left to tick and draw
// for 100 ms, then closed and deleted. Returns the process's resident size in KiB at the end
// of the racing, before the close.
#include "world/carsettings.h"
#include "world/trackinfo.h"
#include "race/glwidget.h"
#include "resident.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QPointer>

#include <cstdio>
#include <memory>

inline long oneRace(int trackNumber, bool audio = false, const EngineSoundFactories &sound = EngineSoundFactories())
{
    CarSettings settings;
    std::unique_ptr<TrackInfo> track(createTrackInfo(trackNumber));
    QPointer<QMainWindow> window = new QMainWindow;
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->resize(800, 480);
    window->show();
    auto *view = new GLWidget(&settings, track.get(), audio, window, sound);
    window->setCentralWidget(view);

    QElapsedTimer running;
    running.start();
    while (running.elapsed() < 100)
        QApplication::processEvents();
    const long racing = residentKiB();
    // Closing deletes the window later; outside an event loop that is when posted
    // deletions are sent.
    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (window)
        std::fprintf(stderr, "a game window outlived its race\n");
    return racing;
}
