/*
 * Checks how makams and Scala degree lists become a table with one offset per MIDI key, in cents
 * from that key's equal-tempered pitch. Makam tables repeat every twelve keys from the tonic,
 * while Scala tables step through their degrees key by key and repeat after as many keys as there
 * are degrees. The later tests take such tables on to frequencies, to the octave above the tonic
 * and to display names. Expected Scala values are written as sounding pitch minus key * 100, so
 * the arithmetic can be followed.
 */
#include "core/Makam.h"
#include "core/TuningTable.h"

#include <cmath>
#include <gtest/gtest.h>

namespace
{
struct KeyCase
{
    const char* what;
    int makam;
    int tonic;
    int key;
    // Cents from the key's own twelve-tone pitch, not from the tonic.
    double offset;
};

// The degree is the key's distance above the tonic modulo 12. With tonic 11, key 1 is (1 - 11)
// modulo 12 = 2, and the second degree of Rast, 203.774 cents, lies 3.774 above 200. Pitch classes
// the makam does not use stay at 0.
const KeyCase kKeyCases[] = {
    {"Rast on C: C", 0, 0, 60, 0.0},
    {"Rast on C: D", 0, 0, 62, 3.774},
    {"Rast on C: E", 0, 0, 64, -15.094},
    {"Rast on C: F", 0, 0, 65, -1.887},
    {"Rast on C: G", 0, 0, 67, 1.887},
    {"Rast on C: A", 0, 0, 69, 5.660},
    {"Rast on C: B", 0, 0, 71, -13.208},
    {"Rast on C: C# absent", 0, 0, 61, 0.0},
    {"Rast on C: A# absent", 0, 0, 70, 0.0},
    {"Rast on C: lowest C", 0, 0, 0, 0.0},
    {"Rast on C: top G", 0, 0, 127, 1.887},
    {"Rast on D: D", 0, 2, 62, 0.0},
    {"Rast on D: E", 0, 2, 64, 3.774},
    {"Rast on D: F#", 0, 2, 66, -15.094},
    {"Rast on D: G", 0, 2, 67, -1.887},
    {"Rast on D: A", 0, 2, 69, 1.887},
    {"Rast on D: B", 0, 2, 71, 5.660},
    {"Rast on D: C#", 0, 2, 61, -13.208},
    {"Rast on D: C absent", 0, 2, 60, 0.0},
    {"Rast on D: F absent", 0, 2, 65, 0.0},
    {"Segah on E: E", 8, 4, 64, -15.094},
    {"Bayati on D: E half flat", 16, 2, 64, -50.0},
    {"tonic 11 wraps: key 0 is degree 1", 0, 11, 0, 0.0},
    {"tonic 11: key 1 is degree 2", 0, 11, 1, 3.774},
};
} // namespace

TEST(TuningTable, MakamOffsetsPerKey)
{
    for (const auto& c : kKeyCases)
    {
        const auto table = vexa::tableFromMakam(c.makam, c.tonic);
        EXPECT_NEAR(table[static_cast<size_t>(c.key)], c.offset, 0.0005) << c.what;
    }
}

TEST(TuningTable, AbsentPitchClassesAreExactlyZeroNeverNaN)
{
    for (int m = 0; m < vexa::kMakamCount; ++m)
        for (int t = 0; t < 12; ++t)
        {
            const auto table = vexa::tableFromMakam(m, t);
            for (int k = 0; k < 128; ++k)
            {
                // In C++ the remainder of a negative number is negative: key 0 with tonic 11 gives
                // -11, and adding 12 before the second remainder makes it 1.
                const int d = ((k - t) % 12 + 12) % 12;
                const double c = vexa::makams()[static_cast<size_t>(m)].cents[static_cast<size_t>(d)];
                ASSERT_FALSE(std::isnan(table[static_cast<size_t>(k)]));
                // NaN in a makam's cents marks a degree it does not use. It has to be caught
                // before the subtraction, which would carry it into the table.
                if (std::isnan(c))
                    ASSERT_EQ(table[static_cast<size_t>(k)], 0.0);
                else
                    ASSERT_DOUBLE_EQ(table[static_cast<size_t>(k)], c - 100.0 * d);
            }
        }
}

TEST(TuningTable, SegahOnESoundsAboveCAsTheComma17Degree)
{
    const auto table = vexa::tableFromMakam(8, 4);
    // Absolute cents of key 64 less the 6000 of middle C.
    EXPECT_NEAR(64 * 100 + table[64] - 6000, 384.906, 0.0005);
    EXPECT_DOUBLE_EQ(table[64] + 400.0, 17 * vexa::commaCents);
}

