#pragma once

#include <juce_core/juce_core.h>

/** Replaces `target` with `text` (UTF-8, no byte-order mark) so that it is never seen half
    written: the bytes go to a hidden sibling first, which is then renamed over the target.
    False, with the target untouched, when anything fails. */
bool replaceFileAtomically(const juce::File& target, const juce::String& text);

/** The same for bytes as they are (a .syx file). */
bool replaceFileAtomically(const juce::File& target, const void* data, std::size_t size);
