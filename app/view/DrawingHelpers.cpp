#include "DrawingHelpers.h"

#include "ViewLook.h"

void segTrack(juce::Graphics& g, juce::Rectangle<float> track, juce::Rectangle<float> thumb)
{
    g.setColour(vp::line2);
    g.drawRoundedRectangle(track.getX() - 2.5f, track.getY() - 2.5f, std::max(0.0f, track.getWidth() + 5.0f),
                           std::max(0.0f, track.getHeight() + 5.0f), 8.0f, 1.0f);
    if (thumb.getWidth() <= 0.0f)
        return;
    juce::Path p;
    p.addRoundedRectangle(thumb, 6.0f);
    vp::shadowLow(g, p);
    g.setColour(vp::cardHi.brighter(0.12f));
    g.fillPath(p);
}

float thumbCoverage(juce::Rectangle<float> thumb, juce::Rectangle<float> segment)
{
    const float overlap = std::min(thumb.getRight(), segment.getRight()) - std::max(thumb.getX(), segment.getX());
    return juce::jlimit(0.0f, 1.0f, overlap / std::max(segment.getWidth(), 1.0f));
}
