// The cents panel and the status bar.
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

void VexaView::paintEditor(juce::Graphics& g)
{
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
}

void VexaView::paintStatus(juce::Graphics& g)
{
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
}
