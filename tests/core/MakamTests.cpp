#include "core/Makam.h"

#include <cmath>
#include <gtest/gtest.h>
#include <sstream>
#include <string>

namespace
{
// The catalogue as published: cents rounded to three decimals, "-" for an absent pitch class.
const char* const kExpected[vexa::kMakamCount] = {
    "0.000 - 203.774 - 384.906 498.113 - 701.887 - 905.660 - 1086.792",
    "0.000 - 181.132 294.340 - 498.113 - 701.887 792.453 - 996.226 -",
    "0.000 113.208 - - 384.906 498.113 - 701.887 - 883.019 996.226 -",
    "0.000 - 181.132 294.340 - 498.113 - 701.887 - 883.019 996.226 -",
    "0.000 - 181.132 294.340 - 498.113 611.321 - - 883.019 996.226 -",
    "0.000 113.208 - - 384.906 498.113 - 701.887 792.453 - 996.226 -",
    "0.000 113.208 - - 384.906 498.113 - 701.887 815.094 - - 1086.792",
    "0.000 - 181.132 294.340 407.547 - - 701.887 792.453 - 996.226 -",
    "-15.094 98.113 - 301.887 - 483.019 - 686.792 800.000 - 1003.774 -",
    "-15.094 98.113 - 301.887 415.094 - - 686.792 800.000 - 1003.774 -",
    "0.000 - 203.774 294.340 - 498.113 - 701.887 792.453 - - 1086.792",
    "0.000 90.566 - 294.340 - 498.113 - 701.887 792.453 - 996.226 -",
    "0.000 - 203.774 294.340 - 498.113 - 701.887 792.453 - 996.226 -",
    "0.000 - 203.774 - 407.547 498.113 - 701.887 - 905.660 - 1109.434",
    "0.000 - 203.774 - 384.906 498.113 - 701.887 815.094 - - 1086.792",
    "0 - 200 - 350 500 - 700 - 900 - 1050",
    "0 - 150 300 - 500 - 700 800 - 1000 -",
    "-50 100 - 300 - 500 - 650 800 - 1000 -",
    "-50 100 - 300 400 - - 700 800 - 1000 -",
    "0 - 150 300 400 - - 700 800 - 1000 -",
    "0 100 - - 400 500 - 700 800 - 1000 -",
    "0 100 - - 400 500 - 700 800 - - 1100",
    "0 - 200 300 - 500 - 700 800 - - 1100",
    "0 100 - 300 - 500 - 700 800 - 1000 -",
    "0 - 200 300 - - 600 700 - 900 1000 -",
};

struct NameRow
{
    const char* record;
    const char* english;
    const char* turkish;
    const char* family;
    int tonic;
};

const NameRow kNameRows[vexa::kMakamCount] = {
    {"Rast", "Rast", "Rast", "tr", 0},
    {"Ussak", "Ussak", "Uşşak", "tr", 2},
    {"Hicaz", "Hicaz", "Hicaz", "tr", 2},
    {"Huseyni", "Huseyni", "Hüseyni", "tr", 2},
    {"Karcigar", "Karcigar", "Karcığar", "tr", 2},
    {"Humayun", "Humayun", "Hümayun", "tr", 2},
    {"Hicazkar", "Hicazkar", "Hicazkâr", "tr", 0},
    {"Saba", "Saba", "Saba", "tr", 2},
    {"Segah", "Segah", "Segâh", "tr", 4},
    {"Huzzam", "Huzzam", "Hüzzam", "tr", 4},
    {"Nihavend", "Nihavend", "Nihavend", "tr", 0},
    {"Kurdilihicazkar", "Kurdilihicazkar", "Kürdilihicazkar", "tr", 0},
    {"Buselik", "Buselik", "Buselik", "tr", 0},
    {"Cargah", "Cargah", "Çargah", "tr", 5},
    {"Suzinak", "Suzinak", "Sûzinak", "tr", 0},
    {"Rast (Arabic)", "Rast", "Rast", "ar", 0},
    {"Bayati", "Bayati", "Beyati", "ar", 2},
    {"Sikah", "Sikah", "Sikâh", "ar", 4},
    {"Huzam", "Huzam", "Hüzam", "ar", 4},
    {"Saba (Arabic)", "Saba", "Saba", "ar", 2},
    {"Hijaz", "Hijaz", "Hicaz", "ar", 2},
    {"Hijazkar", "Hijazkar", "Hicazkâr", "ar", 0},
    {"Nahawand", "Nahawand", "Nihavend", "ar", 0},
    {"Kurd", "Kurd", "Kürd", "ar", 2},
    {"Nikriz", "Nikriz", "Nikriz", "ar", 0},
};
} // namespace

