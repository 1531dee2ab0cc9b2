#include "LaunchRelay.h"

#include "InstanceRendezvous.h"

LaunchRelay::LaunchRelay(InstanceRendezvous& r, std::function<bool(const juce::String&)> callback)
    : rendezvous(r), onLaunch(std::move(callback))
{
    startTimer(250);
}

LaunchRelay::~LaunchRelay() { stopTimer(); }

void LaunchRelay::readWaiting()
{
    std::string line;
    while (!stopped && rendezvous.takeNext(line))
    {
        if (onLaunch && !onLaunch(juce::String::fromUTF8(line.data(), static_cast<int>(line.size())).trim()))
        {
            stopped = true;
            stopTimer();
        }
    }
}
