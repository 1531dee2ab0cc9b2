// The one-octave keyboard of the tuning card: the cents of keys 60..71 and the karar.
#include "plugin/editor/EditorTexts.h"
#include "plugin/editor/PluginEditor.h"

#include <cmath>

namespace
{
constexpr int kWhitePitchClasses[7] = {0, 2, 4, 5, 7, 9, 11};
// Black keys sit on the boundary after these white keys: C♯ D♯ F♯ G♯ A♯.
constexpr int kBlackAfterWhite[5] = {0, 1, 3, 4, 5};
constexpr int kBlackPitchClasses[5] = {1, 3, 6, 8, 10};

/** "0", "+12", "−15" (U+2212) for a key's offset rounded to whole cents. */
juce::String centsText(double cents)
{
    const long c = std::isfinite(cents) ? std::lround(cents) : 0;
    if (c == 0)
        return "0";
    return (c > 0 ? juce::String("+") : juce::String(juce::CharPointer_UTF8("\xe2\x88\x92")))
           + juce::String(static_cast<juce::int64>(std::labs(c)));
}
} // namespace

void VexaHostEditor::Keys::paint(juce::Graphics& g)
{
    const float width = static_cast<float>(getWidth());
    const float height = static_cast<float>(getHeight());
    const float d = width / 7.0f;

    const auto label = [&](juce::Rectangle<float> key, int pc, bool white)
    {
        const double cents = processor.table[static_cast<size_t>(60 + pc)];
        const bool lit = (std::isfinite(cents) && std::lround(cents) != 0) || pc == processor.tonic;

        const auto valueBox = key.withTrimmedTop(std::max(0.0f, key.getHeight() - (white ? 26.0f : 22.0f)));
        g.setColour(lit ? (white ? vp::accentInk : vp::accentHi) : (white ? vp::faint : vp::muted));
        g.setFont(vp::font(white ? 12.5f : 10.5f, vp::Weight::semiBold));
        g.drawText(centsText(cents), valueBox, juce::Justification::centred, false);

        const float nameH = std::min(16.0f, valueBox.getY() - key.getY());
        const juce::Rectangle<float> nameBox(key.getX(), valueBox.getY() - nameH, key.getWidth(), nameH);
        g.setColour(white ? vp::faint : vp::muted);
        g.setFont(vp::font(white ? 11.0f : 9.5f, vp::Weight::medium));
        g.drawText(hostui::noteName(pc), nameBox, juce::Justification::centred, false);

        if (pc == processor.tonic)
        {
            g.setColour(vp::accent);
            g.fillEllipse(key.getCentreX() - 3.0f, nameBox.getY() - 10.0f, 6.0f, 6.0f);
        }
    };

    for (int n = 0; n < 7; ++n)
    {
        const juce::Rectangle<float> key(static_cast<float>(n) * d + 2.0f, 0.0f, std::max(0.0f, d - 4.0f), height);
        g.setGradientFill(juce::ColourGradient(vp::keyWhite, 0.0f, 0.0f, vp::keyWhiteDk, 0.0f, height, false));
        g.fillRoundedRectangle(key, 8.0f);
        label(key, kWhitePitchClasses[n], true);
    }

    const float blackW = 0.62f * d, blackH = 0.58f * height;
    for (int i = 0; i < 5; ++i)
    {
        const float boundary = static_cast<float>(kBlackAfterWhite[i] + 1) * d;
        const juce::Rectangle<float> key(boundary - blackW / 2.0f, 0.0f, blackW, blackH);
        g.setGradientFill(juce::ColourGradient(vp::keyBlack, 0.0f, 0.0f, vp::keyBlackDk, 0.0f, blackH, false));
        g.fillRoundedRectangle(key, 6.0f);
        label(key, kBlackPitchClasses[i], false);
    }
}
