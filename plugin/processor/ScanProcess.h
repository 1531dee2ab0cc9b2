#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

namespace vexa
{
/** One run of the scanner program ("qantrel-scan") for one plug-in file or identifier: the
    instruments it holds, as PluginDescription XML the program prints. The program runs in a
    process of its own, so an instrument that crashes or hangs while it is examined takes only
    that process with it. Any thread except where noted; blocks until the run ends. */
class ScanProcess
{
public:
    enum class Outcome
    {
        listed,    // the program ended normally; `found` holds the instruments (maybe none)
        crashed,   // it died, or ended without a list
        timedOut,  // it ran past the time limit and was killed
        stopped,   // the caller asked to stop; it was killed and nothing is known
        notStarted // the program could not be started
    };

    struct Result
    {
        Outcome outcome = Outcome::notStarted;
        juce::OwnedArray<juce::PluginDescription> found;
    };

    /** Runs `program` for `identifier` of `formatName`, with `folders` handed on for formats
        that look plug-ins up by identifier (LV2). `shouldStop` is polled while it runs; the
        time limit is measured by `elapsedMs`, a monotonic clock in milliseconds. */
    static Result run(const juce::File& program, const juce::String& formatName, const juce::String& identifier,
                      const juce::StringArray& folders, int timeLimitMs, const std::function<bool()>& shouldStop,
                      const std::function<double()>& elapsedMs);

    /** The lines that enclose the list in the program's output: instruments may print too. */
    static constexpr const char* kBegin = "--- qantrel-scan list ---";
    static constexpr const char* kEnd = "--- qantrel-scan end ---";

    /** The program's output for `found`, as the scanner prints it. */
    static juce::String format(const juce::OwnedArray<juce::PluginDescription>& found);
    /** Reads the list back from the program's output; false when it holds no complete list. */
    static bool parse(const juce::String& output, juce::OwnedArray<juce::PluginDescription>& found);
};
} // namespace vexa
