#pragma once

// The three kinds of motion every animated value of the window uses. Each is a function of the
// elapsed time only, so an animation looks the same at any frame rate, and each snaps to its
// target once close enough, so that animation ends and frames stop.

#include <cmath>

namespace motion
{
inline constexpr float kSpringStiffness = 420.0f;
inline constexpr float kSpringDamping = 41.0f;
inline constexpr double kMaxSpringStep = 1.0 / 240.0;
inline constexpr float kSpringSnapDistance = 0.25f;
inline constexpr float kSpringSnapSpeed = 5.0f;

/** Exponential follow with time constant `tau`; returns true when `value` changed. A target
    that is not a number leaves the value alone, so it cannot keep frames coming forever. */
inline bool follow(float& value, float target, double dt, double tau, float snap)
{
    if (!std::isfinite(target) || value == target)
        return false; // at rest: most values on most frames, so no exponential for them
    const float before = value;
    if (!std::isfinite(value))
        value = target;
    else if (dt > 0.0)
        value += (target - value) * static_cast<float>(1.0 - std::exp(-dt / tau));
    if (std::abs(target - value) < snap)
        value = target;
    return value != before;
}

/** The stiff spring, integrated in sub-steps of at most 1/240 s; returns true when it moved. */
inline bool spring(float& pos, float& speed, float target, double dt)
{
    if (!std::isfinite(target) || (pos == target && speed == 0.0f))
        return false;
    const float before = pos, speedBefore = speed;
    if (!std::isfinite(pos) || !std::isfinite(speed))
    {
        pos = target;
        speed = 0.0f;
    }
    if (dt > 0.0)
    {
        const int steps = static_cast<int>(std::ceil(dt / kMaxSpringStep - 1e-9));
        const float h = static_cast<float>(dt / steps);
        for (int i = 0; i < steps; ++i)
        {
            speed += ((target - pos) * kSpringStiffness - kSpringDamping * speed) * h;
            pos += h * speed;
        }
    }
    if (std::abs(target - pos) < kSpringSnapDistance && std::abs(speed) < kSpringSnapSpeed)
    {
        pos = target;
        speed = 0.0f;
    }
    return pos != before || speed != speedBefore;
}

/** True when a spring has come to rest on its target. */
inline bool springAtRest(float pos, float speed, float target) { return pos == target && speed == 0.0f; }
} // namespace motion
