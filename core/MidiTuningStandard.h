#pragma once

#include "core/TuningTable.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vexa
{
/** The three ways a tuning table goes out as MIDI Tuning Standard system-exclusive messages. */
enum class TuningMessageForm
{
    /** Real-time single-note tuning change (08 02) of all 128 keys, tuning program 0:
        exact to 1/16384 of a semitone. */
    singleNote,
    /** Real-time scale/octave tuning, 2-byte form (08 09), all channels: one value per pitch
        class, ±100 cents in steps of 100/8192 cent. */
    scaleOctave,
    /** Non-real-time bulk tuning dump (08 01) of tuning program 0 with name and checksum. */
    bulkDump,
};

/** Device ID 7F: every device listens. */
inline constexpr std::uint8_t kAllDevices = 0x7F;
/** The tuning program the single-note changes and the dump address. */
inline constexpr std::uint8_t kTuningProgram = 0;
/** At most this many key changes in one single-note message (its count is one data byte). */
inline constexpr int kMaxChangesPerMessage = 127;
/** Bytes of every form's messages together, at most (the single-note form, 128 keys). */
inline constexpr std::size_t kTuningMessagesMaxBytes = (7 + 1) * 2 + 4 * 128;
/** Bytes of a bulk tuning dump. */
inline constexpr std::size_t kBulkDumpBytes = 6 + 16 + 3 * 128 + 2;

/** The 16 name bytes of a dump: 7-bit ASCII, letters with diacritics written without them
    (Turkish ş, ğ, ı, ü, ö, ç and the circumflex vowels included), other characters as '?',
    cut at 16 and padded with spaces. */
using DumpName = std::array<std::uint8_t, 16>;
DumpName dumpName(const std::string& utf8);

/** Frequency word of the standard, 3 bytes: the semitone (key) at or below the pitch and the
    rest in 1/16384 of a semitone, rounded to the nearest. Pitches below key 0 give 00 00 00;
    above the top 7F 7F 7E (7F 7F 7F means "no change"). `semitones` = key + cents / 100. */
std::array<std::uint8_t, 3> frequencyWord(double semitones);

/** The 2-byte scale/octave value of an offset in cents: 0x2000 + cents * 8192 / 100, rounded
    to the nearest, clamped to 0..0x3FFF (−100 to +99.988 cents). */
std::uint16_t scaleOctaveValue(double cents);

/** Whether `table` goes out unchanged in the scale/octave form: every key has the offset of
    its pitch class in the middle octave (keys 60..71) and that offset is not clamped. */
bool fitsScaleOctave(const TuningTable& table);

/** The messages of one form, F0 to F7 each, written one after another into `out` (room for
    kTuningMessagesMaxBytes). Returns the number of bytes written. No allocation, no lock:
    callable on a MIDI thread. A key whose offset is NaN is sent in equal temperament. */
std::size_t writeTuningMessages(const TuningTable& table, TuningMessageForm form,
                                const DumpName& name, std::uint8_t* out);

/** The same messages, one vector each. */
std::vector<std::vector<std::uint8_t>>
tuningMessages(const TuningTable& table, TuningMessageForm form, const std::string& name);

/** Calls `each(begin, size)` for every complete message (F0 .. F7) in `bytes`. */
template <typename Each>
void forEachSysEx(const std::uint8_t* bytes, std::size_t size, Each&& each)
{
    std::size_t start = 0;
    for (std::size_t i = 0; i < size; ++i)
        if (bytes[i] == 0xF7)
        {
            each(bytes + start, i + 1 - start);
            start = i + 1;
        }
}
} // namespace vexa
