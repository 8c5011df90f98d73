#ifndef STACKEDWINDOW_H
#define STACKEDWINDOW_H

class QWidget;

// Marks a screen as one of the handset's stacked full-screen windows, each over the one
// that opened it. Desktop toolkits have no such window attribute: there the mark is only
// kept as the widget property "stackedWindow", and full-screen display does the rest.
void setStackedWindow(QWidget *widget);

// Shows a screen the way the game's screens are shown at the moment: full screen, or, on a
// desktop that asked for windows, as a window over the one under it (the first one the
// handset's design at the screen's scale, wholly on the screen, in its middle).
void showStackedWindow(QWidget *widget);

// Whether screens are shown as windows; full screen until this is changed.
bool stackedWindowsWindowed();
void setStackedWindowsWindowed(bool windowed);

// Every screen that is shown, full screen or as windows as the game's screens are now.
void reshowStackedWindows();

#endif
