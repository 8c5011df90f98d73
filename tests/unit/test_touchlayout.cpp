// The race's touch controls without a race: where they lie on views of many sizes, clear of
// the texts, the map and "Close", each large enough for a thumb; and what each finger holds
// as it touches down, slides and lifts.
#include "controls/touchfingers.h"
#include "overlay/racetexts.h"
#include "overlay/touchlayout.h"

#include <QtTest>

#include <vector>

namespace {

// One event fed to TouchFingers. A Cancel concerns all fingers at once, so the test passes on
// neither its finger nor its target; they only fill the braces.
struct Step
{
    enum Kind { Down, Move, Up, Cancel } kind;
    int finger;
    TouchTarget target;
};

TouchTarget on(Control control) { return {TouchTarget::OnControl, control}; }
// A target on Close or elsewhere has no control of its own; Forward just fills the second member.
const TouchTarget onClose{TouchTarget::OnClose, Control::Forward};
const TouchTarget elsewhere{TouchTarget::Elsewhere, Control::Forward};
TouchAction pressed(Control control) { return {TouchAction::Press, control}; }
TouchAction released(Control control) { return {TouchAction::Release, control}; }
const TouchAction toggleClose{TouchAction::ToggleClose, Control::Forward};
const TouchAction pressClose{TouchAction::PressClose, Control::Forward};

// The steps are played in order on one TouchFingers, and the actions are the whole list expected
// from all of them together. An extra action, a missing one or another order fails the case.
struct FingerCase
{
    const char *name;
    std::vector<Step> steps;
    std::vector<TouchAction> actions;
};

// The list is built at the first call and lives until the program ends, so the references handed
// out stay valid. The data table can then pass a plain index instead of the case itself.
const std::vector<FingerCase> &fingerCases()
{
    using C = Control;
    // Moving within a control adds no action, and moving to another releases the old one before it
    // presses the new. Which controls a slide may reach depends on where the finger went down:
    // from the drive pedal it can come back to the pedal, but from "r" it presses no pedal, and
    // after a touch elsewhere it presses nothing. Once a touch is cancelled, a late Up for the
    // same finger adds nothing.
    static const std::vector<FingerCase> cases = {
        {"the drive pedal held and let go", {{Step::Down, 0, on(C::Forward)}, {Step::Up, 0, on(C::Forward)}},
         {pressed(C::Forward), released(C::Forward)}},
        {"two thumbs: drive and brake together",
         {{Step::Down, 0, on(C::Forward)}, {Step::Down, 1, on(C::Back)}, {Step::Up, 0, on(C::Forward)}, {Step::Up, 1, on(C::Back)}},
         {pressed(C::Forward), pressed(C::Back), released(C::Forward), released(C::Back)}},
        {"sliding off the pedal lets go; lifting then does nothing more",
         {{Step::Down, 0, on(C::Forward)}, {Step::Move, 0, elsewhere}, {Step::Up, 0, elsewhere}},
         {pressed(C::Forward), released(C::Forward)}},
        {"sliding back onto it holds it again",
         {{Step::Down, 0, on(C::Forward)}, {Step::Move, 0, elsewhere}, {Step::Move, 0, on(C::Forward)}},
         {pressed(C::Forward), released(C::Forward), pressed(C::Forward)}},
        {"a thumb rolls from one steering zone to the other",
         {{Step::Down, 1, on(C::SteerLeft)}, {Step::Move, 1, on(C::SteerLeft)}, {Step::Move, 1, on(C::SteerRight)}, {Step::Up, 1, on(C::SteerRight)}},
         {pressed(C::SteerLeft), released(C::SteerLeft), pressed(C::SteerRight), released(C::SteerRight)}},
        {"two fingers on one pedal: held until the last lifts",
         {{Step::Down, 0, on(C::Forward)}, {Step::Down, 1, on(C::Forward)}, {Step::Up, 0, on(C::Forward)}, {Step::Up, 1, on(C::Forward)}},
         {pressed(C::Forward), released(C::Forward)}},
        {"\"r\" acts for a finger that went down on it, and is let go when it slides off",
         {{Step::Down, 0, on(C::Reset)}, {Step::Move, 0, on(C::Forward)}, {Step::Up, 0, on(C::Forward)}},
         {pressed(C::Reset), released(C::Reset)}},
        {"sliding onto \"u\" does not right the truck",
         {{Step::Down, 0, on(C::Forward)}, {Step::Move, 0, on(C::Upright)}, {Step::Up, 0, on(C::Upright)}},
         {pressed(C::Forward), released(C::Forward)}},
        {"a touch elsewhere shows or hides Close at once, and slides onto nothing",
         {{Step::Down, 0, elsewhere}, {Step::Move, 0, on(C::Forward)}, {Step::Up, 0, on(C::Forward)}}, {toggleClose}},
        {"Close is pressed by lifting the finger on it", {{Step::Down, 0, onClose}, {Step::Up, 0, onClose}}, {pressClose}},
        {"a finger that slides off Close before lifting does not press it",
         {{Step::Down, 0, onClose}, {Step::Move, 0, elsewhere}, {Step::Up, 0, elsewhere}}, {}},
        {"a cancelled touch lets go of everything",
         {{Step::Down, 0, on(C::Forward)}, {Step::Down, 1, on(C::SteerLeft)}, {Step::Cancel, 0, elsewhere}, {Step::Up, 0, on(C::Forward)}},
         {pressed(C::Forward), pressed(C::SteerLeft), released(C::Forward), released(C::SteerLeft)}},
        {"a finger pressed twice without lifting is lifted first",
         {{Step::Down, 0, on(C::Forward)}, {Step::Down, 0, on(C::Back)}},
         {pressed(C::Forward), released(C::Forward), pressed(C::Back)}},
    };
    return cases;
}

// Used for the failure message only, so that a failed case shows both lists in words.
QString describe(const std::vector<TouchAction> &actions)
{
    QStringList words;
    for (const TouchAction &action : actions) {
        // Indexed by the action's kind, so the order of these words must follow the order of the
        // enum's values; a new kind needs a word here, or the index runs past the array.
        const char *kinds[] = {"press", "release", "toggle Close", "press Close"};
        // Only a press or a release names a control. The comparison relies on those two kinds
        // coming before the Close ones in the enum.
        words << QString::fromLatin1(kinds[action.kind])
                     + (action.kind <= TouchAction::Release ? QStringLiteral(" %1").arg(int(action.control)) : QString());
    }
    return words.join(QStringLiteral(", "));
}

} // namespace

