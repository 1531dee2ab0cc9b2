// The host engine against its floor (the copies' processBlock called directly and summed, with
// no MIDI to deliver) at 0, 8 and 56 MIDI events per block, and the pitch detector against its
// difference function alone. Ratios are printed at the end.
#include "bench/support/RatioReporter.h"
#include "core/PitchDetector.h"
#include "core/TuningTable.h"
#include "tests/support/StubProcessor.h"
#include "plugin/engine/HostEngine.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <map>
#include <numbers>

namespace
{
// Shared by the engine benchmark and its floor, so both sum 16 processors over 512 samples.
// Changing either value for one side alone would make the printed ratio meaningless.
constexpr int copies = 16;
constexpr int block = 512;

/** Does nothing but claim its output, so that the engine sums it like a real instrument. */
class NullProcessor final : public qtest::StubProcessor
{
public:
    using juce::AudioProcessor::processBlock;
    // Asking for a write pointer clears the flag JUCE keeps on a buffer after clear(). Without
    // that, addFrom would treat the source as silent and skip the summing the floor is meant to
    // measure.
    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override
    {
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            benchmark::DoNotOptimize(buffer.getWritePointer(ch));
    }
    const juce::String getName() const override { return "Null"; }
};

/** A block with `density` events: notes on and off, wheel moves, controllers and pressure in a
    repeating pattern (56 is a very busy block: 16 notes on and off, 8 of each of the rest). */
void fillBlock(juce::MidiBuffer& midi, int round, int density)
{
    // clear() keeps the storage the caller reserved, so refilling the buffer every round does not
    // allocate again.
    midi.clear();
    for (int e = 0; e < density; ++e)
    {
        // Integer division spaces the events evenly, in rising order and inside the block: at
        // density 56, e = 1 lands on sample 9 and e = 55 on sample 502.
        const int position = e * block / std::max(1, density);
        // Keys stay within 40 to 87 and shift by 7 each round, so successive blocks use different
        // keys. Round 1 with e = 3 gives 40 + 22 = 62.
        const int key = 40 + (round * 7 + e * 5) % 48;
        switch (e % 7)
        {
            case 0:
            case 1:
                midi.addEvent(juce::MidiMessage::noteOn(1 + e % 16, key, (juce::uint8) 100), position);
                break;
            case 2:
            case 3:
                // Half the 48-key range away from the key this event would otherwise carry.
                midi.addEvent(juce::MidiMessage::noteOff(1, 40 + (round * 7 + e * 5 + 24) % 48), position);
                break;
            case 4:
                // At density 56 the last wheel event is e = 53, giving 13492, which is still below
                // the 14-bit limit of 16383.
                midi.addEvent(juce::MidiMessage::pitchWheel(1, 8192 + e * 100), position);
                break;
            case 5:
                midi.addEvent(juce::MidiMessage::controllerEvent(1, 1, e % 128), position);
                break;
            default:
                midi.addEvent(juce::MidiMessage::aftertouchChange(1, key, 60), position);
                break;
        }
    }
}

void BM_HostEngineProcess(benchmark::State& state)
{
    vexa::HostEngine engine;
    std::vector<std::unique_ptr<juce::AudioProcessor>> v;
    for (int i = 0; i < copies; ++i)
        v.push_back(std::make_unique<NullProcessor>());
    // The move hands the processors to the engine; `v` must not be used afterwards.
    engine.publish(std::move(v));
    engine.prepare(48000.0, block);
    const auto table = vexa::tableFromMakam(0, 0); // Rast on C
    for (int k = 0; k < 128; ++k)
        engine.tuning[(size_t) k] = table[(size_t) k];

    juce::AudioBuffer<float> buffer(2, block);
    juce::MidiBuffer midi;
    // Reserved before the loop so that buffer growth does not disturb the measurement; 56 short
    // messages need far less than 8192 bytes.
    midi.ensureSize(8192);
    int round = 0;
    for (auto _ : state)
    {
        // Building the events is kept out of the timing. The floor pauses and resumes in the same
        // way, so the overhead of doing so falls on both sides of the ratio.
        state.PauseTiming();
        fillBlock(midi, round++, (int) state.range(0));
        state.ResumeTiming();
        engine.process(buffer, midi);
        benchmark::DoNotOptimize(buffer.getReadPointer(0));
    }
}

void BM_DirectCopiesFloor(benchmark::State& state)
{
    std::vector<std::unique_ptr<juce::AudioProcessor>> v;
    for (int i = 0; i < copies; ++i)
    {
        v.push_back(std::make_unique<NullProcessor>());
        // No engine stands in front of these processors, so each is prepared here with the rate
        // and block size the engine benchmark uses.
        v.back()->prepareToPlay(48000.0, block);
    }
    juce::AudioBuffer<float> scratch(2, block), out(2, block);
    juce::MidiBuffer midi, empty;
    midi.ensureSize(8192);
    int round = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        fillBlock(midi, round++, (int) state.range(0));
        state.ResumeTiming();
        out.clear();
        for (auto& p : v)
        {
            scratch.clear();
            // The copies get `empty`, so no events are delivered. `midi` is filled and cleared
            // only to give this loop the same shape as the engine's.
            p->processBlock(scratch, empty);
            for (int ch = 0; ch < 2; ++ch)
                out.addFrom(ch, 0, scratch, ch, 0, block);
        }
        midi.clear();
        benchmark::DoNotOptimize(out.getReadPointer(0));
    }
}

