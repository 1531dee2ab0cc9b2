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
    const auto utf8 = text.toRawUTF8();
    if (!jsonNestingWithin(std::string_view(utf8, text.getNumBytesAsUTF8()), kStoredJsonDepth))
        return {};
    return juce::JSON::parse(text);
}
} // namespace vexa
