#pragma once

#include <array>
#include <vector>

namespace vexa
{
/** One entry of the makam catalogue: cents above the tonic per pitch class, NaN where absent. */
struct Makam
{
    const char* name;
    std::array<double, 12> cents;
    const char* family; // "tr" or "ar"
    /** The makam's own value for each pitch class it does not use; NaN for its degrees and for
        every Arabic entry, whose other keys already lie on the quarter-tone grid. */
    std::array<double, 12> accidentals;
    /** The other value of a degree that moves by a comma with the melody; NaN where none. */
    std::array<double, 12> alternates;
};

/** Display names and default tonic of a catalogue entry (same index as makams()). */
struct MakamNames
{
    const char* turkish;
    const char* english;
    int defaultTonic;
};

inline constexpr int kMakamCount = 25;

/** One comma of the 53-tone octave, in cents. */
inline constexpr double commaCents = 1200.0 / 53.0;
/** One quarter tone of the 24-tone octave, in cents. */
inline constexpr double quarterToneCents = 50.0;
/** Segah and Huzzam rest on the comma-17 degree above C: 400 - 17 commas below twelve-tone E. */
inline constexpr double segahShiftCents = 15.094339622641542;

/** The fixed catalogue of 15 Turkish and 10 Arabic makams, built once on first use. */
const std::vector<Makam>& makams();

/** Turkish name, English name and default tonic per catalogue entry. */
extern const std::array<MakamNames, kMakamCount> kNames;

/** True when the entry at this index is Arabic; false for anything outside the catalogue. */
bool isArabic(int index);

/** The step unit of a family: the quarter tone for Arabic, the comma otherwise. */
inline constexpr double stepCents(bool arabic) { return arabic ? quarterToneCents : commaCents; }

/** The plug-in's name for an entry: the record name, with Turkish letters when asked for. */
const char* hostMakamName(const Makam& makam, bool turkish);
} // namespace vexa
