#pragma once

#include "plugin/engine/VoiceAllocator.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <bitset>
#include <memory>
#include <vector>

namespace vexa
{
/** One set of identical instrument copies with everything the audio thread needs to play them.
    Built and freed on the message thread (or under the engine's lock), played on the audio thread. */
struct Rack
{
    /** Takes the copies (1..16), reserves one MIDI buffer per copy. Allocates; message thread. */
    explicit Rack(std::vector<std::unique_ptr<juce::AudioProcessor>> copiesToOwn);

    /** Destroys the copies last first, after the buffers. */
    ~Rack();

    Rack(const Rack&) = delete;
    Rack& operator=(const Rack&) = delete;

    /** The largest latency any copy reports, in samples. */
    int largestCopyLatency() const;

    static constexpr int midiReserveBytes = 8192;

    std::vector<std::unique_ptr<juce::AudioProcessor>> copies; // copy 0 is the master copy
    std::vector<juce::MidiBuffer> midi;                       // one per copy
    juce::AudioBuffer<float> scratch;                         // each copy renders here in turn
    int scratchChannels = 0;                                  // the size `scratch` was prepared at;
    int scratchSamples = 0;                                   // each copy reshapes it within that
    VoiceAllocator voices;
    int wheel = 8192;     // host pitch wheel, 0..16383
    bool sustain = false; // host sustain pedal
    int latency = 0;      // samples
    // Given to every copy once they have been prepared, then dropped.
    juce::MemoryBlock stateAfterPrepare;

    // What passed unchanged to copy 0 and still sounds there, per incoming channel, so that a
    // change of mode can end it.
    std::array<std::bitset<128>, 16> passedNotes {};
    std::bitset<16> passedPedals;

    // Blocks left in which each copy's sound is checked before it joins the mix, so that a copy
    // rendering NaN or infinity is left out alone; set when a mix held one. Audio thread only.
    int copiesWatchedFor = 0;
};
} // namespace vexa
