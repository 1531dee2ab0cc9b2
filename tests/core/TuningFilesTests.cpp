// The AnaMark .tun writer, read back by a reader written from the format's description.
#include "core/Makam.h"
#include "core/TuningFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <sstream>

namespace
{
// [section] -> key -> value, keys lower-cased and without spaces, ';' starts a comment.
std::map<std::string, std::map<std::string, std::string>> readIni(const std::string& text)
{
    std::map<std::string, std::map<std::string, std::string>> out;
    std::istringstream in(text);
    std::string line, section;
    while (std::getline(in, line))
    {
        // Without a ";" find returns npos, and substr then keeps the whole line.
        line = line.substr(0, line.find(';'));
        std::string packed;
        for (char c : line)
            if (c != ' ' && c != '\t' && c != '\r')
                packed += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (packed.empty())
            continue;
        // Section names keep their brackets, which is why the lookups below ask for "[tuning]".
        // Other lines without "=" are dropped, and a repeated key keeps its last value.
        if (packed.front() == '[')
            section = packed;
        else if (const auto eq = packed.find('='); eq != std::string::npos)
            out[section][packed.substr(0, eq)] = packed.substr(eq + 1);
    }
    return out;
}
} // namespace

TEST(TuningFiles, TunHoldsEveryKeysExactPitchAndRoundedCentsForOldReaders)
{
    // Two makams on different tonics, a three-note scale whose period is not an octave, and plain
    // equal temperament.
    const vexa::TuningTable tables[] = {vexa::tableFromMakam(0, 0), vexa::tableFromMakam(17, 7),
                                        vexa::tableFromScala({111.7, 315.6, 1250.0}, 60),
                                        vexa::TuningTable{}};
    for (const auto& table : tables)
    {
        const auto ini = readIni(vexa::anaMarkTuningText(table, "Rast C\n(Turkish)"));
        ASSERT_EQ(ini.count("[exacttuning]"), 1u);
        const auto& exact = ini.at("[exacttuning]");
        const double base = std::stod(exact.at("basefreq"));
        // The base is the equal-tempered pitch of key 0, about 8.176 Hz, 69 semitones below 440.
        EXPECT_NEAR(base, 440.0 * std::pow(2.0, -69.0 / 12.0), 1e-9);
        for (int k = 0; k < 128; ++k)
        {
            const auto key = "note" + std::to_string(k);
            const double hz = base * std::pow(2.0, std::stod(exact.at(key)) / 1200.0);
            // The ratio of the two frequencies is turned back into cents, so the tolerance is
            // equally strict for low and high keys.
            EXPECT_NEAR(1200.0 * std::log2(hz / vexa::keyFrequencyHz(table, k)), 0.0, 1e-5) << k;
            const double whole = std::stod(ini.at("[tuning]").at(key));
            // Older readers get whole cents counted from key 0: E of Rast on C is 6400 - 15.094 =
            // 6384.906 and is written as 6385.
            EXPECT_EQ(whole, std::round(100.0 * k + table[static_cast<std::size_t>(k)])) << k;
        }
    }
}

// The order of lines gives the values their meaning, so the whole sequence is compared with
// comment lines left out.
TEST(TuningFiles, KbmPutsTheScaleRootOnItsKeyAndFrequency)
{
    const auto text = vexa::keyboardMappingText(67, 391.5, "Hicaz G\nline");
    std::vector<std::string> values;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
        if (!line.empty() && line[0] != '!')
            values.push_back(line);
    // Map size, first and last key, the key for the scale root, the reference key and its
    // frequency, the degree that forms the octave, then one scale degree for each of the twelve
    // keys.
    const std::vector<std::string> expected{
        "12", "0", "127", "67", "67", "391.500000000", "12", "0", "1", "2", "3", "4", "5", "6",
        "7",  "8", "9",   "10", "11"};
    EXPECT_EQ(values, expected);
    // A line break kept from the name would put "line" on a row of its own, where a reader would
    // take it for data.
    EXPECT_EQ(text.find("\nline"), std::string::npos);
}
