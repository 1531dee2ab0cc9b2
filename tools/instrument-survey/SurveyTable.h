#pragma once

#include <juce_core/juce_core.h>

namespace survey
{
/** What the survey learnt of one instrument: its probe's findings ("key" -> value) and how the
    probe ended. */
struct SurveyRow
{
    juce::String name;
    juce::String uri;
    juce::String package;
    juce::String ending; // "" (finished), "timed out after N s", "crashed", "not created at scan", ...
    juce::StringPairArray findings;
};

/** docs/instruments.md: the date, the package versions, one row per instrument and a legend. */
juce::String surveyTable(const juce::Array<SurveyRow>& rows, const juce::String& date,
                         const juce::StringPairArray& packageVersions, int timeLimitSeconds);
} // namespace survey
