#include "core/MidiTuningStandard.h"

#include <algorithm>
#include <cmath>

namespace vexa
{
namespace
{
// One code point of a UTF-8 text from `i` on; a malformed sequence reads as one byte, -1.
long nextCodePoint(const std::string& s, std::size_t& i)
{
    const auto b = static_cast<unsigned char>(s[i++]);
    if (b < 0x80)
        return b;
    const int extra = b >= 0xF0 && b < 0xF5 ? 3 : b >= 0xE0 ? 2 : b >= 0xC2 && b < 0xE0 ? 1 : -1;
    if (extra < 0)
        return -1;
    long cp = b & (0x3F >> extra);
    for (int n = 0; n < extra; ++n)
    {
        if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80)
            return -1;
        cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
    }
    return cp;
}

// A Latin letter with a diacritic as its base letter, as a synth's display shows names.
char asciiFor(long cp)
{
    if (cp >= 0x20 && cp < 0x7F)
        return static_cast<char>(cp);
    struct Range
    {
        long from, to;
        char letter;
    };
    static constexpr Range ranges[] = {
        {0xC0, 0xC5, 'A'},   {0xC7, 0xC7, 'C'},     {0xC8, 0xCB, 'E'},     {0xCC, 0xCF, 'I'},
        {0xD1, 0xD1, 'N'},   {0xD2, 0xD6, 'O'},     {0xD8, 0xD8, 'O'},     {0xD9, 0xDC, 'U'},
        {0xDD, 0xDD, 'Y'},   {0xDF, 0xDF, 's'},     {0xE0, 0xE5, 'a'},     {0xE7, 0xE7, 'c'},
        {0xE8, 0xEB, 'e'},   {0xEC, 0xEF, 'i'},     {0xF1, 0xF1, 'n'},     {0xF2, 0xF6, 'o'},
        {0xF8, 0xF8, 'o'},   {0xF9, 0xFC, 'u'},     {0xFD, 0xFD, 'y'},     {0xFF, 0xFF, 'y'},
        {0x100, 0x100, 'A'}, {0x101, 0x101, 'a'},   {0x106, 0x106, 'C'},   {0x107, 0x107, 'c'},
        {0x11E, 0x11E, 'G'}, {0x11F, 0x11F, 'g'},   {0x12A, 0x12A, 'I'},   {0x12B, 0x12B, 'i'},
        {0x130, 0x130, 'I'}, {0x131, 0x131, 'i'},   {0x15E, 0x15E, 'S'},   {0x15F, 0x15F, 's'},
        {0x160, 0x160, 'S'}, {0x161, 0x161, 's'},   {0x16A, 0x16A, 'U'},   {0x16B, 0x16B, 'u'},
        {0xB7, 0xB7, '-'},   {0x266D, 0x266D, 'b'}, {0x266F, 0x266F, '#'},
    };
    for (const auto& r : ranges)
        if (cp >= r.from && cp <= r.to)
            return r.letter;
    return '?';
}

double pitchOf(const TuningTable& table, int key)
{
    const double offset = table[static_cast<std::size_t>(key)];
    return key + (std::isnan(offset) ? 0.0 : offset / 100.0);
}

// The scale/octave form carries the middle octave's offsets.
double octaveOffset(const TuningTable& table, int pitchClass)
{
    const double offset = table[static_cast<std::size_t>(60 + pitchClass)];
    return std::isnan(offset) ? 0.0 : offset;
}

std::uint8_t* putWord(std::uint8_t* p, double semitones)
{
    const auto word = frequencyWord(semitones);
    return std::copy(word.begin(), word.end(), p);
}
} // namespace

DumpName dumpName(const std::string& utf8)
{
    DumpName name;
    name.fill(' ');
    std::size_t i = 0;
    for (std::size_t n = 0; n < name.size() && i < utf8.size(); ++n)
        name[n] = static_cast<std::uint8_t>(asciiFor(nextCodePoint(utf8, i)));
    return name;
}

std::array<std::uint8_t, 3> frequencyWord(double semitones)
{
    if (!(semitones > 0.0)) // also NaN
        return {0, 0, 0};
    auto key = static_cast<long>(std::floor(semitones));
    auto fraction = std::lround((semitones - static_cast<double>(key)) * 16384.0);
    if (fraction == 16384)
    {
        ++key;
        fraction = 0;
    }
    if (key > 127 || (key == 127 && fraction > 16382))
        return {0x7F, 0x7F, 0x7E};
    return {static_cast<std::uint8_t>(key), static_cast<std::uint8_t>(fraction >> 7),
            static_cast<std::uint8_t>(fraction & 0x7F)};
}

