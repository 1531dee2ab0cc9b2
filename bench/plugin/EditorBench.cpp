// Qantrel Host's window: refresh (it runs on every change broadcast) against filling the makam
// list alone, and auto-calibration as the musician sees it from the window, against the blocking
// measurement: time from the click to the result and the longest stall of the message thread.
#include "bench/support/RatioReporter.h"
#include "core/Makam.h"
#include "plugin/editor/PluginEditor.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include <unistd.h>

namespace
{
using Clock = std::chrono::steady_clock;

juce::PluginDescription testSynth()
{
    // The bundle folder holds Contents/<arch>-linux/<name>.so.
    const auto bundle = juce::File(QANTREL_TEST_SYNTH_SO).getParentDirectory().getParentDirectory().getParentDirectory();
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile(found, bundle.getFullPathName());
    return found.isEmpty() ? juce::PluginDescription() : *found.getFirst();
}

double msSince(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

void BM_Refresh(benchmark::State& state)
{
    VexaHostProcessor p;
    p.synth = testSynth();
    VexaHostEditor e(p);
    for (auto _ : state)
        e.refresh();
}

// The floor: the makam list that refresh rebuilds, filled into a combo box of its own.
void BM_FillMakamList(benchmark::State& state)
{
    juce::ComboBox box;
    const auto& catalogue = vexa::makams();
    for (auto _ : state)
    {
        box.clear(juce::dontSendNotification);
        box.addSectionHeading("Turkish");
        for (size_t i = 0; i < catalogue.size(); ++i)
        {
            if (i == 15)
                box.addSectionHeading("Arabic");
            box.addItem(catalogue[i].name, static_cast<int>(i) + 1);
        }
        box.setSelectedId(1, juce::dontSendNotification);
    }
}

struct Loaded
{
    Loaded()
    {
        p.setVoices(1);
        p.chooseSynth(testSynth());
        const auto end = Clock::now() + std::chrono::seconds(10);
        while (p.copyCount() == 0 && Clock::now() < end)
            juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
    }
    VexaHostProcessor p;
};

/** Runs the message loop in 1 ms slices until `done`; returns the longest slice in ms (a slice
    lasts longer exactly when a message handler held the message thread). */
template <typename Done>
double longestStallUntil(Done done)
{
    double longest = 0.0;
    while (!done())
    {
        const auto t = Clock::now();
        juce::MessageManager::getInstance()->runDispatchLoopUntil(1);
        longest = std::max(longest, msSince(t));
    }
    return longest;
}

void BM_CalibrateFromWindow(benchmark::State& state)
{
    Loaded loaded;
    if (loaded.p.copyCount() == 0)
    {
        state.SkipWithError("test instrument not loaded");
        return;
    }
    VexaHostEditor e(loaded.p);
    double worstStall = 0.0;
    for (auto _ : state)
    {
        const auto click = Clock::now();
        e.calibrateButton.onClick();
        const double stall = std::max(msSince(click), longestStallUntil([&] { return !loaded.p.isCalibrating(); }));
        state.SetIterationTime(msSince(click) / 1000.0);
        worstStall = std::max(worstStall, stall);
    }
    state.counters["longest_stall_ms"] = worstStall;
    state.SetLabel(loaded.p.statusText.toStdString());
}

// The baseline: the same measurement run inside the click handler, as a blocking call.
void BM_CalibrateBlocking(benchmark::State& state)
{
    Loaded loaded;
    if (loaded.p.copyCount() == 0)
    {
        state.SkipWithError("test instrument not loaded");
        return;
    }
    double worstStall = 0.0;
    for (auto _ : state)
    {
        const auto click = Clock::now();
        loaded.p.autoCalibrate();
        const double stall = msSince(click);
        state.SetIterationTime(stall / 1000.0);
        worstStall = std::max(worstStall, stall);
    }
    state.counters["longest_stall_ms"] = worstStall;
}

BENCHMARK(BM_FillMakamList)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Refresh)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CalibrateBlocking)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2.0);
BENCHMARK(BM_CalibrateFromWindow)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2.0);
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

    std::printf("\nrefresh with the full makam list: %.1f us CPU per call\n", reporter.cpuNs("BM_Refresh") * 1e-3);
    reporter.ratio("refresh vs filling the makam list alone", "BM_Refresh", "BM_FillMakamList");
    benchmark::Shutdown();
    home.deleteRecursively();
    return 0;
}
