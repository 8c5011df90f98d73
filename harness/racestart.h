#pragma once

// A race that cannot start, met as a player meets it: Apply on the settings screen, and the
// screen is back with the reason on it, on standard error as well.
#include "race/glwidget.h"
#include "gameviewprobe.h"
#include "standarderror.h"
#include "ui/carsettingswidget.h"
#include "ui/mainwidget.h"

#include <QLabel>
#include <QMainWindow>
#include <QPointer>
#include <QtTest>

#include <functional>

namespace {

const char refusalStart[] = "The race could not start: ";

template <typename T>
QList<T *> directChildren(QWidget *parent)
{
    return parent->findChildren<T *>(QString(), Qt::FindDirectChildrenOnly);
}

// Where the form's own widgets lie; the message must not move any of them.
QList<QRect> formGeometry(carSettingsWidget *settings)
{
    QList<QRect> places;
    for (QWidget *widget : settings->findChildren<QWidget *>())
        if (widget != settings->raceMessage)
            places << widget->geometry();
    return places;
}

// A touch on a button, delivered to its window as the display server would: a widget lying
// over the button would take it instead.
void touch(QAbstractButton *button)
{
    QWidget *window = button->window();
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                      button->mapTo(window, button->rect().center()));
}

carSettingsWidget *openSettings(mainWidget *menu)
{
    touch(menu->lbutton1);
    carSettingsWidget *settings = directChildren<carSettingsWidget>(menu).value(0);
    if (settings && !QTest::qWaitForWindowExposed(settings))
        return nullptr;
    return settings;
}

// Presses Apply on the settings screen and expects the race to be refused: its window gone,
// the settings screen shown with the message over it, the same line on standard error, the
// form as it was and its buttons free. `prepare` sees the new game view before it is first
// shown. The message is left in `message`.
void applyExpectingRefusal(carSettingsWidget *settings, QString *message,
                           const std::function<void(GLWidget *)> &prepare = {})
{
    const QList<QRect> formBefore = formGeometry(settings);
    StandardErrorCapture standardError;

    // The button's own click: no event is handled between Apply and `prepare`.
    QTest::mouseClick(settings->applyButton, Qt::LeftButton);
    QPointer<QMainWindow> window = directChildren<QMainWindow>(settings).value(0);
    QVERIFY(window);
    QPointer<GLWidget> view = qobject_cast<GLWidget *>(window->centralWidget());
    QVERIFY(view);
    if (prepare)
        prepare(view);
    if (QTest::currentTestFailed())
        return;

    QTRY_VERIFY_WITH_TIMEOUT(window.isNull(), 60000);
    QVERIFY(view.isNull());
    QVERIFY(directChildren<QMainWindow>(settings).isEmpty());
    QVERIFY(!QWidget::keyboardGrabber());

    QVERIFY(settings->isVisible());
    QLabel *label = settings->raceMessage;
    QVERIFY(label->isVisible());
    *message = label->text();
    QVERIFY2(message->startsWith(QLatin1String(refusalStart)), qPrintable(*message));
    const QByteArray printed = standardError.text();
    QVERIFY2(printed.contains(message->toLocal8Bit() + '\n'), printed.constData());

    // Over the form, readable, and clear of every slider and button: the player can retune
    // and try again.
    QCOMPARE(formGeometry(settings), formBefore);
    QVERIFY(settings->rect().contains(label->geometry()));
    QVERIFY(label->height() >= label->heightForWidth(label->width()));
    QList<QWidget *> controls;
    for (QSlider *slider : settings->findChildren<QSlider *>())
        controls << slider;
    for (QPushButton *button : settings->findChildren<QPushButton *>())
        controls << button;
    QCOMPARE(controls.size(), 18);
    for (QWidget *control : controls)
        QVERIFY2(!label->geometry().intersects(QRect(control->mapTo(settings, QPoint(0, 0)), control->size())),
                 qPrintable(control->objectName()));
}

// Back to Menu after a refusal: the screen goes, the menu is there.
void backToMenu(mainWidget *menu, carSettingsWidget *settings)
{
    QPointer<carSettingsWidget> screen = settings;
    touch(settings->backButton);
    QTRY_VERIFY(screen.isNull());
    QVERIFY(menu->isVisible());
    QVERIFY(directChildren<carSettingsWidget>(menu).isEmpty());
}


// Apply twice, refused the same way each time with a message that names `reason`, then Back
// to Menu. The message is left in `message`.
void refusedTwiceThenBackToMenu(mainWidget *menu, carSettingsWidget *settings, const QString &reason,
                                QString *message)
{
    applyExpectingRefusal(settings, message);
    if (QTest::currentTestFailed())
        return;
    QVERIFY2(message->contains(reason), qPrintable(*message));

    QString second;
    applyExpectingRefusal(settings, &second);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(second, *message);
    backToMenu(menu, settings);
}

} // namespace
