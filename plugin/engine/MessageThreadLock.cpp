#include "plugin/engine/MessageThreadLock.h"

namespace vexa
{
bool MessageThreadLock::heldByThisThread()
{
    auto* mm = juce::MessageManager::getInstanceWithoutCreating();
    return mm == nullptr || mm->currentThreadHasLockedMessageManager();
}

MessageThreadLock::MessageThreadLock()
{
    // Without a message manager, JUCE's lock would retry for ever.
    if (!heldByThisThread())
        lock.emplace();
}
} // namespace vexa
