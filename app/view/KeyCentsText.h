#pragma once

#include <juce_core/juce_core.h>

/** A key's cents label: the shown value rounded, with its sign (U+2212 for minus); "±0" when it
    rounds to zero but the exact value is not zero; "¢" appended on request (white keys). */
juce::String keyCentsText(double shown, double exact, bool withCentSign);
