#ifndef COVEREDSCREENS_H
#define COVEREDSCREENS_H

class QWidget;

// Each screen keeps a picture of itself the size of the screen, shared with the X server, to
// show again when it is exposed. The screens a full-screen window covers wholly (the menu
// under the tuning screen, both under a race) draw nothing the player sees: their pictures
// are let go while they are covered, and each is painted afresh when it is next exposed. A
// screen lies over the one it was opened from.
void letCoveredScreensGo(QWidget *over);

#endif
