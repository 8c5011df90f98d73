#pragma once

// Keys pressed on the X display the tests run on, through its XTEST extension: they reach the
// game as a player's keyboard's do, through the server's focus and grabs and the toolkit's
// own translation of key codes. The X headers stay inside the .cpp: their macros (KeyPress,
// None, Bool) would clash with the toolkit's names.
#include <QByteArray>
#include <QList>

class XKeyboard
{
public:
    XKeyboard();
    ~XKeyboard();  // lets go of every key still held
    XKeyboard(const XKeyboard &) = delete;
    XKeyboard &operator=(const XKeyboard &) = delete;

    // The display opened and it offers XTEST.
    bool available() const;

    // Keys by their X keysym names: "Escape", "Return", "KP_Enter", "Up", "Down", "u".
    void press(const QByteArray &keysym);
    void release(const QByteArray &keysym);
    void tap(const QByteArray &keysym);

    // Gives the X input focus to a top-level window, as a window manager would on a click.
    void focus(unsigned long window);

private:
    void send(const QByteArray &keysym, bool down);

    struct _XDisplay *display = nullptr;
    QList<QByteArray> held;
};
