#include "core/Makam.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace vexa
{
namespace
{
constexpr int X = -1000; // marks a pitch class that is not in the makam

struct Row
{
    const char* name;
    std::array<int, 12> steps;       // commas (Turkish) or cents (Arabic); X = absent
    std::array<int, 12> accidentals; // commas of the keys outside the makam; X = none
    std::array<int, 12> alternates;  // commas of a degree's other value; X = none
    const char* family;
    bool segahShift;
};

constexpr std::array<int, 12> kNone{X, X, X, X, X, X, X, X, X, X, X, X};

// Turkish rows hold commas above the tonic, Arabic rows hold cents. The accidentals are the
// makam's own values for the five keys it does not use, as its key signature and its usual
// accidentals place them; the alternates are the degrees that move by a comma with the melody.
constexpr std::array<Row, kMakamCount> kRows{{
    {"Rast", {0, X, 9, X, 17, 22, X, 31, X, 40, X, 48}, {X, 4, X, 13, X, X, 26, X, 36, X, 44, X},
     {X, X, X, X, 18, X, X, X, X, X, X, X}, "tr", false},
    {"Ussak", {0, X, 8, 13, X, 22, X, 31, 35, X, 44, X}, {X, 5, X, X, 17, X, 27, X, X, 39, X, 48},
     kNone, "tr", false},
    {"Hicaz", {0, 5, X, X, 17, 22, X, 31, X, 39, 44, X}, {X, X, 9, 13, X, X, 26, X, 35, X, X, 48},
     kNone, "tr", false},
    {"Huseyni", {0, X, 8, 13, X, 22, X, 31, X, 39, 44, X}, {X, 5, X, X, 17, X, 27, X, 35, X, X, 48},
     {X, X, 9, X, X, X, X, 30, X, 40, X, X}, "tr", false},
    {"Karcigar", {0, X, 8, 13, X, 22, 27, X, X, 39, 44, X}, {X, 4, X, X, 17, X, X, 31, 35, X, X, 48},
     {X, X, 9, X, X, X, 26, X, X, X, X, X}, "tr", false},
    {"Humayun", {0, 5, X, X, 17, 22, X, 31, 35, X, 44, X}, {X, X, 9, 13, X, X, 26, X, X, 39, X, 48},
     {X, X, X, X, X, X, X, X, 36, X, X, X}, "tr", false},
    {"Hicazkar", {0, 5, X, X, 17, 22, X, 31, 36, X, X, 48}, {X, X, 9, 13, X, X, 27, X, X, 39, 44, X},
     {X, 4, X, X, X, X, X, X, 35, X, X, X}, "tr", false},
    {"Saba", {0, X, 8, 13, 18, X, X, 31, 35, X, 44, X}, {X, 5, X, X, X, 22, 27, X, X, 39, X, 49},
     {X, X, 9, 14, 17, X, X, 32, 36, X, 45, X}, "tr", false},
    {"Segah", {0, 5, X, 14, X, 22, X, 31, 36, X, 45, X}, {X, X, 9, X, 18, X, 27, X, X, 40, X, 49},
     {X, 4, X, X, X, 23, X, X, X, X, X, X}, "tr", true},
    {"Huzzam", {0, 5, X, 14, 19, X, X, 31, 36, X, 45, X}, {X, X, 9, X, X, 22, 27, X, X, 39, X, 49},
     {X, X, X, X, 18, X, X, 30, 35, X, X, X}, "tr", true},
    {"Nihavend", {0, X, 9, 13, X, 22, X, 31, 35, X, X, 48}, {X, 4, X, X, 18, X, 26, X, X, 39, 44, X},
     kNone, "tr", false},
    {"Kurdilihicazkar", {0, 4, X, 13, X, 22, X, 31, 35, X, 44, X},
     {X, X, 9, X, 18, X, 27, X, X, 39, X, 48}, {X, 5, X, X, X, X, X, X, 36, X, X, X}, "tr", false},
    {"Buselik", {0, X, 9, 13, X, 22, X, 31, 35, X, 44, X}, {X, 4, X, X, 18, X, 27, X, X, 39, X, 48},
     {X, X, 8, X, X, X, X, 30, X, X, X, X}, "tr", false},
    {"Cargah", {0, X, 9, X, 18, 22, X, 31, X, 40, X, 49}, {X, 5, X, 13, X, X, 26, X, 36, X, 44, X},
     {X, X, 8, X, X, X, X, X, X, 39, X, 48}, "tr", false},
    {"Suzinak", {0, X, 9, X, 17, 22, X, 31, 36, X, X, 48}, {X, 5, X, 13, X, X, 26, X, X, 40, 44, X},
     {X, X, 8, X, 18, X, X, X, X, X, X, X}, "tr", false},
    {"Rast (Arabic)", {0, X, 200, X, 350, 500, X, 700, X, 900, X, 1050}, kNone, kNone, "ar", false},
    {"Bayati", {0, X, 150, 300, X, 500, X, 700, 800, X, 1000, X}, kNone, kNone, "ar", false},
    {"Sikah", {-50, 100, X, 300, X, 500, X, 650, 800, X, 1000, X}, kNone, kNone, "ar", false},
    {"Huzam", {-50, 100, X, 300, 400, X, X, 700, 800, X, 1000, X}, kNone, kNone, "ar", false},
    {"Saba (Arabic)", {0, X, 150, 300, 400, X, X, 700, 800, X, 1000, X}, kNone, kNone, "ar", false},
    {"Hijaz", {0, 100, X, X, 400, 500, X, 700, 800, X, 1000, X}, kNone, kNone, "ar", false},
    {"Hijazkar", {0, 100, X, X, 400, 500, X, 700, 800, X, X, 1100}, kNone, kNone, "ar", false},
    {"Nahawand", {0, X, 200, 300, X, 500, X, 700, 800, X, X, 1100}, kNone, kNone, "ar", false},
    {"Kurd", {0, 100, X, 300, X, 500, X, 700, 800, X, 1000, X}, kNone, kNone, "ar", false},
    {"Nikriz", {0, X, 200, 300, X, X, 600, 700, X, 900, 1000, X}, kNone, kNone, "ar", false},
}};

std::array<double, 12> centsOf(const std::array<int, 12>& steps, bool turkish, bool segahShift)
{
    std::array<double, 12> cents{};
    for (size_t i = 0; i < 12; ++i)
    {
        const int s = steps[i];
        if (s == X)
            cents[i] = std::numeric_limits<double>::quiet_NaN();
        else if (turkish)
            cents[i] = s * commaCents - (segahShift ? segahShiftCents : 0.0);
        else
            cents[i] = static_cast<double>(s);
    }
    return cents;
}

Makam makeMakam(const Row& row)
{
    const bool turkish = std::strcmp(row.family, "tr") == 0;
    return Makam{row.name, centsOf(row.steps, turkish, row.segahShift), row.family,
                 centsOf(row.accidentals, turkish, row.segahShift),
                 centsOf(row.alternates, turkish, row.segahShift)};
}
} // namespace

const std::array<MakamNames, kMakamCount> kNames{{
    {"Rast", "Rast", 0},
    {"Uşşak", "Ussak", 2},
    {"Hicaz", "Hicaz", 2},
    {"Hüseyni", "Huseyni", 2},
    {"Karcığar", "Karcigar", 2},
    {"Hümayun", "Humayun", 2},
    {"Hicazkâr", "Hicazkar", 0},
    {"Saba", "Saba", 2},
    {"Segâh", "Segah", 4},
    {"Hüzzam", "Huzzam", 4},
    {"Nihavend", "Nihavend", 0},
    {"Kürdilihicazkar", "Kurdilihicazkar", 0},
    {"Buselik", "Buselik", 0},
    {"Çargah", "Cargah", 5},
    {"Sûzinak", "Suzinak", 0},
    {"Rast", "Rast", 0},
    {"Beyati", "Bayati", 2},
    {"Sikâh", "Sikah", 4},
    {"Hüzam", "Huzam", 4},
    {"Saba", "Saba", 2},
    {"Hicaz", "Hijaz", 2},
    {"Hicazkâr", "Hijazkar", 0},
    {"Nihavend", "Nahawand", 0},
    {"Kürd", "Kurd", 2},
    {"Nikriz", "Nikriz", 0},
}};

const std::vector<Makam>& makams()
{
    static const std::vector<Makam> catalogue = []
    {
        std::vector<Makam> v;
        v.reserve(kRows.size());
        for (const auto& row : kRows)
            v.push_back(makeMakam(row));
        return v;
    }();
    return catalogue;
}

bool isArabic(int index)
{
    if (index < 0 || index >= kMakamCount)
        return false;
    return std::strcmp(makams()[static_cast<size_t>(index)].family, "ar") == 0;
}

const char* hostMakamName(const Makam& makam, bool turkish)
{
    if (!turkish)
        return makam.name;

    static constexpr std::array<std::array<const char*, 2>, 9> trNames{{
        {"Ussak", "Uşşak"},
        {"Huseyni", "Hüseyni"},
        {"Karcigar", "Karcığar"},
        {"Humayun", "Hümayun"},
        {"Huzzam", "Hüzzam"},
        {"Kurdilihicazkar", "Kürdilihicazkar"},
        {"Cargah", "Çargah"},
        {"Rast (Arabic)", "Rast (Arap)"},
        {"Saba (Arabic)", "Saba (Arap)"},
    }};
    for (const auto& pair : trNames)
        if (std::strcmp(pair[0], makam.name) == 0)
            return pair[1];
    return makam.name;
}
} // namespace vexa
