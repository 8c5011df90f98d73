#pragma once

class QWidget;

// The menu's buttons are translucent white panels over its picture. Desktop styles such as
// Fusion paint a button's bevel opaque and drop the alpha of a style sheet's background
// colour, which would hide the picture; the Windows style fills the panel with that colour as
// given. The style object belongs to `screen` and goes with it.
void keepButtonPanelsTranslucent(QWidget *screen);
