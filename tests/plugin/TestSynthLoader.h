#pragma once

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace qtest
{
/** The test instrument's description, read from its VST3 bundle (QANTREL_TEST_SYNTH_VST3). */
inline juce::PluginDescription testSynthDescription()
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile(types, QANTREL_TEST_SYNTH_VST3);
    return types.isEmpty() ? juce::PluginDescription {} : *types[0];
}

/** A new, unprepared instance of the test instrument loaded through JUCE's VST3 host. Message
    thread only: VST3 instances are created synchronously there. */
inline std::unique_ptr<juce::AudioPluginInstance> createTestSynth(double rate = 48000.0, int block = 512)
{
    juce::VST3PluginFormat format;
    juce::String error;
    auto instance = format.createInstanceFromDescription(testSynthDescription(), rate, block, error);
    if (instance == nullptr)
        ADD_FAILURE() << "test instrument did not load: " << error;
    return instance;
}

/** Sets a parameter of a hosted instance by name to a plain value in [0, maximum]. */
inline bool setParameter(juce::AudioProcessor& p, const juce::String& name, float value, float maximum)
{
    for (auto* param : p.getParameters())
        if (param->getName(100) == name)
        {
            param->setValueNotifyingHost(value / maximum);
            return true;
        }
    ADD_FAILURE() << "no parameter " << name;
    return false;
}

inline void setBendRange(juce::AudioProcessor& p, double semitones)
{
    setParameter(p, "Bend Range", (float) semitones, 96.0f);
}

enum class SynthMode
{
    normal,
    ignoreBend,
    silent
};

inline void setMode(juce::AudioProcessor& p, SynthMode mode)
{
    setParameter(p, "Mode", (float) (int) mode, 2.0f);
}
} // namespace qtest
