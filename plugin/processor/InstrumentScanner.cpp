// Examining one scan candidate: in the scanner program when there is one, else in this process
// behind the crash file, and keeping the known list to instruments.
#include "plugin/processor/InstrumentScanner.h"

#include "plugin/processor/ResidentLibraries.h"
#include "plugin/processor/ScanProcess.h"

#include <mutex>
#include <thread>

namespace vexa
{
namespace
{
// The crash file is read and rewritten by the scan thread and by the message thread.
std::mutex crashFileMutex;

void editCrashFile(const juce::File& file, const juce::String& identifier, bool add)
{
    if (file == juce::File())
        return;
    const std::lock_guard<std::mutex> lock(crashFileMutex);
    auto lines = juce::StringArray::fromLines(file.loadFileAsString());
    lines.removeEmptyStrings();
    lines.removeString(identifier);
    if (add)
        lines.add(identifier);
    file.replaceWithText(lines.joinIntoString("\n") + (lines.isEmpty() ? "" : "\n"));
}

bool isLv2(const juce::AudioPluginFormat& format) { return format.getName() == "LV2"; }
} // namespace

juce::StringArray InstrumentScanner::crashed(const juce::File& crashFile)
{
    const std::lock_guard<std::mutex> lock(crashFileMutex);
    auto lines = juce::StringArray::fromLines(crashFile.loadFileAsString());
    lines.trim();
    lines.removeEmptyStrings();
    return lines;
}

juce::FileSearchPath InstrumentScanner::lv2Folders(const ScanSettings& settings)
{
    juce::FileSearchPath path;
    juce::StringArray folders;
    folders.addTokens(juce::SystemStats::getEnvironmentVariable("LV2_PATH", {}), ":", "");
    for (auto folder : folders)
    {
        folder = folder.trim();
        // A relative entry means nothing to a plug-in, whose working folder is the host's.
        if (juce::File::isAbsolutePath(folder))
            path.add(juce::File(folder));
    }
    if (settings.onlyFolders.has_value())
        path.addPath(*settings.onlyFolders);
    path.removeRedundantPaths();
    return path;
}

bool InstrumentScanner::findPluginTypesFor(juce::AudioPluginFormat& format,
                                           juce::OwnedArray<juce::PluginDescription>& result,
                                           const juce::String& fileOrIdentifier)
{
    // false: JUCE refuses the candidate (its blacklist, kept in plugins.xml) without listing it.
    if (crashed(settings.crashFile).contains(fileOrIdentifier))
        return false;

    if (settings.program.existsAsFile())
    {
        juce::StringArray folders;
        if (isLv2(format))
        {
            const auto path = lv2Folders(settings);
            for (int i = 0; i < path.getNumPaths(); ++i)
                folders.add(path[i].getFullPathName());
        }
        auto run = ScanProcess::run(
            settings.program, format.getName(), fileOrIdentifier, folders, settings.timeLimitMs,
            [this] { return shouldExit(); }, settings.clockMs);
        switch (run.outcome)
        {
            case ScanProcess::Outcome::listed:
                for (auto* description : run.found)
                    if (description->isInstrument)
                        result.add(new juce::PluginDescription(*description));
                return true;
            case ScanProcess::Outcome::stopped:
                return true;
            case ScanProcess::Outcome::crashed:
            case ScanProcess::Outcome::timedOut:
                editCrashFile(settings.crashFile, fileOrIdentifier, true);
                return false;
            case ScanProcess::Outcome::notStarted:
                break;
        }
    }

    // In this process the crash file is a dead man's pedal: named while examined, so that a crash
    // leaves it there for the next scan.
    editCrashFile(settings.crashFile, fileOrIdentifier, true);
    const auto examined = examineHere(format, result, fileOrIdentifier);
    if (examined != Examined::crashed)
        editCrashFile(settings.crashFile, fileOrIdentifier, false);
    return examined != Examined::crashed;
}

InstrumentScanner::Examined InstrumentScanner::examineHere(juce::AudioPluginFormat& format,
                                                           juce::OwnedArray<juce::PluginDescription>& result,
                                                           const juce::String& fileOrIdentifier)
{
    const auto before = ResidentLibraries::loaded();
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile(found, fileOrIdentifier);
    // A VST3 module is loaded to be described: it stays, as every instrument library does.
    ResidentLibraries::keepLoadedSince(before);
    for (auto* description : found)
    {
        if (!description->isInstrument)
            continue;
        if (isLv2(format))
        {
            const auto loaded = loads(format, *description);
            if (!loaded.has_value())
                return Examined::stopped;
            if (!*loaded)
                continue;
        }
        result.add(new juce::PluginDescription(*description));
    }
    return Examined::done;
}

std::optional<bool> InstrumentScanner::loads(juce::AudioPluginFormat& format, const juce::PluginDescription& description)
{
    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        const auto before = ResidentLibraries::loaded();
        juce::String error;
        auto instance = format.createInstanceFromDescription(description, 48000.0, 512, error);
        if (instance == nullptr)
            return false;
        ResidentLibraries::keepLoadedSince(before);
        return true;
    }

    // Off the message thread the instance is made there, and this thread waits for it while it
    // watches for the scan being stopped: whoever stops the scan may be holding the message thread
    // until this job ends. The answer lives in shared state, so a creation that completes after
    // the job has gone writes nowhere.
    struct Answer
    {
        std::atomic<bool> done{false};
        std::atomic<bool> loaded{false};
    };
    auto answer = std::make_shared<Answer>();
    format.createPluginInstanceAsync(
        description, 48000.0, 512,
        [answer, before = std::make_shared<ResidentLibraries::Snapshot>(ResidentLibraries::loaded())](
            std::unique_ptr<juce::AudioPluginInstance> instance, const juce::String&)
        {
            if (instance != nullptr)
                ResidentLibraries::keepLoadedSince(*before);
            answer->loaded = instance != nullptr;
            answer->done = true;
        });
    while (!answer->done.load())
    {
        if (shouldExit())
            return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return answer->loaded.load();
}
} // namespace vexa
