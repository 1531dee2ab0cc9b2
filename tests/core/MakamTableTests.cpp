#include "core/Makam.h"
#include "core/MakamTable.h"

#include <cmath>
#include <gtest/gtest.h>
#include <sstream>
#include <string>

namespace
{
// The Turkish makams as written: commas above the tonic per pitch class; "(x)" the accidental
// of a key outside the makam, "a/b" a degree a with its alternate b.
const char* const kWritten[15] = {
    "0 (4) 9 (13) 17/18 22 (26) 31 (36) 40 (44) 48",
    "0 (5) 8 13 (17) 22 (27) 31 35 (39) 44 (48)",
    "0 5 (9) (13) 17 22 (26) 31 (35) 39 44 (48)",
    "0 (5) 8/9 13 (17) 22 (27) 31/30 (35) 39/40 44 (48)",
    "0 (4) 8/9 13 (17) 22 27/26 (31) (35) 39 44 (48)",
    "0 5 (9) (13) 17 22 (26) 31 35/36 (39) 44 (48)",
    "0 5/4 (9) (13) 17 22 (27) 31 36/35 (39) (44) 48",
    "0 (5) 8/9 13/14 18/17 (22) (27) 31/32 35/36 (39) 44/45 (49)",
    "0 5/4 (9) 14 (18) 22/23 (27) 31 36 (40) 45 (49)",
    "0 5 (9) 14 19/18 (22) (27) 31/30 36/35 (39) 45 (49)",
    "0 (4) 9 13 (18) 22 (26) 31 35 (39) (44) 48",
    "0 4/5 (9) 13 (18) 22 (27) 31 35/36 (39) 44 (48)",
    "0 (4) 9/8 13 (18) 22 (27) 31/30 35 (39) 44 (48)",
    "0 (5) 9/8 (13) 18 22 (26) 31 (36) 40/39 (44) 49/48",
    "0 (5) 9/8 (13) 17/18 22 (26) 31 36 (40) (44) 48",
};

struct Cell
{
    bool accidental = false;
    int commas = 0;
    int alternate = -1; // -1: none
};

Cell parseCell(const std::string& text)
{
    Cell cell;
    if (text.front() == '(')
    {
        cell.accidental = true;
        cell.commas = std::stoi(text.substr(1));
        return cell;
    }
    const auto slash = text.find('/');
    cell.commas = std::stoi(text.substr(0, slash));
    if (slash != std::string::npos)
        cell.alternate = std::stoi(text.substr(slash + 1));
    return cell;
}

double centsOf(int makam, int commas)
{
    const bool shifted = makam == 8 || makam == 9; // Segah and Huzzam count from their tonic
    return commas * vexa::commaCents - (shifted ? vexa::segahShiftCents : 0.0);
}

struct Setting
{
    bool accidentals;
    bool flipAll;
};
} // namespace

// Every Turkish makam on several tonics, with and without accidentals, flipped and not, against
// the written values: each key's pitch above its tonic is the written degree.
TEST(MakamTable, EveryTurkishMakamPlaysItsWrittenDegreesAccidentalsAndAlternates)
{
    const Setting settings[] = {{false, false}, {true, false}, {false, true}, {true, true}};
    for (int m = 0; m < 15; ++m)
    {
        std::istringstream row(kWritten[m]);
        Cell cells[12];
        for (auto& cell : cells)
        {
            std::string text;
            row >> text;
            cell = parseCell(text);
        }
        for (int tonic : {0, 2, 4, 7, 11})
            for (const auto& s : settings)
            {
                const auto table = vexa::makamTable(m, tonic, s.accidentals,
                                                    s.flipAll ? vexa::kAllPitchClasses : 0);
                for (int k = 0; k < 128; ++k)
                {
                    const int d = ((k - tonic) % 12 + 12) % 12;
                    const Cell& c = cells[d];
                    double expected = 0.0; // a key outside the makam stays twelve-tone
                    if (!c.accidental)
                        expected = centsOf(m, s.flipAll && c.alternate >= 0 ? c.alternate : c.commas)
                                   - 100.0 * d;
                    else if (s.accidentals)
                        expected = centsOf(m, c.commas) - 100.0 * d;
                    SCOPED_TRACE(testing::Message() << "makam " << m << " tonic " << tonic << " key " << k
                                                    << " acc " << s.accidentals << " flip " << s.flipAll);
                    ASSERT_NEAR(table[static_cast<size_t>(k)], expected, 1e-9);
                }
            }
    }
}

