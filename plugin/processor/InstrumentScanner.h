#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <optional>

namespace vexa
{
/** How Qantrel Host scans for instruments. Set on the message thread before a scan. */
struct ScanSettings
{
    /** The scanner program run for each candidate; when it is missing, candidates are examined
        in this process as before. */
    juce::File program;
    /** How long the program may take for one candidate before it is killed and the candidate
        is remembered as a crash. */
    int timeLimitMs = 30000;
    /** A monotonic clock in milliseconds for that limit. */
    std::function<double()> clockMs = [] { return juce::Time::getMillisecondCounterHiRes(); };
    /** When set, a scan visits these folders alone instead of the system's plug-in folders. */
    std::optional<juce::FileSearchPath> onlyFolders;
    /** Candidates that crashed or hung a scan: named one a line, skipped from then on. */
    juce::File crashFile;
};

/** Lets only instruments into the known list, examining each candidate in the scanner program
    (see ScanProcess) or, without it, in this process. An LV2 instrument is created once to prove
    that its code loads, as a VST3 module is loaded to be listed. A candidate that crashes or hangs
    the examination is named in the crash file and refused from then on; a scan that is stopped
    (its window closed, Cancel) kills the program at once and records nothing. Whatever is loaded
    in this process stays loaded (ResidentLibraries). Called on JUCE's scan thread or the message
    thread. */
class InstrumentScanner final : public juce::KnownPluginList::CustomScanner
{
public:
    explicit InstrumentScanner(const ScanSettings& settingsToUse) : settings(settingsToUse) {}

    bool findPluginTypesFor(juce::AudioPluginFormat& format, juce::OwnedArray<juce::PluginDescription>& result,
                            const juce::String& fileOrIdentifier) override;

    /** The folders an LV2 identifier may live in besides JUCE's own: LV2_PATH and the scan's. */
    static juce::FileSearchPath lv2Folders(const ScanSettings& settings);

    /** The candidates named in `crashFile`. */
    static juce::StringArray crashed(const juce::File& crashFile);

private:
    enum class Examined
    {
        done,
        crashed,
        stopped
    };
    Examined examineHere(juce::AudioPluginFormat& format, juce::OwnedArray<juce::PluginDescription>& result,
                         const juce::String& fileOrIdentifier);
    /** True when an instance of `description` can be created; instances are created and deleted
        on the message thread whichever thread asks. Empty when the scan was stopped meanwhile. */
    std::optional<bool> loads(juce::AudioPluginFormat& format, const juce::PluginDescription& description);

    const ScanSettings& settings;
};
} // namespace vexa
