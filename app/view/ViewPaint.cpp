// A plain rendering of the window: every area drawn simply from the model, the toast and the
// drop overlay; the motion advances the toast and key glows.
#include "VexaView.h"

#include "Texts.h"
#include "ViewLook.h"
#include "core/Makam.h"

namespace
{
const juce::String kDot = juce::String::fromUTF8(" \xC2\xB7 ");

void text(juce::Graphics& g, const juce::String& s, juce::Rectangle<float> r, float size, vp::Weight w,
          juce::Colour c, juce::Justification j = juce::Justification::centredLeft)
{
    g.setColour(c);
    g.setFont(vp::font(size, w));
    g.drawFittedText(s, r.toNearestInt(), j, 1, 0.85f);
}

bool isBlack(int pc) { return pc == 1 || pc == 3 || pc == 6 || pc == 8 || pc == 10; }
} // namespace

void VexaView::paintBackground(juce::Graphics& g)
{
    const auto b = backgroundCache.getBounds().toFloat();
    g.fillAll(vp::bg);
    g.setGradientFill(juce::ColourGradient(juce::Colours::white.withAlpha(0.025f), b.getCentreX(), -0.2f * b.getHeight(),
                                           juce::Colours::white.withAlpha(0.0f), b.getCentreX(), 0.55f * b.getHeight(), true));
    g.fillAll();
}

