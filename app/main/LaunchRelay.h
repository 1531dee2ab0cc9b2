#pragma once

#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>
#include <thread>

class InstanceRendezvous;

/** The running instance's ear for later launches: reads the requests they leave in the
    rendezvous folder, in the order they came. It sleeps on the rendezvous' doorbell, so an idle
    instance wakes for nothing; where no doorbell can be made it looks a few times a second.
    Requests wait there until the relay exists, so a launch made while the instance starts is
    answered once it is ready. */
class LaunchRelay : private juce::Timer, private juce::AsyncUpdater
{
public:
    /** `onLaunch` runs on the message thread for each request and returns whether to go on
        reading; after a quit the rest stay for their launches to take back. */
    LaunchRelay(InstanceRendezvous& rendezvous, std::function<bool(const juce::String&)> onLaunch);
    ~LaunchRelay() override;

    /** Reads what is waiting now (a ring of the doorbell, or the timer, does this too). */
    void readWaiting();

    /** Whether the relay sleeps on the doorbell rather than looking on a timer. */
    bool listensToDoorbell() const { return listener.joinable(); }

private:
    void timerCallback() override { readWaiting(); }
    void handleAsyncUpdate() override
    {
        if (doorbellBroke && !isTimerRunning())
            startTimer(250);
        readWaiting();
    }
    void listen(int bell);

    InstanceRendezvous& rendezvous;
    std::function<bool(const juce::String&)> onLaunch;
    bool stopped = false;
    int wake[2] = { -1, -1 }; // written to end the listener
    std::atomic<bool> doorbellBroke{ false };
    std::thread listener;
};
