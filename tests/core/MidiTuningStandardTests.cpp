// The three MIDI Tuning Standard message forms, byte for byte.
#include "core/Makam.h"
#include "core/MidiTuningStandard.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace
{
using Bytes = std::vector<std::uint8_t>;

// Bytes come out as two upper-case digits with one space between them and none at either end, for
// example "3C 40 00". The expected strings below must have exactly this form, because they are
// compared as text. A count of 0 gives an empty string.
std::string hex(const std::uint8_t* b, std::size_t n)
{
    std::string out;
    for (std::size_t i = 0; i < n; ++i)
    {
        // Two hex digits and the terminating zero need three characters, so four are enough for
        // any byte value.
        char text[4];
        std::snprintf(text, sizeof text, "%02X", b[i]);
        out += (out.empty() ? "" : " ") + std::string(text);
    }
    return out;
}
std::string hex(const Bytes& b)
{
    return hex(b.data(), b.size());
}

// The one word is checked three times: from frequencyWord directly, in the single-note message and
// in the bulk dump.
struct Case
{
    int key;
    double cents;
    const char* word;   // single-note and dump frequency word
    const char* octave; // scale/octave value of the same offset
};

// Offsets 0, ±50 and ±99.99 cents, at the keyboard's ends and in the middle; ±100 clamps.
const Case cases[] = {
    {60, 0.0, "3C 00 00", "40 00"},    {60, 50.0, "3C 40 00", "60 00"},
    {60, -50.0, "3B 40 00", "20 00"},  {60, 99.99, "3C 7F 7E", "7F 7F"},
    {60, -99.99, "3B 00 02", "00 01"}, {0, 0.0, "00 00 00", "40 00"},
    {0, 50.0, "00 40 00", "60 00"},    {0, -50.0, "00 00 00", "20 00"},
    {0, 99.99, "00 7F 7E", "7F 7F"},   {127, 0.0, "7F 00 00", "40 00"},
    {127, -50.0, "7E 40 00", "20 00"}, {127, 50.0, "7F 40 00", "60 00"},
    {127, 99.99, "7F 7F 7E", "7F 7F"}, {127, -99.99, "7E 00 02", "00 01"},
    {69, 100.0, "46 00 00", "7F 7F"},  {69, -100.0, "44 00 00", "00 00"},
    {69, 0.003, "45 00 00", "40 00"},  {69, 0.004, "45 00 01", "40 00"},
};

// The braces set the whole table to zero, so only the given key departs from equal temperament.
// The key is used as an index without a check and must lie inside the table.
vexa::TuningTable tableWith(int key, double cents)
{
    vexa::TuningTable table{};
    table[static_cast<std::size_t>(key)] = cents;
    return table;
}
} // namespace

TEST(MidiTuningStandard, EachFormCarriesTheOffsetExactlyAsTheStandardDefinesIt)
{
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.key) + " " + std::to_string(c.cents));
        // A hundredth of the cents is a fraction of a semitone: key 60 at -50 cents is 59.5, which
        // is key 3B plus 8192/16384, or 40 00 in two seven-bit halves. The fraction is rounded to
        // the nearest step: 0.003 cents is 0.49 of a step and gives 0, while 0.004 is 0.66 and
        // gives 1. Key 0 at -50 cents would be below the range and stays at 00 00 00.
        const auto word = vexa::frequencyWord(c.key + c.cents / 100.0);
        EXPECT_EQ(hex(word.data(), 3), c.word);

        const auto table = tableWith(c.key, c.cents);
        const auto single = vexa::tuningMessages(table, vexa::TuningMessageForm::singleNote, "x");
        ASSERT_EQ(single.size(), 2u);
        // Key k sits in message k / 127 at entry k % 127: key number, then its word.
        const auto& m = single[static_cast<std::size_t>(c.key / 127)];
        // Seven header bytes come first, then four bytes per key. Key 60 is at 7 + 240 = 247 of
        // the first message; key 127 is entry 0 of the second, at offset 7.
        const std::size_t at = 7 + 4 * static_cast<std::size_t>(c.key % 127);
        EXPECT_EQ(hex(m.data() + at, 4),
                  hex(std::vector<std::uint8_t>{static_cast<std::uint8_t>(c.key)}) + " " + c.word);

        const auto dump = vexa::tuningMessages(table, vexa::TuningMessageForm::bulkDump, "x");
        ASSERT_EQ(dump.size(), 1u);
        // The dump has 22 bytes before its first key and three per key, with no key number, since
        // the position tells the key. Key 60 starts at 22 + 180 = 202.
        EXPECT_EQ(hex(dump[0].data() + 22 + 3 * c.key, 3), c.word);

        // The scale/octave form carries the middle octave's offset of each pitch class.
        const auto octave = vexa::tuningMessages(tableWith(60 + c.key % 12, c.cents),
                                                 vexa::TuningMessageForm::scaleOctave, "x");
        ASSERT_EQ(octave.size(), 1u);
        // Eight header bytes precede two bytes per pitch class. Key 127 is pitch class 7, so the
        // offset was put on key 67 and is read at 8 + 14 = 22. The value is 8192 + cents * 81.92:
        // +50 gives 12288, or 60 00, and +100 would give 16384, one too many, so it stops at 7F
        // 7F.
        EXPECT_EQ(hex(octave[0].data() + 8 + 2 * (c.key % 12), 2), c.octave);
    }
}

