#pragma once

#include <cstdint>
#include <vector>

namespace vexa
{
/** Hands out the MPE member channels: the free channel released longest ago, else the channel
    of the oldest note. Plain data, guarded by its owner's lock; never allocates after
    construction. */
class ChannelRotator
{
public:
    struct Slot
    {
        bool active = false;
        int key = -1;  // incoming key this channel plays; -1 when never used
        int note = 0;  // note number actually sent
        std::uint64_t stamp = 0;
    };

    double bendRange = 2.0;
    int firstChannel = 1; // zero-based: MIDI channel 2
    int lastChannel = 15; // zero-based: MIDI channel 16
    std::vector<Slot> slots = std::vector<Slot>(16);
    std::uint64_t counter = 0;

    /** Releases every member slot active with `key`, in ascending channel order, calling
        sendOff(channel, note) for each before it becomes free. */
    template <typename SendOff>
    void noteOff(int key, SendOff&& sendOff)
    {
        for (int ch = firstChannel; ch <= lastChannel; ++ch)
        {
            auto& slot = slots[static_cast<std::size_t>(ch)];
            if (slot.active && slot.key == key)
            {
                sendOff(ch, slot.note);
                slot.active = false;
                slot.stamp = ++counter;
            }
        }
    }

    /** True while any member channel sounds a note. */
    bool anyActive() const;

    /** The channel for a new note: the free slot with the smallest stamp, else (when `stolen`
        is set) the active slot with the smallest stamp; lower channels win ties. */
    int chooseChannel(bool& stolen) const;

    /** Marks `channel` as playing `note` for `key`, stamped with the next counter value. */
    void assign(int channel, int key, int note);

    /** The lowest member channel active with `key`, or -1. */
    int channelOf(int key) const;

    /** Pitch-bend value 0..16383 for a bend of `semitones` over this rotator's range. */
    int bendValue(double semitones) const;
};
} // namespace vexa
