// Font creation (called on every paint) against copying a font, and the cost of the marks.
#include "bench/support/RatioReporter.h"
#include "lookandfeel/VexaLookAndFeel.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

namespace
{
// Baseline: copying a font that already exists, the least any font factory can cost.
void BM_CopyFont(benchmark::State& state)
{
    const juce::Font existing = vp::font(13.0f, vp::Weight::medium);
    for (auto _ : state)
    {
        juce::Font copy(existing);
        benchmark::DoNotOptimize(copy);
    }
}

void BM_VpFont(benchmark::State& state)
{
    for (auto _ : state)
    {
        auto f = vp::font(13.0f, vp::Weight::medium);
        benchmark::DoNotOptimize(f);
    }
}

// The mix a repaint asks for: several sizes and weights in turn.
void BM_VpFontMix(benchmark::State& state)
{
    constexpr float sizes[]{11.0f, 12.0f, 12.5f, 13.0f, 17.0f, 28.0f};
    size_t i = 0;
    for (auto _ : state)
    {
        auto f = vp::font(sizes[i % 6], static_cast<vp::Weight>(i % 4));
        benchmark::DoNotOptimize(f);
        ++i;
    }
}

// A size off the quarter-point grid: built around the typeface every time.
void BM_VpFontOffGrid(benchmark::State& state)
{
    for (auto _ : state)
    {
        auto f = vp::font(13.3f, vp::Weight::medium);
        benchmark::DoNotOptimize(f);
    }
}

// What vp::font would cost if it took the shared pointer on every call.
void BM_SharedPointerPerCall(benchmark::State& state)
{
    for (auto _ : state)
    {
        const juce::SharedResourcePointer<vp::Typefaces> faces;
        auto f = faces->font(13.0f, vp::Weight::medium);
        benchmark::DoNotOptimize(f);
    }
}

// Floor for the mark: its background square alone.
void BM_FillSquare32(benchmark::State& state)
{
    juce::Image image(juce::Image::ARGB, 32, 32, true, juce::SoftwareImageType());
    juce::Graphics g(image);
    for (auto _ : state)
    {
        g.setColour(vp::bg);
        g.fillRoundedRectangle(0.0f, 0.0f, 32.0f, 32.0f, 5.6f * 32.0f / 24.0f);
    }
}

void BM_DrawMark32(benchmark::State& state)
{
    juce::Image image(juce::Image::ARGB, 32, 32, true, juce::SoftwareImageType());
    juce::Graphics g(image);
    for (auto _ : state)
        vp::drawMark(g, {0.0f, 0.0f, 32.0f, 32.0f}, true);
}

void BM_DrawBrandMark12(benchmark::State& state)
{
    juce::Image image(juce::Image::ARGB, 12, 12, true, juce::SoftwareImageType());
    juce::Graphics g(image);
    for (auto _ : state)
        vp::drawBrandMark(g, {0.0f, 0.0f, 12.0f, 12.0f});
}

} // namespace

BENCHMARK(BM_CopyFont);
BENCHMARK(BM_VpFont);
BENCHMARK(BM_VpFontMix);
BENCHMARK(BM_VpFontOffGrid);
BENCHMARK(BM_SharedPointerPerCall);
BENCHMARK(BM_FillSquare32)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DrawMark32)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DrawBrandMark12)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    // A look and feel keeps the typefaces loaded, as in both programs.
    const VexaLookAndFeel lookAndFeel;

    qbench::RatioReporter reporter;
    if (!qbench::runBenchmarks(argc, argv, reporter))
        return 1;

    std::printf("\nRatios of CPU time against baselines measured in this run:\n");
    reporter.ratio("vp::font vs copying a font (goal <= 2x)", "BM_VpFont", "BM_CopyFont");
    reporter.ratio("vp::font, mixed sizes vs copying", "BM_VpFontMix", "BM_CopyFont");
    reporter.ratio("vp::font off the size grid vs copying", "BM_VpFontOffGrid", "BM_CopyFont");
    reporter.ratio("shared pointer per call vs copying", "BM_SharedPointerPerCall", "BM_CopyFont");
    reporter.ratio("product mark 32 px vs its background square", "BM_DrawMark32",
                   "BM_FillSquare32");
    return 0;
}
