// instrument_survey [--out FILE] [--limit SECONDS] [--only TEXT]: finds every LV2 instrument of the
// system's folders with Qantrel Host's out-of-process scanner, probes each in a child process of
// its own with a time limit (instrument_survey --probe DESCRIPTION.xml FINDINGS.txt), and writes
// the table (docs/instruments.md by default).
#include "InstrumentProbe.h"
#include "SurveyTable.h"
#include "plugin/processor/InstrumentScanner.h"
#include "plugin/processor/PluginProcessor.h"

#include <cstdio>
#include <cstdlib>
#include <juce_audio_processors/juce_audio_processors.h>

namespace
{
// Packages whose versions the table lists. Instruments are counted per package by comparing names
// exactly, so these must match what dpkg-query reports.
const char* const kPackages[] = {"synthv1-lv2", "padthv1-lv2", "samplv1-lv2", "drumkv1-lv2", "amsynth",
                                 "calf-plugins", "mda-lv2", "so-synth-lv2", "zynaddsubfx-lv2", "setbfree",
                                 "foo-yc20", "dpf-plugins-lv2", "ardour-lv2-plugins"};

// Returns the program's standard output, or an empty string if it could not be started. The output
// is read to its end before the wait, since a child blocked on a full pipe would never finish. The
// exit code is not looked at, so callers judge by the text.
juce::String run(const juce::StringArray& args)
{
    juce::ChildProcess process;
    if (!process.start(args, juce::ChildProcess::wantStdOut))
        return {};
    auto out = process.readAllProcessOutput();
    process.waitForProcessToFinish(10000);
    return out;
}

juce::StringPairArray packageVersions()
{
    juce::StringPairArray versions;
    for (const auto* package : kPackages)
    {
        // An installed package answers "install ok installed|1.2-3", which becomes "1.2-3". One
        // that was removed but left its configuration behind has a different status and counts as
        // not installed.
        const auto version = run({"dpkg-query", "-W", "-f=${Status}|${Version}", package});
        versions.set(package, version.startsWith("install ok installed") ? version.fromFirstOccurrenceOf("|", false, false)
                                                                          : juce::String("not installed"));
    }
    return versions;
}

/** The Debian package that ships the bundle of `uri` (lv2info names the bundle), or empty. */
juce::String packageOf(const juce::String& uri)
{
    juce::StringArray lines;
    lines.addLines(run({"lv2info", uri}));
    for (const auto& line : lines)
        if (line.trim().startsWith("Bundle:"))
        {
            // The bundle is printed as a file URL and dpkg-query needs a path. Its answer, such as
            // "name:amd64: /usr/lib/lv2/x.lv2", is cut at the first colon, which drops the
            // architecture along with the path.
            const auto bundle = juce::URL(line.fromFirstOccurrenceOf("Bundle:", false, false).trim()).getLocalFile();
            return run({"dpkg-query", "-S", bundle.getFullPathName()}).upToFirstOccurrenceOf(":", false, false).trim();
        }
    return {};
}

// Prefers the path fixed at build time and falls back to a program beside this executable. The
// fallback is returned without checking that it exists.
juce::File scannerProgram()
{
    const juce::File built(QANTREL_SCAN_PROGRAM);
    if (built.existsAsFile())
        return built;
    return juce::File::getSpecialLocation(juce::File::currentExecutableFile).getSiblingFile("qantrel-scan");
}

// Reads the lines that Findings writes. The value is what follows the first tab, a line without a
// tab is skipped, and a repeated key keeps its last value. A missing file gives no findings, which
// the caller reads as a probe that never started.
juce::StringPairArray readFindings(const juce::File& file)
{
    juce::StringPairArray findings;
    juce::StringArray lines;
    file.readLines(lines);
    for (const auto& line : lines)
        if (line.contains("\t"))
            findings.set(line.upToFirstOccurrenceOf("\t", false, false), line.fromFirstOccurrenceOf("\t", false, false));
    return findings;
}

int probeMain(const juce::String& descriptionFile, const juce::String& findingsFile)
{
    const auto xml = juce::parseXML(juce::File(descriptionFile));
    juce::PluginDescription description;
    if (xml == nullptr || !description.loadFromXml(*xml))
    {
        // The parent does not look at the exit code, so the reason has to reach it through the
        // findings file.
        juce::File(findingsFile).appendText("unreadable\tyes\n");
        return 2;
    }
    survey::probeInstrument(description, juce::File(findingsFile));
    return 0;
}

// Scans, pairs each candidate with a description to probe, runs the probes one after another and
// writes the table. The arrays rows and probes are parallel: index i means the same instrument in
// both.
int surveyMain(const juce::File& out, int limitSeconds, const juce::String& only)
{
    VexaHostProcessor scanner;
    scanner.scanning.program = scannerProgram();
    std::printf("scanning with %s\n", scanner.scanning.program.getFullPathName().toRawUTF8());
    scanner.scanForInstruments();

    juce::AudioPluginFormat* lv2 = nullptr;
    for (auto* format : scanner.formatManager.getFormats())
        if (format->getName() == "LV2")
            lv2 = format;
    if (lv2 == nullptr)
    {
        std::fprintf(stderr, "no LV2 hosting in this build\n");
        return 1;
    }
    const auto crashed = vexa::InstrumentScanner::crashed(scanner.scanCrashFile());

    juce::Array<survey::SurveyRow> rows;
    juce::Array<juce::PluginDescription> probes;
    for (const auto& uri : scanner.scanCandidates(*lv2))
    {
        if (only.isNotEmpty() && !uri.containsIgnoreCase(only))
            continue;
        survey::SurveyRow row;
        row.uri = uri;
        row.name = uri;
        row.package = packageOf(uri);
        juce::PluginDescription probe; // exactly one per row, empty when the scan did not list it
        for (const auto& type : scanner.knownList.getTypes())
            if (type.pluginFormatName == "LV2" && type.fileOrIdentifier == uri && probe.name.isEmpty())
            {
                row.name = type.name;
                probe = type;
            }
        if (probe.name.isEmpty())
        {
            // Probed all the same (the time limit guards it), so that its load says why.
            row.ending = crashed.contains(uri) ? "scan crashed or hung" : "not created at scan";
            // The plugin's own declaration still gives a name and a description. If nothing is
            // declared as an instrument, probe stays empty and the row carries just its ending.
            juce::OwnedArray<juce::PluginDescription> declared;
            lv2->findAllTypesForFile(declared, uri);
            for (const auto* type : declared)
                if (type->isInstrument && probe.name.isEmpty())
                {
                    row.name = type->name;
                    probe = *type;
                }
        }
        // Added even when empty; skipping it would shift each later description onto the wrong
        // row.
        probes.add(probe);
        rows.add(row);
    }

    const auto self = juce::File::getSpecialLocation(juce::File::currentExecutableFile);
    const auto work = juce::File::getSpecialLocation(juce::File::tempDirectory).getNonexistentChildFile("survey", "");
    work.createDirectory();
    for (int i = 0; i < rows.size(); ++i)
    {
        auto& row = rows.getReference(i);
        if (probes[i].name.isEmpty())
        {
            std::printf("%s: %s\n", row.uri.toRawUTF8(), row.ending.toRawUTF8());
            continue;
        }
        const auto descriptionFile = work.getChildFile("instrument-" + juce::String(i) + ".xml");
        const auto findingsFile = work.getChildFile("findings-" + juce::String(i) + ".txt");
        probes[i].createXml()->writeTo(descriptionFile);
        std::printf("probing %s (%s)...\n", row.name.toRawUTF8(), row.uri.toRawUTF8());
        std::fflush(stdout);
        juce::ChildProcess child;
        juce::String probeEnding;
        // The child is this same program in probe mode, so a crash or hang of an instrument ends
        // there and the survey goes on. No output is piped, so the child cannot stall on a pipe
        // nobody reads.
        if (!child.start(juce::StringArray{self.getFullPathName(), "--probe", descriptionFile.getFullPathName(),
                                           findingsFile.getFullPathName()},
                         0))
            probeEnding = "probe not started";
        else if (!child.waitForProcessToFinish(limitSeconds * 1000))
        {
            child.kill();
            probeEnding = "timed out after " + juce::String(limitSeconds) + " s";
        }
        // Read however the probe ended, since lines written before a kill or crash still count as
        // results.
        row.findings = readFindings(findingsFile);
        const auto& f = row.findings;
        // An ending already known from outside stands. Otherwise the marks are checked in the
        // order the probe writes them, and the first one missing names the stage: started and
        // load16 without load means that it crashed while loading.
        if (probeEnding.isNotEmpty())
        {
        }
        else if (f.containsKey("unreadable"))
            probeEnding = "probe could not read the description";
        else if (!f.containsKey("started"))
            probeEnding = "probe crashed at start";
        else if (!f.containsKey("load"))
            probeEnding = "probe crashed while loading";
        else if (f["load"] == "ok" && f["finished"] != "yes")
            probeEnding = "probe crashed";
        // Joins the scan's verdict and the probe's when both exist, as in "not created at scan;
        // probe crashed"; otherwise the one that is not empty is used.
        row.ending = row.ending.isEmpty() ? probeEnding
                     : probeEnding.isEmpty() ? row.ending : row.ending + "; " + probeEnding;
        std::printf("  %s\n", row.findings.getDescription().toRawUTF8());
    }
    work.deleteRecursively();

    const auto date = juce::Time::getCurrentTime().toISO8601(true).substring(0, 16).replace("T", " ") + " UTC";
    out.replaceWithText(survey::surveyTable(rows, date, packageVersions(), limitSeconds));
    std::printf("wrote %s\n", out.getFullPathName().toRawUTF8());
    return 0;
}
} // namespace

