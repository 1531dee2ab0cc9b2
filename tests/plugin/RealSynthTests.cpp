// A real third-party instrument, Debian's synthv1 in LV2 format, hosted as a user would host it:
// tuned by ear in eight copies, calibrated, and saved and restored with its sound.
#include "HostTestSupport.h"

#include "core/PitchDetector.h"
#include "core/TuningTable.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>
#include <numeric>

using qtest::kBlock;
using qtest::kRate;

namespace
{
// Synth 2's oscillator an octave up (-2 to -1 of -4..4): the patch's lowest tone, its pitch.
constexpr const char* kPitchParameter = "DCO2 Octave";
constexpr float kPitchValue = 0.375f;
constexpr int kSettle = 9600;     // 0.2 s for the attack
constexpr int kRecording = 24064; // 0.5 s measured

/** The copy holding `key` in the newest rack, or -1. */
int copyOf(VexaHostProcessor& p, int key)
{
    const juce::ScopedLock sl(p.engine.lock);
    auto* rack = p.engine.newestRack();
    return rack != nullptr ? rack->voices.find(key) : -1;
}

/** Renders until the release has died away (at most 4 s), so the next note is heard alone. */
void renderUntilQuiet(juce::AudioProcessor& p)
{
    for (int i = 0; i < 4 * static_cast<int>(kRate) / kBlock; ++i)
    {
        const auto block = qtest::render(p, {}, kBlock);
        const auto peak = std::accumulate(block.begin(), block.end(), 0.0f,
                                          [](float m, float s) { return std::max(m, std::abs(s)); });
        if (peak < 1.0e-5f)
            return;
    }
}

struct Played
{
    int copy = -1;
    double hz = 0.0;
};

/** Plays `key` from silence and measures it; also names the copy that played it. */
Played play(VexaHostProcessor& p, int key)
{
    juce::MidiBuffer on;
    on.addEvent(juce::MidiMessage::noteOn(1, key, static_cast<juce::uint8>(100)), 0);
    qtest::render(p, on, kSettle);
    Played result;
    result.copy = copyOf(p, key);
    const auto recording = qtest::render(p, {}, kRecording);
    result.hz = vexa::measurePitchHz(recording.data(), kRecording, kRate);
    juce::MidiBuffer off;
    off.addEvent(juce::MidiMessage::noteOff(1, key), 0);
    qtest::render(p, off, kBlock);
    renderUntilQuiet(p);
    return result;
}

/** A short released note, to move the allocator on to its next copy. */
void tap(VexaHostProcessor& p, int key)
{
    juce::MidiBuffer midi;
    midi.addEvent(juce::MidiMessage::noteOn(1, key, static_cast<juce::uint8>(100)), 0);
    midi.addEvent(juce::MidiMessage::noteOff(1, key), 1);
    qtest::render(p, midi, kBlock);
    renderUntilQuiet(p);
}

void setEngineTable(VexaHostProcessor& p, const vexa::TuningTable& table)
{
    for (size_t k = 0; k < table.size(); ++k)
        p.engine.tuning[k].store(table[k]);
}

/** Pitch of `key` played directly on a fresh instance with the pitch wheel at `wheel`. */
double pitchAtWheel(juce::AudioProcessor& synth, int key, int wheel)
{
    juce::MidiBuffer midi;
    midi.addEvent(juce::MidiMessage::pitchWheel(1, wheel), 0);
    midi.addEvent(juce::MidiMessage::noteOn(1, key, static_cast<juce::uint8>(100)), 0);
    qtest::render(synth, midi, kSettle);
    const auto recording = qtest::render(synth, {}, kRecording);
    juce::MidiBuffer off;
    off.addEvent(juce::MidiMessage::noteOff(1, key), 0);
    off.addEvent(juce::MidiMessage::pitchWheel(1, 8192), 0);
    qtest::render(synth, off, kBlock);
    renderUntilQuiet(synth);
    return vexa::measurePitchHz(recording.data(), kRecording, kRate);
}

struct Synthv1 : ::testing::Test
{
    void SetUp() override
    {
        ASSERT_TRUE(qtest::synthv1().isInstrument) << "synthv1 LV2 not found (tools/setup.sh installs synthv1-lv2)";
        p.prepareToPlay(kRate, kBlock);
    }
    void TearDown() override { p.releaseResources(); }

