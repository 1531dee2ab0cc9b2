#pragma once

#include "core/NestingDepth.h"

#include <juce_core/juce_core.h>

namespace vexa
{
/** Stored JSON (a preset file, the window's saved state) read as JUCE reads it, or nothing when it
    nests deeper than any of ours: JUCE's reader recurses once a level and a deep enough text
    would overflow the stack. */
inline juce::var parseStoredJson(const juce::String& text)
{
    // Text decoded from a file keeps whatever follows a zero byte, unchecked, after the zero
    // (String::createStringFromData checks UTF-8 up to the first zero only), and JUCE's reader can
    // step over that zero into it and past the end. The text ends at its first zero.
    const auto clean = juce::String::fromUTF8(text.toRawUTF8());
    if (!jsonNestingWithin(std::string_view(clean.toRawUTF8(), clean.getNumBytesAsUTF8()), kStoredJsonDepth))
        return {};
    return juce::JSON::parse(clean);
}
} // namespace vexa
