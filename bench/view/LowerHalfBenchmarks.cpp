// Painting the whole window while it moves, and the toast's frosted backdrop.
#include "VexaView.h"
#include "bench/support/RatioReporter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace
{
constexpr double kFrameNs = 1.0e9 / 60.0; // one display refresh at 60 Hz

std::unique_ptr<VexaView> makeView()
{
    auto view = std::make_unique<VexaView>([](const juce::var&) {});
    view->setSize(820, 520);
    return view;
}

/** A held key with its glow, three fresh ripples and the frame time in the middle of them. */
void setBusy(VexaView& v)
{
    v.frameTime = 100.0;
    v.press(64, 100, true);
    v.press(60, 100, true);
    v.press(67, 100, true);
    v.release(60, true);
    v.release(67, true);
    for (auto& ripple : v.ripples)
        ripple.time = 99.9;
    v.glow[60] = v.glow[67] = 0.5f;
}

void showToast(VexaView& v)
{
    v.toastText = "Output: MPE";
    v.toastTime = 99.0; // one second old: fully shown
}

// Baseline of the frame: blitting the cached background alone.
void BM_BackgroundBlit(benchmark::State& state)
{
    auto view = makeView();
    juce::Image image(juce::Image::RGB, 820, 520, true, juce::SoftwareImageType());
    juce::Graphics g(image);
    for (auto _ : state)
        g.drawImageAt(view->backgroundCache, 0, 0);
}

void BM_PaintFrame(benchmark::State& state)
{
    auto view = makeView();
    setBusy(*view);
    if (state.range(0) != 0)
        showToast(*view);
    juce::Image image(juce::Image::RGB, 820, 520, true, juce::SoftwareImageType());
    juce::Graphics g(image);
    // Children included, as on screen; the toast's backdrop is made on the first frame.
    view->paintEntireComponent(g, true);
    for (auto _ : state)
        view->paintEntireComponent(g, true);
}

// The toast's backdrop alone: the scene under it rendered and blurred, once per toast.
void BM_ToastBackdrop(benchmark::State& state)
{
    auto view = makeView();
    setBusy(*view);
    showToast(*view);
    juce::Image image(juce::Image::RGB, 820, 520, true, juce::SoftwareImageType());
    juce::Graphics g(image);
    for (auto _ : state)
    {
        view->toastBlurTime = -1.0;
        view->paintToast(g);
    }
    state.counters["blurs"] = static_cast<double>(view->toastBlurRenders);
}

void BM_ToastFrame(benchmark::State& state)
{
    auto view = makeView();
    setBusy(*view);
    showToast(*view);
    juce::Image image(juce::Image::RGB, 820, 520, true, juce::SoftwareImageType());
    juce::Graphics g(image);
    view->paintToast(g);
    for (auto _ : state)
        view->paintToast(g);
}
} // namespace

BENCHMARK(BM_BackgroundBlit)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PaintFrame)->Arg(0)->Arg(1)->ArgName("toast")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ToastBackdrop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ToastFrame)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    qbench::RatioReporter reporter;
    if (!qbench::runBenchmarks(argc, argv, reporter))
        return 1;

    std::printf("\nRatios of CPU time against baselines measured in this run:\n");
    reporter.ratio("frame with toast vs without (goal < 1.5x)", "BM_PaintFrame/toast:1", "BM_PaintFrame/toast:0");
    reporter.ratio("toast backdrop vs one toast frame", "BM_ToastBackdrop", "BM_ToastFrame");
    reporter.ratio("busy frame vs background blit", "BM_PaintFrame/toast:1", "BM_BackgroundBlit");
    if (const double ns = reporter.cpuNs("BM_PaintFrame/toast:1"); ns > 0.0)
        std::printf("%-44s %8.1f%%  (%.2f ms of a %.2f ms frame at 60 Hz)\n", "busy frame with toast, share of a frame",
                    100.0 * ns / kFrameNs, ns / 1.0e6, kFrameNs / 1.0e6);
    return 0;
}
