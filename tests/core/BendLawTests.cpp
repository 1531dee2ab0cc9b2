// Wheel positions for a bend, under the two ways instruments map their wheel to pitch.
#include "core/BendLaw.h"

#include <cmath>
#include <gtest/gtest.h>

using vexa::BendLaw;

// Checks the two conversions as inverses: each row is read from wheel to cents and back, then
// further bends make the round trip. Under cents, pitch moves in proportion to the wheel; under
// hertz, frequency does.
TEST(BendLaw, PutsTheWheelWhereEachLawPlaysTheBend)
{
    const struct
    {
        BendLaw law;
        // Ranges in semitones, both written positive; the sign of steps picks which one applies.
        double up, down;
        // Distance from the wheel's centre, with 8192 as full deflection. Under hertz, 1024 steps
        // at range 2 add an eighth of 2^(2/12) - 1, a ratio of about 1.0153, or 26.3005 cents.
        double steps;
        double cents;
        const char* what;
    } cases[] = {
        {BendLaw::cents, 2.0, 2.0, 4096.0, 100.0, "half the wheel: half the range"},
        {BendLaw::cents, 12.0, 2.0, -2048.0, -50.0, "down uses the downward range"},
        {BendLaw::hertz, 2.0, 2.0, 8192.0, 200.0, "full deflection: the full range either way"},
        {BendLaw::hertz, 2.0, 2.0, -8192.0, -200.0, "likewise down"},
        {BendLaw::hertz, 2.0, 2.0, 1024.0, 26.300517, "an eighth up plays more than an eighth of the range"},
        {BendLaw::hertz, 2.0, 2.0, -1024.0, -23.772453, "an eighth down plays less"},
        {BendLaw::hertz, 12.0, 12.0, 4096.0, 701.955, "half of an octave up: a fifth (3/2)"},
        {BendLaw::hertz, 12.0, 12.0, -4096.0, -498.045, "half of an octave down: a fourth (3/4)"},
        {BendLaw::hertz, 2.0, 7.0, 0.0, 0.0, "centre"},
    };
    for (const auto& c : cases)
    {
        EXPECT_NEAR(vexa::centsAtWheelSteps(c.steps, c.up, c.down, c.law), c.cents, 1e-3) << c.what;
        EXPECT_NEAR(vexa::wheelStepsFor(c.cents / 100.0, c.up, c.down, c.law), c.steps, 1e-2) << c.what;
    }

    // Every Rast accidental, either way, comes back to the cent it asked for.
    for (const auto law : {BendLaw::cents, BendLaw::hertz})
        for (const double cents : {-60.0, -45.3, -15.1, 0.0, 15.1, 45.3, 60.0})
        {
            const double steps = vexa::wheelStepsFor(cents / 100.0, 2.0, 1.5, law);
            // Rounding to a whole step moves the bend by up to about 0.013 cents at these ranges,
            // hence the 0.02 tolerance.
            EXPECT_NEAR(vexa::centsAtWheelSteps(std::round(steps), 2.0, 1.5, law), cents, 0.02) << cents;
        }
}
