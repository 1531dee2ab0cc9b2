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
    std::array<int, 12> steps; // commas (Turkish) or cents (Arabic); X = absent
    const char* family;
    bool segahShift;
};

// Turkish rows hold commas above the tonic, Arabic rows hold cents.
constexpr std::array<Row, kMakamCount> kRows{{
    {"Rast", {0, X, 9, X, 17, 22, X, 31, X, 40, X, 48}, "tr", false},
    {"Ussak", {0, X, 8, 13, X, 22, X, 31, 35, X, 44, X}, "tr", false},
    {"Hicaz", {0, 5, X, X, 17, 22, X, 31, X, 39, 44, X}, "tr", false},
    {"Huseyni", {0, X, 8, 13, X, 22, X, 31, X, 39, 44, X}, "tr", false},
    {"Karcigar", {0, X, 8, 13, X, 22, 26, X, X, 39, 44, X}, "tr", false},
    {"Humayun", {0, 5, X, X, 17, 22, X, 31, 35, X, 44, X}, "tr", false},
    {"Hicazkar", {0, 5, X, X, 17, 22, X, 31, 36, X, X, 48}, "tr", false},
    {"Saba", {0, X, 8, 13, 18, X, X, 31, 35, X, 44, X}, "tr", false},
    {"Segah", {0, 5, X, 14, X, 23, X, 31, 36, X, 45, X}, "tr", true},
    {"Huzzam", {0, 5, X, 14, 19, X, X, 32, 36, X, 45, X}, "tr", true},
    {"Nihavend", {0, X, 9, 13, X, 22, X, 31, 35, X, X, 48}, "tr", false},
    {"Kurdilihicazkar", {0, 4, X, 13, X, 22, X, 31, 35, X, 44, X}, "tr", false},
    {"Buselik", {0, X, 9, 13, X, 22, X, 31, 35, X, 44, X}, "tr", false},
    {"Cargah", {0, X, 9, X, 18, 22, X, 31, X, 40, X, 49}, "tr", false},
    {"Suzinak", {0, X, 9, X, 17, 22, X, 31, 36, X, X, 48}, "tr", false},
    {"Rast (Arabic)", {0, X, 200, X, 350, 500, X, 700, X, 900, X, 1050}, "ar", false},
    {"Bayati", {0, X, 150, 300, X, 500, X, 700, 800, X, 1000, X}, "ar", false},
    {"Sikah", {-50, 100, X, 300, X, 500, X, 650, 800, X, 1000, X}, "ar", false},
    {"Huzam", {-50, 100, X, 300, 400, X, X, 700, 800, X, 1000, X}, "ar", false},
    {"Saba (Arabic)", {0, X, 150, 300, 400, X, X, 700, 800, X, 1000, X}, "ar", false},
    {"Hijaz", {0, 100, X, X, 400, 500, X, 700, 800, X, 1000, X}, "ar", false},
    {"Hijazkar", {0, 100, X, X, 400, 500, X, 700, 800, X, X, 1100}, "ar", false},
    {"Nahawand", {0, X, 200, 300, X, 500, X, 700, 800, X, X, 1100}, "ar", false},
    {"Kurd", {0, 100, X, 300, X, 500, X, 700, 800, X, 1000, X}, "ar", false},
    {"Nikriz", {0, X, 200, 300, X, X, 600, 700, X, 900, 1000, X}, "ar", false},
}};

Makam makeMakam(const Row& row)
{
    Makam m{row.name, {}, row.family};
    const bool turkish = std::strcmp(row.family, "tr") == 0;
    for (size_t i = 0; i < 12; ++i)
    {
        const int s = row.steps[i];
        if (s == X)
            m.cents[i] = std::numeric_limits<double>::quiet_NaN();
        else if (turkish)
            m.cents[i] = s * commaCents - (row.segahShift ? segahShiftCents : 0.0);
        else
            m.cents[i] = static_cast<double>(s);
    }
    return m;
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
