#include "Tray.h"

#include "app/view/StoredJson.h"
#include "lookandfeel/Marks.h"

Tray::Tray(std::function<void()> show, std::function<void()> quit, juce::PropertiesFile* s)
    : onShow(std::move(show)), onQuit(std::move(quit)), settings(s)
{
    const auto icon = iconImage();
    setIconImage(icon, icon);
    setIconTooltip("Qantrel");
}

Tray::~Tray() = default;

juce::Image Tray::iconImage()
{
    juce::Image image(juce::Image::ARGB, 32, 32, true);
    juce::Graphics g(image);
    vp::drawMark(g, image.getBounds().toFloat(), true);
    return image;
}

bool Tray::turkish(juce::PropertiesFile* s)
{
    if (s == nullptr)
        return false;
    const auto state = vexa::parseStoredJson(s->getValue("uiState"));
    return state.getProperty("lang", "en").toString() == "tr";
}

juce::StringArray Tray::menuTexts(juce::PropertiesFile* s)
{
    if (turkish(s))
        return { juce::String::fromUTF8("Göster"), juce::String::fromUTF8("Çıkış") };
    return { "Show", "Quit" };
}

void Tray::mouseDown(const juce::MouseEvent& e)
{
    if (!e.mods.isPopupMenu())
    {
        if (onShow)
            onShow();
        return;
    }
    juce::Process::makeForegroundProcess();
    const auto texts = menuTexts(settings);
    juce::PopupMenu menu;
    menu.addItem(texts[0], [show = onShow] { if (show) show(); });
    menu.addSeparator();
    menu.addItem(texts[1], [quit = onQuit] { if (quit) quit(); });
    menu.showMenuAsync(juce::PopupMenu::Options());
}
