#pragma once

#include <juce_gui_extra/juce_gui_extra.h>

#include <functional>

/** The menu-bar icon: a click shows the window, a context click offers Show and Quit in the
    language the user chose in the window. */
class Tray : public juce::SystemTrayIconComponent
{
public:
    Tray(std::function<void()> onShow, std::function<void()> onQuit, juce::PropertiesFile* settings);
    ~Tray() override;

    void mouseDown(const juce::MouseEvent& e) override;

    /** The 32 x 32 icon: the product mark on its background square. */
    static juce::Image iconImage();
    /** True when the saved view state asks for Turkish; English for anything else. */
    static bool turkish(juce::PropertiesFile* settings);
    /** The context menu's two entries, in the saved language. */
    static juce::StringArray menuTexts(juce::PropertiesFile* settings);

private:
    std::function<void()> onShow;
    std::function<void()> onQuit;
    juce::PropertiesFile* settings;

    JUCE_DECLARE_NON_COPYABLE(Tray)
};
