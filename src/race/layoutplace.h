#ifndef LAYOUTPLACE_H
#define LAYOUTPLACE_H

#include <QObject>

class QWidget;

// The game view is a native window of its own inside the race's window, and the toolkit
// takes that window's size back from the display server. Under load a late report of the
// size the window was made with (the toolkit's default 100 x 30) can come after the layout
// has sized the view: the view then stays in the window's corner at that size, drawn there,
// and a touch anywhere else lands beside it. Each size or place that comes from the display
// has the window's layout place the view again; one that agrees with the layout changes
// nothing.
class LayoutPlace : public QObject
{
public:
    explicit LayoutPlace(QWidget *widget);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void placeAgain();

    QWidget *widget;
    bool placing = false;
};

#endif