// The layout test works on rectangles alone and the finger test on plain targets, so neither needs
// a window. The two meet in Control: touchedControl finds which one lies under a point, and
// TouchFingers turns such targets into presses and releases.
class TouchLayoutTest : public QObject
{
    Q_OBJECT

private slots:
    void layoutFitsTheThumbsAndLeavesTheTextsClear_data();
    void layoutFitsTheThumbsAndLeavesTheTextsClear();
    void fingersHoldAndLetGo_data();
    void fingersHoldAndLetGo();
};

void TouchLayoutTest::layoutFitsTheThumbsAndLeavesTheTextsClear_data()
{
    QTest::addColumn<QSizeF>("view");
    QTest::addColumn<bool>("zones");
    QTest::newRow("the handset, the keys steering") << QSizeF(800, 480) << true;
    // The same view as the row above, but without steering zones: their places must then be empty
    // while the other controls keep to all the rules.
    QTest::newRow("the handset, a sensor steering") << QSizeF(800, 480) << false;
    QTest::newRow("16:9 as 864 x 486") << QSizeF(864, 486) << true;
    QTest::newRow("a phone's 1440 x 720 as 960 x 480") << QSizeF(960, 480) << true;
    // Below the 480 units of height from which the controls are checked against Close and the map;
    // here they need only keep clear of the texts and of each other.
    QTest::newRow("640 x 360, smaller than the handset") << QSizeF(640, 360) << true;
    QTest::newRow("a phone held upright") << QSizeF(720, 1440) << true;
}

