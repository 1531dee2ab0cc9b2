/*
 * Supplies a plug-in format and a one-voice sine instrument whose rendering a test can stop at a
 * known point. The format passes one shared gate to each instance it creates; an instance signals
 * `reached` in its first processBlock, then blocks until `open` is signalled. From then on it
 * turns note and wheel messages into a sine of predictable pitch, which the caller can measure. A
 * test should wait for `reached` before it looks, and must signal `open`, or the rendering thread
 * stays blocked.
 */
#pragma once

// An in-process instrument format whose sine instrument holds its first rendered block until the
// test opens a gate, so a test can look at the window while a calibration is rendering.
#include <atomic>
#include <cmath>
#include <juce_audio_processors/juce_audio_processors.h>
#include <memory>

namespace qtest
{
/** Opened once by the test; every instance's first processBlock waits for it. */
struct Gate
{
    // Both events are manual-reset, so one signal releases every instance, including one whose
    // first block comes later.
    juce::WaitableEvent open{true};
    juce::WaitableEvent reached{true};
};

/** A sine at the played note, bent by `range` semitones at full wheel. */
class GatedSine : public juce::AudioPluginInstance
{
public:
    GatedSine(std::shared_ptr<Gate> g, double rangeSemitones)
        : juce::AudioPluginInstance(BusesProperties().withOutput("Out", juce::AudioChannelSet::stereo(), true)),
          gate(std::move(g)), range(rangeSemitones)
    {
    }

    void fillInPluginDescription(juce::PluginDescription& d) const override
    {
        d.name = "Gated Sine";
        d.pluginFormatName = "Gated";
        d.fileOrIdentifier = "gated-sine";
        d.isInstrument = true;
    }
    const juce::String getName() const override { return "Gated Sine"; }
    void prepareToPlay(double sampleRate, int) override { rate = sampleRate; }
    void releaseResources() override {}
    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override
    {
        // Kept per instance: later blocks skip the wait, and prepareToPlay does not bring it back.
        // `reached` is signalled before the wait, or a test that waits for it before opening the
        // gate would deadlock.
        if (!waited)
        {
            gate->reached.signal();
            gate->open.wait();
            waited = true;
        }
        // Positions inside the block are ignored: the state after the last event applies from
        // sample 0. A note-off of any key silences the sine.
        for (const auto m : midi)
        {
            const auto message = m.getMessage();
            if (message.isNoteOn())
                note = message.getNoteNumber();
            else if (message.isNoteOff())
                note = -1;
            else if (message.isPitchWheel())
                wheel = message.getPitchWheelValue();
        }
        buffer.clear();
        if (note < 0)
            return;
        // Note 69 with a centred wheel gives 440 Hz. With range 2 and wheel 12288 the exponent is
        // (0 + 4096 / 8192 * 2) / 12 = 1/12, so 466.16 Hz.
        const double hz = 440.0 * std::pow(2.0, (note - 69 + (wheel - 8192) / 8192.0 * range) / 12.0);
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            const auto s = static_cast<float>(0.5 * std::sin(2.0 * juce::MathConstants<double>::pi * phase));
            for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
                buffer.setSample(ch, i, s);
            // Phase counts cycles and wraps below 1, so it keeps its precision and runs on without
            // a jump across blocks and notes.
            phase = std::fmod(phase + hz / rate, 1.0);
        }
    }
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    bool hasEditor() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram(int) override {}
    const juce::String getProgramName(int) override { return {}; }
    void changeProgramName(int, const juce::String&) override {}
    void getStateInformation(juce::MemoryBlock&) override {}
    void setStateInformation(const void*, int) override {}

private:
    std::shared_ptr<Gate> gate;
    double range;
    double rate = 48000.0;
    double phase = 0.0;
    int note = -1;
    int wheel = 8192;
    bool waited = false;
};

/** The format that makes GatedSine instances, created at once on the message thread. */
class GatedFormat : public juce::AudioPluginFormat
{
public:
    GatedFormat(std::shared_ptr<Gate> g, double rangeSemitones) : gate(std::move(g)), range(rangeSemitones) {}

    static juce::PluginDescription description()
    {
        juce::PluginDescription d;
        // This throwaway instance has its own gate and never renders, so it cannot block; its
        // range does not enter the description.
        GatedSine(std::make_shared<Gate>(), 2.0).fillInPluginDescription(d);
        return d;
    }

    juce::String getName() const override { return "Gated"; }
    void findAllTypesForFile(juce::OwnedArray<juce::PluginDescription>& results, const juce::String&) override
    {
        results.add(new juce::PluginDescription(description()));
    }
    bool fileMightContainThisPluginType(const juce::String& f) override { return f == "gated-sine"; }
    juce::String getNameOfPluginFromIdentifier(const juce::String& id) override { return id; }
    bool pluginNeedsRescanning(const juce::PluginDescription&) override { return false; }
    bool doesPluginStillExist(const juce::PluginDescription&) override { return true; }
    bool canScanForPlugins() const override { return false; }
    bool isTrivialToScan() const override { return true; }
    juce::StringArray searchPathsForPlugins(const juce::FileSearchPath&, bool, bool) override { return {}; }
    juce::FileSearchPath getDefaultLocationsToSearch() override { return {}; }

private:
    void createPluginInstance(const juce::PluginDescription&, double, int, PluginCreationCallback callback) override
    {
        // Calls back before returning, with an empty error string for success. The requested rate
        // and block size are ignored: an instance assumes 48000 until prepareToPlay.
        callback(std::make_unique<GatedSine>(gate, range), {});
    }
    bool requiresUnblockedMessageThreadDuringCreation(const juce::PluginDescription&) const override { return false; }

    std::shared_ptr<Gate> gate;
    double range;
};
} // namespace qtest
