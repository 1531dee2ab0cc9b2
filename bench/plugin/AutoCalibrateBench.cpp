// The whole bend-range calibration with the test instrument and with a real third-party one
// (synthv1, LV2), each against the floor of creating an instance of it and rendering the same
// blocks with no measurement.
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

juce::PluginDescription synthv1()
{
    juce::OwnedArray<juce::PluginDescription> found;
#if JUCE_PLUGINHOST_LV2
    juce::LV2PluginFormat format;
    format.findAllTypesForFile(found, "http://synthv1.sourceforge.net/lv2");
#endif
    return found.isEmpty() ? juce::PluginDescription() : *found.getFirst();
}

struct Loaded
{
    explicit Loaded(juce::PluginDescription description = testSynth()) : synth(std::move(description))
    {
        p.setVoices(1);
        p.chooseSynth(synth);
        const auto end = juce::Time::getMillisecondCounter() + 10000;
        while (p.copyCount() == 0 && juce::Time::getMillisecondCounter() < end)
            juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
    }
    juce::PluginDescription synth;
    VexaHostProcessor p;
};

juce::PluginDescription instrument(const benchmark::State& state)
{
    return state.range(0) == 0 ? testSynth() : synthv1();
}

void BM_AutoCalibrate(benchmark::State& state)
{
    Loaded loaded(instrument(state));
    if (loaded.p.copyCount() == 0)
    {
        state.SkipWithError("instrument not loaded");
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
    Loaded loaded(instrument(state));
    if (loaded.p.copyCount() == 0)
    {
        state.SkipWithError("instrument not loaded");
        return;
    }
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

// Argument 0: the test instrument; 1: synthv1.
BENCHMARK(BM_CreateAndRenderOnly)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_AutoCalibrate)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2.0);

/** Console output plus the calibration's time and its ratio to the floor. */
} // namespace

int main(int argc, char** argv)
{
    // Keep the plug-in's data folder out of the user's own.
    const auto home = juce::File::getSpecialLocation(juce::File::tempDirectory)
                          .getChildFile("qantrel-bench-" + juce::String(getpid()));
    home.createDirectory();
    setenv("HOME", home.getFullPathName().toRawUTF8(), 1);
    // synthv1 starts Qt when it is created, which needs a display unless told to draw off screen.
    if (std::getenv("DISPLAY") == nullptr)
        setenv("QT_QPA_PLATFORM", "offscreen", 0);

    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize(&argc, argv);
    qbench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    std::printf("\nautoCalibrate with the test instrument: %.2f ms CPU\n",
                reporter.cpuNs("BM_AutoCalibrate/0") * 1e-6);
    std::printf("autoCalibrate with synthv1 (LV2): %.2f ms CPU\n", reporter.cpuNs("BM_AutoCalibrate/1") * 1e-6);
    reporter.ratio("autoCalibrate vs creating and rendering only", "BM_AutoCalibrate/0",
                   "BM_CreateAndRenderOnly/0");
    reporter.ratio("the same with synthv1", "BM_AutoCalibrate/1", "BM_CreateAndRenderOnly/1");
    benchmark::Shutdown();
    home.deleteRecursively();
    return 0;
}
