/*
 * Drawing helpers without state: each works from its arguments and the graphics context alone. The
 * switch drawing and the label fade share the thumb rectangle, so labels can follow the thumb as
 * it moves. Ticks and text are placed on float coordinates, not whole pixels.
 */
#include "DrawingHelpers.h"

#include "lookandfeel/Marks.h"
#include "lookandfeel/Palette.h"

#include <cmath>

void segTrack(juce::Graphics& g, juce::Rectangle<float> track, juce::Rectangle<float> thumb)
{
    // The outline stands 2.5 px outside the track on each side, so a 100 px track gets a 105 px
    // outline; the size never goes below zero.
    const auto outline = juce::Rectangle<float>(track.getX() - 2.5f, track.getY() - 2.5f, std::max(0.0f, track.getWidth() + 5.0f),
                                                std::max(0.0f, track.getHeight() + 5.0f));
    g.setColour(vp::line2);
    g.drawRoundedRectangle(outline, 8.0f, 1.0f);
    if (thumb.getWidth() > 0.0f)
    {
        juce::Path path;
        path.addRoundedRectangle(thumb, 6.0f);
        vp::shadowLow(g, path);
        g.setColour(vp::cardHi.brighter(0.12f));
        g.fillPath(path);
    }
}

void drawCentsTicks(juce::Graphics& g, juce::Rectangle<float> strip, const std::array<double, 12>& cents, float sel)
{
    const float centreY = strip.getCentreY();
    for (int j = 0; j < 12; ++j)
    {
        const double v = cents[static_cast<size_t>(j)];
        float height = 4.0f, offset = 0.0f;
        juce::Colour colour;
        // NaN has to be caught first: its comparison below would be false and draw a missing note
        // as an equal-tempered one.
        if (std::isnan(v))
        {
            height = 2.0f;
            colour = vp::faint.withAlpha(0.4f);
        }
        else if (const double d = v - 100.0 * j; std::abs(d) > 0.005)
        {
            height = 7.0f;
            colour = vp::accent.interpolatedWith(vp::accentHi, sel);
            // Sharper moves up, as y grows downwards: 25 cents sharp gives -1.5 px, and from 50
            // cents on the shift stays at 3 px.
            offset = static_cast<float>(juce::jlimit(-3.0, 3.0, -d / 50.0 * 3.0));
        }
        else
        {
            colour = vp::text.withAlpha(0.28f + 0.3f * sel);
        }
        g.setColour(colour);
        g.fillRoundedRectangle(centsTickX(strip.getX(), j), centreY + offset - height / 2.0f, 1.5f, height, 0.75f);
    }
}

void drawFitted(juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area, juce::Justification justification,
                int maxLines, float minHorizontalScale)
{
    if (text.isEmpty() || area.getWidth() <= 0.0f || area.getHeight() <= 0.0f
        || !g.getClipBounds().toFloat().intersects(area))
        return;
    juce::GlyphArrangement glyphs;
    glyphs.addFittedText(g.getCurrentFont(), text, area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                         justification, maxLines, minHorizontalScale);
    glyphs.draw(g);
}

float thumbCoverage(juce::Rectangle<float> thumb, juce::Rectangle<float> segment)
{
    // Negative when the two lie apart, which the limit below turns into 0. A thumb from 10 to 50
    // over a segment from 30 to 70 overlaps by 20 of 40, giving 0.5.
    const float overlap = std::min(thumb.getRight(), segment.getRight()) - std::max(thumb.getX(), segment.getX());
    return juce::jlimit(0.0f, 1.0f, overlap / std::max(segment.getWidth(), 1.0f));
}