TEST(MakamCatalogue, EveryValueMatchesThePublishedTable)
{
    const auto& all = vexa::makams();
    ASSERT_EQ(all.size(), 25u);
    for (int i = 0; i < vexa::kMakamCount; ++i)
    {
        std::istringstream row(kExpected[i]);
        for (int pc = 0; pc < 12; ++pc)
        {
            std::string cell;
            row >> cell;
            const double value = all[static_cast<size_t>(i)].cents[static_cast<size_t>(pc)];
            SCOPED_TRACE("makam " + std::to_string(i) + " pc " + std::to_string(pc));
            if (cell == "-")
                EXPECT_TRUE(std::isnan(value));
            else
                EXPECT_NEAR(value, std::stod(cell), 0.0005);
        }
    }
}

TEST(MakamCatalogue, ValuesAreExactCommaAndQuarterToneMultiples)
{
    const auto& all = vexa::makams();
    for (int i = 0; i < vexa::kMakamCount; ++i)
    {
        const auto& m = all[static_cast<size_t>(i)];
        const bool shifted = i == 8 || i == 9;
        for (double c : m.cents)
        {
            if (std::isnan(c))
                continue;
            if (vexa::isArabic(i))
            {
                EXPECT_EQ(std::fmod(c, 50.0), 0.0) << i;
            }
            else
            {
                const double commas = (c + (shifted ? vexa::segahShiftCents : 0.0)) / vexa::commaCents;
                EXPECT_NEAR(commas, std::round(commas), 1e-9) << i;
                EXPECT_DOUBLE_EQ(c, std::round(commas) * vexa::commaCents
                                        - (shifted ? 15.094339622641542 : 0.0));
            }
        }
    }
    EXPECT_DOUBLE_EQ(vexa::commaCents, 22.641509433962263);
    EXPECT_DOUBLE_EQ(400.0 - 17 * vexa::commaCents, vexa::segahShiftCents);
}

TEST(MakamCatalogue, NamesFamiliesAndDefaultTonics)
{
    const auto& all = vexa::makams();
    for (int i = 0; i < vexa::kMakamCount; ++i)
    {
        const auto& row = kNameRows[i];
        const auto& m = all[static_cast<size_t>(i)];
        EXPECT_STREQ(m.name, row.record);
        EXPECT_STREQ(m.family, row.family);
        EXPECT_STREQ(vexa::kNames[static_cast<size_t>(i)].english, row.english);
        EXPECT_STREQ(vexa::kNames[static_cast<size_t>(i)].turkish, row.turkish);
        EXPECT_EQ(vexa::kNames[static_cast<size_t>(i)].defaultTonic, row.tonic);
        EXPECT_EQ(vexa::isArabic(i), std::string(row.family) == "ar");
    }
    EXPECT_FALSE(vexa::isArabic(-1));
    EXPECT_FALSE(vexa::isArabic(25));
    EXPECT_EQ(vexa::stepCents(true), 50.0);
    EXPECT_EQ(vexa::stepCents(false), 1200.0 / 53.0);
}

TEST(MakamCatalogue, HostNamesReplaceOnlyTheNineTurkishSpellings)
{
    const auto& all = vexa::makams();
    EXPECT_STREQ(vexa::hostMakamName(all[1], true), "Uşşak");
    EXPECT_STREQ(vexa::hostMakamName(all[15], true), "Rast (Arap)");
    EXPECT_STREQ(vexa::hostMakamName(all[19], true), "Saba (Arap)");
    EXPECT_STREQ(vexa::hostMakamName(all[13], true), "Çargah");
    EXPECT_STREQ(vexa::hostMakamName(all[8], true), "Segah"); // not in the replacement table
    EXPECT_STREQ(vexa::hostMakamName(all[16], true), "Bayati");
    EXPECT_STREQ(vexa::hostMakamName(all[15], false), "Rast (Arabic)");
    int replaced = 0;
    for (const auto& m : all)
        replaced += std::string(vexa::hostMakamName(m, true)) != m.name;
    EXPECT_EQ(replaced, 9);
}
