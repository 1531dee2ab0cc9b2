#pragma once

#include "core/NestingDepth.h"

#include <juce_core/juce_core.h>

#include <cstring>
#include <string>

namespace vexa
{
/** Stored JSON (a preset file, the window's saved state) read as JUCE reads it, or nothing when it
    nests deeper than any of ours: JUCE's reader recurses once a level and a deep enough text
    would overflow the stack. */
inline juce::var parseStoredJson(const juce::String& text)
{
    // JUCE's reader takes a '-' for the start of a number and reads the character after it
    // unseen: when the '-' ends the text, that character is the text's terminating zero, and the
    // reader goes on past it for as long as it meets digits. A '0' after the text gives it a digit
    // to stop at. It cannot finish an unfinished text (no bracket closes on it), and a finished
    // one is read up to its last bracket, before it.
    //
    // Text decoded from a file also keeps whatever follows a zero byte (unchecked: UTF-8 is
    // checked up to the first zero only), which that over-read would reach. The text ends at its
    // first zero, as every JUCE text function sees it anyway. Its bytes are copied as they are:
    // they may hold overlong sequences ("\xC1\x81" for 'A') that JUCE accepts as UTF-8, and a
    // copy that measures by decoded characters but copies bytes would write past its end.
    const auto* raw = text.toRawUTF8();
    std::string bytes(raw, std::strlen(raw));
    bytes += '0';
    if (!jsonNestingWithin(bytes, kStoredJsonDepth))
        return {};
    return juce::JSON::parse(juce::String(juce::CharPointer_UTF8(bytes.data()), juce::CharPointer_UTF8(bytes.data() + bytes.size())));
}
} // namespace vexa
