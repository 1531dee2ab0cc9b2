#pragma once

#include <juce_events/juce_events.h>

#include <functional>

class InstanceRendezvous;

/** The running instance's ear for later launches: reads the requests they leave in the
    rendezvous folder, in the order they came, a few times a second. Requests wait there until
    the relay exists, so a launch made while the instance starts is answered once it is ready. */
class LaunchRelay : private juce::Timer
{
public:
    /** `onLaunch` runs on the message thread for each request and returns whether to go on
        reading; after a quit the rest stay for their launches to take back. */
    LaunchRelay(InstanceRendezvous& rendezvous, std::function<bool(const juce::String&)> onLaunch);
    ~LaunchRelay() override;

    /** Reads what is waiting now (the timer does this too). */
    void readWaiting();

private:
    void timerCallback() override { readWaiting(); }

    InstanceRendezvous& rendezvous;
    std::function<bool(const juce::String&)> onLaunch;
    bool stopped = false;
};
