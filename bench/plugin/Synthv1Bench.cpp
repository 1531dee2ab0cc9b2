// A real third-party instrument, synthv1 (LV2), in 16 copies: one host engine block against
// calling the 16 copies directly and summing them, both with 16 notes sounding. Ratios at the end.
#include "bench/support/RatioReporter.h"
#include "core/TuningTable.h"
#include "plugin/engine/HostEngine.h"

#include <benchmark/benchmark.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_events/juce_events.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace
{
constexpr int kCopies = 16;
constexpr int kBlock = 512;
constexpr double kRate = 48000.0;
constexpr const char* kSynthv1Uri = "http://synthv1.sourceforge.net/lv2";

// Created on first use, which happens inside a benchmark and so after main has set up the
// environment and JUCE. All later calls share the same format object.
juce::LV2PluginFormat& lv2()
{
    static juce::LV2PluginFormat format;
    return format;
}

// Returns either all 16 instances or an empty vector. If one creation fails, those already made
// are destroyed, so callers need only test empty() and never measure a smaller set.
std::vector<std::unique_ptr<juce::AudioProcessor>> createCopies()
{
    std::vector<std::unique_ptr<juce::AudioProcessor>> copies;
    juce::OwnedArray<juce::PluginDescription> found;
    lv2().findAllTypesForFile(found, kSynthv1Uri);
    if (found.isEmpty())
        return copies;
    for (int i = 0; i < kCopies; ++i)
    {
        juce::String error;
        auto instance = lv2().createInstanceFromDescription(*found[0], kRate, kBlock, error);
        if (instance == nullptr)
            return {};
        // Leaves each instance with its main buses only, before it is prepared; both benchmarks
        // then work with two-channel buffers.
        instance->disableNonMainBuses();
        copies.push_back(std::move(instance));
    }
    return copies;
}

// 16 keys of the middle register, each on a copy of its own.
int keyOf(int copy) { return 52 + copy; }

// Optional events per block: a wheel move and a modulation change, which the engine sends to
// every copy and the direct baseline hands to every copy as well.
void addControlEvents(juce::MidiBuffer& midi, int round)
{
    // The value climbs from 8192 to 9200 over 64 rounds and then starts again, so each block
    // carries a wheel position different from the one before. Both sample positions lie inside the
    // 512-sample block.
    midi.addEvent(juce::MidiMessage::pitchWheel(1, 8192 + (round % 64) * 16), 100);
    midi.addEvent(juce::MidiMessage::controllerEvent(1, 1, round % 128), 300);
}

void BM_HostEngineSynthv1(benchmark::State& state)
{
    auto copies = createCopies();
    if (copies.empty())
    {
        state.SkipWithError("synthv1 LV2 not installed");
        return;
    }
    vexa::HostEngine engine;
    engine.publish(std::move(copies));
    engine.prepare(kRate, kBlock);
    engine.bendRange = 2.35;
    engine.bendRangeDown = 2.35;
    const auto table = vexa::tableFromMakam(0, 0); // Rast on C
    for (int k = 0; k < 128; ++k)
        engine.tuning[(size_t) k] = table[(size_t) k];

    juce::AudioBuffer<float> buffer(2, kBlock);
    juce::MidiBuffer midi;
    midi.ensureSize(8192);
    // All 16 notes start in one block processed before timing begins, so the loop measures notes
    // already sounding rather than their start.
    for (int i = 0; i < kCopies; ++i)
        midi.addEvent(juce::MidiMessage::noteOn(1, keyOf(i), (juce::uint8) 100), 0);
    engine.process(buffer, midi);

    const bool events = state.range(0) != 0;
    int round = 0;
    for (auto _ : state)
    {
        if (events)
            addControlEvents(midi, round++);
        engine.process(buffer, midi);
        benchmark::DoNotOptimize(buffer.getReadPointer(0));
    }
    // Outside the timed loop, while the engine still exists.
    engine.release();
}

void BM_DirectSynthv1(benchmark::State& state)
{
    auto copies = createCopies();
    if (copies.empty())
    {
        state.SkipWithError("synthv1 LV2 not installed");
        return;
    }
    juce::AudioBuffer<float> scratch(2, kBlock), out(2, kBlock);
    // Each copy needs a buffer of its own because each plays a different key, 52 to 67. In the
    // engine benchmark all 16 notes go into one buffer instead.
    std::vector<juce::MidiBuffer> midi((size_t) kCopies);
    for (int i = 0; i < kCopies; ++i)
    {
        copies[(size_t) i]->prepareToPlay(kRate, kBlock);
        midi[(size_t) i].ensureSize(8192);
        // Queued here but delivered by the first pass of the timed loop, unlike the engine
        // benchmark, which plays its notes in beforehand.
        midi[(size_t) i].addEvent(juce::MidiMessage::noteOn(1, keyOf(i), (juce::uint8) 100), 0);
    }

    const bool events = state.range(0) != 0;
    int round = 0;
    bool first = true;
    for (auto _ : state)
    {
        out.clear();
        for (int i = 0; i < kCopies; ++i)
        {
            auto& m = midi[(size_t) i];
            // The first block carries only the note-on. `round` advances after the inner loop, so
            // all 16 copies receive the same wheel and controller values within a block.
            if (events && !first)
                addControlEvents(m, round);
            scratch.clear();
            copies[(size_t) i]->processBlock(scratch, m);
            // Without this the note-on would be sent again in every block and the control events
            // would pile up.
            m.clear();
            for (int ch = 0; ch < 2; ++ch)
                out.addFrom(ch, 0, scratch, ch, 0, kBlock);
        }
        first = false;
        ++round;
        benchmark::DoNotOptimize(out.getReadPointer(0));
    }
    for (auto& c : copies)
        c->releaseResources();
}

// Argument 0 holds the notes with no further events; 1 adds the wheel and controller change. Both
// functions register the same pair, so each engine run has a direct run to be divided by.
BENCHMARK(BM_HostEngineSynthv1)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DirectSynthv1)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv)
{
    // synthv1 starts Qt when it is created, which needs a display unless told to draw off screen.
    if (std::getenv("DISPLAY") == nullptr)
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // Comes after the display setting, which has to be in the environment before any instance is
    // created.
    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize(&argc, argv);
    qbench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    std::printf("\nRatios of CPU time against baselines measured in this run:\n");
    // The names carry the argument, so each figure is compared with the direct run under the same
    // event load. When the instrument is not installed both runs are skipped and no ratio is
    // printed.
    reporter.ratio("engine block, 16 synthv1, 16 notes vs direct (goal 1.2x)", "BM_HostEngineSynthv1/0",
                   "BM_DirectSynthv1/0");
    reporter.ratio("the same with wheel + controller per block", "BM_HostEngineSynthv1/1", "BM_DirectSynthv1/1");
    benchmark::Shutdown();
    return 0;
}
