#pragma once

// Drives a view's motion with a clock the test steps by hand.

#include "VexaView.h"

#include <cmath>

namespace qtest
{
struct SteppedClock
{
    double now = 1000.0;

    void attach(VexaView& v)
    {
        v.motionClock = [this] { return now; };
    }
};

/** Frames at `fps` for `seconds` of the stepped clock (exact frame times, no drift). */
inline void runFrames(VexaView& v, SteppedClock& clock, double fps, double seconds)
{
    const double start = clock.now;
    const int frames = static_cast<int>(std::lround(seconds * fps));
    for (int i = 1; i <= frames; ++i)
    {
        clock.now = start + i / fps;
        v.frame(clock.now);
    }
}

/** A picture of the whole view with its children, as the window shows it. */
inline juce::Image snapshot(VexaView& v)
{
    return v.createComponentSnapshot(v.getLocalBounds(), true, 1.0f);
}

/** Lets every motion come to rest, painting in between as a window would (some targets are
    only known once painted). */
inline void settle(VexaView& v, SteppedClock& clock)
{
    snapshot(v);
    runFrames(v, clock, 60.0, 3.0);
    snapshot(v);
    runFrames(v, clock, 60.0, 3.0);
}
} // namespace qtest
