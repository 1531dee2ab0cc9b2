#pragma once

#include <array>

// The screen keyboard's layout of one octave of seven white keys.

/** The white slot (0..6) of each pitch class; -1 for black keys. */
inline constexpr std::array<int, 12> kWhiteIndex = { 0, -1, 1, -1, 2, 3, -1, 4, -1, 5, -1, 6 };

/** The white slot to the left of each black key; -1 for white keys. */
inline constexpr std::array<int, 12> kBlackAfter = { -1, 0, -1, 1, -1, -1, 3, -1, 4, -1, 5, -1 };

inline constexpr bool isBlackKey(int pc) { return pc >= 0 && pc < 12 && kWhiteIndex[static_cast<std::size_t>(pc)] < 0; }
