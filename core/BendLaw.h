#pragma once

namespace vexa
{
/** How an instrument turns its pitch wheel into pitch. MIDI's way, and nearly every
    instrument's, is even in cents: half the wheel bends half the range. Some (MDA DX10) move
    the frequency evenly instead, reaching the same range at full deflection: an eighth of a
    ±2 range then plays 26.3 cents up and 23.8 down, not 25. */
enum class BendLaw
{
    cents,
    hertz
};

/** The wheel position, in 14-bit steps from centre (negative: down; the full range is 8192
    steps either way), that bends by `semitones` on an instrument whose full deflection bends
    `up` semitones upward and `down` semitones downward (both positive). Not rounded nor
    clamped to the wheel. No allocation; no lock. */
double wheelStepsFor(double semitones, double up, double down, BendLaw law);

/** The bend in cents that a wheel `steps` from centre plays on such an instrument: the inverse
    of wheelStepsFor. */
double centsAtWheelSteps(double steps, double up, double down, BendLaw law);
} // namespace vexa
