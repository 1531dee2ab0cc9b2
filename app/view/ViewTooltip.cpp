// The tooltip of the painted parts of the window.
#include "VexaView.h"

juce::String VexaView::getTooltip()
{
    // The position is asked for at the moment of the call and is relative to this component, the
    // same space as the painted rectangles.
    const auto p = getMouseXYRelative().toFloat();
    if (mtsBadgeRect.contains(p))
        return mtsStatus == "master" ? t("mtsClients", juce::String(mtsClientCount))
                                     : mtsStatus == "other-master" ? t("mtsOther") : t("mtsNone");
    const char* modeTips[] = { "modeAutoTip", "modeMtsTip", "modeMpeTip" };
    // The tips pair with modeRects by index, so both must keep the same order.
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
