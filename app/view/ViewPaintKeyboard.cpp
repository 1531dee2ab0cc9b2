// The tonic row and the one-octave screen keyboard.
#include "VexaView.h"

#include "Texts.h"
#include "ViewLook.h"
#include "core/Makam.h"

namespace
{
void text(juce::Graphics& g, const juce::String& s, juce::Rectangle<float> r, float size, vp::Weight w,
          juce::Colour c, juce::Justification j = juce::Justification::centredLeft)
{
    g.setColour(c);
    g.setFont(vp::font(size, w));
    g.drawFittedText(s, r.toNearestInt(), j, 1, 0.85f);
}

bool isBlack(int pc) { return pc == 1 || pc == 3 || pc == 6 || pc == 8 || pc == 10; }
} // namespace

void VexaView::paintKarar(juce::Graphics& g)
{
    const auto k = kararArea.toFloat();
    const float dim = source.kind == 1 ? 0.4f : 1.0f;
    text(g, t("karar"), { k.getX(), k.getY(), 64.0f, k.getHeight() }, 12.0f, vp::Weight::medium, vp::muted);
    for (int j = 0; j < 12; ++j)
    {
        const auto r = kararRects[static_cast<size_t>(j)].toFloat();
        if (j == tonic)
        {
            g.setColour(vp::accent.withMultipliedAlpha(dim));
            g.fillEllipse(r);
        }
        const auto colour = j == tonic ? vp::bg : (isBlack(j) ? vp::faint : vp::muted);
        text(g, sharp(vexa::kLetters[static_cast<size_t>(j)]), r.translated(0.0f, 0.5f), 12.0f,
             j == tonic ? vp::Weight::semiBold : vp::Weight::medium, colour.withMultipliedAlpha(dim), juce::Justification::centred);
    }
    const float hintX = kararRects[11].toFloat().getRight() + 16.0f;
    text(g, t(source.kind == 1 ? "sclHint" : "kararHint"), { hintX, k.getY(), std::max(0.0f, k.getRight() - hintX), k.getHeight() },
         11.0f, vp::Weight::regular, vp::faint, juce::Justification::centredRight);
}

void VexaView::paintKeyboard(juce::Graphics& g)
{
    text(g, t("octave", juce::String(octave)),
         juce::Rectangle<int>(octaveDownButton.getRight(), octaveArea.getY(), std::max(0, octaveUpButton.getX() - octaveDownButton.getRight()),
                              octaveArea.getHeight()).toFloat(),
         14.0f, vp::Weight::medium, vp::text, juce::Justification::centred);
    const auto kb = keyboardArea.toFloat();
    g.setColour(vp::well);
    g.fillRoundedRectangle(kb.expanded(6.0f), 12.0f);
    g.setColour(vp::line);
    g.drawRoundedRectangle(kb.expanded(5.5f), 12.0f, 1.0f);
    const float w7 = kb.getWidth() / 7.0f;
    const int whiteSlot[] = { 0, -1, 1, -1, 2, 3, -1, 4, -1, 5, -1, 6 };
    const int blackAfter[] = { -1, 0, -1, 1, -1, -1, 3, -1, 4, -1, 5, -1 };
    for (int pass = 0; pass < 2; ++pass)
        for (int pc = 0; pc < 12; ++pc)
        {
            const int key = 12 * octave + 12 + pc;
            if (key > 127 || isBlack(pc) != (pass == 1))
                continue;
            const bool black = pass == 1;
            const auto r = black ? juce::Rectangle<float>(kb.getX() + static_cast<float>(blackAfter[pc] + 1) * w7 - 0.29f * w7, kb.getY(),
                                                          0.58f * w7, 0.6f * kb.getHeight())
                                 : juce::Rectangle<float>(kb.getX() + static_cast<float>(whiteSlot[pc]) * w7 + 2.0f, kb.getY(), w7 - 4.0f,
                                                          kb.getHeight());
            const float lit = glow[static_cast<size_t>(key)];
            auto face = black ? vp::keyBlack : vp::keyWhite;
            g.setColour(face.interpolatedWith(vp::accent, 0.35f * lit));
            g.fillRoundedRectangle(r, black ? 4.0f : 6.0f);
            if (key == selectedKey)
            {
                g.setColour(black ? vp::accent : vp::accentInk);
                g.drawRoundedRectangle(r.reduced(1.5f), black ? 3.0f : 5.0f, 1.5f);
            }
            const double e = offsets[static_cast<size_t>(key)];
            const long r0 = std::lround(e);
            juce::String cents = r0 == 0 ? (std::abs(e) >= 0.005 ? juce::String::fromUTF8("\xC2\xB1" "0") : juce::String("0"))
                                         : (r0 > 0 ? "+" : juce::String::fromUTF8("\xE2\x88\x92")) + juce::String(std::abs(r0));
            const auto inkA = black ? vp::muted : vp::greyOnKey;
            const auto inkB = black ? vp::accentHi : vp::accentInk;
            if (black)
                text(g, cents, { r.getX(), r.getBottom() - 26.0f, r.getWidth(), 16.0f }, 11.0f, vp::Weight::mono,
                     std::abs(e) > 0.005 ? inkB : inkA, juce::Justification::centred);
            else
            {
                text(g, cents + juce::String::fromUTF8("\xC2\xA2"), { r.getX(), r.getBottom() - 28.0f, r.getWidth(), 18.0f }, 11.5f,
                     vp::Weight::mono, std::abs(e) > 0.005 ? inkB : inkA, juce::Justification::centred);
                text(g, sharp(vexa::kLetters[static_cast<size_t>(pc)]) + juce::String(key / 12 - 1),
                     { r.getX(), r.getBottom() - 43.0f, r.getWidth(), 15.0f }, 11.0f, vp::Weight::regular, vp::greyOnKey,
                     juce::Justification::centred);
                text(g, pcName(pc), { r.getX(), r.getBottom() - 67.0f, r.getWidth(), 24.0f }, 16.0f, vp::Weight::semiBold,
                     vp::inkOnKey, juce::Justification::centred);
            }
        }
}
