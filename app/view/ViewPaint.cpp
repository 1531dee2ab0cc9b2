// A plain rendering of the window: every area drawn simply from the model, the toast and the
// drop overlay; the motion advances the toast and key glows.
#include "VexaView.h"

#include "Texts.h"
#include "ViewLook.h"
#include "core/Makam.h"

namespace
{
// Draws the window straight from the model and advances its time-based state. paintScene lays down
// the background, header and cards, then hands over to the painters of the tonic row, keyboard,
// editor and status bar, while paintOverChildren adds the toast and drop overlay on top. frame is
// the counterpart that writes: it updates glow, ripples, fades and positions from the clock, and
// asks for a repaint that reads them. Painting itself leaves that motion state alone.
const juce::String kDot = juce::String::fromUTF8(" \xC2\xB7 ");

// Draws one line in a rectangle rounded to whole pixels. A text that is too wide is squeezed to no
// less than 85 percent of its width before it is shortened.
void text(juce::Graphics& g, const juce::String& s, juce::Rectangle<float> r, float size, vp::Weight w,
          juce::Colour c, juce::Justification j = juce::Justification::centredLeft)
{
    g.setColour(c);
    g.setFont(vp::font(size, w));
    g.drawFittedText(s, r.toNearestInt(), j, 1, 0.85f);
}
} // namespace

// The size comes from the cache image, not from the component, so backgroundCache must have its
// final size before this runs.
void VexaView::paintBackground(juce::Graphics& g)
{
    const auto b = backgroundCache.getBounds().toFloat();
    g.fillAll(vp::bg);
    // The glow is radial, centred above the top edge and gone at 55 percent of the height. With a
    // height of 800 the centre lies at -160 and the edge at 440, a radius of 600.
    g.setGradientFill(juce::ColourGradient(juce::Colours::white.withAlpha(0.025f), b.getCentreX(), -0.2f * b.getHeight(),
                                           juce::Colours::white.withAlpha(0.0f), b.getCentreX(), 0.55f * b.getHeight(), true));
    g.fillAll();
}

void VexaView::paint(juce::Graphics& g) { paintScene(g); }

// JUCE calls this after the child components have painted, which is why the toast and the overlay
// can cover buttons and text fields.
void VexaView::paintOverChildren(juce::Graphics& g)
{
    paintToast(g);
    if (dragOver)
    {
        g.fillAll(vp::bg.withAlpha(0.86f));
        const auto r = getLocalBounds().toFloat().reduced(24.0f);
        juce::Path outline, dashed;
        outline.addRoundedRectangle(r, 16.0f);
        const float dashes[] = { 8.0f, 6.0f };
        juce::PathStrokeType(1.2f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded)
            .createDashedStroke(dashed, outline, dashes, 2);
        // createDashedStroke returns the outline of the dashes as a shape, so it is filled and not
        // stroked again.
        g.setColour(vp::text.withAlpha(0.4f));
        g.fillPath(dashed);
        text(g, t("dropScl"), r, 20.0f, vp::Weight::semiBold, vp::text, juce::Justification::centred);
    }
}

