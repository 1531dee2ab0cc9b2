// The pitch detector on synthetic signals, and the bend-range arithmetic of calibration.
#include "core/PitchDetector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

namespace
{
// The phase is computed afresh from the index in double precision, so no rounding error builds up
// over a long signal; only the finished sample is narrowed to float.
std::vector<float> sine(double hz, int n, double rate, double amplitude = 0.5)
{
    std::vector<float> x((size_t) n);
    for (int i = 0; i < n; ++i)
        x[(size_t) i] = (float) (amplitude * std::sin(2.0 * std::numbers::pi * hz * i / rate));
    return x;
}

// Signed distance, 100 to a semitone. A failed measurement of 0.0 gives minus infinity here, so
// the EXPECT_NEAR checks fail on it too.
double cents(double measured, double expected) { return 1200.0 * std::log2(measured / expected); }
} // namespace

TEST(PitchDetector, MeasuresSinesWithinAHundredthOfACent)
{
    const double rate = 48000.0;
    const int n = 24064; // 47 blocks of 512, as calibration records
    // The periods run from about 873 samples (55 Hz) down to 12.3 (3900 Hz), just above the
    // shortest lag of 12 at this rate. Most are not whole numbers of samples, so a whole-sample
    // lag alone would miss the tolerance.
    for (double hz : {440.0, 55.0, 261.6255653, 987.7666, 2500.0, 3900.0})
    {
        const auto x = sine(hz, n, rate);
        const double f = vexa::measurePitchHz(x.data(), n, rate);
        EXPECT_NEAR(cents(f, hz), 0.0, 0.01) << hz << " Hz measured as " << f;
    }
}

TEST(PitchDetector, FindsTheFundamentalOfARichTone)
{
    // Saw-like: the upper partials must not be taken for the period.
    const double rate = 44100.0, hz = 110.0;
    const int n = 22050;
    std::vector<float> x((size_t) n, 0.0f);
    // All partials start at phase zero and repeat together every 44100 / 110 = 400.9 samples. With
    // amplitudes of 0.3 / h the sum stays below 1.
    for (int h = 1; h <= 12; ++h)
    {
        const auto partial = sine(hz * h, n, rate, 0.3 / h);
        for (int i = 0; i < n; ++i)
            x[(size_t) i] += partial[(size_t) i];
    }
    EXPECT_NEAR(cents(vexa::measurePitchHz(x.data(), n, rate), hz), 0.0, 0.05);
}

TEST(PitchDetector, NeedsNinetyEightSamplesAt48kHz)
{
    // minLag 12; 98 samples give maxLag 32 and exactly 66 samples beyond it.
    const auto x = sine(2400.0, 98, 48000.0);
    // The period is 48000 / 2400 = 20 samples, inside the lags 12 to 32. So short a signal is held
    // only to 1 %, about 17 cents.
    EXPECT_NEAR(vexa::measurePitchHz(x.data(), 98, 48000.0), 2400.0, 2400.0 * 0.01);
    EXPECT_EQ(vexa::measurePitchHz(x.data(), 97, 48000.0), 0.0);
}

TEST(PitchDetector, ReturnsZeroWithoutASteadyPitch)
{
    const std::vector<float> silence(24064, 0.0f);
    EXPECT_EQ(vexa::measurePitchHz(silence.data(), 24064, 48000.0), 0.0);

    // The fixed seed keeps the noise the same from run to run.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> uniform(-0.5f, 0.5f);
    std::vector<float> noise(24064);
    for (auto& s : noise)
        s = uniform(random);
    EXPECT_EQ(vexa::measurePitchHz(noise.data(), 24064, 48000.0), 0.0);

    EXPECT_EQ(vexa::measurePitchHz(nullptr, 24064, 48000.0), 0.0);
    EXPECT_EQ(vexa::measurePitchHz(silence.data(), 0, 48000.0), 0.0);
    EXPECT_EQ(vexa::measurePitchHz(silence.data(), 24064, 0.0), 0.0);
}

TEST(PitchDetector, HostileSamplesGiveZeroOrAFiniteAnswer)
{
    for (float bad : {std::nanf(""), INFINITY})
    {
        std::vector<float> x = sine(440.0, 4096, 48000.0);
        // A single bad sample among 4096 must void the result, not merely shift it.
        x[100] = bad;
        EXPECT_EQ(vexa::measurePitchHz(x.data(), (int) x.size(), 48000.0), 0.0) << bad;
    }

    // Short square waves at low rates (minLag 2), where the lag search ends at its bounds.
    for (double rate : {1000.0, 8000.0, 11025.0})
        for (int period : {4, 6, 7, 30})
        {
            std::vector<float> square(300);
            // An odd period gives unequal halves: 7 is 3 samples high and 4 low, so the wave also
            // has an offset.
            for (size_t i = 0; i < square.size(); ++i)
                square[i] = (int) (i % (size_t) period) < period / 2 ? 1.0f : -1.0f;
            const double f = vexa::measurePitchHz(square.data(), (int) square.size(), rate);
            // Only a finite, non-negative result is required; the pitch itself is not checked.
            EXPECT_TRUE(std::isfinite(f) && f >= 0.0) << rate << " " << period;
        }
}

TEST(BendRangeFromPitches, ScalesSnapsAndFails)
{
    const double f0 = 440.0;
    const auto up = [](double semitones) { return 440.0 * std::pow(2.0, semitones / 12.0); };
    struct Case
    {
        double f1;
        double expected;
    };
    // With the default deflection the range is the measured interval times 8192 / 8191. The cases
    // bracket the snapping to whole semitones: 12.04 becomes 12, while 12.06 is kept.
    const Case cases[] {
        {up(2.0 * 8191.0 / 8192.0), 2.0},   // exactly 2: reaches 8191/8192 of it at 16383
        {up(2.0), 2.0},                     // reaches the full 2: s = 2.00024 snaps
        {up(12.04 * 8191.0 / 8192.0), 12.0},
        {up(12.06 * 8191.0 / 8192.0), 12.06},
        {up(2.37 * 8191.0 / 8192.0), 2.37},
        {up(48.0 * 8191.0 / 8192.0), 48.0},
        {f0, 0.0},                           // ignores the wheel
        {up(-2.0 * 8191.0 / 8192.0), -2.0}, // bends down: the caller rejects it
        {0.0, 0.0},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(vexa::bendRangeFromPitches(f0, c.f1), c.expected, 1e-9) << c.f1;
    // 2048 of 8192 is a quarter of the wheel's travel, so 12 semitones measured there mean a range
    // of 48.
    EXPECT_NEAR(vexa::bendRangeFromPitches(f0, up(12.0), 2048), 48.0, 1e-9) << "a quarter deflection";
    EXPECT_NEAR(vexa::bendRangeFromPitches(f0, up(0.6), 2048), 2.4, 1e-9);
    // No deflection says nothing about the range, and the answer is 0.0 instead of a division by
    // zero.
    EXPECT_EQ(vexa::bendRangeFromPitches(f0, up(1.0), 0), 0.0);
    EXPECT_EQ(vexa::bendRangeFromPitches(0.0, 440.0), 0.0);
    EXPECT_EQ(vexa::bendRangeFromPitches(std::nan(""), 440.0), 0.0);
}
