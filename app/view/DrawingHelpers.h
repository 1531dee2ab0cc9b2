#pragma once

// Drawing pieces that need no view state: the segmented switch and the deviation ticks of a
// card. Both draw with the shared palette.

#include <juce_graphics/juce_graphics.h>

#include <array>

/** A segmented switch: the track's outline and, when `thumb` has a width, the raised thumb. */
void segTrack(juce::Graphics& g, juce::Rectangle<float> track, juce::Rectangle<float> thumb);

/** Twelve ticks across `strip`, one per pitch class above the tonic: faint and short for a note
    the scale lacks (NaN), mid height for an equal-tempered note, tall and accented for a
    deviation, lifted for sharper notes. `sel` (0..1) brightens them on a selected card. */
void drawCentsTicks(juce::Graphics& g, juce::Rectangle<float> strip, const std::array<double, 12>& cents, float sel);

/** The x of tick j's left edge in a tick strip starting at `stripX`. */
inline float centsTickX(float stripX, int j) { return (static_cast<float>(j) + 0.5f) * (112.0f / 12.0f) + stripX - 0.75f; }

/** Like juce::Graphics::drawFittedText, with the current font and colour, but placed on a float
    rectangle instead of one rounded to whole pixels. */
void drawFitted(juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area, juce::Justification justification,
                int maxLines, float minHorizontalScale);

/** How much of `segment` (0..1) a thumb of the same row covers, for labels that cross-fade with it. */
float thumbCoverage(juce::Rectangle<float> thumb, juce::Rectangle<float> segment);
