#pragma once

#include "plugin/engine/Rack.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace vexa
{
/** Plays a hosted instrument in several copies, one per sounding note, bending each copy to its
    note's tuned pitch, and sums their audio. Racks of copies are built on the message thread and
    reach the audio thread through atomic pointers; the audio thread never locks or allocates. */
class HostEngine
{
public:
    HostEngine() = default;

    /** Deletes every rack, newest first, under `lock`. */
    ~HostEngine();

    HostEngine(const HostEngine&) = delete;
    HostEngine& operator=(const HostEngine&) = delete;

    /** Host preparation (never concurrent with `process`): keeps only the newest rack, makes it
        current and prepares it. Locks `lock`; may allocate. */
    void prepare(double newSampleRate, int newBlockSize);

    /** Host release (never concurrent with `process`): keeps only the newest rack and releases
        its copies. Locks `lock`. */
    void release();

    /** Message thread: builds a rack of these copies (1..16) and hands it to the audio thread;
        an empty vector is ignored. Allocates and locks `lock`. */
    void publish(std::vector<std::unique_ptr<juce::AudioProcessor>> copies);

    /** Message thread: frees the racks the audio thread can no longer touch. Locks `lock`. */
    void collect();

    /** Audio thread: plays one block. No lock, no allocation of its own (only what the hosted
        copies do inside their processBlock). */
    void process(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages);

    /** Any thread but the audio thread: the newest rack or null, read under `lock`. A caller that
        keeps using it after the lock is released must be on the message thread. */
    Rack* newestRack() const;

    /** Number of racks alive (current, pending and superseded). Locks `lock`. */
    int rackCount() const;

    /** The host's playback settings, read under `lock`. */
    double getSampleRate() const;
    int getBlockSize() const;
    bool isPrepared() const;

    static constexpr int maxCopies = VoiceAllocator::maxVoices;

    /** Guards `racks` and the preparation settings. Recursive; never taken by the audio thread. */
    juce::CriticalSection lock;

    /** Pitch change of the hosted instrument at full wheel deflection, in semitones. */
    std::atomic<double> bendRange {2.0};

    /** true: one voice per copy with tuning bends; false: all MIDI unchanged to copy 0. */
    std::atomic<bool> useBends {true};

    /** Cent offset of each incoming key from equal temperament; read at each note-on. */
    std::array<std::atomic<double>, 128> tuning {};

private:
    void route(Rack& rack, const juce::uint8* data, int size, int samplePosition) noexcept;
    void noteOff(Rack& rack, int key, int samplePosition, bool force) noexcept;
    void prepareRack(Rack& rack);
    void keepOnlyNewest();

    std::vector<std::unique_ptr<Rack>> racks; // oldest first
    std::atomic<Rack*> pending {nullptr};
    std::atomic<Rack*> live {nullptr};
    Rack* current = nullptr;

    double sampleRate = 44100.0;
    int blockSize = 512;
    bool prepared = false;
};
} // namespace vexa
