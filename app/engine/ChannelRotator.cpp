/*
 * Picks the channel for a new note and finds the one a key sounds on, reading masks that assign()
 * and noteOff() keep matched to the slots.
 */
#include "app/engine/ChannelRotator.h"

#include <limits>

namespace vexa
{
int ChannelRotator::chooseChannel(bool& stolen) const
{
    unsigned candidates = memberChannels() & ~static_cast<unsigned>(activeChannels);
    stolen = candidates == 0;
    if (stolen)
        candidates = memberChannels() & activeChannels;

    // Ascending order with a strict comparison keeps the lower channel on equal stamps.
    int best = -1;
    auto bestStamp = std::numeric_limits<std::uint64_t>::max();
    // Each pass clears the lowest set bit: 0b1010 gives channel 1, then 3.
    for (; candidates != 0; candidates &= candidates - 1)
    {
        const int ch = std::countr_zero(candidates);
        const auto stamp = slots[static_cast<std::size_t>(ch)].stamp;
        if (best < 0 || stamp < bestStamp)
        {
            best = ch;
            bestStamp = stamp;
        }
    }
    // Still -1 when firstChannel exceeds lastChannel, as the member mask is then empty.
    return best;
}

int ChannelRotator::channelOf(int key) const
{
    for (unsigned pending = keyChannels[static_cast<std::size_t>(key & 0x7F)]; pending != 0;
         pending &= pending - 1)
    {
        const int ch = std::countr_zero(pending);
        // Key 128 reads the mask of key 0; this comparison tells them apart.
        if (slots[static_cast<std::size_t>(ch)].key == key)
            return ch;
    }
    return -1;
}

} // namespace vexa
