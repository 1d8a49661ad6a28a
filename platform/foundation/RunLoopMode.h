#pragma once

namespace ns {

// The modes a run loop runs in. "Common" is a set, not a mode: all three.
enum class RunLoopMode : unsigned {
    Default = 1,
    EventTracking = 2,
    Modal = 4,
};

using RunLoopModes = unsigned;
constexpr RunLoopModes RunLoopCommonModes = 1 | 2 | 4;
constexpr RunLoopModes modesOf(RunLoopMode mode) { return static_cast<unsigned>(mode); }

}
