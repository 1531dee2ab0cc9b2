#pragma once

#include <string>

namespace vexa
{
/** The pedal that flips alternate degrees: a controller number 0..119, or one of these. */
inline constexpr int kPedalOff = -1;
inline constexpr int kPedalLearn = -2;
/** The left pedal of most digital pianos. */
inline constexpr int kDefaultPedal = 67;

/** True for a controller a "learn" may take as the pedal: not one a keyboard moves for other
    reasons (bank select, modulation, data entry, (N)RPN selection, channel mode). */
constexpr bool isLearnablePedal(int controller)
{
    return controller >= 0 && controller < 120 && controller != 0 && controller != 1 && controller != 6
           && controller != 32 && controller != 38 && !(controller >= 96 && controller <= 101);
}

/** The stored text of a pedal choice: "off", "learn" or the number. */
std::string pedalText(int controller);

/** Reads a stored pedal choice; anything unreadable is the default pedal. */
int parsePedal(const std::string& text);
} // namespace vexa
