#pragma once

#include "controls/padnavigation.h"
#include "device/padinputs.h"
#include "device/padmenuinputs.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <memory>
#include <vector>

class Gamepad;
class QWidget;

// The menu screens driven by a game controller: the main menu, Help and the settings screen,
// whichever is in front. The D-pad and the left stick move the focus as Tab does (left and
// right move a focused slider instead), the south button presses the focused button or ticks
// the focused box, the east button presses the screen's way back, as Escape does.
//
// The controllers are read on the GUI thread, by a timer: fifty times a second while one is
// plugged in, three times a second while none is, so that one plugged in is found, and not
// at all while a race is in front (it reads them itself) or no screen is shown. SDL is taken
// up only after the menu's first frame, which it would otherwise hold up.
class PadNavigator : public QObject
{
    Q_OBJECT

public:
    // Serves `menu` and every screen opened over it, for as long as the menu lives.
    explicit PadNavigator(QWidget *menu);
    ~PadNavigator() override;

    // The menu's navigator, if it has one.
    static PadNavigator *of(QWidget *menu);

    // How often the controllers are read now, in milliseconds; 0 while they are not.
    int readEvery() const { return timer.isActive() ? timer.interval() : 0; }
    // How many times they have been read.
    long long reads() const { return readCount; }

    static constexpr int readEveryWithPad = 20;
    static constexpr int readEveryWithout = 300;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void start();
    void look();
    // The screen the controllers drive now, or null: then they are not read until the window
    // in front (a race's) has gone, or until the menu is shown again.
    QWidget *servedScreen();
    void waitFor(QWidget *window);
    void act(QWidget *screen, const PadStep &step);
    void moveFocus(QWidget *screen, QWidget *focused, bool forward);

    QWidget *menu;
    bool started = false;
    bool paused = true;
    std::unique_ptr<Gamepad> gamepad;
    QTimer timer;
    QPointer<QWidget> awaited;
    PadNavigation navigation;
    std::vector<PadInputs> raceInputs;
    std::vector<PadMenuInputs> menuInputs;
    long long readCount = 0;
};
