#pragma once

#include <array>
#include <cstdint>

namespace vexa
{
/** One slot of the allocator: which key owns a copy, and how that copy is bent. */
struct Voice
{
    int key = -1;       // incoming key that owns the slot; -1 while never used
    int note = 0;       // note actually sent to the copy
    bool held = false;  // key down, note-on sent
    bool sustained = false; // released under the sustain pedal; still sounding
    std::uint64_t stamp = 0; // clock at the last note-on or release; smaller = older
    int bend = 0;       // tuning bend from centre, -8192..8191
};

/** Assigns keys to the copies of a rack: oldest free slot first, else the oldest note.
    Fixed size, no allocation; used on the audio thread. */
struct VoiceAllocator
{
    static constexpr int maxVoices = 16;

    std::array<Voice, maxVoices> voices {};
    int count = 0;
    std::uint64_t clock = 0;

    /** The held slot of `key`, else the last sustained one, else -1. No allocation, no lock. */
    int find(int key) const noexcept;

    /** The free slot with the smallest stamp, else the oldest busy slot; lowest index on ties.
        No allocation, no lock. */
    int pick() const noexcept;
};
} // namespace vexa
