#pragma once

#include <juce_events/juce_events.h>

#include <functional>

/** Hands a second launch's command line to the running instance where JUCE does not.
    JUCE forwards it on macOS and Windows; on Linux it only detects the running instance, so
    there the second launch leaves its command line in a file beside the settings, which the
    running instance picks up a few times a second. */
class LaunchRelay : private juce::Timer
{
public:
    /** The running instance's side: calls `onLaunch` on the message thread for each request. */
    LaunchRelay(juce::File requestFile, std::function<void(const juce::String&)> onLaunch);
    ~LaunchRelay() override;

    /** True where JUCE itself does not forward launches. */
    static bool needed();

    /** The second launch's side: when another instance holds `appName`'s lock, leaves
        `commandLine` for it (written whole, then renamed into place) and returns true. */
    static bool leaveForRunningInstance(const juce::String& appName, const juce::File& requestFile,
                                        const juce::String& commandLine);

private:
    void timerCallback() override;

    juce::File requestFile;
    std::function<void(const juce::String&)> onLaunch;
};