// The count of changes is one seven-bit byte and cannot exceed 127, so the 128 keys need a second
// message that holds only key 127.
TEST(MidiTuningStandard, SingleNoteChangesAreTwoMessagesOfAtMost127Keys)
{
    const auto table = vexa::tableFromMakam(0, 0);
    const auto m = vexa::tuningMessages(table, vexa::TuningMessageForm::singleNote, "Rast");
    ASSERT_EQ(m.size(), 2u);
    // Header, 127 entries of four bytes and the closing F7 add up to 516 bytes.
    EXPECT_EQ(m[0].size(), 7u + 127u * 4u + 1u);
    EXPECT_EQ(hex(m[0].data(), 7), "F0 7F 7F 08 02 00 7F");
    EXPECT_EQ(m[0].back(), 0xF7);
    // E4 of Rast on C: 64 - 15.094 cents = 63 + 0.84906 semitone = 63 + 13911/16384.
    EXPECT_EQ(hex(m[0].data() + 7 + 4 * 64, 4), "40 3F 6C 57");
    // G7 (127) is 1.887 cents sharp: 127 + 309/16384.
    EXPECT_EQ(hex(m[1]), "F0 7F 7F 08 02 00 01 7F 7F 02 35 F7");
}

TEST(MidiTuningStandard, ScaleOctaveIsOneMessageForAllChannels)
{
    const auto m = vexa::tuningMessages(vexa::tableFromMakam(0, 0),
                                        vexa::TuningMessageForm::scaleOctave, "Rast");
    ASSERT_EQ(m.size(), 1u);
    // Eight header bytes, twelve pairs and the closing F7 make 33.
    ASSERT_EQ(m[0].size(), 33u);
    // 8192 + cents * 81.92: D +3.774 -> 8501 = 42 35, E -15.094 -> 6955 = 36 2B,
    // F -1.887 -> 8037 = 3E 65, G +1.887 -> 8347 = 41 1B, A +5.660 -> 8656 = 43 50,
    // B -13.208 -> 7110 = 37 46; the other pitch classes are not moved: 40 00.
    EXPECT_EQ(hex(m[0]), "F0 7F 7F 08 09 03 7F 7F 40 00 40 00 42 35 40 00 36 2B 3E 65 40 00 "
                         "41 1B 40 00 43 50 40 00 37 46 F7");
}