void TouchLayoutTest::layoutFitsTheThumbsAndLeavesTheTextsClear()
{
    QFETCH(QSizeF, view);
    QFETCH(bool, zones);
    const TouchLayout layout = touchLayout(view, zones);
    const QRectF screen(QPointF(0, 0), view);
    // The bottom texts from the lap's left to past the laps' count, from their labels' tops
    // to the bottom edge; the map's square in the top right corner.
    const QPointF lap = lapTextPlace(int(view.height()));
    // The text's place gives only where the count starts; the 120 units added to it are the room
    // kept for its width.
    const double textsEnd = lapCountTextPlace(int(view.height())).x() + 120;
    // The last two arguments are a width and a height. With the left edge at 0 the width is also
    // the right edge, and the height reaches below the view, which does no harm since the controls
    // must lie within the screen anyway.
    const QRectF texts(0, labelPlace(lap).y() - raceLabelPixelSize - 4, textsEnd, view.height());
    const QRectF map(trackMapBox(view.toSize()));
    // The Close button across the middle, as the view's layout puts it.
    const QRectF close(0, view.height() / 2 - 20, view.width(), 40);
    const auto controls = placedControls(layout);
    for (const PlacedControl &placed : controls) {
        const bool zone = placed.control == Control::SteerLeft || placed.control == Control::SteerRight;
        // An empty place would fail the size check below, so the zones are done with here when a
        // sensor steers.
        if (zone && !zones) {
            QVERIFY(placed.place.isEmpty());
            continue;
        }
        const QString name = QString::number(int(placed.control));
        // At least 95 units each way, in the units of the view's size; the control's number goes
        // into the message, since one loop checks them all.
        QVERIFY2(placed.place.width() >= 95 && placed.place.height() >= 95, qPrintable(name));
        QVERIFY2(screen.contains(placed.place), qPrintable(name));
        QVERIFY2(!placed.place.intersects(texts), qPrintable(name + QStringLiteral(" lies over the lap texts")));
        if (view.height() >= 480) {
            QVERIFY2(!placed.place.intersects(close), qPrintable(name + QStringLiteral(" lies under Close")));
            QVERIFY2(!placed.place.intersects(map), qPrintable(name + QStringLiteral(" lies over the map")));
        }
        // Each pair is compared from both sides, so whichever control comes first, a failure names
        // one of the two that overlap.
        for (const PlacedControl &other : controls)
            if (other.control != placed.control)
                QVERIFY2(!placed.place.intersects(other.place), qPrintable(name));
        // Ties the touch lookup to the placing: the middle of a control must lead back to that
        // same control. If the two drifted apart, a thumb on one button would work another.
        QCOMPARE(touchedControl(layout, placed.place.center()), std::optional<Control>(placed.control));
    }
    // The fresh start's button in the row of "r", left of it and apart, clear of the map on
    // views of every height.
    QCOMPARE(layout.restart.top(), layout.reset.top());
    // At least 20 units lie between the two buttons. QRectF's right() is exactly left plus width,
    // without the one pixel less that QRect gives.
    QVERIFY(layout.restart.right() + 20 <= layout.reset.left());
    QVERIFY2(!layout.restart.intersects(map), "the fresh start's button lies over the map");
    // The drive pedal in the lower right corner, the brake at the left.
    QVERIFY(layout.drive.right() > view.width() - 20 && layout.drive.bottom() > view.height() - 20);
    QVERIFY(layout.brake.left() < 20 && layout.brake.center().y() > view.height() / 2);
    // Halfway across and a quarter of the way down, (400, 120) on the 800 x 480 view, there must
    // be no control at all.
    QCOMPARE(touchedControl(layout, QPointF(view.width() / 2, view.height() / 4)), std::nullopt);
}

void TouchLayoutTest::fingersHoldAndLetGo_data()
{
    QTest::addColumn<int>("index");
    for (size_t i = 0; i < fingerCases().size(); ++i)
        QTest::newRow(fingerCases()[i].name) << int(i);
}

void TouchLayoutTest::fingersHoldAndLetGo()
{
    QFETCH(int, index);
    const FingerCase &c = fingerCases()[size_t(index)];
    // A new object for each row, so no finger still held at the end of one case reaches the next.
    TouchFingers fingers;
    std::vector<TouchAction> actions;
    // Every call gets the same list and must append to it: the expected actions cover all the
    // steps, so a call that cleared the list first would lose the earlier ones.
    for (const Step &step : c.steps) {
        switch (step.kind) {
        case Step::Down: fingers.down(step.finger, step.target, actions); break;
        case Step::Move: fingers.moved(step.finger, step.target, actions); break;
        case Step::Up: fingers.up(step.finger, step.target, actions); break;
        case Step::Cancel: fingers.cancel(actions); break;
        }
    }
    QVERIFY2(actions == c.actions, qPrintable(describe(actions) + QStringLiteral(" instead of ") + describe(c.actions)));
}

// Makes no application object at all; the code tested here must therefore not come to need one,
// such as for an event loop.
QTEST_APPLESS_MAIN(TouchLayoutTest)
#include "test_touchlayout.moc"
