// The window's layout: every area and child bound, recomputed on each resize.
#include "VexaView.h"

#include "ViewLook.h"

namespace
{
int textWidth(const juce::Font& font, const juce::String& text)
{
    return juce::roundToInt(std::ceil(font.getStringWidthFloat(text)));
}

/** Takes up to n pixels from the top of r, never more than it has. */
juce::Rectangle<int> takeTop(juce::Rectangle<int>& r, int n) { return r.removeFromTop(std::min(n, r.getHeight())); }
juce::Rectangle<int> takeRight(juce::Rectangle<int>& r, int n) { return r.removeFromRight(std::min(n, r.getWidth())); }
juce::Rectangle<int> takeLeft(juce::Rectangle<int>& r, int n) { return r.removeFromLeft(std::min(n, r.getWidth())); }
} // namespace

void VexaView::resized()
{
    const auto bounds = getLocalBounds();
    const int x = bounds.getX(), W = bounds.getWidth(), H = bounds.getHeight();

    auto body = bounds;
    statusArea = body.removeFromBottom(std::min(50, body.getHeight()));
    const int bx = x + std::min(20, W), bw = std::max(0, W - 40);
    body = { bx, body.getY(), bw, body.getHeight() };

    headerArea = takeTop(body, 52);
    browserArea = takeTop(body, 96);
    takeTop(body, 10);
    kararArea = takeTop(body, 34);
    takeTop(body, 8);
    body.removeFromBottom(std::min(12, body.getHeight()));
    const auto lower = body;

    // Header: menu button at the right end, the language switch left of it.
    {
        auto h = headerArea;
        const auto menuSlot = takeRight(h, 32);
        menuRect = juce::Rectangle<float>(32.0f, 32.0f).withCentre(menuSlot.toFloat().getCentre()).translated(6.0f, 0.0f);
        takeRight(h, 10);
        const auto langSlot = takeRight(h, 72);
        const auto lang = juce::Rectangle<float>(static_cast<float>(langSlot.getX()) + (static_cast<float>(langSlot.getWidth()) - 72.0f) / 2.0f,
                                                 static_cast<float>(headerArea.getY()) + (52.0f - 24.0f) / 2.0f, 72.0f, 24.0f);
        langRects[0] = lang.withWidth(36.0f);
        langRects[1] = lang.withTrimmedLeft(36.0f);
    }

    // Browser: tab row, then the card strip.
    auto browser = browserArea;
    const auto tabRow = takeTop(browser, 28);
    takeTop(browser, 8);
    cardsArea = browser;
    {
        const auto font = vp::font(13.0f, vp::Weight::medium);
        float tx = static_cast<float>(bx) - 10.0f;
        const char* keys[] = { "tabTr", "tabAr", "tabMine" };
        for (size_t i = 0; i < 3; ++i)
        {
            const float w = static_cast<float>(textWidth(font, t(keys[i])) + 20);
            tabRects[i] = { tx, static_cast<float>(tabRow.getY()), w, 28.0f };
            tx += w + 6.0f;
        }
        auto span = juce::Rectangle<int>(bx, tabRow.getY(), bw + 8, tabRow.getHeight());
        auto place = [&](juce::TextButton& b) {
            const int w = std::min(span.getWidth(), textWidth(font, b.getButtonText()) + 26);
            b.setBounds(span.removeFromRight(w).withHeight(28));
            takeRight(span, 2);
        };
        place(saveButton);
        place(exportButton);
        place(loadButton);
        presetNameEditor.setBounds(loadButton.getX(), tabRow.getY(), std::max(0, bx + bw - loadButton.getX()), 28);
    }

    // Tonic squares.
    {
        const int s = std::max(0, std::min(28, (std::max(0, kararArea.getWidth() - 66) - 52) / 12));
        for (int i = 0; i < 12; ++i)
            kararRects[static_cast<size_t>(i)] = { kararArea.getX() + 66 + i * (s + 4),
                                                   kararArea.getY() + kararArea.getHeight() / 2 - s / 2, s, s };
    }

    // Lower area: keyboard on the left, cents panel on the right.
    {
        const int ly = lower.getY(), lh = lower.getHeight();
        const int E = std::min(bw, W < 750 ? 220 : std::min(330, W / 3) - 30);
        editorArea = { bx + bw - E, ly, E, lh };
        const int LW = bw - E - std::min(20, bw - E);
        octaveArea = { bx, ly, LW, std::min(32, lh) };
        keyboardArea = { bx + 6, ly + 46, std::max(12, LW) - 12, std::max(0, lh - 40 - 12) };

        auto oct = octaveArea;
        const auto downSlot = takeLeft(oct, 28);
        takeLeft(oct, 96);
        const auto upSlot = takeLeft(oct, 28);
        octaveDownButton.setBounds(juce::Rectangle<int>(28, 28).withCentre(downSlot.getCentre()).withX(downSlot.getX()));
        octaveUpButton.setBounds(juce::Rectangle<int>(28, 28).withCentre(upSlot.getCentre()).withX(upSlot.getX()));

        auto inner = juce::Rectangle<int>(editorArea.getX() + 18, ly + 16, std::max(0, E - 36), std::max(0, lh - 32));
        const int iw = inner.getWidth();
        takeTop(inner, 118);
        auto stepRow = takeTop(inner, 32);
        const int half = std::max(0, std::min(iw, (iw - 8) / 2));
        stepDownButton.setBounds(takeLeft(stepRow, half));
        takeLeft(stepRow, 8);
        stepUpButton.setBounds(stepRow);
        takeTop(inner, 8);
        const auto centsRow = takeTop(inner, 32);
        centsEditor.setBounds(centsRow.withWidth(std::max(0, iw - 42)));
        takeTop(inner, 8);
        const auto toggleRow = takeTop(inner, 28);
        const int cw = std::min(iw, textWidth(vp::font(13.0f, vp::Weight::medium), resetButton.getButtonText()) + 24);
        resetButton.setBounds(toggleRow.getRight() - cw + 8, toggleRow.getY(), cw, toggleRow.getHeight());
        allOctavesToggle.setBounds(toggleRow.getX(), toggleRow.getY(), std::max(0, iw - cw - std::min(8, iw - cw)), toggleRow.getHeight());
    }

    // Status bar: the MIDI input list after its label.
    {
        const auto inner = statusArea.reduced(20, 10);
        const int iw = std::max(0, inner.getWidth());
        const int label = std::min(iw, textWidth(vp::font(12.0f, vp::Weight::medium), t("midiIn")) + 24);
        const int cb = W < 720 ? 160 : std::min(230, 2 * W / 9);
        inputBox.setBounds(inner.getX() + label + (std::min(iw - label, cb) - cb) / 2,
                           inner.getY() + (30 - 28) / 2, cb, 28);
    }

    if (backgroundCache.getWidth() != std::max(1, W) || backgroundCache.getHeight() != std::max(1, H))
    {
        backgroundCache = juce::Image(juce::Image::RGB, std::max(1, W), std::max(1, H), false);
        juce::Graphics g(backgroundCache);
        paintBackground(g);
    }

    underlineX = -1.0f;
    underlineSpeed = 0.0f;
    selectionX = -1.0f;
    selectionSpeed = 0.0f;
    bubbleX = -1.0f;
    bubbleSpeed = 0.0f;
    scrollTarget = juce::jlimit(0.0f, std::max(0.0f, maxScroll()), scrollTarget);
    scrollShown = scrollTarget;
}
