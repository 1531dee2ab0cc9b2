/*
 * Measures how fast Scala text is parsed and tuning tables are built, with two plain line
 * splitters as yardsticks for the parser. Two generated texts, one of about 1 MiB and one of
 * twelve degrees, go through the same three loops, so the rates in bytes per second can be
 * compared directly. The table benchmarks start from a makam index or a ready list of degrees and
 * involve no parsing.
 */
#include "core/Scala.h"
#include "core/TuningTable.h"

#include <benchmark/benchmark.h>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// About 1 MiB: 1024 degrees plus long comment blocks between them.
std::string bigScale()
{
    std::string text = "! big.scl\n!\nA big scale with long comments\n 1024\n!\n";
    // Each comment line has 1003 bytes, so 1024 of them make up nearly the whole text. The steps
    // of 1.171875 cents end at exactly 1200 for degree 1024.
    const std::string comment = "! " + std::string(1000, 'c') + "\n";
    for (int i = 1; i <= 1024; ++i)
    {
        text += comment;
        text += " " + std::to_string(i * 1.171875) + " degree " + std::to_string(i) + "\n";
    }
    return text;
}

std::string twelveScale()
{
    // The last degree is written as a ratio and the others as cents, so the parser meets both
    // notations.
    return "! rast.scl\nRast C\n 12\n!\n 100.00000\n 203.77358\n 300.00000\n 384.90566\n"
           " 498.11321\n 600.00000\n 701.88679\n 800.00000\n 905.66038\n 1000.00000\n"
           " 1086.79245\n 2/1\n";
}

// The floor: split the same text into lines and look at each line's first character.
void lineSplit(benchmark::State& state, const std::string& text)
{
    for (auto _ : state)
    {
        size_t lines = 0, bangs = 0, pos = 0;
        while (pos < text.size())
        {
            const size_t nl = text.find('\n', pos);
            const size_t end = nl == std::string::npos ? text.size() : nl;
            // The length test comes first, so an empty line is not judged by its newline. The
            // comparison adds 1 or 0 without a branch of its own.
            bangs += end > pos && text[pos] == '!';
            ++lines;
            // For a last line without a newline this lands one past the size, which ends the outer
            // loop.
            pos = end + 1;
        }
        // Without a visible use of the counts the compiler could drop the whole loop and leave
        // nothing to time.
        benchmark::DoNotOptimize(lines);
        benchmark::DoNotOptimize(bangs);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

// A plain std::getline split into strings, the way a simple reader would walk the file.
void getlineSplit(benchmark::State& state, const std::string& text)
{
    for (auto _ : state)
    {
        // The stream copies the text in every iteration, so that copy is part of the time
        // measured.
        std::istringstream in(text);
        std::string line;
        size_t lines = 0;
        while (std::getline(in, line))
            lines += !line.empty();
        benchmark::DoNotOptimize(lines);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void parse(benchmark::State& state, const std::string& text)
{
    for (auto _ : state)
    {
        auto scale = vexa::parseScala(text);
        benchmark::DoNotOptimize(scale);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

// The text is static because the library may call a benchmark several times while choosing the
// iteration count. It is built once, before the timed loop.
void BM_LineSplit_1MiB(benchmark::State& s) { static const auto t = bigScale(); lineSplit(s, t); }
void BM_GetlineSplit_1MiB(benchmark::State& s) { static const auto t = bigScale(); getlineSplit(s, t); }
void BM_GetlineSplit_12(benchmark::State& s) { static const auto t = twelveScale(); getlineSplit(s, t); }
void BM_ParseScala_1MiB(benchmark::State& s) { static const auto t = bigScale(); parse(s, t); }
void BM_LineSplit_12(benchmark::State& s) { static const auto t = twelveScale(); lineSplit(s, t); }
void BM_ParseScala_12(benchmark::State& s) { static const auto t = twelveScale(); parse(s, t); }

void BM_TableFromMakam(benchmark::State& state)
{
    int tonic = 0;
    for (auto _ : state)
    {
        auto table = vexa::tableFromMakam(0, tonic);
        // Steps through the tonics 0 to 11 and starts over, so the result is an average over the
        // twelve and not the cost of one.
        tonic = (tonic + 1) % 12;
        benchmark::DoNotOptimize(table);
    }
}

void BM_TableFromScala1024(benchmark::State& state)
{
    // The degrees are prepared outside the loop, so only building the table is timed. They have
    // the same values as those in bigScale().
    std::vector<double> degrees;
    for (int i = 1; i <= 1024; ++i)
        degrees.push_back(i * 1.171875);
    for (auto _ : state)
    {
        auto table = vexa::tableFromScalaAtMiddleC(degrees);
        benchmark::DoNotOptimize(table);
    }
}
} // namespace

BENCHMARK(BM_LineSplit_1MiB);
BENCHMARK(BM_GetlineSplit_1MiB);
BENCHMARK(BM_ParseScala_1MiB);
BENCHMARK(BM_LineSplit_12);
BENCHMARK(BM_GetlineSplit_12);
BENCHMARK(BM_ParseScala_12);
BENCHMARK(BM_TableFromMakam);
BENCHMARK(BM_TableFromScala1024);
