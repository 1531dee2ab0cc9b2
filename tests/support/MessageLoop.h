#pragma once

#include <chrono>
#include <functional>
#include <juce_events/juce_events.h>

namespace qtest
{
/** Runs the JUCE message loop until `done` is true or `timeout` passes; returns `done()`. */
inline bool runUntil(const std::function<bool()>& done,
                     std::chrono::milliseconds timeout = std::chrono::milliseconds(5000))
{
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!done())
    {
        if (std::chrono::steady_clock::now() > end)
            return false;
        juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
    }
    return true;
}

/** Runs the JUCE message loop for `duration`. */
inline void pump(std::chrono::milliseconds duration)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil(static_cast<int>(duration.count()));
}
} // namespace qtest
