#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class Engine;
class LaunchRelay;
class MainWindow;
class Tray;

/** The application: settings file, Engine, window, menu-bar icon and the optional self-test,
    created and destroyed in a fixed order. */
class VexaApp : public juce::JUCEApplication, private juce::Timer
{
public:
    VexaApp();
    ~VexaApp() override;

    const juce::String getApplicationName() override { return "Qantrel"; }
    const juce::String getApplicationVersion() override { return "1.0.0"; }
    bool moreThanOneInstanceAllowed() override;

    void initialise(const juce::String& commandLine) override;
    void shutdown() override;
    void anotherInstanceStarted(const juce::String& commandLine) override;
    void systemRequestedQuit() override;

    /** The settings file's options: per user, "Orlentis Audio/Qantrel.settings". */
    static juce::PropertiesFile::Options settingsOptions();

    /** Where a second launch leaves its command line on platforms where JUCE does not forward it. */
    static juce::File launchRequestFile();

private:
    void showWindow();
    void startSelftest();
    void timerCallback() override;

    std::unique_ptr<juce::PropertiesFile> settings;
    std::unique_ptr<Engine> engine;
    std::unique_ptr<MainWindow> mainWindow;
    std::unique_ptr<Tray> tray;
    std::unique_ptr<LaunchRelay> launchRelay;
    int selfTestSeconds = 0;
    int lastTestTick = 0;
    juce::uint32 selfTestStart = 0;
};