std::uint16_t scaleOctaveValue(double cents)
{
    if (std::isnan(cents))
        cents = 0.0;
    const double value = std::round(8192.0 + cents * 8192.0 / 100.0);
    return static_cast<std::uint16_t>(std::clamp(value, 0.0, 16383.0));
}

bool fitsScaleOctave(const TuningTable& table)
{
    for (int pc = 0; pc < 12; ++pc)
    {
        const double cents = octaveOffset(table, pc);
        const double steps = std::round(8192.0 + cents * 8192.0 / 100.0);
        if (steps < 0.0 || steps > 16383.0)
            return false;
    }
    for (int k = 0; k < 128; ++k)
    {
        const double offset = table[static_cast<std::size_t>(k)];
        if (std::fabs((std::isnan(offset) ? 0.0 : offset) - octaveOffset(table, k % 12)) > 1e-9)
            return false;
    }
    return true;
}

std::size_t writeTuningMessages(const TuningTable& table, TuningMessageForm form,
                                const DumpName& name, std::uint8_t* out)
{
    std::uint8_t* p = out;
    switch (form)
    {
    case TuningMessageForm::singleNote:
        for (int first = 0; first < 128; first += kMaxChangesPerMessage)
        {
            const int count = std::min(kMaxChangesPerMessage, 128 - first);
            *p++ = 0xF0;
            *p++ = 0x7F; // universal real-time
            *p++ = kAllDevices;
            *p++ = 0x08; // MIDI Tuning Standard
            *p++ = 0x02; // single-note tuning change
            *p++ = kTuningProgram;
            *p++ = static_cast<std::uint8_t>(count);
            for (int key = first; key < first + count; ++key)
            {
                *p++ = static_cast<std::uint8_t>(key);
                p = putWord(p, pitchOf(table, key));
            }
            *p++ = 0xF7;
        }
        break;

    case TuningMessageForm::scaleOctave:
        *p++ = 0xF0;
        *p++ = 0x7F;
        *p++ = kAllDevices;
        *p++ = 0x08;
        *p++ = 0x09; // scale/octave tuning, 2-byte form
        *p++ = 0x03; // channels 16 and 15
        *p++ = 0x7F; // channels 14 to 8
        *p++ = 0x7F; // channels 7 to 1
        for (int pc = 0; pc < 12; ++pc)
        {
            const auto value = scaleOctaveValue(octaveOffset(table, pc));
            *p++ = static_cast<std::uint8_t>(value >> 7);
            *p++ = static_cast<std::uint8_t>(value & 0x7F);
        }
        *p++ = 0xF7;
        break;

    case TuningMessageForm::bulkDump:
    {
        *p++ = 0xF0;
        std::uint8_t* const summed = p;
        *p++ = 0x7E; // universal non-real-time
        *p++ = kAllDevices;
        *p++ = 0x08;
        *p++ = 0x01; // bulk tuning dump
        *p++ = kTuningProgram;
        for (const auto c : name)
            *p++ = static_cast<std::uint8_t>(c & 0x7F);
        for (int key = 0; key < 128; ++key)
            p = putWord(p, pitchOf(table, key));
        // The checksum is the exclusive or of every byte from 7E to the last data byte.
        std::uint8_t sum = 0;
        for (const std::uint8_t* q = summed; q < p; ++q)
            sum ^= *q;
        *p++ = static_cast<std::uint8_t>(sum & 0x7F);
        *p++ = 0xF7;
        break;
    }
    }
    return static_cast<std::size_t>(p - out);
}

std::vector<std::vector<std::uint8_t>>
tuningMessages(const TuningTable& table, TuningMessageForm form, const std::string& name)
{
    std::array<std::uint8_t, kTuningMessagesMaxBytes> bytes{};
    const auto size = writeTuningMessages(table, form, dumpName(name), bytes.data());
    std::vector<std::vector<std::uint8_t>> messages;
    forEachSysEx(bytes.data(), size,
                 [&messages](const std::uint8_t* m, std::size_t n)
                 { messages.emplace_back(m, m + n); });
    return messages;
}
} // namespace vexa
