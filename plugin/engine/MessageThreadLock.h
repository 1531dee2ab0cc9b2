#pragma once

#include <juce_events/juce_events.h>

#include <optional>

namespace vexa
{
/** Holds JUCE's message thread still while this object lives, when constructed on any other
    thread: it takes the message-manager lock, which the message thread grants only between two
    messages. On the message thread (or a thread already holding the lock) it does nothing, and
    with no message manager at all there is no message thread to hold. Blocks until the message
    thread reaches its loop; allocates the lock's message. Never on the audio thread. */
class MessageThreadLock
{
public:
    MessageThreadLock();

    MessageThreadLock(const MessageThreadLock&) = delete;
    MessageThreadLock& operator=(const MessageThreadLock&) = delete;

    /** true when this thread may touch what the message thread owns: it is the message thread,
        holds the message-manager lock, or there is no message manager. */
    static bool heldByThisThread();

private:
    std::optional<juce::MessageManagerLock> lock;
};
} // namespace vexa
