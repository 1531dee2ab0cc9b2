// The short message at the bottom of the window.
#include "VexaView.h"

#include "ViewLook.h"

namespace
{
void text(juce::Graphics& g, const juce::String& s, juce::Rectangle<float> r, float size, vp::Weight w,
          juce::Colour c, juce::Justification j = juce::Justification::centredLeft)
{
    g.setColour(c);
    g.setFont(vp::font(size, w));
    g.drawFittedText(s, r.toNearestInt(), j, 1, 0.85f);
}

} // namespace

void VexaView::paintToast(juce::Graphics& g)
{
    const auto S = statusArea.toFloat();
    const double age = frameTime - toastTime;
    const float alpha = juce::jlimit(0.0f, 1.0f, static_cast<float>(std::min((kToastSeconds - age) / 0.22, age / 0.18)));
    if (alpha > 0.0f && toastText.isNotEmpty())
    {
        const float toastW = std::min(vp::font(12.5f, vp::Weight::medium).getStringWidthFloat(toastText) + 48.0f,
                                  static_cast<float>(getWidth()) - 40.0f);
        const juce::Rectangle<float> r{ static_cast<float>(getWidth()) / 2.0f - toastW / 2.0f, S.getY() - 48.0f, toastW, 36.0f };
        g.setColour(vp::cardHi.withAlpha(0.95f * alpha));
        g.fillRoundedRectangle(r, 10.0f);
        g.setColour(juce::Colours::white.withAlpha(0.1f * alpha));
        g.drawRoundedRectangle(r, 10.0f, 1.0f);
        g.setColour((toastError ? vp::err : vp::ok).withAlpha(alpha));
        g.fillEllipse(r.getX() + 16.0f, r.getY() + 15.5f, 5.0f, 5.0f);
        text(g, toastText, { r.getX() + 30.0f, r.getY(), std::max(0.0f, toastW - 46.0f), 36.0f }, 12.5f, vp::Weight::medium,
             vp::text.withAlpha(alpha), juce::Justification::centred);
    }
}

void VexaView::toast(const juce::String& message, bool isError)
{
    toastText = message;
    toastError = isError;
    // Starting the motion first brings the frame time up to now when frames had stopped.
    startMotion();
    toastTime = frameTime;
    repaint();
}