int main(int argc, char** argv)
{
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add(juce::CharPointer_UTF8(argv[i]));

    // A home of its own: Qantrel Host's data folder (scan lists, crash files) starts empty. Some
    // instruments start Qt when created, which then needs a display unless told to draw off screen.
    if (args[0] != "--probe")
    {
        // Done in the survey process alone. Probe children inherit this HOME, so they share the
        // folder instead of making one each.
        const auto home = juce::File::getSpecialLocation(juce::File::tempDirectory).getNonexistentChildFile("survey-home", "");
        home.createDirectory();
        setenv("HOME", home.getFullPathName().toRawUTF8(), 1);
    }
    // The last argument 0 leaves a platform the user has already chosen in place.
    if (std::getenv("DISPLAY") == nullptr)
        setenv("QT_QPA_PLATFORM", "offscreen", 0);

    // Created after the environment is set, so that code started from here on sees it, and kept
    // until main returns, because the processors and the message loop depend on it.
    const juce::ScopedJuceInitialiser_GUI juceInitialiser;
    // A probe call with the wrong number of arguments falls through to the option loop, which does
    // not know the word and prints the usage.
    if (args[0] == "--probe" && args.size() == 3)
        return probeMain(args[1], args[2]);

    juce::File out = juce::File::getCurrentWorkingDirectory().getChildFile("docs/instruments.md");
    int limit = 120;
    juce::String only;
    // Options come in pairs, so a last option without a value is refused too. A limit below 10
    // seconds is raised to 10, which also covers text that is not a number, as that converts to 0.
    for (int i = 0; i < args.size(); i += 2)
    {
        const bool hasValue = i + 1 < args.size();
        if (hasValue && args[i] == "--out")
            out = juce::File::getCurrentWorkingDirectory().getChildFile(args[i + 1]);
        else if (hasValue && args[i] == "--limit")
            limit = std::max(10, args[i + 1].getIntValue());
        else if (hasValue && args[i] == "--only")
            only = args[i + 1];
        else
        {
            // A mistyped probe or option must not start a whole survey over the committed table.
            std::fprintf(stderr, "usage: instrument_survey [--out FILE] [--limit SECONDS] [--only TEXT]\n"
                                 "       instrument_survey --probe DESCRIPTION.xml FINDINGS.txt\n");
            return 2;
        }
    }
    return surveyMain(out, limit, only);
}