void VexaView::paint(juce::Graphics& g)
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
    if (source.kind == 1)
        subtitle = t("sclRoot", juce::String(static_cast<int>(source.degrees.size())));
    else
        subtitle = t("onKarar", pcName(tonic)) + (source.kind == 0 ? kDot + familyName(source.makam) : juce::String());
    const auto title = source.kind == 0 ? makamName(source.makam) : source.kind == 1 ? source.sclName : source.presetName;
    const float tx = h.getX() + 155.0f;
    const float room = std::max(0.0f, langRects[0].getX() - 24.0f - tx);
    const float tw = std::min(vp::font(20.0f, vp::Weight::semiBold).getStringWidthFloat(title) + 2.0f, 0.6f * room);
    text(g, title, { tx, h.getY(), tw, h.getHeight() }, 20.0f, vp::Weight::semiBold, vp::text);
    text(g, subtitle, { tx + tw + 12.0f, h.getY() + 1.5f, std::max(0.0f, room - tw - 12.0f), h.getHeight() }, 13.0f,
         vp::Weight::regular, vp::muted);
    const auto langTrack = langRects[0].getUnion(langRects[1]);
    g.setColour(vp::line2);
    g.drawRoundedRectangle(langTrack.expanded(2.5f), 8.0f, 1.0f);
    g.setColour(vp::cardHi.brighter(0.12f));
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
    const auto& current = tabRects[static_cast<size_t>(tab)];
    g.setColour(vp::text);
    g.fillRoundedRectangle(current.getX() + 10.0f, current.getBottom() - 2.0f, std::max(0.0f, current.getWidth() - 20.0f), 1.5f, 0.75f);
    {
        juce::Graphics::ScopedSaveState save(g);
        const auto c = cardsArea.toFloat();
        g.reduceClipRegion(cardsArea.expanded(4, 8));
        const auto list = items();
        const int selected = selectedItem();
        for (size_t i = 0; i < list.size(); ++i)
        {
            const float xi = static_cast<float>(i) * 144.0f + c.getX() - scrollShown;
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

    // Tonic row.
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

    // Octave row and the one-octave keyboard.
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

    // Cents panel.
    const auto E = editorArea.toFloat();
    g.setColour(vp::card);
    g.fillRoundedRectangle(E, 16.0f);
    const double value = offsets[static_cast<size_t>(selectedKey)];
    const float ix = E.getX() + 18.0f, iw = std::max(0.0f, E.getWidth() - 36.0f);
    const auto name = pcName(selectedKey % 12).upToFirstOccurrenceOf(juce::String::fromUTF8("\xE2\x99\xAF"), false, false);
    text(g, name + (isBlack(selectedKey % 12) ? juce::String::fromUTF8("\xE2\x99\xAF") : juce::String()),
         { ix, E.getY() + 14.0f, iw * 0.5f, 38.0f }, 28.0f, vp::Weight::semiBold, vp::text);
    text(g, sharp(vexa::kLetters[static_cast<size_t>(selectedKey % 12)]) + juce::String(selectedKey / 12 - 1),
         { ix + iw * 0.5f, E.getY() + 14.0f, iw * 0.5f, 38.0f }, 12.0f, vp::Weight::mono, vp::faint, juce::Justification::centredRight);
    text(g, fmt2(value) + juce::String::fromUTF8(" \xC2\xA2"), { ix, E.getY() + 52.0f, iw, 28.0f }, 21.0f, vp::Weight::mono,
         std::abs(value) > 0.005 ? vp::accentHi : vp::text);
    auto hz = juce::String(vexa::keyFrequencyHz(offsets, selectedKey), 2);
    text(g, (language == "tr" ? hz.replaceCharacter('.', ',') : hz) + " Hz", { ix, E.getY() + 52.0f, iw, 28.0f }, 11.5f, vp::Weight::mono,
         vp::faint, juce::Justification::centredRight);
    text(g, t("cents"), centsEditor.getBounds().toFloat().withX(static_cast<float>(centsEditor.getRight() + 8)).withWidth(40.0f), 12.0f,
         vp::Weight::regular, vp::muted);

    // Status bar: input, port and output mode.
    const auto S = statusArea.toFloat();
    g.setColour(vp::line);
    g.fillRect(S.getX() + 20.0f, S.getY(), std::max(0.0f, S.getWidth() - 40.0f), 1.0f);
    const auto I = S.reduced(20.0f, 10.0f);
    const int selectedInput = inputBox.getSelectedItemIndex();
    const bool inputOn = selectedInput >= 0 && selectedInput < inputIds.size() && inputIds[selectedInput].isNotEmpty();
    g.setColour(inputOn ? vp::ok : vp::faint.withAlpha(0.6f));
    g.fillEllipse(I.getX(), I.getCentreY() - 3.0f, 6.0f, 6.0f);
    text(g, t("midiIn"), { I.getX() + 13.0f, I.getY(), std::max(0.0f, static_cast<float>(inputBox.getX()) - I.getX() - 13.0f), I.getHeight() },
         12.0f, vp::Weight::medium, vp::muted);
    const bool portError = portStatus != "ok" && portStatus != "unknown";
    const juce::String modeLabels[] = { outputMode == "auto" && !portError ? t("auto") + kDot + (activeMode == "mpe" ? "MPE" : "MTS-ESP")
                                                                           : t("auto"),
                                        "MTS-ESP", "MPE" };
    float right = I.getRight() - 3.0f;
    for (int i = 2; i >= 0; --i)
    {
        const float w = vp::font(12.0f, vp::Weight::medium).getStringWidthFloat(modeLabels[i]) + 22.0f;
        modeRects[static_cast<size_t>(i)] = { right - w, I.getCentreY() - 12.0f, w, 24.0f };
        right -= w;
    }
    const auto track = modeRects[0].getUnion(modeRects[2]);
    g.setColour(vp::line2);
    g.drawRoundedRectangle(track.expanded(2.5f), 8.0f, 1.0f);
    const int modeIndex = outputMode == "auto" ? 0 : outputMode == "mts" ? 1 : 2;
    g.setColour(vp::cardHi.brighter(0.12f));
    g.fillRoundedRectangle(modeRects[static_cast<size_t>(modeIndex)], 6.0f);
    for (size_t i = 0; i < 3; ++i)
        text(g, modeLabels[i], modeRects[i], 12.0f, vp::Weight::medium, static_cast<int>(i) == modeIndex ? vp::text : vp::faint,
             juce::Justification::centred);
    mtsBadgeRect = {};
    const float dotX = std::min(static_cast<float>(inputBox.getRight()) + 18.0f, track.getX() - 16.0f);
    g.setColour(portStatus == "ok" ? vp::ok : portError ? vp::err : vp::faint.withAlpha(0.6f));
    g.fillEllipse(dotX, I.getCentreY() - 3.0f, 6.0f, 6.0f);
    const float roomPort = std::max(0.0f, track.getX() - 16.0f - dotX);
    const float nw = std::min(vp::font(12.0f, vp::Weight::medium).getStringWidthFloat(portName), roomPort - 13.0f);
    text(g, portName, { dotX + 13.0f, I.getY(), std::max(0.0f, nw + 4.0f), I.getHeight() }, 12.0f, vp::Weight::medium, vp::text);
    portTextRect = { dotX + 13.0f + nw + 8.0f, I.getY() - 2.0f, std::max(0.0f, roomPort - nw - 21.0f), I.getHeight() + 4.0f };
    const auto state = portStatus == "ok" ? t("ready") : portStatus == "unknown" ? t("waiting") : t("portError", portName);
    text(g, state, portTextRect, 12.0f, vp::Weight::regular, portStatus == "ok" ? vp::ok : portError ? vp::err : vp::faint);

    // Toast.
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

    if (dragOver)
    {
        g.fillAll(vp::bg.withAlpha(0.86f));
        const auto r = getLocalBounds().toFloat().reduced(24.0f);
        juce::Path outline, dashed;
        outline.addRoundedRectangle(r, 16.0f);
        const float dashes[] = { 8.0f, 6.0f };
        juce::PathStrokeType(1.2f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded)
            .createDashedStroke(dashed, outline, dashes, 2);
        g.setColour(vp::text.withAlpha(0.4f));
        g.fillPath(dashed);
        text(g, t("dropScl"), r, 20.0f, vp::Weight::semiBold, vp::text, juce::Justification::centred);
    }
}

void VexaView::frame(double now)
{
    const double dt = lastFrameTime > 0.0 ? juce::jlimit(0.0, 0.25, now - lastFrameTime) : 0.0;
    lastFrameTime = frameTime = now;
    bool moving = false;
    for (size_t k = 0; k < 128; ++k)
    {
        shownCents[k] = static_cast<float>(offsets[k]);
        if (heldCount[k] == 0 && glow[k] > 0.0f)
        {
            glow[k] *= static_cast<float>(std::exp(-dt / 0.2));
            if (glow[k] < 0.01f)
                glow[k] = 0.0f;
            moving = true;
        }
    }
    ripples.erase(std::remove_if(ripples.begin(), ripples.end(), [now](const Ripple& r) { return now - r.time > 0.45; }),
                  ripples.end());
    scrollShown = scrollTarget;
    tabFade = 1.0f;
    octaveFade = 1.0f;
    // Repaint while anything moves, plus once more so the last state (a toast gone) shows.
    const bool was = animating;
    animating = moving || !ripples.empty() || now - toastTime < kToastSeconds;
    if (animating || was)
        repaint();
}

void VexaView::toast(const juce::String& message, bool isError)
{
    toastText = message;
    toastError = isError;
    // Frames stop while nothing moves, so the latest frame time may be stale: take the clock.
    frameTime = std::max(frameTime, juce::Time::getMillisecondCounterHiRes() / 1000.0);
    toastTime = frameTime;
    animating = true;
    startTimer(kTimerMs);
    repaint();
}

juce::String VexaView::getTooltip()
{
    const auto p = getMouseXYRelative().toFloat();
    if (mtsBadgeRect.contains(p))
        return mtsStatus == "master" ? t("mtsClients", juce::String(mtsClientCount))
                                     : mtsStatus == "other-master" ? t("mtsOther") : t("mtsNone");
    const char* modeTips[] = { "modeAutoTip", "modeMtsTip", "modeMpeTip" };
    for (size_t i = 0; i < 3; ++i)
        if (modeRects[i].contains(p))
            return t(modeTips[i]);
    if (langRects[0].contains(p) || langRects[1].contains(p))
        return t("langTip");
    if (menuRect.contains(p))
        return t("menuTip");
    if (portStatus == "error" && portTextRect.contains(p))
        return t("portErrorTip", portName);
    return {};
}