// Checks the fixed layout, the checksum and the name field, which takes exactly 16 bytes whatever
// the length of the name given.
TEST(MidiTuningStandard, BulkDumpHasItsNameInAsciiAndTheChecksumOfItsBytes)
{
    // Equal temperament: the key words are k 00 00, whose exclusive or over 0..127 is 0, and
    // the 14 padding spaces cancel, so the sum is 7E^7F^08^01^00^'E'^'T' = 0x19.
    const auto et =
        vexa::tuningMessages(vexa::TuningTable{}, vexa::TuningMessageForm::bulkDump, "ET");
    ASSERT_EQ(et.size(), 1u);
    ASSERT_EQ(et[0].size(), vexa::kBulkDumpBytes);
    EXPECT_EQ(hex(et[0].data(), 22),
              "F0 7E 7F 08 01 00 45 54 20 20 20 20 20 20 20 20 20 20 20 20 20 20");
    // The checksum follows the last key at 22 + 3 * 128 = 406, and F7 closes the message. The sum
    // leaves out the leading F0 and itself.
    EXPECT_EQ(hex(et[0].data() + 406, 2), "19 F7");

    // One key changed: its two fraction bytes enter the sum.
    const auto one =
        vexa::tuningMessages(tableWith(60, 50.0), vexa::TuningMessageForm::bulkDump, "ET");
    EXPECT_EQ(hex(one[0].data() + 406, 2), "59 F7"); // 0x19 ^ 0x40 ^ 0x00

    struct Name
    {
        const char* utf8;
        const char* ascii;
    };
    // Letters with a plain counterpart are replaced by it, and other characters become one
    // question mark per character, not per byte: four Arabic letters take eight bytes and give
    // four marks. A broken UTF-8 byte also gives one mark, and the text after it survives. Short
    // names are padded with spaces and long ones cut at 16. The first literal is split because
    // "\x9F" followed directly by "a" would be read as a longer hex escape.
    const Name names[] = {
        {"U\xC5\x9F\xC5\x9F"
         "ak",
         "Ussak           "},
        {"H\xC3\xBCseyni \xC4\x9E\xC4\xB0\xC4\xB1\xC3\xA7\xC3\xB6", "Huseyni GIico   "},
        {"Sab\xC3\xA2 C\xE2\x99\xAF (T\xC3\xBCrk)", "Saba C# (Turk)  "},
        {"\xD8\xB1\xD8\xA7\xD8\xB3\xD8\xAA", "????            "},
        {"A very long tuning name indeed", "A very long tuni"},
        {"bad \xC3 byte", "bad ? byte      "},
    };
    for (const auto& n : names)
    {
        const auto dump =
            vexa::tuningMessages(vexa::TuningTable{}, vexa::TuningMessageForm::bulkDump, n.utf8);
        EXPECT_EQ(std::string(dump[0].begin() + 6, dump[0].begin() + 22), n.ascii) << n.utf8;
        // The loop leaves out the first and last bytes, F0 and F7, the only ones allowed to have
        // the high bit set. Such a byte in between would be taken as a MIDI status byte and break
        // off the message.
        for (std::size_t i = 1; i + 1 < dump[0].size(); ++i)
            ASSERT_LT(dump[0][i], 0x80) << n.utf8 << " byte " << i;
    }
}

TEST(MidiTuningStandard, ScaleOctaveFitsOnlyOctaveTablesWithinItsRange)
{
    for (int m = 0; m < vexa::kMakamCount; ++m)
        for (int tonic = 0; tonic < 12; ++tonic)
            EXPECT_TRUE(vexa::fitsScaleOctave(vexa::tableFromMakam(m, tonic))) << m << " " << tonic;

    // With a period of 1250 cents the same pitch class has different offsets in different octaves,
    // which twelve shared values cannot express.
    EXPECT_FALSE(vexa::fitsScaleOctave(vexa::tableFromScala({100.0, 1250.0}, 60))); // not octaves
    auto wide = vexa::TuningTable{};
    // Keys 2, 14, up to 122 move together, so the table still repeats at the octave and only the
    // size of the offset decides the result.
    for (int k = 2; k < 128; k += 12)
        wide[static_cast<std::size_t>(k)] = 100.0;
    EXPECT_FALSE(vexa::fitsScaleOctave(wide)); // clamped to +99.988
    for (int k = 2; k < 128; k += 12)
        wide[static_cast<std::size_t>(k)] = -100.0;
    // The range is not symmetrical: -100 cents is 8192 - 8192 = 0 and fits exactly, while +100
    // would need 16384, one above the largest 14-bit value.
    EXPECT_TRUE(vexa::fitsScaleOctave(wide));
}

TEST(MidiTuningStandard, WritingNeedsNoMoreThanTheAdvertisedRoom)
{
    // One byte more than the advertised maximum is set aside as a guard. If a writer runs over by
    // a byte, the 0xAA there changes.
    std::array<std::uint8_t, vexa::kTuningMessagesMaxBytes + 1> out{};
    out.back() = 0xAA;
    const auto name = vexa::dumpName("n");
    for (auto form : {vexa::TuningMessageForm::singleNote, vexa::TuningMessageForm::scaleOctave,
                      vexa::TuningMessageForm::bulkDump})
    {
        const auto n = vexa::writeTuningMessages(vexa::TuningTable{}, form, name, out.data());
        EXPECT_LE(n, vexa::kTuningMessagesMaxBytes);
        EXPECT_EQ(out.back(), 0xAA);
    }
    // The single-note form is the longest, 516 + 12 = 528 bytes against 408 for the dump and 33
    // for scale/octave. Equality here shows that the maximum is not larger than needed.
    EXPECT_EQ(vexa::writeTuningMessages(vexa::TuningTable{}, vexa::TuningMessageForm::singleNote,
                                        name, out.data()),
              vexa::kTuningMessagesMaxBytes);
}
