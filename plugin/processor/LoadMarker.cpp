// Lines of "<process id> <instrument identifier>"; a line whose process no longer runs marks a
// load that never finished.
#include "plugin/processor/LoadMarker.h"

#include <cerrno>
#include <csignal>
#include <unistd.h>

namespace vexa
{
namespace
{
juce::StringArray readLines(const juce::File& file)
{
    auto lines = juce::StringArray::fromLines(file.loadFileAsString());
    lines.removeEmptyStrings();
    return lines;
}

void writeLines(const juce::File& file, const juce::StringArray& lines)
{
    if (lines.isEmpty())
        file.deleteFile();
    else
        file.replaceWithText(lines.joinIntoString("\n") + "\n");
}

// The process id comes first because an identifier may itself contain spaces: split at the first
// space, "812 My Synth" gives 812 and "My Synth".
juce::String lineFor(int pid, const juce::PluginDescription& description)
{
    return juce::String(pid) + " " + description.createIdentifierString();
}

// Signal 0 delivers nothing and only tests for the process; EPERM means it exists but may not be
// signalled. Ids of 0 or less are refused first, since kill would address process groups, and text
// that is no number parses as 0.
bool processRuns(int pid) { return pid > 0 && (kill(pid, 0) == 0 || errno == EPERM); }
} // namespace

std::shared_ptr<void> LoadMarker::begin(const juce::File& file, const juce::PluginDescription& description)
{
    const auto line = lineFor(static_cast<int>(getpid()), description);
    auto lines = readLines(file);
    lines.add(line);
    writeLines(file, lines);
    // A shared_ptr runs its deleter even for a null pointer, so releasing the last copy removes
    // the line. A process that dies first never gets there, and its line stays for interrupted to
    // find.
    return std::shared_ptr<void>(nullptr,
                                 [file, line](void*)
                                 {
                                     // The file is read afresh because other loads may have added
                                     // or removed lines since begin.
                                     auto now = readLines(file);
                                     // One line per load: two copies loading at once each own one.
                                     now.remove(now.indexOf(line));
                                     writeLines(file, now);
                                 });
}

bool LoadMarker::interrupted(const juce::File& file, const juce::PluginDescription& description)
{
    const auto identifier = description.createIdentifierString();
    for (const auto& line : readLines(file))
        if (line.fromFirstOccurrenceOf(" ", false, false) == identifier
            && !processRuns(line.upToFirstOccurrenceOf(" ", false, false).getIntValue()))
            return true;
    return false;
}

void LoadMarker::forget(const juce::File& file, const juce::PluginDescription& description)
{
    const auto identifier = description.createIdentifierString();
    juce::StringArray kept;
    // Only lines that interrupted would match are dropped; loads in processes still running, this
    // one included, keep theirs.
    for (const auto& line : readLines(file))
        if (line.fromFirstOccurrenceOf(" ", false, false) != identifier
            || processRuns(line.upToFirstOccurrenceOf(" ", false, false).getIntValue()))
            kept.add(line);
    writeLines(file, kept);
}
} // namespace vexa
