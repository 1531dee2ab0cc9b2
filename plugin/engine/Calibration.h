#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace vexa
{
/** Measures an instrument's pitch-bend range: renders note 69 offline with the wheel at centre
    and at full upward deflection and compares the pitches. `instrument` must not be prepared
    yet; it is prepared, played and released here. Returns semitones, or 0 on failure.
    Message thread (hosted instances expect it); allocates; blocks while it renders. */
double calibrateBendRange(juce::AudioProcessor& instrument, double sampleRate);
} // namespace vexa
