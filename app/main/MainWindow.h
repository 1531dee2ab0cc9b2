#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class Engine;

/** The one window. Closing it only hides it: the application keeps retuning in the background. */
class MainWindow : public juce::DocumentWindow
{
public:
    explicit MainWindow(Engine& engine);
    void closeButtonPressed() override;
    /** Visible, not minimised, in front. */
    void bringBack();

private:
    JUCE_DECLARE_NON_COPYABLE(MainWindow)
};
