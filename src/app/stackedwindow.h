#ifndef STACKEDWINDOW_H
#define STACKEDWINDOW_H

class QWidget;

// Marks a screen as one of the handset's stacked full-screen windows, each over the one
// that opened it. Desktop toolkits have no such window attribute: there the mark is only
// kept as the widget property "stackedWindow", and full-screen display does the rest.
void setStackedWindow(QWidget *widget);

#endif