void VexaView::paintScene(juce::Graphics& g)
{
    if (backgroundCache.isValid())
        g.drawImageAt(backgroundCache, 0, 0);
    else
        g.fillAll(vp::bg);

    // Header: mark, product, tuning title, language and menu.
    const auto h = headerArea.toFloat();
    vp::drawMark(g, { h.getX() - 5.0f, h.getY() + 10.0f, 32.0f, 32.0f }, false);
    text(g, "Qantrel", { h.getX() + 33.0f, h.getY() + 9.0f, 90.0f, 18.0f }, 15.0f, vp::Weight::semiBold, vp::text);
    text(g, "Orlentis Audio", { h.getX() + 33.0f, h.getY() + 27.0f, 90.0f, 15.0f }, 11.0f, vp::Weight::regular, vp::faint);
    g.setColour(vp::line2);
    g.fillRect(h.getX() + 135.0f, h.getCentreY() - 9.0f, 1.0f, 18.0f);
    juce::String subtitle;
    // A Scala scale is described by its number of degrees, the others by their tonic. A makam also
    // gets its family after the dot.
    if (source.kind == 1)
        subtitle = t("sclRoot", juce::String(static_cast<int>(source.degrees.size())));
    else
        subtitle = t("onKarar", pcName(tonic)) + (source.kind == 0 ? kDot + familyName(source.makam) : juce::String());
    const auto title = source.kind == 0 ? makamName(source.makam) : source.kind == 1 ? source.sclName : source.presetName;
    const float tx = h.getX() + 155.0f;
    // The room for both texts ends 24 pixels before the language switch and is never negative.
    const float room = std::max(0.0f, langRects[0].getX() - 24.0f - tx);
    // The title takes at most 60 percent of the room. With 500 pixels a long title gets 300 and
    // the subtitle the remaining 188 after the gap of 12.
    const float tw = std::min(vp::font(20.0f, vp::Weight::semiBold).getStringWidthFloat(title) + 2.0f, 0.6f * room);
    text(g, title, { tx, h.getY(), tw, h.getHeight() }, 20.0f, vp::Weight::semiBold, vp::text);
    text(g, subtitle, { tx + tw + 12.0f, h.getY() + 1.5f, std::max(0.0f, room - tw - 12.0f), h.getHeight() }, 13.0f,
         vp::Weight::regular, vp::muted);
    const auto langTrack = langRects[0].getUnion(langRects[1]);
    g.setColour(vp::line2);
    g.drawRoundedRectangle(langTrack.expanded(2.5f), 8.0f, 1.0f);
    g.setColour(vp::cardHi.brighter(0.12f));
    // Every language value other than "tr" lights the EN half.
    g.fillRoundedRectangle(langRects[language == "tr" ? 1 : 0], 6.0f);
    text(g, "EN", langRects[0], 11.0f, vp::Weight::semiBold, language == "tr" ? vp::faint : vp::text, juce::Justification::centred);
    text(g, "TR", langRects[1], 11.0f, vp::Weight::semiBold, language == "tr" ? vp::text : vp::faint, juce::Justification::centred);
    g.setColour(vp::muted);
    const auto mc = menuRect.getCentre();
    g.fillRoundedRectangle(mc.x - 7.0f, mc.y - 5.0f, 14.0f, 1.5f, 0.75f);
    g.fillRoundedRectangle(mc.x - 7.0f, mc.y - 0.75f, 14.0f, 1.5f, 0.75f);
    g.fillRoundedRectangle(mc.x - 7.0f, mc.y + 3.5f, 9.0f, 1.5f, 0.75f);

    // Browser: tabs and the visible cards.
    const char* tabKeys[] = { "tabTr", "tabAr", "tabMine" };
    for (size_t i = 0; i < 3; ++i)
        text(g, t(tabKeys[i]), tabRects[i], 13.0f, vp::Weight::medium, static_cast<int>(i) == tab ? vp::text : vp::muted,
             juce::Justification::centred);
    // tab is used as an index here and must stay within 0 to 2.
    const auto& current = tabRects[static_cast<size_t>(tab)];
    g.setColour(vp::text);
    g.fillRoundedRectangle(current.getX() + 10.0f, current.getBottom() - 2.0f, std::max(0.0f, current.getWidth() - 20.0f), 1.5f, 0.75f);
    {
        // The saved state confines the clip to the cards, so the rows painted below are not cut
        // off by it.
        juce::Graphics::ScopedSaveState save(g);
        const auto c = cardsArea.toFloat();
        g.reduceClipRegion(cardsArea.expanded(4, 8));
        const auto list = items();
        const int selected = selectedItem();
        for (size_t i = 0; i < list.size(); ++i)
        {
            // Cards stand 144 apart: 136 for the card and 8 for the gap. Card 2 at a scroll of 100
            // starts 188 pixels right of the strip's left edge.
            const float xi = static_cast<float>(i) * 144.0f + c.getX() - scrollShown;
            // Cards more than 8 pixels outside the strip are skipped.
            if (xi + 136.0f <= c.getX() - 8.0f || xi >= c.getRight() + 8.0f)
                continue;
            const juce::Rectangle<float> r{ xi, c.getY(), 136.0f, c.getHeight() };
            const bool sel = static_cast<int>(i) == selected;
            g.setColour(sel ? vp::cardHi : vp::card);
            g.fillRoundedRectangle(r, 12.0f);
            if (sel)
            {
                g.setColour(vp::accent.withAlpha(0.7f));
                g.drawRoundedRectangle(r.reduced(0.5f), 12.0f, 1.0f);
            }
            juce::String cardTitle, cardSub;
            const auto& item = list[i];
            if (item.kind == 0)
            {
                cardTitle = makamName(item.index);
                cardSub = t("onKarar", pcName(vexa::kNames[static_cast<size_t>(item.index)].defaultTonic));
            }
            else if (item.kind == 1)
            {
                cardTitle = source.sclName;
                cardSub = t("sclRoot", juce::String(static_cast<int>(source.degrees.size())));
            }
            else
            {
                const auto& p = presets[static_cast<size_t>(item.index)];
                cardTitle = p.name;
                cardSub = (p.base.isNotEmpty() ? p.base + kDot : juce::String()) + pcName(p.karar);
            }
            text(g, cardTitle, { xi + 12.0f, c.getY() + 9.0f, 112.0f, 19.0f }, 14.0f, vp::Weight::semiBold, vp::text);
            text(g, cardSub, { xi + 12.0f, c.getY() + 28.0f, 112.0f, 15.0f }, 11.0f, vp::Weight::regular,
                 sel ? vp::accentHi : vp::faint);
        }
    }

    paintKarar(g);
    paintKeyboard(g);
    paintEditor(g);
    paintStatus(g);
}

