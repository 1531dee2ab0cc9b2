/*
 * Stands in for a hosted instrument: it stores the MIDI it receives, counts calls and can write a
 * known constant to each output channel, so a test can compare results exactly. Options fix buses
 * and latency at construction; processBlock then fills public fields that tests read directly.
 * Those fields are unsynchronised, so read them on the processing thread or between blocks. The
 * death counter is atomic and shared, so it outlives the processor.
 */
#pragma once

#include "tests/support/StubProcessor.h"
#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace qtest
{
/** One MIDI event as a copy received it. */
struct Received
{
    std::vector<juce::uint8> bytes;
    int position = 0;

    bool operator==(const Received&) const = default;
};

/** A plain instrument copy that records its MIDI and calls, and writes `level * (channel + 1)`
    into each output channel so that the summing can be checked. */
class RecordingProcessor : public qtest::StubProcessor
{
public:
    struct Options
    {
        int inputs = 0;
        int outputs = 2;
        float level = 0.0f; // 0: leave the buffer untouched
        int latency = 0;
        bool record = true; // false: allocates nothing while processing
    };

    // The base is built before `options`, so layout() is static and reads the argument.
    explicit RecordingProcessor(Options o, std::shared_ptr<std::atomic<int>> deathCounter = {})
        : qtest::StubProcessor(layout(o)), options(o), deaths(std::move(deathCounter))
    {
        setLatencySamples(o.latency);
    }

    ~RecordingProcessor() override
    {
        // Thread and count are recorded before the callback, which therefore sees both updated.
        destroyedOn = std::this_thread::get_id();
        if (deaths != nullptr)
            ++*deaths;
        if (onDestroy)
            onDestroy();
    }

    const juce::String getName() const override { return "Recorder"; }
    void prepareToPlay(double rate, int block) override
    {
        ++prepareCalls;
        preparedRate = rate;
        preparedBlock = block;
        lastNonRealtime = isNonRealtime();
    }
    void releaseResources() override { ++releaseCalls; }

    using juce::AudioProcessor::processBlock;
    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override
    {
        ++processCalls;
        lastBlockChannels = buffer.getNumChannels();
        lastBlockSamples = buffer.getNumSamples();
        // Positions stay relative to their own block, while events from successive blocks
        // accumulate in one list.
        if (options.record)
            for (const auto meta : midi)
                received.push_back({{meta.data, meta.data + meta.numBytes}, meta.samplePosition});
        // Overwrites instead of adding: level 0.5 gives 0.5 in channel 0 and 1.0 in channel 1.
        // Both bounds matter, as the buffer may be narrower or wider than the outputs.
        if (options.level != 0.0f)
            for (int ch = 0; ch < getTotalNumOutputChannels() && ch < buffer.getNumChannels(); ++ch)
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                    buffer.setSample(ch, i, options.level * (float) (ch + 1));
    }


    /** What it writes from the next block on (the processing thread's, or between blocks). */
    void setLevel(float level) { options.level = level; }

    std::vector<Received> received;
    int prepareCalls = 0, releaseCalls = 0, processCalls = 0;
    double preparedRate = 0.0;
    // -1 means no block has arrived, which differs from an empty block's 0.
    int preparedBlock = 0, lastBlockChannels = -1, lastBlockSamples = -1;
    bool lastNonRealtime = true;
    std::thread::id destroyedOn;
    std::function<void()> onDestroy;

private:
    static BusesProperties layout(const Options& o)
    {
        BusesProperties buses;
        // Above two channels the set is discrete, so 6 means six unnamed channels, not 5.1.
        const auto set = [](int n)
        { return n <= 2 ? juce::AudioChannelSet::canonicalChannelSet(n) : juce::AudioChannelSet::discreteChannels(n); };
        if (o.inputs > 0)
            buses = buses.withInput("Input", set(o.inputs), true);
        if (o.outputs > 0)
            buses = buses.withOutput("Output", set(o.outputs), true);
        return buses;
    }

    Options options;
    std::shared_ptr<std::atomic<int>> deaths;
};

/** Short helpers for building MIDI input. */
inline juce::MidiMessage noteOn(int key, int velocity = 100, int channel = 1)
{
    return juce::MidiMessage::noteOn(channel, key, (juce::uint8) velocity);
}
inline juce::MidiMessage noteOff(int key, int channel = 1)
{
    return juce::MidiMessage::noteOff(channel, key, (juce::uint8) 0);
}
// Values narrow to bytes: {0x90, 60, 100} equals a recorded noteOn(60) at position 0.
inline Received bytes(std::initializer_list<int> b, int position = 0)
{
    Received r;
    for (int x : b)
        r.bytes.push_back((juce::uint8) x);
    r.position = position;
    return r;
}
} // namespace qtest
