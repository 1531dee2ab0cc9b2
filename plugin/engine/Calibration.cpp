#include "plugin/engine/Calibration.h"

#include "core/PitchDetector.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace vexa
{
namespace
{
constexpr int calibrationBlock = 512;
constexpr int quarterSteps = 2048;

/** Plays note 69 with the wheel at `wheel` and returns its measured pitch in Hz. */
double measureNote(juce::AudioProcessor& instrument, juce::AudioBuffer<float>& buffer,
                   juce::MidiBuffer& midi, double sampleRate, int wheel)
{
    const auto run = [&](int samples, std::vector<float>* recording)
    {
        const int blocks = (samples + calibrationBlock - 1) / calibrationBlock;
        for (int b = 0; b < blocks; ++b)
        {
            buffer.clear();
            instrument.processBlock(buffer, midi);
            midi.clear();
            if (recording != nullptr)
            {
                const float* data = buffer.getReadPointer(0);
                recording->insert(recording->end(), data, data + calibrationBlock);
            }
        }
    };

    midi.addEvent(juce::MidiMessage::pitchWheel(1, wheel), 0);
    midi.addEvent(juce::MidiMessage::noteOn(1, 69, (juce::uint8) 100), 0);
    run((int) (0.4 * sampleRate), nullptr);

    std::vector<float> recording;
    run((int) (0.5 * sampleRate), &recording);

    midi.addEvent(juce::MidiMessage::noteOff(1, 69, (juce::uint8) 0), 0);
    midi.addEvent(juce::MidiMessage::pitchWheel(1, 8192), 0);
    run((int) (0.6 * sampleRate), nullptr);

    return measurePitchHz(recording.data(), (int) recording.size(), sampleRate);
}
} // namespace

void prepareForCalibration(juce::AudioProcessor& instrument, double sampleRate)
{
    instrument.setNonRealtime(true);
    instrument.prepareToPlay(sampleRate, calibrationBlock);
}

void finishCalibration(juce::AudioProcessor& instrument)
{
    instrument.releaseResources();
    instrument.setNonRealtime(false);
}

double calibrateBendRange(juce::AudioProcessor& instrument, double sampleRate)
{
    prepareForCalibration(instrument, sampleRate);
    const double range = measureBendRange(instrument, sampleRate);
    finishCalibration(instrument);
    return range;
}

double measureBendRange(juce::AudioProcessor& instrument, double sampleRate)
{
    const int channels = std::max({2, instrument.getTotalNumInputChannels(),
                                   instrument.getTotalNumOutputChannels()});
    juce::AudioBuffer<float> buffer(channels, calibrationBlock);
    juce::MidiBuffer midi;

    const double f0 = measureNote(instrument, buffer, midi, sampleRate, 8192);
    const double f1 = measureNote(instrument, buffer, midi, sampleRate, 16383);
    // A4 bent up by more than about 38 semitones passes the detector's 4 kHz ceiling and reads
    // an octave (or more) low. A quarter deflection stays below 1760 Hz for any range up to 96,
    // so it is measured too, to stand in for a full reading that cannot be right.
    const double fq = f0 > 0.0 ? measureNote(instrument, buffer, midi, sampleRate, 8192 + quarterSteps)
                               : 0.0;

    const double full = bendRangeFromPitches(f0, f1);
    const double quarter = bendRangeFromPitches(f0, fq, quarterSteps);
    // The full reading stands unless the quarter reading is valid, disagrees with it, and puts
    // the full deflection's pitch beyond what the detector sees (with a margin: its readings
    // grow unsure close to the ceiling). A quarter note that fails to measure changes nothing.
    const bool fullOutOfReach = quarter > 0.0 && std::abs(full - quarter) > 1.0
                                && f0 * std::pow(2.0, quarter / 12.0) > 0.9 * highestMeasurableHz(sampleRate);
    return fullOutOfReach ? quarter : full;
}
} // namespace vexa
