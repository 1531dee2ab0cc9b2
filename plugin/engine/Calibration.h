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

// The same measurement in its three steps, so that the rendering can leave the message thread
// while preparing and releasing (which hosted VST3 instances expect there) stay on it.

/** Message thread: puts the unprepared instrument offline and prepares it for the test notes. */
void prepareForCalibration(juce::AudioProcessor& instrument, double sampleRate);

/** Any one thread at a time, between prepareForCalibration and finishCalibration: renders the
    test notes and returns the range in semitones, or 0 on failure. Allocates. */
double measureBendRange(juce::AudioProcessor& instrument, double sampleRate);

/** Message thread: releases the instrument and puts it back online. */
void finishCalibration(juce::AudioProcessor& instrument);
} // namespace vexa
