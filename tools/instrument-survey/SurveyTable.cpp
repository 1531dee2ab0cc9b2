/*
 * Turns the survey's rows into one Markdown page with a package table, an instrument table and a
 * legend. surveyTable assembles the page, and small helpers each turn a row's findings into the
 * text of one cell. Findings are strings looked up by key, and a missing key is what tells a
 * helper that a step was not reached, so the keys must match those the probe writes. Free text
 * such as a status has its vertical bars replaced, since a bar would split the cell.
 */
#include "SurveyTable.h"

#include <cmath>

namespace survey
{
namespace
{
// Needed for text beyond ASCII, because a plain char literal given to juce::String is expected to
// be ASCII.
juce::String u8(const char* text) { return juce::String(juce::CharPointer_UTF8(text)); }

// An absent key and an empty value are treated alike: both give the text in missing.
juce::String cell(const juce::StringPairArray& f, const char* key, const juce::String& missing = "-")
{
    const auto value = f.getValue(key, {});
    return value.isNotEmpty() ? value.replace("|", "/") : missing;
}

/** A pitch change in semitones with its sign ("+2.00", "\xe2\x88\x92" "2.00"). */
juce::String signedChange(const juce::String& semitones)
{
    // An empty text means that this end has no figure while the other one has, so it shows as a
    // question mark and not as zero.
    if (semitones.isEmpty())
        return "?";
    const double value = semitones.getDoubleValue();
    return (value < 0.0 ? u8("\xe2\x88\x92") : juce::String("+")) + juce::String(std::abs(value), 2);
}

/** The pitch change at full upward and at full downward deflection ("up" and "down" are the
    ranges, positive when the pitch follows the wheel): "±x" when they mirror each other. */
juce::String range(const juce::String& up, const juce::String& down)
{
    if (up.isEmpty() && down.isEmpty())
        return "-";
    // "2.00" and "2.00" give one figure with a plus-minus sign. Equal but negative ranges, where
    // the pitch moves against the wheel, are written out in full so that the reversal shows.
    if (up == down && up.getDoubleValue() >= 0.0)
        return u8("\xc2\xb1") + juce::String(up.getDoubleValue(), 2);
    // The downward range is positive when the pitch falls, so its sign is turned to show the
    // change itself: up 2.00 and down 12.00 read as +2.00 and a minus 12.00. An empty one stays
    // empty instead of becoming zero.
    const auto downChange = down.isEmpty() ? juce::String() : juce::String(-down.getDoubleValue(), 2);
    return signedChange(up) + " / " + signedChange(downChange);
}

juce::String calibrated(const juce::StringPairArray& f)
{
    if (!f.containsKey("calStatus"))
        return "not measured";
    // Tested before the status and the range, because the probe writes calUp and calDown even when
    // the wheel was found to do nothing.
    if (f["calIgnored"] == "yes")
        return "ignores bend";
    const auto status = f["calStatus"];
    // Any status that does not begin with "Measured" counts as a failure. The host's own prefix is
    // dropped so that the cell does not say it failed twice.
    if (!status.startsWith("Measured"))
        return "fails: " + (status.startsWith("Calibration failed: ") ? status.fromFirstOccurrenceOf(": ", false, false)
                                                                       : status).replace("|", "/");
    // The wheel's law, when Auto-calibrate found it even in hertz rather than in cents.
    return range(f["calUp"], f["calDown"]) + (f["calLaw"] == "hertz" ? ", even in Hz" : "");
}

juce::String loads(const SurveyRow& row)
{
    const auto& f = row.findings;
    juce::String text = "not measured";
    if (f.containsKey("load"))
        text = f["load"] == "ok" ? juce::String("yes") : "no: " + f["load"].replace("|", "/");
    // The result for 16 copies is mentioned just when 8 loaded and 16 did not; with 8 already
    // refused it would add nothing.
    if (f["load"] == "ok" && f.containsKey("load16") && f["load16"] != "ok")
        text << " (16 copies: " << f["load16"].replace("|", "/") << ")";
    // The ending goes first in bold, so a probe that died after loading reads "**probe crashed**;
    // yes".
    return row.ending.isEmpty() ? text : "**" + row.ending + "**; " + text;
}

juce::String follows(const juce::StringPairArray& f)
{
    // Without a centre pitch the probe stops before it writes follows, so the reason is taken from
    // realRange.
    if (f["realRange"] == "no pitch")
        return "no pitch";
    return cell(f, "follows", "not measured");
}

juce::String state(const juce::StringPairArray& f)
{
    if (!f.containsKey("state"))
        return "not measured";
    auto text = f["state"].replace("|", "/");
    // The figures are there just when the restored host loaded, as in "kept (0.3 dB, spectrum
    // 0.987, 1.2 c)". The pitch is left out when either note had none, so that it cannot pass for
    // a perfect match.
    if (f.containsKey("stateLevel"))
        text << " (" << f["stateLevel"] << " dB, spectrum " << f["stateSpectrum"]
             << (f.containsKey("statePitch") ? ", " + f["statePitch"] + " c" : juce::String()) << ")";
    if (f.containsKey("stateControl"))
        text << "; varies by itself (" << f["stateControl"] << ")";
    return text;
}

juce::String cpu(const juce::StringPairArray& f)
{
    // Without a ratio, the cpu key may hold the reason it was not measured. With one, 300.0
    // against 200.0 microseconds reads as 1.50 followed by both times.
    if (!f.containsKey("cpuRatio"))
        return f.containsKey("cpu") ? f["cpu"] : "not measured";
    return f["cpuRatio"] + " (" + f["cpuHost"] + " / " + f["cpuDirect"] + u8(" \xc2\xb5s)");
}

juce::String rast(const juce::StringPairArray& f)
{
    if (!f.containsKey("rastKeys"))
        return "not measured";
    // The probe writes rastKeys even when it is 0, but rastWorst just when a key had a pitch in
    // both passes. The first one missing therefore means not reached, and the second alone means
    // no pitch.
    if (!f.containsKey("rastWorst"))
        return "no pitch";
    auto text = f["rastWorst"] + " c";
    if (f["rastKeys"] != "12")
        text << " (" << f["rastKeys"] << " of 12 keys)";
    if (f["rastSameCopies"] == "no")
        text << " (copies moved)";
    return text;
}
} // namespace

// Builds the page as a string and leaves writing it to the caller. Rows keep the order in which
// they are given.
juce::String surveyTable(const juce::Array<SurveyRow>& rows, const juce::String& date,
                         const juce::StringPairArray& packageVersions, int timeLimitSeconds)
{
    juce::String md;
    md << "# LV2 instruments in Qantrel Host\n\n"
       << "Made by `make survey` (tools/instrument-survey) on " << date << ", on Debian 12 (x86-64, 2 cores), "
       << "48 kHz, 512-sample blocks. Each instrument is measured in a process of its own, stopped after "
       << timeLimitSeconds << " s; what it had measured by then is kept.\n\n"
       << "## Packages\n\n| Package | Version | LV2 instruments |\n|---|---|---|\n";
    for (const auto& key : packageVersions.getAllKeys())
    {
        int instruments = 0;
        // A row whose package is empty or not among the listed ones adds to no count, though it
        // still appears in the instrument table.
        for (const auto& row : rows)
            instruments += row.package == key ? 1 : 0;
        md << "| " << key << " | " << packageVersions[key] << " | " << instruments << " |\n";
    }

    md << "\n## Instruments\n\n"
       << "| Instrument | Package | Loads (8 copies) | Follows bend | Calibrated range | Real range | Rast on C, worst error | "
          "State round trip | CPU host/direct | RSS of 16 copies |\n"
       << "|---|---|---|---|---|---|---|---|---|---|\n";
    for (const auto& row : rows)
    {
        const auto& f = row.findings;
        // realRange holds a reason in words when there are no figures; otherwise the cell is built
        // from the two ends.
        auto real = f["realRange"].isNotEmpty() ? f["realRange"] : range(f["realUp"], f["realDown"]);
        // A dash has two causes. With hzCentre present, the centre note had a pitch but neither
        // end did, and the dash stays; without it, the step was never reached.
        if (!f.containsKey("hzCentre") && real == "-")
            real = "not measured";
        const auto name = row.name.replace("|", "/");
        md << "| " << name << " | " << (row.package.isNotEmpty() ? row.package : "?") << " | " << loads(row) << " | "
           << follows(f) << " | " << calibrated(f) << " | " << real << " | " << rast(f) << " | " << state(f) << " | "
           << cpu(f) << " | " << (f.containsKey("rss16") ? f["rss16"] + " MB" : "not measured") << " |\n";
    }

    // The thresholds and counts in this text are typed out, not taken from the probe's constants,
    // so a change to a limit, the number of rounds or the keys there has to be repeated here.
    md << "\n## Legend\n\n"
       << "- **Loads**: Qantrel Host loads 8 copies (Choose synth with 8 voices); a failure gives the host's status. "
          "An instrument declared in an LV2 folder that the scanner (`qantrel-scan`) did not list reads **not created "
          "at scan** (or **scan crashed or hung**); it is probed all the same, so its load gives the reason. **probe "
          "crashed** / **timed out**: the probe's process died or was stopped; the cells it had not reached read "
          "\"not measured\".\n"
       << "- **Follows bend**: key 60 played directly (no host) with the wheel centred and at both ends; \"yes\" when "
          "either end moves the pitch by more than 5 cents. \"no pitch\": the pitch detector found no steady tone.\n"
       << u8("- **Calibrated range**: the result of Auto-calibrate, as the pitch change in semitones at full upward / full "
             "downward wheel (\"\xc2\xb1\" when they mirror each other; \"even in Hz\" when the wheel moves the "
             "frequency evenly, which Qantrel Host then allows for), or its status.\n")
       << "- **Real range**: the notes rendered for *Follows bend*, written the same way (a change against the wheel's "
          "direction shows as such).\n"
       << "- **Rast on C**: keys 60..71 played through the host (each key on the same copy both times), with the "
          "calibrated range; the largest difference in cents between the tuned note and the same copy's untuned "
          "note, less the makam's offset for that key.\n"
       << "- **State round trip**: key 69 played through the host in its starting tuning (Rast on C), the host's state saved and restored into a fresh "
          "Qantrel Host (8 copies), the key played again: \"kept\" when the level is within 1.5 dB, the rough spectrum "
          "(48 bands, cosine similarity) above 0.9 and the pitch within 5 cents, or, for an instrument whose note "
          "varies by itself (the note played twice before saving differs that much), when the restored note differs "
          "at most twice as much (and a margin). The instrument's default sound.\n"
       << "- **CPU host/direct**: 8 held notes: time per block through Qantrel Host's 8 copies against 8 copies of "
          "the instrument played directly, block by block in turn in the same run; ten rounds of 20 blocks, the "
          "quickest round of each (the machine is shared). Small figures (tens of microseconds) are noisy.\n"
       << "- **RSS of 16 copies**: growth of the probe process's resident memory while Qantrel Host loads 16 copies "
          "(includes loading the instrument's library once).\n"
       << "- **not measured**: the probe ended (time limit, crash) before that measurement, or an earlier step failed.\n";
    return md;
}
} // namespace survey
