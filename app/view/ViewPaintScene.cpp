// The order of painting, the cached background and the overlay shown while a file is dragged in.
#include "VexaView.h"

#include "ViewLook.h"

void VexaView::paint(juce::Graphics& g)
{
    paintScene(g);
}

// The toast and the overlay cover the child widgets too, so they are painted after them.
void VexaView::paintOverChildren(juce::Graphics& g)
{
    paintToast(g);
    if (dragOver)
        paintDropOverlay(g);
    // Some targets (the output-mode segments) are only known once painted; if one moved, follow it.
    if (!animating && !motionAtRest())
        startMotion();
}

void VexaView::paintScene(juce::Graphics& g)
{
    if (backgroundCache.isValid())
        g.drawImageAt(backgroundCache, 0, 0);
    else
        g.fillAll(vp::bg);
    paintHeader(g);
    paintBrowser(g);
    paintKarar(g);
    paintKeyboard(g);
    paintEditor(g);
    paintStatus(g);
}

void VexaView::paintBackground(juce::Graphics& g)
{
    const auto b = backgroundCache.getBounds().toFloat();
    g.fillAll(vp::bg);
    g.setGradientFill(juce::ColourGradient(juce::Colours::white.withAlpha(0.025f), b.getX() + b.getWidth() / 2.0f,
                                           -0.2f * b.getHeight(), juce::Colours::white.withAlpha(0.0f),
                                           b.getX() + b.getWidth() / 2.0f, 0.55f * b.getHeight(), true));
    g.fillAll();
}

void VexaView::paintDropOverlay(juce::Graphics& g)
{
    g.fillAll(vp::bg.withAlpha(0.86f));
    const auto b = getLocalBounds().toFloat();
    const juce::Rectangle<float> frame{ b.getX() + 24.0f, b.getY() + 24.0f, std::max(0.0f, b.getWidth() - 48.0f),
                                        std::max(0.0f, b.getHeight() - 48.0f) };
    juce::Path outline, dashed;
    outline.addRoundedRectangle(frame, 16.0f);
    const float dashes[] = { 8.0f, 6.0f };
    juce::PathStrokeType(1.2f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded)
        .createDashedStroke(dashed, outline, dashes, 2);
    g.setColour(vp::text.withAlpha(0.4f));
    g.fillPath(dashed);
    auto font = vp::font(20.0f, vp::Weight::semiBold);
    font.setExtraKerningFactor(-0.02f);
    g.setFont(font);
    g.setColour(vp::text);
    g.drawText(t("dropScl"), frame, juce::Justification::centred, true);
}
