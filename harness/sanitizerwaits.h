// Included ahead of every test source of the sanitizer build, and only there (see
// CMakeLists.txt). Built with AddressSanitizer and UndefinedBehaviorSanitizer and drawing with
// Mesa's softpipe, the game runs many times slower than in the normal build, so each wait of
// a test for a condition (the QTRY_ macros, QTest::qWaitFor and the waits for a window) may
// last that many times longer before it gives up. What the tests wait for stays the same.
#pragma once

// Programs here that are not tests (helpers a test starts) have no QtTest to wait with.
#if __has_include(<QtTest>)
#include <QtTest>

namespace SanitizerWaits {
constexpr int slower = TARVOLA_TEST_PATIENCE;  // from CMakeLists.txt, which the scripts read too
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
// The windows' waits, where the test has Qt's GUI, and its widgets.
#ifdef QT_GUI_LIB
inline bool patientWaitForWindowExposed(QWindow *w, int ms = 5000) { return qWaitForWindowExposed(w, ms * SanitizerWaits::slower); }
inline bool patientWaitForWindowActive(QWindow *w, int ms = 5000) { return qWaitForWindowActive(w, ms * SanitizerWaits::slower); }
#endif
#ifdef QT_WIDGETS_LIB
inline bool patientWaitForWindowExposed(QWidget *w, int ms = 5000) { return qWaitForWindowExposed(w, ms * SanitizerWaits::slower); }
inline bool patientWaitForWindowActive(QWidget *w, int ms = 5000) { return qWaitForWindowActive(w, ms * SanitizerWaits::slower); }
#endif
} // namespace QTest

#define qWaitFor patientWaitFor
#define qWaitForWindowExposed patientWaitForWindowExposed
#define qWaitForWindowActive patientWaitForWindowActive
#endif
