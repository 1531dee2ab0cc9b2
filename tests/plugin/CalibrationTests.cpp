// Measuring the hosted instrument's bend range on a fresh instance with the master copy's sound.
#include "HostTestSupport.h"

#include "plugin/engine/Calibration.h"
#include "tests/support/StubProcessor.h"

#include <cmath>
#include <gtest/gtest.h>
#include <set>

using qtest::testSynth;
using qtest::utf8;

namespace
{
struct Calibrating : ::testing::Test
{
    void SetUp() override
    {
        ASSERT_TRUE(testSynth().isInstrument);
        p.prepareToPlay(qtest::kRate, qtest::kBlock);
        p.setVoices(1);
        p.chooseSynth(testSynth());
        ASSERT_TRUE(qtest::waitForCopies(p, 1));
    }

    void giveMasterCopy(double bendRange, int mode)
    {
        const juce::ScopedLock sl(p.engine.lock);
        const auto state = qtest::testSynthState(bendRange, mode);
        p.engine.newestRack()->copies.front()->setStateInformation(state.getData(),
                                                                    static_cast<int>(state.getSize()));
    }

    VexaHostProcessor p;
};

/** A sine instrument in the same binary, for readings no plug-in would give on purpose: note 69
    bent over `range` semitones by the wheel (full range at 8192 steps), silent at the wheel
    values in `silentAt`. */
class BentSine final : public qtest::StubProcessor
{
public:
    BentSine(double rangeSemitones, std::set<int> silentWheelValues)
        : range(rangeSemitones), silentAt(std::move(silentWheelValues))
    {
    }

    void prepareToPlay(double sampleRate, int) override { rate = sampleRate; }

    using juce::AudioProcessor::processBlock;
    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override
    {
        for (const auto meta : midi)
        {
            const auto m = meta.getMessage();
            if (m.isPitchWheel())
                wheel = m.getPitchWheelValue();
            else if (m.isNoteOn())
                sounding = true;
            else if (m.isNoteOff())
                sounding = false;
        }
        buffer.clear();
        if (!sounding || silentAt.count(wheel) > 0)
            return;
        const double hz = 440.0 * std::pow(2.0, range * (wheel - 8192) / 8192.0 / 12.0);
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            phase = std::fmod(phase + hz / rate, 1.0);
            const auto value = static_cast<float>(0.5 * std::sin(2.0 * juce::MathConstants<double>::pi * phase));
            for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
                buffer.setSample(ch, i, value);
        }
    }

private:
    const double range;
    const std::set<int> silentAt;
    double rate = 48000.0, phase = 0.0;
    int wheel = 8192;
    bool sounding = false;
};
} // namespace

TEST(CalibrationReadings, TheQuarterReadingStandsInOnlyForAFullReadingOutOfReach)
{
    constexpr int quarter = 8192 + 2048;
    const struct
    {
        double range;
        std::set<int> silentAt;
        double expected;
        const char* what;
    } cases[] = {
        {2.0, {quarter}, 2.0, "the quarter note fails to measure: the good full reading stands"},
        {12.0, {quarter}, 12.0, "likewise at 12"},
        {12.0, {}, 12.0, "both readings agree"},
        {48.0, {}, 48.0, "the full deflection sounds above the detector's ceiling: the quarter stands in"},
        {24.0, {16383}, 0.0, "the full note fails within the detector's reach: failure"},
        {2.0, {8192}, 0.0, "no pitch at centre: failure"},
    };
    for (const auto& c : cases)
    {
        BentSine instrument(c.range, c.silentAt);
        EXPECT_NEAR(vexa::calibrateBendRange(instrument, 48000.0), c.expected, 0.01) << c.what;
    }
}

TEST_F(Calibrating, MeasuresTheInstrumentsRangeFromTheMasterCopysSound)
{
    const struct
    {
        double range;
        const char* shown;
    } cases[] = {{1.0, "1"},   {2.0, "2"},   {7.0, "7"},     {12.0, "12"},
                 {24.0, "24"}, {48.0, "48"}, {96.0, "96"}, {2.37, "2.37"}};
    for (const auto& c : cases)
    {
        giveMasterCopy(c.range, 0);
        p.setBendRange(5.0);
        p.autoCalibrate();
        EXPECT_NEAR(p.bend, c.range, 0.01) << c.range;
        EXPECT_EQ(p.engine.bendRange.load(), p.bend);
        EXPECT_EQ(p.statusText, utf8("Measured bend range: \xc2\xb1") + c.shown) << c.range;
    }

    // The copies that play are never touched by the calibration.
    EXPECT_EQ(p.copyCount(), 1);
    EXPECT_NEAR(qtest::bendRangeOf(p.masterState()), 2.37, 1e-6);

    p.turkish = true;
    giveMasterCopy(12.0, 0);
    p.autoCalibrate();
    EXPECT_EQ(p.statusText, utf8("\xc3\x96l\xc3\xa7\xc3\xbclen bend aral\xc4\xb1\xc4\x9f\xc4\xb1: \xc2\xb1" "12"));
}

TEST_F(Calibrating, AnInstrumentThatIgnoresBendsOrIsSilentFails)
{
    for (int mode : {1, 2})
    {
        giveMasterCopy(12.0, mode);
        p.setBendRange(3.0);
        p.autoCalibrate();
        EXPECT_EQ(p.statusText, "Calibration failed: no steady tone found") << mode;
        EXPECT_EQ(p.bend, 3.0);
        EXPECT_EQ(p.engine.bendRange.load(), 3.0);
    }
    p.turkish = true;
    p.autoCalibrate();
    EXPECT_EQ(p.statusText, utf8("Kalibrasyon ba\xc5\x9f" "ar\xc4\xb1s\xc4\xb1z: sabit bir ton bulunamad\xc4\xb1"));
}

TEST(Calibration, NeedsAnInstrumentThatCanBeCreated)
{
    VexaHostProcessor p;
    p.autoCalibrate(); // no instrument: nothing happens
    EXPECT_TRUE(p.statusText.isEmpty());
    EXPECT_EQ(p.bend, 2.0);

    auto gone = testSynth();
    gone.fileOrIdentifier = "/nonexistent/Gone.vst3";
    p.synth = gone;
    p.autoCalibrate();
    EXPECT_TRUE(p.statusText.startsWith("Calibration: ")) << p.statusText;
    EXPECT_GT(p.statusText.length(), juce::String("Calibration: ").length());
    EXPECT_EQ(p.bend, 2.0);
    p.turkish = true;
    p.autoCalibrate();
    EXPECT_TRUE(p.statusText.startsWith("Kalibrasyon: ")) << p.statusText;
}
