#pragma once

// How a game controller walks the menu screens, with no library or widget in sight: the D-pad
// and the left stick move as the arrow keys do, repeating while held as a key repeats, the
// south button presses and the east button goes back. The numbers are the controller
// library's (see PadMenuInputs); the clock is any steady one, in nanoseconds.
#include "device/padmenuinputs.h"

#include <bitset>
#include <optional>
#include <vector>

enum class PadMove { Up, Down, Left, Right, Press, Back };
constexpr int padMoveCount = 6;

using PadMoves = std::bitset<padMoveCount>;

inline size_t padMoveBit(PadMove move) { return size_t(move); }
inline bool isPadDirection(PadMove move) { return move != PadMove::Press && move != PadMove::Back; }

// A held arrow repeats as a key does: first after this long, then at this pace.
constexpr long long padRepeatDelayNs = 400000000;
constexpr long long padRepeatIntervalNs = 100000000;

// Where the left stick points on a menu, if anywhere. It points once pushed past half its
// travel along its longer axis (the upright one on a tie); from then on it keeps pointing
// that way until it comes back within 30 % of the centre along it, so a stick resting by the
// edge of that dead zone does not flicker between pointing and not.
std::optional<PadMove> stickMove(int x, int y, std::optional<PadMove> before);

// One move asked of a screen: the press itself (repeat 0), or its n-th repeat while held.
struct PadStep
{
    PadMove move = PadMove::Up;
    int repeat = 0;

    bool operator==(const PadStep &other) const { return move == other.move && repeat == other.repeat; }
};

// What the menus remember of the controllers between two reads.
struct PadNavigation
{
    bool fresh = true;              // nothing read since the start or since restartPadNavigation
    std::optional<PadMove> stick;   // where the stick pointed
    PadMoves counted;               // held, and pressed while the menus were reading
    PadMoves ignored;               // held when the menus began to read, not let go since
    long long nextRepeat[4] = {};   // by direction
    int repeats[4] = {};
};

// The menus read the controllers again after a pause (a race, a hidden menu): whatever is
// held then counts only once it has been let go, so a button still held from the race does
// not press the screen it comes back to.
void restartPadNavigation(PadNavigation &state);

// The moves every controller together holds: the D-pad's arrows, the stick furthest from
// its centre, the south button as Press and the east one as Back.
PadMoves padMovesHeld(const std::vector<PadMenuInputs> &controllers, std::optional<PadMove> &stick);

// The steps the controllers ask of a screen when read at `now`: each move once when pressed
// and, for the four directions, again and again while held. A late read repeats once, not
// for every repeat it missed. Steps come in the order of PadMove.
std::vector<PadStep> padSteps(PadNavigation &state, const std::vector<PadMenuInputs> &controllers, long long now);

// How far one step moves a slider from the controller: its single step, as an arrow key
// moves it, and held, ten times as far after every ten repeats (each second), up to a tenth of
// its range, so Engine Power's 19 900 are crossed in a few seconds and not in half an hour.
int padSliderStep(int repeat, int singleStep, int minimum, int maximum);
