#include "controls/padnavigation.h"

#include <algorithm>
#include <cstdlib>

namespace {

const int stickPushed = 16384;  // half of 32767, rounded up
const int stickLetGo = 9830;    // 30 %

int along(PadMove move, int x, int y)
{
    switch (move) {
    case PadMove::Up: return -y;
    case PadMove::Down: return y;
    case PadMove::Left: return -x;
    case PadMove::Right: return x;
    default: return 0;
    }
}

} // namespace

std::optional<PadMove> stickMove(int x, int y, std::optional<PadMove> before)
{
    if (before && isPadDirection(*before) && along(*before, x, y) > stickLetGo)
        return before;
    // Taken as wide numbers: the stick's -32768 has no positive twin in an int16.
    const long ax = std::labs(long(x)), ay = std::labs(long(y));
    if (std::max(ax, ay) <= stickPushed)
        return std::nullopt;
    if (ay >= ax)
        return y < 0 ? PadMove::Up : PadMove::Down;
    return x < 0 ? PadMove::Left : PadMove::Right;
}

void restartPadNavigation(PadNavigation &state)
{
    state = PadNavigation();
}

PadMoves padMovesHeld(const std::vector<PadMenuInputs> &controllers, std::optional<PadMove> &stick)
{
    PadMoves held;
    const PadMenuInputs *furthest = nullptr;
    long furthestReach = -1;
    for (const PadMenuInputs &pad : controllers) {
        held[padMoveBit(PadMove::Up)] = held[padMoveBit(PadMove::Up)] || pad.up;
        held[padMoveBit(PadMove::Down)] = held[padMoveBit(PadMove::Down)] || pad.down;
        held[padMoveBit(PadMove::Left)] = held[padMoveBit(PadMove::Left)] || pad.left;
        held[padMoveBit(PadMove::Right)] = held[padMoveBit(PadMove::Right)] || pad.right;
        held[padMoveBit(PadMove::Press)] = held[padMoveBit(PadMove::Press)] || pad.south;
        held[padMoveBit(PadMove::Back)] = held[padMoveBit(PadMove::Back)] || pad.east;
        const long reach = std::max(std::labs(long(pad.leftX)), std::labs(long(pad.leftY)));
        if (reach > furthestReach) {
            furthestReach = reach;
            furthest = &pad;
        }
    }
    stick = furthest ? stickMove(furthest->leftX, furthest->leftY, stick) : std::nullopt;
    if (stick)
        held.set(padMoveBit(*stick));
    return held;
}

std::vector<PadStep> padSteps(PadNavigation &state, const std::vector<PadMenuInputs> &controllers, long long now)
{
    const PadMoves held = padMovesHeld(controllers, state.stick);
    if (state.fresh) {
        state.fresh = false;
        state.ignored = held;
        state.counted.reset();
        return {};
    }
    state.ignored &= held;
    const PadMoves counted = held & ~state.ignored;

    std::vector<PadStep> steps;
    for (int i = 0; i < padMoveCount; ++i) {
        if (!counted[size_t(i)])
            continue;
        const PadMove move = PadMove(i);
        if (!state.counted[size_t(i)]) {
            steps.push_back({move, 0});
            if (isPadDirection(move)) {
                state.repeats[i] = 0;
                state.nextRepeat[i] = now + padRepeatDelayNs;
            }
        } else if (isPadDirection(move) && now >= state.nextRepeat[i]) {
            steps.push_back({move, ++state.repeats[i]});
            state.nextRepeat[i] = now + padRepeatIntervalNs;
        }
    }
    state.counted = counted;
    return steps;
}

int padSliderStep(int repeat, int singleStep, int minimum, int maximum)
{
    const int single = std::max(singleStep, 1);
    const long long longest = std::max<long long>(single, (static_cast<long long>(maximum) - minimum) / 10);
    long long step = single;
    for (int tens = std::max(repeat, 0) / 10; tens > 0 && step < longest; --tens)
        step *= 10;
    return int(std::min(step, longest));
}