TEST(TuningTable, ScalaRootedAtMiddleC)
{
    // Seven degrees, period 1200.
    const std::vector<double> degrees{200, 300, 500, 700, 800, 1000, 1200};
    // Seven degrees fill seven keys, so key 67 is already one period up and sounds at 7200. Below
    // the root the period is rounded down: key 59 is -1 = 7 * (-1) + 6, the sixth degree of the
    // period beneath, at 6000 - 1200 + 1000 = 5800.
    const auto table = vexa::tableFromScalaAtMiddleC(degrees);
    EXPECT_DOUBLE_EQ(table[60], 0.0);
    EXPECT_DOUBLE_EQ(table[61], 200 - 100);
    EXPECT_DOUBLE_EQ(table[67], 6000 + 1200 - 6700.0); // the octave of key 60
    EXPECT_DOUBLE_EQ(table[59], 6000 - 1200 + 1000 - 5900.0);
    EXPECT_DOUBLE_EQ(table[53], 6000 - 1200 - 5300.0);
    EXPECT_DOUBLE_EQ(table[52], 6000 - 2400 + 1000 - 5200.0);
    // Key 0 lies in a lower period: -60 = 7 * (-9) + 3
    EXPECT_DOUBLE_EQ(table[0], 6000 - 9 * 1200 + 500 - 0.0);
}

TEST(TuningTable, TwelveToneScalaIsEqualTemperament)
{
    std::vector<double> degrees;
    for (int i = 1; i <= 12; ++i)
        degrees.push_back(100.0 * i);
    // With twelve degrees of 100 cents, keys and semitones coincide, so nothing moves. The small
    // tolerance allows for rounding in the sums.
    for (double v : vexa::tableFromScalaAtMiddleC(degrees))
        EXPECT_NEAR(v, 0.0, 1e-9);
}

TEST(TuningTable, HostScalaRootMovesWithTheTonic)
{
    const std::vector<double> degrees{200, 300, 500, 700, 800, 1000, 1200};
    // The root goes to key 60 + tonic, here 62, and that key keeps its equal-tempered pitch of
    // 6200 cents.
    const auto table = vexa::tableFromScalaAtTonic(degrees, 2);
    EXPECT_DOUBLE_EQ(table[62], 0.0);
    EXPECT_DOUBLE_EQ(table[63], 100.0);
    EXPECT_DOUBLE_EQ(table[69], 6200 + 1200 - 6900.0);
    EXPECT_DOUBLE_EQ(table[61], 6200 - 1200 + 1000 - 6100.0);
    // Tonic 0 is the application's rule.
    EXPECT_EQ(vexa::tableFromScalaAtTonic(degrees, 0), vexa::tableFromScalaAtMiddleC(degrees));
}

TEST(TuningTable, TonicOctaveIncludesEditsFromTheBaseKey)
{
    auto table = vexa::tableFromMakam(0, 2);
    // Only key 64 is edited, not the other keys of its pitch class, so the result shows that the
    // values come from the octave starting at key 62.
    table[64] += 10.0;
    const int base = vexa::tonicOctaveBaseKey(false, 2);
    EXPECT_EQ(base, 62);
    const auto v = vexa::tonicOctave(table, base);
    EXPECT_DOUBLE_EQ(v[0], 0.0);
    // Entry 2 belongs to key 62 + 2 = 64: 200 + 3.774 from the makam, plus the edit of 10.
    EXPECT_NEAR(v[2], 203.774 + 10.0, 0.0005);
    EXPECT_DOUBLE_EQ(v[1], 100.0); // absent pitch class: its twelve-tone pitch
    // With the flag set the tonic is ignored and the octave starts at middle C.
    EXPECT_EQ(vexa::tonicOctaveBaseKey(true, 7), 60);
}

TEST(TuningTable, FrequenciesAndNames)
{
    const auto table = vexa::tableFromMakam(0, 0);
    // Key 64 lies 500 + 15.094 cents below the 440 Hz of key 69, and 440 * 2^(-515.094 / 1200) is
    // 326.766.
    EXPECT_NEAR(vexa::keyFrequencyHz(table, 64), 326.7661, 0.00005);
    EXPECT_DOUBLE_EQ(vexa::keyFrequencyHz(vexa::equalTemperament(), 69), 440.0);
    const auto hz = vexa::keyFrequenciesHz(table);
    EXPECT_DOUBLE_EQ(hz[64], vexa::keyFrequencyHz(table, 64));
    EXPECT_EQ(vexa::makamTuningName("Rast", 0, "53-TET · AEU"), "Rast C (53-TET · AEU)");
    EXPECT_EQ(vexa::makamTuningName("Bayati", 2, "24-EDO · Arabic"), "Bayati D (24-EDO · Arabic)");
    // The sharp is the musical sign U+266F, three bytes in UTF-8, not the ASCII "#".
    EXPECT_EQ(vexa::tonicLetter(1), "C\xE2\x99\xAF");
    EXPECT_EQ(vexa::tonicLetter(11), "B");
}