    void load(int copies)
    {
        p.setVoices(copies);
        p.chooseSynth(qtest::synthv1());
        ASSERT_TRUE(qtest::waitForCopies(p, copies, std::chrono::milliseconds(30000))) << p.statusText;
    }

    /** Gives the master copy a sound and copies it to every copy, as a user does in the
        instrument's window before "Sync". */
    void giveSound(std::initializer_list<std::pair<const char*, float>> values)
    {
        {
            const juce::ScopedLock sl(p.engine.lock);
            auto& master = *p.engine.newestRack()->copies.front();
            for (const auto& [name, value] : values)
                ASSERT_TRUE(qtest::setParameterByName(master, name, value)) << name;
        }
        qtest::render(p, {}, kBlock); // the change reaches the instrument with its next block
        p.syncFromMaster();
    }

    VexaHostProcessor p;
};

// The default patch detunes each oscillator's two waves against each other; the beating pair
// moves the detector's reading of a bent note by a few per cent of the bend. This patch is the
// same sound with its waves in unison.
const std::initializer_list<std::pair<const char*, float>> kUnison{{"DCO1 Detune", 0.0f}, {"DCO2 Detune", 0.0f}};
} // namespace

TEST_F(Synthv1, EightCopiesCalibratedPlayRastOnCInTuneByEar)
{
    load(8);
    giveSound(kUnison);
    {
        const juce::ScopedLock sl(p.engine.lock);
        for (auto& copy : p.engine.newestRack()->copies)
            EXPECT_EQ(qtest::parameterByName(*copy, "DCO2 Detune"), 0.0f) << "every copy has the synced sound";
    }
    p.autoCalibrate();
    ASSERT_GT(p.bend, 2.0) << p.statusText;
    const double calibrated = p.bend;
    const auto rast = vexa::tableFromMakam(0, 0);

    // Twelve notes and four taps are two rounds of the eight copies, so each pass below plays
    // every key on the same copy as the untuned pass.
    const auto pass = [&](const vexa::TuningTable& table)
    {
        setEngineTable(p, table);
        std::vector<Played> notes;
        for (int key = 60; key <= 71; ++key)
            notes.push_back(play(p, key));
        for (int key = 72; key < 76; ++key)
            tap(p, key);
        return notes;
    };

    const auto untuned = pass(vexa::TuningTable{});
    const auto calibratedNotes = pass(rast);
    p.setBendRange(2.0);
    const auto assumedNotes = pass(rast);

    double worstCalibrated = 0.0, worstAssumed = 0.0;
    for (int i = 0; i < 12; ++i)
    {
        const int key = 60 + i;
        SCOPED_TRACE(key);
        const auto& base = untuned[static_cast<size_t>(i)];
        ASSERT_GT(base.hz, 0.0);
        ASSERT_GE(base.copy, 0);
        ASSERT_EQ(calibratedNotes[static_cast<size_t>(i)].copy, base.copy);
        ASSERT_EQ(assumedNotes[static_cast<size_t>(i)].copy, base.copy);
        const double offset = rast[static_cast<size_t>(key)];
        const double errorCalibrated = qtest::centsBetween(calibratedNotes[static_cast<size_t>(i)].hz, base.hz) - offset;
        const double errorAssumed = qtest::centsBetween(assumedNotes[static_cast<size_t>(i)].hz, base.hz) - offset;
        EXPECT_NEAR(errorCalibrated, 0.0, 0.5) << "copy " << base.copy << ", offset " << offset;
        worstCalibrated = std::max(worstCalibrated, std::abs(errorCalibrated));
        worstAssumed = std::max(worstAssumed, std::abs(errorAssumed));
        std::printf("key %d copy %d untuned %.3f Hz offset %+.3f c: calibrated %+.3f c, assumed 2 %+.3f c\n",
                    key, base.copy, base.hz, offset, errorCalibrated, errorAssumed);
    }
    std::printf("synthv1, 8 copies, Rast on C: bend range calibrated %.4f: largest error %.3f cents; "
                "assumed 2: largest error %.3f cents\n",
                calibrated, worstCalibrated, worstAssumed);
    // Without calibration the wrong range shows as an audible error.
    EXPECT_GT(worstAssumed, 2.0);
}

