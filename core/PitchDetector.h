#pragma once

namespace vexa
{
/** Fundamental frequency of a mono recording in Hz, or 0 when no steady pitch is found.
    Difference function with cumulative-mean normalisation, parabolic refinement, then
    refinement over multiples of the period. Detects about 30 Hz to 4000 Hz. No allocation
    beyond one array of R/30 + 2 doubles; no lock. */
double measurePitchHz(const float* samples, int count, double sampleRate);

/** The highest pitch `measurePitchHz` can find at this sample rate (its shortest period), in
    Hz; a higher tone reads as one of its subharmonics. 0 for a rate that is not positive. */
double highestMeasurableHz(double sampleRate);

/** Bend range in semitones from the pitch at wheel centre (f0) and the pitch `stepsUp` 14-bit
    steps above centre (f1; 8191 = wheel value 16383, full upward deflection), the full range
    being 8192 steps; 0 when either pitch is missing. Ranges within 0.05 of a whole number snap
    to it. */
double bendRangeFromPitches(double f0, double f1, int stepsUp = 8191);
} // namespace vexa
