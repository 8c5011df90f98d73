// Included ahead of every test source of the sanitizer build, and only there (see
// CMakeLists.txt). Built with AddressSanitizer and UndefinedBehaviorSanitizer and drawing with
// Mesa's softpipe, the game runs many times slower than in the normal build, so each wait of
// a test for a condition (the QTRY_ macros, QTest::qWaitFor and the waits for a window) may
// last that many times longer before it gives up. What the tests wait for stays the same.
#pragma once

#include <QtTest>

namespace SanitizerWaits {
constexpr int slower = 6;
}

#undef QTRY_IMPL
#define QTRY_IMPL(expr, timeout) \
    const int qt_test_step = timeout < 350 ? timeout / 7 + 1 : 50; \
    const int qt_test_timeoutValue = (timeout) * SanitizerWaits::slower; \
    { QTRY_LOOP_IMPL((expr), qt_test_timeoutValue, qt_test_step); } \
    QTRY_TIMEOUT_DEBUG_IMPL((expr), qt_test_timeoutValue, qt_test_step)

namespace QTest {
template <typename Functor>
bool patientWaitFor(Functor predicate, int timeout = 5000)
{
    return qWaitFor(predicate, timeout * SanitizerWaits::slower);
}
// For a QWindow or a QWidget, where the test has Qt's GUI.
template <typename Window>
bool patientWaitForWindowExposed(Window *window, int timeout = 5000)
{
    return qWaitForWindowExposed(window, timeout * SanitizerWaits::slower);
}
template <typename Window>
bool patientWaitForWindowActive(Window *window, int timeout = 5000)
{
    return qWaitForWindowActive(window, timeout * SanitizerWaits::slower);
}
} // namespace QTest

#define qWaitFor patientWaitFor
#define qWaitForWindowExposed patientWaitForWindowExposed
#define qWaitForWindowActive patientWaitForWindowActive