TEST_F(Synthv1, CalibrationReportsTheRangeTwoRenderedNotesShow)
{
    load(1);

    // Independently: another key, bent fully down (8192 steps, the whole range), in unison.
    juce::String error;
    auto synth = p.formatManager.createPluginInstance(qtest::synthv1(), kRate, kBlock, error);
    ASSERT_NE(synth, nullptr) << error;
    for (const auto& [name, value] : kUnison)
        ASSERT_TRUE(qtest::setParameterByName(*synth, name, value));
    synth->prepareToPlay(kRate, kBlock);
    const double centre = pitchAtWheel(*synth, 60, 8192);
    const double down = pitchAtWheel(*synth, 60, 0);
    synth->releaseResources();
    ASSERT_GT(centre, 0.0);
    ASSERT_GT(down, 0.0);
    const double range = -12.0 * std::log2(down / centre);

    p.autoCalibrate();
    const double withDefaultPatch = p.bend;
    giveSound(kUnison);
    p.autoCalibrate();
    std::printf("synthv1: two notes show %.4f semitones; calibrated %.4f in unison, %.4f with the default patch\n",
                range, p.bend, withDefaultPatch);
    EXPECT_EQ(p.statusText, qtest::utf8("Measured bend range: \xc2\xb1") + juce::String(p.bend, 2));
    EXPECT_NEAR(p.bend, range, 0.005);
    // The default patch's beating waves put the detector a few per cent off the real range:
    // calibration is only as good as the pitch it can read.
    EXPECT_NEAR(withDefaultPatch, range, 0.1);
}

TEST_F(Synthv1, TheSavedStateRestoresTheInstrumentAndItsSound)
{
    load(3);
    // A sound of the user's own, an octave up from the default one.
    giveSound({{kPitchParameter, kPitchValue}});
    const double before = play(p, 69).hz;

    juce::MemoryBlock saved;
    p.getStateInformation(saved);
    const auto xml = juce::AudioProcessor::getXmlFromBinary(saved.getData(), static_cast<int>(saved.getSize()));
    ASSERT_NE(xml, nullptr);
    const auto description = juce::parseXML(xml->getStringAttribute("synth"));
    ASSERT_NE(description, nullptr);
    EXPECT_EQ(description->getStringAttribute("format"), "LV2");
    EXPECT_TRUE(xml->getStringAttribute("synthState").isNotEmpty());

    VexaHostProcessor restored;
    restored.prepareToPlay(kRate, kBlock);
    restored.setStateInformation(saved.getData(), static_cast<int>(saved.getSize()));
    ASSERT_TRUE(qtest::waitForCopies(restored, 3, std::chrono::milliseconds(30000))) << restored.statusText;
    ASSERT_TRUE(restored.synth.has_value());
    EXPECT_TRUE(restored.synth->isDuplicateOf(qtest::synthv1()));
    EXPECT_EQ(restored.synth->pluginFormatName, "LV2");
    {
        const juce::ScopedLock sl(restored.engine.lock);
        for (auto& copy : restored.engine.newestRack()->copies)
            EXPECT_NEAR(qtest::parameterByName(*copy, kPitchParameter), kPitchValue, 1.0e-3);
    }
    // Every copy plays the saved sound: three notes in a row take the three copies.
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(qtest::centsBetween(play(restored, 69).hz, before), 0.0, 0.5) << "note " << i;
    restored.releaseResources();

    // The saved sound is not the default one.
    VexaHostProcessor fresh;
    fresh.prepareToPlay(kRate, kBlock);
    fresh.setVoices(1);
    fresh.chooseSynth(qtest::synthv1());
    ASSERT_TRUE(qtest::waitForCopies(fresh, 1, std::chrono::milliseconds(30000)));
    EXPECT_GT(std::abs(qtest::centsBetween(play(fresh, 69).hz, before)), 100.0);
    fresh.releaseResources();
}