// Advances the motion by one frame; now is in seconds. The timed parts use the elapsed time, so
// their speed does not depend on the frame rate.
void VexaView::frame(double now)
{
    // The first frame counts as no time at all, and a long pause counts as 0.25 seconds, so fades
    // do not leap ahead after a stall. A clock that runs backwards gives zero.
    const double dt = lastFrameTime > 0.0 ? juce::jlimit(0.0, 0.25, now - lastFrameTime) : 0.0;
    lastFrameTime = frameTime = now;
    bool moving = false;
    for (size_t k = 0; k < 128; ++k)
    {
        shownCents[k] = static_cast<float>(offsets[k]);
        // A held key keeps its glow; the decay starts once its count is back to zero.
        if (heldCount[k] == 0 && glow[k] > 0.0f)
        {
            // The glow shrinks by a factor of e every 0.2 seconds. From 1 it reaches 0.01 after
            // about 0.92 seconds and is then set to zero, because a pure decay would never come to
            // rest.
            glow[k] *= static_cast<float>(std::exp(-dt / 0.2));
            if (glow[k] < 0.01f)
                glow[k] = 0.0f;
            moving = true;
        }
    }
    // The 0.45 seconds match the lifetime paintKeyboard uses, so a ring has faded out completely
    // by the time it is removed.
    ripples.erase(std::remove_if(ripples.begin(), ripples.end(), [now](const Ripple& r) { return now - r.time > 0.45; }),
                  ripples.end());
    scrollShown = scrollTarget;
    tabFade = 1.0f;
    if (octaveFade < 1.0f)
    {
        // The octave slide lasts 0.26 seconds: a frame of 0.026 seconds adds a tenth.
        octaveFade = std::min(1.0f, octaveFade + static_cast<float>(dt / 0.26));
        moving = true;
    }
    // The lower half's places jump to their targets until they get springs of their own.
    bubbleX = static_cast<float>(kararRects[static_cast<size_t>(tonic)].getX() + kararRects[static_cast<size_t>(tonic)].getWidth() / 2);
    const size_t mode = outputMode == "auto" ? 0 : outputMode == "mts" ? 1 : 2;
    if (modeRects[mode].getWidth() > 0.0f)
    {
        modeThumbX = modeRects[mode].getX();
        modeThumbWidth = modeRects[mode].getWidth();
    }
    for (size_t j = 0; j < 12; ++j)
    {
        // Tonic squares do not light up while a Scala scale is the source.
        squareHover[j] = hoverSquare == static_cast<int>(j) && source.kind != 1 ? 1.0f : 0.0f;
        // hoverKey counts over the whole keyboard, so it is compared with the shown octave's keys.
        // In octave 4 the first key is 60, and a hover on 64 lights entry 4.
        keyHover[j] = hoverKey == octave * 12 + 12 + static_cast<int>(j) ? 1.0f : 0.0f;
    }
    // Repaint while anything moves, plus once more so the last state (a toast gone) shows.
    const bool was = animating;
    // Ripples and the toast change with time alone, so they count as motion even when no glow or
    // fade is moving.
    animating = moving || !ripples.empty() || now - toastTime < kToastSeconds;
    if (animating || was)
        repaint();
}

