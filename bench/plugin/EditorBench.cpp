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
#include <time.h>
#include <unistd.h>
#include <vector>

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

double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

/** The longest time the message thread was held, in wall time (what the musician sees, tilted
    by other work on a busy machine) and in its own CPU time (the work that held it). */
struct Stall
{
    double wallMs = 0.0;
    double cpuMs = 0.0;

    void add(double wall, double cpu)
    {
        wallMs = std::max(wallMs, wall);
        cpuMs = std::max(cpuMs, cpu);
    }
};

/** Runs the message loop in 1 ms slices until `done`; a slice lasts longer exactly when a
    message handler held the message thread. */
template <typename Done>
void runMeasuringStalls(Stall& stall, Done done)
{
    while (!done())
    {
        const auto t = Clock::now();
        const double cpu = threadCpuMs();
        juce::MessageManager::getInstance()->runDispatchLoopUntil(1);
        stall.add(msSince(t), threadCpuMs() - cpu);
    }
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
    Stall worst;
    std::vector<double> perClick;
    for (auto _ : state)
    {
        Stall stall;
        const auto click = Clock::now();
        const double cpu = threadCpuMs();
        e.calibrateButton.onClick();
        stall.add(msSince(click), threadCpuMs() - cpu);
        runMeasuringStalls(stall, [&] { return !loaded.p.isCalibrating(); });
        state.SetIterationTime(msSince(click) / 1000.0);
        worst.add(stall.wallMs, stall.cpuMs);
        perClick.push_back(stall.wallMs);
    }
    std::sort(perClick.begin(), perClick.end());
    state.counters["stall_wall_median_ms"] = perClick[perClick.size() / 2];
    state.counters["stall_wall_max_ms"] = worst.wallMs;
    state.counters["stall_cpu_max_ms"] = worst.cpuMs;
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
    Stall worst;
    std::vector<double> perClick;
    for (auto _ : state)
    {
        const auto click = Clock::now();
        const double cpu = threadCpuMs();
        loaded.p.autoCalibrate();
        const double wall = msSince(click);
        state.SetIterationTime(wall / 1000.0);
        worst.add(wall, threadCpuMs() - cpu);
        perClick.push_back(wall);
    }
    std::sort(perClick.begin(), perClick.end());
    state.counters["stall_wall_median_ms"] = perClick[perClick.size() / 2];
    state.counters["stall_wall_max_ms"] = worst.wallMs;
    state.counters["stall_cpu_max_ms"] = worst.cpuMs;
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
