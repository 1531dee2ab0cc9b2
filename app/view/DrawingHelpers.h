#pragma once

// Drawing pieces that need no view state.

#include <juce_graphics/juce_graphics.h>

/** A segmented switch: the track's outline and, when `thumb` has a width, the raised thumb. */
void segTrack(juce::Graphics& g, juce::Rectangle<float> track, juce::Rectangle<float> thumb);

/** How much of `segment` (0..1) a thumb of the same row covers, for labels that cross-fade with it. */
float thumbCoverage(juce::Rectangle<float> thumb, juce::Rectangle<float> segment);
