// Shadows and the two marks: the product's (keys and tuning needle) and the maker's.
#pragma once

#include <juce_graphics/juce_graphics.h>

namespace vp
{
// Soft contact shadow under cards, switch tracks and screen keys.
void shadowLow(juce::Graphics& g, const juce::Path& path);

// Floating shadow under the toast.
void shadowFloat(juce::Graphics& g, const juce::Path& path);

// The product mark, designed on a 24-unit grid, scaled to the smaller side of `area` and
// anchored at its top-left corner. `withBackground` adds the rounded bg square behind it.
void drawMark(juce::Graphics& g, juce::Rectangle<float> area, bool withBackground);

// The maker's brand mark (an open ring with a spark), same placement rule as drawMark.
void drawBrandMark(juce::Graphics& g, juce::Rectangle<float> area);
} // namespace vp
