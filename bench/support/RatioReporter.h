#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace qbench
{
/** Console output as usual, plus each run's CPU time per iteration, so that a benchmark's
    figure can be printed as a ratio to its baseline from the same run. CPU time, because other
    work on a busy machine tilts wall time. */
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const auto& run : runs)
            if (run.run_type == Run::RT_Iteration && run.iterations > 0)
                ns[run.benchmark_name()] = run.GetAdjustedCPUTime()
                                           * benchmark::GetTimeUnitMultiplier(benchmark::kNanosecond)
                                           / benchmark::GetTimeUnitMultiplier(run.time_unit);
        ConsoleReporter::ReportRuns(runs);
    }

    /** CPU nanoseconds per iteration of the run named `name` (or the first whose name starts
        with it); 0 when there is none. */
    double cpuNs(const std::string& name) const
    {
        if (const auto it = ns.find(name); it != ns.end())
            return it->second;
        for (const auto& [runName, value] : ns)
            if (runName.rfind(name, 0) == 0)
                return value;
        return 0.0;
    }

    /** Prints `what`, measured / baseline and both figures; nothing when either did not run. */
    void ratio(const std::string& what, const std::string& measured, const std::string& baseline) const
    {
        const double m = cpuNs(measured), b = cpuNs(baseline);
        if (m > 0.0 && b > 0.0)
            std::printf("%-44s %8.2fx  (%s %.1f ns / %s %.1f ns)\n", what.c_str(), m / b,
                        measured.c_str(), m, baseline.c_str(), b);
    }

private:
    std::map<std::string, double> ns;
};

/** Runs every registered benchmark through `reporter`; false when the command line holds
    arguments Google Benchmark does not know. */
inline bool runBenchmarks(int& argc, char** argv, RatioReporter& reporter)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return false;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return true;
}
} // namespace qbench
