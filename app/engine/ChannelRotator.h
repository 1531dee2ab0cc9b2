#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <vector>

namespace vexa
{
/** Rounds halves away from zero without a library call; |x| must stay well inside 2^52. */
inline long long roundHalfAway(double x)
{
    auto whole = static_cast<long long>(x); // truncates toward zero
    const double fraction = x - static_cast<double>(whole);
    if (fraction >= 0.5)
        ++whole;
    else if (fraction <= -0.5)
        --whole;
    return whole;
}

/** Hands out the MPE member channels: the free channel released longest ago, else the channel
    of the oldest note. Plain data, guarded by its owner's lock; never allocates after
    construction. Change the slots only through assign() and noteOff(), which also keep the
    channel masks that spare the note path its scans. */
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

    /** Releases every member slot active with `key` (0..127), in ascending channel order,
        calling sendOff(channel, note) for each before it becomes free. */
    template <typename SendOff>
    void noteOff(int key, SendOff&& sendOff)
    {
        auto& channels = keyChannels[static_cast<std::size_t>(key & 0x7F)];
        for (unsigned pending = channels; pending != 0; pending &= pending - 1)
        {
            const int ch = std::countr_zero(pending);
            auto& slot = slots[static_cast<std::size_t>(ch)];
            if (slot.key != key)
                continue;
            sendOff(ch, slot.note);
            slot.active = false;
            slot.stamp = ++counter;
            channels = static_cast<std::uint16_t>(channels & ~(1u << ch));
            activeChannels = static_cast<std::uint16_t>(activeChannels & ~(1u << ch));
        }
    }

    /** True while any member channel sounds a note. */
    bool anyActive() const { return (activeChannels & memberChannels()) != 0; }

    /** The channel for a new note: the free slot with the smallest stamp, else (when `stolen`
        is set) the active slot with the smallest stamp; lower channels win ties. */
    int chooseChannel(bool& stolen) const;

    /** Marks `channel` as playing `note` for `key` (0..127), stamped with the next counter. */
    void assign(int channel, int key, int note)
    {
        auto& slot = slots[static_cast<std::size_t>(channel)];
        const auto bit = static_cast<std::uint16_t>(1u << channel);
        if (slot.active)
            keyChannels[static_cast<std::size_t>(slot.key & 0x7F)] &= static_cast<std::uint16_t>(~bit);
        slot.active = true;
        slot.key = key;
        slot.note = note;
        slot.stamp = ++counter;
        keyChannels[static_cast<std::size_t>(key & 0x7F)] |= bit;
        activeChannels |= bit;
    }

    /** The lowest member channel active with `key`, or -1. */
    int channelOf(int key) const;

    /** Pitch-bend value 0..16383 for a bend of `semitones` over this rotator's range. */
    int bendValue(double semitones) const
    {
        const double steps = semitones / bendRange * 8192.0;
        if (!(steps > -16384.0 && steps < 16384.0)) // also NaN
            return steps >= 16384.0 ? 16383 : steps <= -16384.0 ? 0 : 8192;
        const long long value = roundHalfAway(steps) + 8192;
        return static_cast<int>(value < 0 ? 0 : value > 16383 ? 16383 : value);
    }

private:
    unsigned memberChannels() const
    {
        return ((2u << lastChannel) - 1u) & ~((1u << firstChannel) - 1u);
    }

    std::uint16_t activeChannels = 0;                 // bit per active channel
    std::array<std::uint16_t, 128> keyChannels{};     // per key, the channels active with it
};
} // namespace vexa
