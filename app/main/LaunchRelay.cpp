#include "LaunchRelay.h"

LaunchRelay::LaunchRelay(juce::File file, std::function<void(const juce::String&)> callback)
    : requestFile(std::move(file)), onLaunch(std::move(callback))
{
    // A request left while no instance was running is stale.
    requestFile.deleteFile();
    startTimer(200);
}

LaunchRelay::~LaunchRelay() { stopTimer(); }

bool LaunchRelay::needed()
{
#if JUCE_LINUX || JUCE_BSD
    return true;
#else
    return false;
#endif
}

bool LaunchRelay::leaveForRunningInstance(const juce::String& appName, const juce::File& file,
                                          const juce::String& commandLine)
{
    {
        // The lock JUCE takes for the instance that runs.
        juce::InterProcessLock lock("juceAppLock_" + appName);
        if (lock.enter(0))
            return false;
    }
    file.getParentDirectory().createDirectory();
    const auto partial = file.getSiblingFile("." + file.getFileName() + "-partial");
    return partial.replaceWithText(commandLine.isEmpty() ? juce::String(" ") : commandLine)
           && partial.moveFileTo(file);
}

void LaunchRelay::timerCallback()
{
    if (!requestFile.existsAsFile())
        return;
    const auto commandLine = requestFile.loadFileAsString().trim();
    requestFile.deleteFile();
    if (onLaunch)
        onLaunch(commandLine);
}
