#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace survey
{
/** Measures one instrument hosted in Qantrel Host (8 copies; 16 for memory) and writes each
    finding to `out` as a "key<TAB>value" line the moment it is known, so that a probe killed
    for running too long still leaves what it found. Message thread; blocks for the whole probe. */
void probeInstrument(const juce::PluginDescription& instrument, const juce::File& out);
} // namespace survey
