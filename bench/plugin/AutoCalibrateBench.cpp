// The whole bend-range calibration with the test instrument, against the floor of creating an
// instance of it and rendering the same blocks with no measurement.
#include "bench/support/RatioReporter.h"
#include "plugin/processor/PluginProcessor.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include <unistd.h>

namespace
{
constexpr double kRate = 48000.0;
constexpr int kBlock = 512;

juce::PluginDescription testSynth()
{
    // The bundle folder holds Contents/<arch>-linux/<name>.so.
    const auto bundle = juce::File(QANTREL_TEST_SYNTH_SO).getParentDirectory().getParentDirectory().getParentDirectory();
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile(found, bundle.getFullPathName());
    return found.isEmpty() ? juce::PluginDescription() : *found.getFirst();
}

struct Loaded
{
    Loaded()
    {
        p.setVoices(1);
        p.chooseSynth(synth);
        const auto end = juce::Time::getMillisecondCounter() + 10000;
        while (p.copyCount() == 0 && juce::Time::getMillisecondCounter() < end)
            juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
    }
    juce::PluginDescription synth = testSynth();
    VexaHostProcessor p;
};

void BM_AutoCalibrate(benchmark::State& state)
{
    Loaded loaded;
    if (loaded.p.copyCount() == 0)
    {
        state.SkipWithError("test instrument not loaded");
        return;
    }
    for (auto _ : state)
    {
        loaded.p.autoCalibrate();
        benchmark::DoNotOptimize(loaded.p.bend);
    }
    state.SetLabel(loaded.p.statusText.toStdString());
}

// The floor: the same instance creation, preparation and blocks, without pitch measurement.
void BM_CreateAndRenderOnly(benchmark::State& state)
{
    Loaded loaded;
    const int blocksPerNote = static_cast<int>(std::ceil(0.4 * kRate / kBlock) + std::ceil(0.5 * kRate / kBlock)
                                               + std::ceil(0.6 * kRate / kBlock));
    for (auto _ : state)
    {
        juce::String error;
        auto instance = loaded.p.formatManager.createPluginInstance(loaded.synth, kRate, kBlock, error);
        instance->setNonRealtime(true);
        instance->prepareToPlay(kRate, kBlock);
        juce::AudioBuffer<float> buffer(2, kBlock);
        juce::MidiBuffer midi;
        for (int note = 0; note < 3; ++note) // centre, full and quarter deflection
        {
            midi.addEvent(juce::MidiMessage::noteOn(1, 69, static_cast<juce::uint8>(100)), 0);
            for (int b = 0; b < blocksPerNote; ++b)
            {
                buffer.clear();
                instance->processBlock(buffer, midi);
                midi.clear();
                if (b == blocksPerNote / 2)
                    midi.addEvent(juce::MidiMessage::noteOff(1, 69), 0);
            }
        }
        instance->releaseResources();
        benchmark::DoNotOptimize(buffer.getReadPointer(0)[0]);
    }
}

BENCHMARK(BM_CreateAndRenderOnly)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_AutoCalibrate)->Unit(benchmark::kMillisecond)->MinTime(2.0);

/** Console output plus the calibration's time and its ratio to the floor. */
} // namespace

int main(int argc, char** argv)
{
    // Keep the plug-in's data folder out of the user's own.
    const auto home = juce::File::getSpecialLocation(juce::File::tempDirectory)
                          .getChildFile("qantrel-bench-" + juce::String(getpid()));
    home.createDirectory();
    setenv("HOME", home.getFullPathName().toRawUTF8(), 1);

    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize(&argc, argv);
    qbench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    std::printf("\nautoCalibrate with the test instrument: %.2f ms CPU\n",
                reporter.cpuNs("BM_AutoCalibrate") * 1e-6);
    reporter.ratio("autoCalibrate vs creating and rendering only", "BM_AutoCalibrate",
                   "BM_CreateAndRenderOnly");
    benchmark::Shutdown();
    home.deleteRecursively();
    return 0;
}
