#pragma once

// Shared by the plug-in processor tests: the test instrument, rendering through the processor,
// and pitch in cents.
#include "plugin/processor/PluginProcessor.h"

#include <chrono>
#include <juce_audio_processors/juce_audio_processors.h>
#include <vector>

namespace qtest
{
inline constexpr double kRate = 48000.0;
inline constexpr int kBlock = 512;

/** A Scala file of seven steps. */
inline constexpr const char* kSevenStepScala
    = "! seven.scl\nSeven steps\n7\n200.0\n350.0\n500.0\n700.0\n850.0\n1000.0\n1190.0\n";

/** The test instrument's description, scanned once from its VST3 bundle. */
const juce::PluginDescription& testSynth();

/** synthv1's description from its LV2 bundle (Debian's synthv1-lv2); empty when it is missing. */
const juce::PluginDescription& synthv1();

/** Sets the parameter called `name` to a normalised value; false when there is none. */
bool setParameterByName(juce::AudioProcessor& p, const juce::String& name, float normalised);

/** The normalised value of the parameter called `name`; NaN when there is none. */
float parameterByName(juce::AudioProcessor& p, const juce::String& name);

/** A test-instrument state as JUCE's VST3 host keeps it: bend range in semitones and mode
    (0 normal, 1 ignores bends, 2 silent). */
juce::MemoryBlock testSynthState(double bendRange, int mode = 0);

/** The test instrument's other behaviours: a downward range of its own (-1: as upwards), a
    detuning that changes from note to note, a sound that loads for a while (0.2 s of blocks)
    after a restore or preparation, losing the notes played meanwhile, and a wheel even in
    hertz. */
struct TestSynthQuirks
{
    double bendDown = -1.0;
    bool roundRobin = false;
    bool lazy = false;
    bool bendInHz = false; // the wheel moves the frequency evenly, not the pitch in cents
};
juce::MemoryBlock testSynthState(double bendRange, int mode, const TestSynthQuirks& quirks);

/** The bend range stored in a test-instrument state block (hosted or raw); NaN when it is not one. */
double bendRangeOf(const juce::MemoryBlock& state);

/** Runs the message loop until the processor has a rack of `copies` and is not loading. */
bool waitForCopies(VexaHostProcessor& p, int copies,
                   std::chrono::milliseconds timeout = std::chrono::milliseconds(10000));

/** Plays `key` through the processor from silence and returns the measured pitch in Hz. */
double playAndMeasure(VexaHostProcessor& p, int key);

/** Renders `samples` of the processor's output (channel 0) with `midi` at the first block. */
std::vector<float> render(juce::AudioProcessor& p, juce::MidiBuffer midi, int samples);

/** The interval from `expected` to `measured`, in cents. */
double centsBetween(double measured, double expected);

/** The installed status text "<instrument>  ·  <n><suffix>". */
juce::String installedText(int copies, const char* suffix);

juce::String utf8(const char* text);
} // namespace qtest
