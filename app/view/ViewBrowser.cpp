// The card browser's model: the cards of each tab, the selected card and the scroll to it.
#include "VexaView.h"

#include "core/Makam.h"

namespace
{
constexpr float kCardPitch = 144.0f;
constexpr float kCardWidth = 136.0f;
} // namespace

std::vector<VexaView::Item> VexaView::items() const
{
    std::vector<Item> out;
    if (tab == 2)
    {
        if (!source.degrees.empty())
            out.push_back({ 1, 0 });
        for (size_t i = 0; i < presets.size(); ++i)
            out.push_back({ 2, static_cast<int>(i) });
    }
    else
    {
        for (int i = 0; i < vexa::kMakamCount; ++i)
            if (vexa::isArabic(i) == (tab == 1))
                out.push_back({ 0, i });
    }
    return out;
}

int VexaView::selectedItem() const
{
    const auto list = items();
    for (size_t i = 0; i < list.size(); ++i)
    {
        const auto& item = list[i];
        if (item.kind != source.kind)
            continue;
        if ((item.kind == 0 && item.index == source.makam) || item.kind == 1
            || (item.kind == 2 && presets[static_cast<size_t>(item.index)].file == source.presetFile))
            return static_cast<int>(i);
    }
    return -1;
}

float VexaView::maxScroll() const
{
    const auto n = static_cast<float>(items().size());
    return std::max(0.0f, n * kCardPitch - 8.0f - static_cast<float>(cardsArea.getWidth()));
}

void VexaView::scrollToSelection()
{
    if (const int s = selectedItem(); s >= 0)
    {
        const float x = static_cast<float>(s) * kCardPitch;
        const float vw = static_cast<float>(cardsArea.getWidth());
        float target = x < scrollTarget + 30.0f ? x - 30.0f : scrollTarget;
        if (x + kCardWidth > target + vw - 30.0f)
            target = x + kCardWidth - vw + 30.0f;
        scrollTarget = target;
    }
    scrollTarget = juce::jlimit(0.0f, std::max(0.0f, maxScroll()), scrollTarget);
    animating = true;
    startTimer(kTimerMs);
}

void VexaView::showTab(int t)
{
    if (t > 1)
        scanPresets();
    t = juce::jlimit(0, 2, t);
    if (t == tab)
        return;
    tab = t;
    tabFade = 0.0f;
    scrollShown = scrollTarget = 0.0f;
    selectionX = -1.0f;
    hoverCard = -1;
    scrollToSelection();
    scrollShown = scrollTarget;
    repaint();
}

int VexaView::cardAt(juce::Point<float> p) const
{
    if (!cardsArea.toFloat().contains(p))
        return -1;
    for (const auto& arrow : arrowRects)
        if (!arrow.isEmpty() && arrow.contains(p))
            return -1;
    const auto n = items().size();
    for (size_t i = 0; i < n; ++i)
    {
        const float x = static_cast<float>(i) * kCardPitch + static_cast<float>(cardsArea.getX()) - scrollShown;
        if (p.x >= x && p.x < x + kCardWidth)
            return static_cast<int>(i);
    }
    return -1;
}

juce::Rectangle<float> VexaView::deleteRect(int i) const
{
    const float right = static_cast<float>(i) * kCardPitch + static_cast<float>(cardsArea.getX()) - scrollShown + kCardWidth;
    return { right - 25.0f, static_cast<float>(cardsArea.getY()) + 5.0f, 20.0f, 20.0f };
}
