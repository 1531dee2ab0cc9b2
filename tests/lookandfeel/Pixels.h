// Offscreen rendering and pixel facts for the look and feel tests.
#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdlib>
#include <functional>

namespace qtest
{
// A transparent ARGB image of w x h with `draw` painted into it.
inline juce::Image render(int w, int h, const std::function<void(juce::Graphics&)>& draw)
{
    juce::Image image(juce::Image::ARGB, w, h, true, juce::SoftwareImageType());
    juce::Graphics g(image);
    draw(g);
    return image;
}

inline int alphaAt(const juce::Image& image, int x, int y)
{
    return image.getPixelAt(x, y).getAlpha();
}

// True when each channel of a and b differs by at most `tolerance`.
inline bool near(juce::Colour a, juce::Colour b, int tolerance = 3)
{
    return std::abs(a.getRed() - b.getRed()) <= tolerance &&
           std::abs(a.getGreen() - b.getGreen()) <= tolerance &&
           std::abs(a.getBlue() - b.getBlue()) <= tolerance &&
           std::abs(a.getAlpha() - b.getAlpha()) <= tolerance;
}

// The most opaque pixel in `area`: for text, a pixel the glyphs fully cover.
inline juce::Colour mostOpaque(const juce::Image& image, juce::Rectangle<int> area)
{
    juce::Colour best = juce::Colours::transparentBlack;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (image.getPixelAt(x, y).getAlpha() > best.getAlpha())
                best = image.getPixelAt(x, y);
    return best;
}

// The lightest pixel in `area`: for light text on an opaque card.
inline juce::Colour brightest(const juce::Image& image, juce::Rectangle<int> area)
{
    juce::Colour best = image.getPixelAt(area.getX(), area.getY());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (image.getPixelAt(x, y).getPerceivedBrightness() > best.getPerceivedBrightness())
                best = image.getPixelAt(x, y);
    return best;
}

inline int maxAlpha(const juce::Image& image, juce::Rectangle<int> area)
{
    return mostOpaque(image, area).getAlpha();
}

inline int paintedCount(const juce::Image& image, juce::Rectangle<int> area)
{
    int n = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            n += image.getPixelAt(x, y).getAlpha() > 0 ? 1 : 0;
    return n;
}

inline int alphaOf(float a)
{
    return juce::roundToInt(a * 255.0f);
}
} // namespace qtest
