// The window's cost per picture: a whole paint at 820 x 520 into a software image, settled and in
// the middle of animations, against the floor of any paint (the background blit) and against a
// 60 Hz frame; and one settled motion frame against a copy of the 128-key table.
#include "VexaView.h"
#include "bench/support/RatioReporter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <memory>

namespace
{
constexpr double kFrameNs = 1.0e9 / 60.0;

struct Window
{
    double now = 1000.0;
    VexaView view{ [](const juce::var&) {} };
    juce::Image image{ juce::Image::RGB, 820, 520, true, juce::SoftwareImageType() };

    Window()
    {
        view.motionClock = [this] { return now; };
        view.setSize(820, 520);
        paint();
        frames(3.0);
        paint();
        frames(3.0);
    }

    void frames(double seconds)
    {
        for (int i = 0; i < static_cast<int>(seconds * 60.0); ++i)
        {
            now += 1.0 / 60.0;
            view.frame(now);
        }
    }

    void paint()
    {
        juce::Graphics g(image);
        view.paintEntireComponent(g, false);
    }
};

std::unique_ptr<Window> theWindow;

Window& window()
{
    if (theWindow == nullptr)
        theWindow = std::make_unique<Window>();
    return *theWindow;
}

// Floor: what every paint does first, the cached background copied into the picture.
void BM_BackgroundBlit(benchmark::State& state)
{
    auto& w = window();
    juce::Graphics g(w.image);
    for (auto _ : state)
        g.drawImageAt(w.view.backgroundCache, 0, 0);
}

void BM_PaintSettled(benchmark::State& state)
{
    auto& w = window();
    w.frames(3.0);
    for (auto _ : state)
        w.paint();
}

// A tab switch 0.1 s in (cards fading in a transparency layer, the underline and highlight on
// their way), a hovered card, a key glowing with its ripple, and a toast.
void BM_PaintMidAnimation(benchmark::State& state)
{
    auto& w = window();
    w.view.showTab(w.view.tab == 0 ? 1 : 0);
    w.view.hoverCard = 2;
    w.view.press(w.view.octave * 12 + 16, 100, true);
    w.view.toast("Output: Auto", false);
    w.frames(0.1);
    for (auto _ : state)
        w.paint();
    w.view.release(w.view.octave * 12 + 16, true);
    w.view.hoverCard = -1;
}

void BM_CopyTable(benchmark::State& state)
{
    std::array<double, 128> from{}, to{};
    for (auto _ : state)
    {
        std::memcpy(to.data(), from.data(), sizeof(to));
        benchmark::DoNotOptimize(to);
        benchmark::ClobberMemory();
    }
}

void BM_FrameSettled(benchmark::State& state)
{
    auto& w = window();
    w.frames(3.0);
    for (auto _ : state)
    {
        w.now += 1.0 / 60.0;
        w.view.frame(w.now);
    }
    if (w.view.animating)
        state.SkipWithError("the view did not settle");
}
} // namespace

BENCHMARK(BM_BackgroundBlit)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PaintSettled)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PaintMidAnimation)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CopyTable);
BENCHMARK(BM_FrameSettled);

int main(int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    qbench::RatioReporter reporter;
    if (!qbench::runBenchmarks(argc, argv, reporter))
        return 1;

    std::printf("\nRatios of CPU time against baselines measured in this run:\n");
    reporter.ratio("paint settled vs background blit", "BM_PaintSettled", "BM_BackgroundBlit");
    reporter.ratio("paint mid-animation vs background blit", "BM_PaintMidAnimation", "BM_BackgroundBlit");
    reporter.ratio("frame settled vs copying the table", "BM_FrameSettled", "BM_CopyTable");
    for (const char* name : { "BM_PaintSettled", "BM_PaintMidAnimation" })
        if (const double ns = reporter.cpuNs(name); ns > 0.0)
            std::printf("%-44s %8.2f ms = %5.1f %% of a 60 Hz frame (goal < 25 %%)\n", name, ns / 1.0e6,
                        100.0 * ns / kFrameNs);
    if (const double ns = reporter.cpuNs("BM_FrameSettled"); ns > 0.0)
        std::printf("%-44s %8.0f ns = %7.4f %% of a 60 Hz frame\n", "BM_FrameSettled", ns, 100.0 * ns / kFrameNs);
    // The window goes before JUCE shuts down.
    theWindow.reset();
    return 0;
}
