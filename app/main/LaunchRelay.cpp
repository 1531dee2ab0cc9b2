#include "LaunchRelay.h"

#include "InstanceRendezvous.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

LaunchRelay::LaunchRelay(InstanceRendezvous& r, std::function<bool(const juce::String&)> callback)
    : rendezvous(r), onLaunch(std::move(callback))
{
    const int bell = rendezvous.openDoorbell();
    if (bell >= 0 && ::pipe(wake) == 0)
    {
        for (int fd : wake)
            ::fcntl(fd, F_SETFD, FD_CLOEXEC);
        listener = std::thread([this, bell] { listen(bell); });
    }
    else
    {
        startTimer(250);
    }
    // What came before the relay existed.
    triggerAsyncUpdate();
}

LaunchRelay::~LaunchRelay()
{
    stopTimer();
    if (listener.joinable())
    {
        const char stop = 0;
        [[maybe_unused]] const auto written = ::write(wake[1], &stop, 1);
        listener.join();
    }
    for (int fd : wake)
        if (fd >= 0)
            ::close(fd);
    cancelPendingUpdate();
}

void LaunchRelay::listen(int bell)
{
    for (;;)
    {
        pollfd fds[2] = { { bell, POLLIN, 0 }, { wake[0], POLLIN, 0 } };
        const int n = ::poll(fds, 2, -1);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 || fds[1].revents != 0)
            return;
        if ((fds[0].revents & POLLIN) != 0)
        {
            rendezvous.quietDoorbell();
            triggerAsyncUpdate();
        }
        else if (fds[0].revents != 0)
        {
            // The doorbell broke: nothing more will ring, so the message thread looks instead.
            doorbellBroke = true;
            triggerAsyncUpdate();
            return;
        }
    }
}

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
