// The host engine against its floor (the copies' processBlock called directly and summed), and
// the pitch detector against its difference function alone. Ratios are printed at the end.
#include "core/PitchDetector.h"
#include "plugin/engine/HostEngine.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include <cmath>
#include <map>
#include <numbers>

namespace
{
constexpr int copies = 16;
constexpr int block = 512;

/** Does nothing but claim its output, so that the engine sums it like a real instrument. */
class NullProcessor final : public juce::AudioProcessor
{
public:
    NullProcessor()
        : juce::AudioProcessor(BusesProperties().withOutput("Output", juce::AudioChannelSet::stereo(), true))
    {
    }
    using juce::AudioProcessor::processBlock;
    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override
    {
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            benchmark::DoNotOptimize(buffer.getWritePointer(ch));
    }
    const juce::String getName() const override { return "Null"; }
    void prepareToPlay(double, int) override {}
    void releaseResources() override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram(int) override {}
    const juce::String getProgramName(int) override { return {}; }
    void changeProgramName(int, const juce::String&) override {}
    void getStateInformation(juce::MemoryBlock&) override {}
    void setStateInformation(const void*, int) override {}
};

/** A busy block: 16 notes on and off, wheel moves, controllers and pressure (56 events). */
void fillDense(juce::MidiBuffer& midi, int round)
{
    midi.clear();
    for (int i = 0; i < 16; ++i)
    {
        const int key = 40 + (round * 7 + i * 5) % 48;
        midi.addEvent(juce::MidiMessage::noteOn(1 + i % 16, key, (juce::uint8) 100), i * 30);
        midi.addEvent(juce::MidiMessage::noteOff(1, 40 + (round * 7 + i * 5 + 24) % 48), i * 30 + 5);
    }
    for (int i = 0; i < 8; ++i)
    {
        midi.addEvent(juce::MidiMessage::pitchWheel(1, 8192 + i * 100), i * 60 + 2);
        midi.addEvent(juce::MidiMessage::controllerEvent(1, 1, i * 10), i * 60 + 3);
        midi.addEvent(juce::MidiMessage::aftertouchChange(1, 40 + i, 60), i * 60 + 4);
    }
}

void BM_HostEngineProcess(benchmark::State& state)
{
    vexa::HostEngine engine;
    std::vector<std::unique_ptr<juce::AudioProcessor>> v;
    for (int i = 0; i < copies; ++i)
        v.push_back(std::make_unique<NullProcessor>());
    engine.publish(std::move(v));
    engine.prepare(48000.0, block);
    const auto table = std::array<double, 12> {0, 0, 3.77, 0, -15.09, -1.89, 0, 1.89, 0, 5.66, 0, -13.21};
    for (int k = 0; k < 128; ++k)
        engine.tuning[(size_t) k] = table[(size_t) (k % 12)];

    juce::AudioBuffer<float> buffer(2, block);
    juce::MidiBuffer midi;
    midi.ensureSize(8192);
    int round = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        fillDense(midi, round++);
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
        v.back()->prepareToPlay(48000.0, block);
    }
    juce::AudioBuffer<float> scratch(2, block), out(2, block);
    juce::MidiBuffer midi, empty;
    midi.ensureSize(8192);
    int round = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        fillDense(midi, round++);
        state.ResumeTiming();
        out.clear();
        for (auto& p : v)
        {
            scratch.clear();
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
    const int maxLag = 1600, window = 4096;
    std::vector<double> d((size_t) maxLag + 2);
    for (auto _ : state)
    {
        for (int j = 1; j <= maxLag + 1; ++j)
        {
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

BENCHMARK(BM_HostEngineProcess);
BENCHMARK(BM_DirectCopiesFloor);
BENCHMARK(BM_MeasurePitch24064)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DifferenceFunctionFloor)->Unit(benchmark::kMillisecond);

/** Console output plus the ratios against each floor. */
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const auto& r : runs)
            if (r.run_type == Run::RT_Iteration)
                seconds[r.benchmark_name()] = r.GetAdjustedRealTime() * multiplier(r.time_unit);
        ConsoleReporter::ReportRuns(runs);
    }

    void printRatios() const
    {
        const auto ratio = [this](const char* a, const char* b)
        {
            const auto x = seconds.find(a), y = seconds.find(b);
            if (x != seconds.end() && y != seconds.end() && y->second > 0)
                std::printf("%s / %s = %.3f\n", a, b, x->second / y->second);
        };
        ratio("BM_HostEngineProcess", "BM_DirectCopiesFloor");
        ratio("BM_MeasurePitch24064", "BM_DifferenceFunctionFloor");
        if (auto it = seconds.find("BM_MeasurePitch24064"); it != seconds.end())
            std::printf("measurePitchHz, 24064 samples at 48 kHz: %.3f ms per call\n", it->second * 1e3);
    }

private:
    static double multiplier(benchmark::TimeUnit unit)
    {
        switch (unit)
        {
            case benchmark::kNanosecond: return 1e-9;
            case benchmark::kMicrosecond: return 1e-6;
            case benchmark::kMillisecond: return 1e-3;
            default: return 1.0;
        }
    }
    std::map<std::string, double> seconds;
};
} // namespace

int main(int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatios();
    benchmark::Shutdown();
    return 0;
}
