#pragma once

#include <string_view>

namespace vexa
{
// Readers that recurse once a level (JUCE's JSON and XML readers) run out of stack on text such
// as a hundred thousand "[" or "<a>", so stored text is measured before it is read.

/** Whether the JSON text never nests arrays and objects more than `limit` deep. Brackets inside
    strings (either quote, backslash escapes) do not count. */
bool jsonNestingWithin(std::string_view text, int limit);

/** Whether the XML text never nests elements more than `limit` deep and holds no processing
    instruction ("<?...?>") after its first element begins: JUCE 7.0.5's reader loops forever on
    one followed by text inside an element, and no state of ours has one. Markup in quoted
    attribute values does not count toward the depth; comments and declarations open nothing, and
    an instruction before the root (an XML declaration) is allowed. */
bool xmlNestingWithin(std::string_view text, int limit);

/** How deep the stored JSON of settings and presets may nest; ours nests three levels. */
inline constexpr int kStoredJsonDepth = 64;

/** How deep a plug-in's saved XML may nest; ours nests four levels, an instrument's own state
    inside it a few more. */
inline constexpr int kStoredXmlDepth = 256;
} // namespace vexa