// The three degrees that were a comma off, and nothing else of the table changed.
TEST(MakamTable, CorrectedDegrees)
{
    struct Case
    {
        int makam, pitchClass, commas;
    };
    const Case cases[] = {{8, 5, 22}, {9, 7, 31}, {4, 6, 27}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(vexa::makams()[static_cast<size_t>(c.makam)].cents[static_cast<size_t>(c.pitchClass)],
                         centsOf(c.makam, c.commas))
            << c.makam;
    // Segah on E: A is dik hisar's pitch class, E koma-flat's in the key signature.
    EXPECT_NEAR(vexa::tableFromMakam(8, 4)[69], 22 * vexa::commaCents - vexa::segahShiftCents - 500.0, 1e-9);
}

TEST(MakamTable, ArabicEntriesAreUnchangedByEverySetting)
{
    for (int m = 15; m < vexa::kMakamCount; ++m)
        for (int tonic = 0; tonic < 12; ++tonic)
        {
            const auto plain = vexa::tableFromMakam(m, tonic);
            EXPECT_EQ(vexa::makamTable(m, tonic, true, vexa::kAllPitchClasses), plain) << m;
            EXPECT_EQ(vexa::alternatePitchClasses(m, tonic), 0) << m;
        }
}

TEST(MakamTable, FlipsTouchOnlyTheirPitchClassInEveryOctave)
{
    // Saba on D: F, the degree 13 commas above D, flips to 14.
    const int saba = 7, d = 2;
    const auto plain = vexa::makamTable(saba, d, false, 0);
    const auto flipped = vexa::makamTable(saba, d, false, vexa::pitchClassBit(5)); // F = degree 3
    for (int k = 0; k < 128; ++k)
    {
        const double expected = k % 12 == 5 ? plain[static_cast<size_t>(k)] + vexa::commaCents
                                            : plain[static_cast<size_t>(k)];
        ASSERT_NEAR(flipped[static_cast<size_t>(k)], expected, 1e-9) << k;
    }
    // A flip of a key without an alternate, or outside the makam, changes nothing.
    EXPECT_EQ(vexa::makamTable(saba, d, true, vexa::pitchClassBit(2)), vexa::makamTable(saba, d, true, 0));
    EXPECT_EQ(vexa::makamTable(saba, d, true, vexa::pitchClassBit(3)), vexa::makamTable(saba, d, true, 0));

    // The set and the shifts agree with the table: Saba on D has six alternates.
    const auto set = vexa::alternatePitchClasses(saba, d);
    const auto shifts = vexa::alternateShifts(saba, d, true);
    int count = 0;
    for (int pc = 0; pc < 12; ++pc)
    {
        const bool has = (set & vexa::pitchClassBit(pc)) != 0;
        count += has ? 1 : 0;
        EXPECT_EQ(has, shifts[static_cast<size_t>(pc)] != 0.0) << pc;
    }
    EXPECT_EQ(count, 6);
    EXPECT_NEAR(shifts[5], vexa::commaCents, 1e-9);
    EXPECT_NEAR(shifts[6], -vexa::commaCents, 1e-9); // G flat-ward: 18 -> 17
}

TEST(MakamTable, IndexOutsideTheCataloguePlaysRast)
{
    EXPECT_EQ(vexa::makamTable(-1, 0, true, 0), vexa::makamTable(0, 0, true, 0));
    EXPECT_EQ(vexa::makamTable(25, 3, false, 0), vexa::tableFromMakam(0, 3));
}
