#include "core/MakamTable.h"

#include "core/Makam.h"

#include <cmath>

namespace vexa
{
namespace
{
int pitchClassOf(int value) { return ((value % 12) + 12) % 12; }

const Makam& entry(int index)
{
    const auto& all = makams();
    return all[(index >= 0 && index < kMakamCount) ? static_cast<size_t>(index) : 0];
}
} // namespace

TuningTable makamTable(int index, int tonic, bool makamAccidentals, PitchClassSet flipped)
{
    const Makam& m = entry(index);
    const int t = pitchClassOf(tonic);
    TuningTable table{};
    for (int k = 0; k < 128; ++k)
    {
        const auto d = static_cast<size_t>(pitchClassOf(k - t));
        double c = m.cents[d];
        if (std::isnan(c))
        {
            if (makamAccidentals)
                c = m.accidentals[d];
        }
        else if ((flipped & pitchClassBit(k)) != 0 && !std::isnan(m.alternates[d]))
        {
            c = m.alternates[d];
        }
        table[static_cast<size_t>(k)] = std::isnan(c) ? 0.0 : c - 100.0 * static_cast<double>(d);
    }
    return table;
}

PitchClassSet alternatePitchClasses(int index, int tonic)
{
    const Makam& m = entry(index);
    PitchClassSet set = 0;
    for (int d = 0; d < 12; ++d)
        if (!std::isnan(m.alternates[static_cast<size_t>(d)]))
            set = static_cast<PitchClassSet>(set | pitchClassBit(tonic + d));
    return set;
}

std::array<double, 12> alternateShifts(int index, int tonic, bool makamAccidentals)
{
    const auto plain = makamTable(index, tonic, makamAccidentals, 0);
    const auto flipped = makamTable(index, tonic, makamAccidentals, kAllPitchClasses);
    std::array<double, 12> shifts{};
    for (int pc = 0; pc < 12; ++pc)
        shifts[static_cast<size_t>(pc)] = flipped[static_cast<size_t>(kMiddleC + pc)]
                                          - plain[static_cast<size_t>(kMiddleC + pc)];
    return shifts;
}
} // namespace vexa
