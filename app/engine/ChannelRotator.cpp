#include "app/engine/ChannelRotator.h"

#include <algorithm>
#include <cmath>

namespace vexa
{
bool ChannelRotator::anyActive() const
{
    for (int ch = firstChannel; ch <= lastChannel; ++ch)
        if (slots[static_cast<std::size_t>(ch)].active)
            return true;
    return false;
}

int ChannelRotator::chooseChannel(bool& stolen) const
{
    int freeChannel = -1;
    int oldestChannel = -1;
    for (int ch = firstChannel; ch <= lastChannel; ++ch)
    {
        const auto& slot = slots[static_cast<std::size_t>(ch)];
        // Strict comparisons keep the lower channel on equal stamps.
        if (!slot.active)
        {
            if (freeChannel < 0 || slot.stamp < slots[static_cast<std::size_t>(freeChannel)].stamp)
                freeChannel = ch;
        }
        else if (oldestChannel < 0
                 || slot.stamp < slots[static_cast<std::size_t>(oldestChannel)].stamp)
        {
            oldestChannel = ch;
        }
    }
    stolen = freeChannel < 0;
    return stolen ? oldestChannel : freeChannel;
}

void ChannelRotator::assign(int channel, int key, int note)
{
    auto& slot = slots[static_cast<std::size_t>(channel)];
    slot.active = true;
    slot.key = key;
    slot.note = note;
    slot.stamp = ++counter;
}

int ChannelRotator::channelOf(int key) const
{
    for (int ch = firstChannel; ch <= lastChannel; ++ch)
    {
        const auto& slot = slots[static_cast<std::size_t>(ch)];
        if (slot.active && slot.key == key)
            return ch;
    }
    return -1;
}

int ChannelRotator::bendValue(double semitones) const
{
    const double steps = std::round(semitones / bendRange * 8192.0);
    return static_cast<int>(std::clamp(steps + 8192.0, 0.0, 16383.0));
}
} // namespace vexa
