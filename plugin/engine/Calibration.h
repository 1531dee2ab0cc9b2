#pragma once

#include "core/BendLaw.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace vexa
{
/** What a bend-range measurement found. */
struct BendReading
{
    enum class Outcome
    {
        measured,     // the ranges below hold
        noTone,       // no steady pitch at wheel centre or at a deflection
        silent,       // no sound at all at wheel centre (a sampler or sound-font player with nothing loaded)
        ignoresBend,  // a steady tone that does not move with the wheel, either way
        inconsistent  // the repeated measurements disagree (drift, round-robin samples, ...)
    };

    Outcome outcome = Outcome::noTone;
    double up = 0.0;   // semitones at full upward deflection; 0 when the wheel does not bend up
    double down = 0.0; // semitones at full downward deflection; 0 when it does not bend down
    BendLaw law = BendLaw::cents; // hertz only when every bending direction showed it, both times

    bool ok() const { return outcome == Outcome::measured; }
};

/** Measures an instrument's pitch-bend ranges: lets the instance settle and plays a warm-up note
    until it sounds finite (some instruments play NaN until a sound built on their own thread is
    ready), then renders note 69 offline with the wheel at centre, at full upward and at full
    downward deflection (with an eighth of each deflection standing in for a full reading the
    detector cannot see), twice, and accepts only ranges both rounds agree on. The eighths also
    tell an instrument whose wheel moves the frequency evenly from one even in cents. `instrument` must not be prepared yet; it is
    prepared, played and released here. Message thread (hosted instances expect it);
    allocates; blocks while it renders. */
BendReading calibrateBendRanges(juce::AudioProcessor& instrument, double sampleRate);

/** The upward range of calibrateBendRanges, or 0 when it found none. */
double calibrateBendRange(juce::AudioProcessor& instrument, double sampleRate);

// The same measurement in its three steps, so that the rendering can leave the message thread
// while preparing and releasing (which hosted VST3 instances expect there) stay on it.

/** Message thread: prepares the unprepared instrument for the test notes and puts it offline
    (after preparing, as an instance re-created by its preparation must be told too). */
void prepareForCalibration(juce::AudioProcessor& instrument, double sampleRate);

/** Any one thread at a time, between prepareForCalibration and finishCalibration: renders the
    test notes and returns what they show. Allocates. */
BendReading measureBendRanges(juce::AudioProcessor& instrument, double sampleRate);

/** Message thread: releases the instrument and puts it back online. */
void finishCalibration(juce::AudioProcessor& instrument);

/** Renders silence until the instrument's output has stayed steady for a while (at least a
    quarter of a second, at most four), giving the threads it works with a moment between
    blocks: a state restored or samples loaded on its worker are in place afterwards. Any one
    thread; allocates nothing beyond what the instrument does. */
void settleInstrument(juce::AudioProcessor& instrument, juce::AudioBuffer<float>& buffer,
                      juce::MidiBuffer& midi, double sampleRate);
} // namespace vexa
