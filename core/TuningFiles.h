#pragma once

#include "core/TuningTable.h"

#include <string>

namespace vexa
{
/** A Scala keyboard mapping (.kbm) for a twelve-note .scl whose 1/1 is `baseKey`: every key
    0..127 maps linearly, the 1/1 sits on `baseKey` and sounds at `baseHz`, octave = degree 12.
    `title` becomes a comment (line breaks removed). */
std::string keyboardMappingText(int baseKey, double baseHz, const std::string& title);

/** An AnaMark tuning file (.tun): every key's pitch in cents above 8.1757989156437 Hz (key 0
    of twelve-tone equal temperament), whole cents in [Tuning] for old readers and exact ones
    in [Exact Tuning]. `name` becomes a comment. */
std::string anaMarkTuningText(const TuningTable& table, const std::string& name);

/** Frequency of key 0 in twelve-tone equal temperament with A4 = 440 Hz, the .tun base. */
inline constexpr double kKeyZeroHz = 8.1757989156437073336;
} // namespace vexa
