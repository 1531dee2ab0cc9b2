#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace vexa
{
/** Measures an instrument's pitch-bend range: renders note 69 offline with the wheel at centre,
    at full upward deflection and at a quarter of it, and compares the pitches; the full reading
    counts unless the quarter reading shows it out of the detector's range. `instrument` must not be prepared
    yet; it is prepared, played and released here. Returns semitones, or 0 on failure.
    Message thread (hosted instances expect it); allocates; blocks while it renders. */
double calibrateBendRange(juce::AudioProcessor& instrument, double sampleRate);
} // namespace vexa
