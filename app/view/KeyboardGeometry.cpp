// Where the keys of the shown octave and the tonic squares lie, for drawing and hit testing.
#include "VexaView.h"

#include "KeyboardGeometry.h"

juce::Rectangle<float> VexaView::keyRect(int pc) const
{
    const auto kb = keyboardArea.toFloat();
    const float w7 = kb.getWidth() / 7.0f;
    if (pc < 0 || pc > 11)
        return {};
    if (isBlackKey(pc))
        return { kb.getX() + static_cast<float>(kBlackAfter[static_cast<size_t>(pc)] + 1) * w7 - 0.29f * w7,
                 kb.getY(), 0.58f * w7, 0.6f * kb.getHeight() };
    return { kb.getX() + static_cast<float>(kWhiteIndex[static_cast<size_t>(pc)]) * w7 + 2.0f, kb.getY(),
             w7 - 4.0f, kb.getHeight() };
}

int VexaView::keyAt(juce::Point<float> p) const
{
    const auto kb = keyboardArea.toFloat();
    if (!kb.contains(p))
        return -1;
    const float w7 = kb.getWidth() / 7.0f;
    const int base = 12 * octave + 12;
    const auto inRange = [base](int pc) { return base + pc <= 127 ? base + pc : -1; };

    // Black keys lie over the whites, so they answer first.
    if (p.y < kb.getY() + 0.6f * kb.getHeight())
        for (int pc : { 1, 3, 6, 8, 10 })
        {
            const float x = keyRect(pc).getX();
            if (p.x >= x && p.x < x + 0.58f * w7)
                return inRange(pc);
        }
    // The whole slot counts, the 2 px margins between the drawn white keys included.
    const int slot = juce::jlimit(0, 6, static_cast<int>((p.x - kb.getX()) / w7));
    for (int pc = 0; pc < 12; ++pc)
        if (kWhiteIndex[static_cast<size_t>(pc)] == slot)
            return inRange(pc);
    return -1;
}

juce::Rectangle<float> VexaView::alternateMarkRect(int pc) const
{
    const auto r = keyRect(pc);
    if (r.isEmpty())
        return {};
    // At the top of the key, on its centre line, which no black key covers.
    return { r.getCentreX() - 9.0f, r.getY() + 1.0f, 18.0f, 13.0f };
}

int VexaView::alternateMarkAt(juce::Point<float> p) const
{
    const auto set = alternates();
    const int base = 12 * octave + 12;
    for (int pc = 0; pc < 12; ++pc)
        if ((set & vexa::pitchClassBit(pc)) != 0 && base + pc >= 0 && base + pc <= 127
            && alternateMarkRect(pc).contains(p))
            return pc;
    return -1;
}

int VexaView::squareAt(juce::Point<float> p) const
{
    for (size_t j = 0; j < kararRects.size(); ++j)
        if (kararRects[j].toFloat().contains(p))
            return static_cast<int>(j);
    return -1;
}
