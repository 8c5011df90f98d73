#ifndef SCREENSCALE_H
#define SCREENSCALE_H

// Every screen of the game is laid out for the handset's 800 x 480 display. On any other
// display Qt's own device-pixel scaling shows that design scaled uniformly, chosen once at
// start: the texts grow with the screen, each place keeps its share of it, and GL draws at
// the display's full resolution. A screen of another shape is filled in its shorter
// direction; the layouts stretch over the rest.

// The factor that fits the 800 x 480 design to a screen of this size in device pixels: the
// smaller of height / 480 and width / 800, or within 3 % of it one that divides the screen
// into whole logical pixels both ways (1080 / 486 on a 16:9 screen), and never below 1. Qt's painter does not draw
// widgets smaller than their pixels, so on a screen smaller than the handset's the design
// keeps its own size and the forms' layouts shrink to the screen instead.
double designScale(int screenWidth, int screenHeight);

class XScreenQuery;

// Asks the display for its primary screen's size (the X server through the query, whose
// connection the caller closes once the application exists, or elsewhere an application of
// its own that is gone again on return) and sets QT_SCALE_FACTOR from it for the application
// made next: the design's pixels cover as many of the screen's pixels as on X, also where a
// compositor scales its output itself (as phones' do, by 2 or 3). A factor the user set in
// QT_SCALE_FACTOR is kept; without a display nothing is set.
void scaleToScreen(int argc, char *argv[], XScreenQuery &query);

// The forms' texts are set in points, which X turns into pixels by the monitor's size in
// millimetres (Xvfb's 99.9 dots an inch, a laptop's 150) and Wayland at 96 dots an inch: for
// the design's texts to keep their place in it on every screen and platform, points are
// taken at 96 dots an inch everywhere, for the application made next. A resolution the user
// set in QT_FONT_DPI is kept. scaleToScreen does this too.
void useDesignFontResolution();

#endif
