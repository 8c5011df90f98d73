#pragma once

#include <QPointer>
#include <QWidget>

// The focus as a game controller's player sees it from across the room: a thick bright ring
// around the focused button, box or slider, with a dark edge either side so that it stands
// out on the menu's sky as on the settings screen's grey. It lies over the screen's widgets,
// outside their own pictures, takes no clicks and changes no widget's look; a screen shows it
// only once a controller has moved on it, and from then on it follows the focus.
class FocusFrame : public QWidget
{
    Q_OBJECT

public:
    // The screen's frame, made hidden if it has none yet and `make` says so.
    static FocusFrame *of(QWidget *screen, bool make);

    // Rings `target`, a widget of the screen, and shows; nothing for a target not shown.
    void ring(QWidget *target);
    QWidget *ringed() const { return target; }

    // How far the ring reaches outside its widget, and into it, in the design's pixels.
    static constexpr int outside = 4;
    static constexpr int inside = 2;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit FocusFrame(QWidget *screen);
    void place();

    QPointer<QWidget> target;
};
