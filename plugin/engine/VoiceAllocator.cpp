/*
 * Both searches look only at the first count slots and change none of them, so the caller records
 * what it does with the returned index.
 */
#include "plugin/engine/VoiceAllocator.h"

#include <cstddef>

namespace vexa
{
int VoiceAllocator::find(int key) const noexcept
{
    int sustainedSlot = -1;
    for (int i = 0; i < count; ++i)
    {
        const auto& v = voices[(std::size_t) i];
        if (v.key != key)
            continue;
        if (v.held)
            return i;
        if (v.sustained)
            sustainedSlot = i;
    }
    return sustainedSlot;
}

int VoiceAllocator::pick() const noexcept
{
    int freeSlot = -1;
    int oldest = 0;
    for (int i = 0; i < count; ++i)
    {
        const auto& v = voices[(std::size_t) i];
        // Stamps are compared among free slots first: with a free slot at stamp 9 and a held one
        // at 3, the free slot wins.
        if (!v.held && !v.sustained && (freeSlot < 0 || v.stamp < voices[(std::size_t) freeSlot].stamp))
            freeSlot = i;
        if (v.stamp < voices[(std::size_t) oldest].stamp)
            oldest = i;
    }
    return freeSlot >= 0 ? freeSlot : oldest;
}
} // namespace vexa
