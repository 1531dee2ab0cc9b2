#include "core/TuningFiles.h"

#include <cmath>
#include <cstdio>

namespace vexa
{
namespace
{
std::string oneLine(std::string text)
{
    for (auto& c : text)
        if (c == '\r' || c == '\n')
            c = ' ';
    return text;
}

// Printed with a dot whatever the C locale says: the readers expect one.
std::string number(double value, int decimals)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    for (char* c = text; *c != '\0'; ++c)
        if (*c == ',')
            *c = '.';
    return text;
}
} // namespace

std::string keyboardMappingText(int baseKey, double baseHz, const std::string& title)
{
    std::string s;
    s += "! " + oneLine(title) + "\n";
    s += "! Qantrel keyboard mapping for the matching 12-note .scl\n";
    s += "! Map size:\n12\n";
    s += "! First MIDI note number to retune:\n0\n";
    s += "! Last MIDI note number to retune:\n127\n";
    s += "! Middle note where the first entry of the mapping is mapped to:\n" +
         std::to_string(baseKey) + "\n";
    s += "! Reference note for which frequency is given:\n" + std::to_string(baseKey) + "\n";
    s += "! Frequency to tune the above note to:\n" + number(baseHz, 9) + "\n";
    s += "! Scale degree to consider as formal octave:\n12\n";
    s += "! Mapping.\n";
    for (int degree = 0; degree < 12; ++degree)
        s += std::to_string(degree) + "\n";
    return s;
}

std::string anaMarkTuningText(const TuningTable& table, const std::string& name)
{
    std::string s;
    s += "; " + oneLine(name) + "\n";
    s += "; AnaMark tuning file written by Qantrel\n";
    s += "[Tuning]\n";
    for (int key = 0; key < 128; ++key)
    {
        const double offset = table[static_cast<std::size_t>(key)];
        const double cents = 100.0 * key + (std::isnan(offset) ? 0.0 : offset);
        s += "note " + std::to_string(key) + "=" + std::to_string(std::lround(cents)) + "\n";
    }
    s += "\n[Exact Tuning]\n";
    s += "BaseFreq=" + number(kKeyZeroHz, 13) + "\n";
    for (int key = 0; key < 128; ++key)
    {
        const double offset = table[static_cast<std::size_t>(key)];
        const double cents = 100.0 * key + (std::isnan(offset) ? 0.0 : offset);
        s += "note " + std::to_string(key) + "=" + number(cents, 6) + "\n";
    }
    return s;
}
} // namespace vexa