std::vector<float> recording()
{
    // 24064 samples are 47 blocks of 512, about half a second at 48 kHz. The content is a steady
    // 440 Hz sine at half amplitude, so every run analyses the same signal.
    std::vector<float> x(24064);
    for (size_t i = 0; i < x.size(); ++i)
        x[i] = (float) (0.5 * std::sin(2.0 * std::numbers::pi * 440.0 * (double) i / 48000.0));
    return x;
}

void BM_MeasurePitch24064(benchmark::State& state)
{
    const auto x = recording();
    for (auto _ : state)
        benchmark::DoNotOptimize(vexa::measurePitchHz(x.data(), (int) x.size(), 48000.0));
}

// The floor: the raw difference function over the same window and lags, no normalisation,
// no search, no refinement.
void BM_DifferenceFunctionFloor(benchmark::State& state)
{
    const auto x = recording();
    // The highest index read is 4095 + 1601 = 5696, well inside the recording. Raising either
    // value must keep window + maxLag + 1 within its length.
    const int maxLag = 1600, window = 4096;
    // Lags run from 1 to maxLag + 1, so the two extra elements cover the unused index 0 and the
    // last lag.
    std::vector<double> d((size_t) maxLag + 2);
    for (auto _ : state)
    {
        for (int j = 1; j <= maxLag + 1; ++j)
        {
            // The sum of squared differences falls towards zero when the lag nears a whole period,
            // here around j = 109 (48000 / 440 = 109.09).
            double sum = 0.0;
            for (int k = 0; k < window; ++k)
            {
                const double diff = (double) x[(size_t) k] - (double) x[(size_t) (k + j)];
                sum += diff * diff;
            }
            d[(size_t) j] = sum;
        }
        benchmark::DoNotOptimize(d.data());
    }
}

BENCHMARK(BM_HostEngineProcess)->Arg(0)->Arg(8)->Arg(56);
// One density is enough, because the copies receive no events whatever the argument. All three
// engine densities are compared with this single run.
BENCHMARK(BM_DirectCopiesFloor)->Arg(56);
BENCHMARK(BM_MeasurePitch24064)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DifferenceFunctionFloor)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Must come before the benchmarks create any processor and stay alive until they have
    // finished.
    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize(&argc, argv);
    qbench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    std::printf("\nRatios of CPU time against baselines measured in this run:\n");
    // The argument becomes part of the run's name, so these strings must match the Arg values
    // registered above; a density missing there prints no line.
    for (const char* density : {"0", "8", "56"})
        reporter.ratio(std::string("engine block, ") + density + " events vs direct copies (goal 1.2x)",
                       std::string("BM_HostEngineProcess/") + density, "BM_DirectCopiesFloor/56");
    reporter.ratio("measurePitchHz vs its difference function", "BM_MeasurePitch24064",
                   "BM_DifferenceFunctionFloor");
    // The factor turns nanoseconds into milliseconds. If a filter left this benchmark out, cpuNs
    // returns 0 and the line shows 0.000 ms.
    std::printf("measurePitchHz, 24064 samples at 48 kHz: %.3f ms per call\n",
                reporter.cpuNs("BM_MeasurePitch24064") * 1e-6);
    benchmark::Shutdown();
    return 0;
}
