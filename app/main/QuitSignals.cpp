#include "QuitSignals.h"

#include <juce_events/juce_events.h>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace
{
volatile std::sig_atomic_t signalPipe = -1;
struct sigaction earlierTerm{}, earlierHangUp{};


extern "C" void onQuitSignal(int)
{
    const int saved = errno;
    const char byte = 1;
    if (signalPipe >= 0)
    {
        [[maybe_unused]] const auto n = ::write(signalPipe, &byte, 1);
    }
    errno = saved;
}

bool closeOnExec(int fd) { return ::fcntl(fd, F_SETFD, FD_CLOEXEC) == 0; }
} // namespace

QuitSignals::QuitSignals(std::function<void()> callback) : onQuit(std::move(callback))
{
    int fds[2];
    if (signalPipe >= 0 || ::pipe(fds) != 0)
        return;
    pipeRead = fds[0];
    pipeWrite = fds[1];
    closeOnExec(pipeRead);
    closeOnExec(pipeWrite);
    // A full pipe already holds a quit: the handler must never block.
    ::fcntl(pipeWrite, F_SETFL, ::fcntl(pipeWrite, F_GETFL) | O_NONBLOCK);
    signalPipe = pipeWrite;

    waiter = std::thread([this] { wait(); });

    struct sigaction action{};
    action.sa_handler = onQuitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    installed = ::sigaction(SIGTERM, &action, &earlierTerm) == 0 && ::sigaction(SIGHUP, &action, &earlierHangUp) == 0;
}

QuitSignals::~QuitSignals()
{
    if (pipeWrite < 0)
        return;
    if (installed)
    {
        ::sigaction(SIGTERM, &earlierTerm, nullptr);
        ::sigaction(SIGHUP, &earlierHangUp, nullptr);
    }
    signalPipe = -1;
    // The waiting thread reads the end of the pipe once its writing end is closed.
    ::close(pipeWrite);
    if (waiter.joinable())
        waiter.join();
    ::close(pipeRead);
}

void QuitSignals::wait()
{
    for (;;)
    {
        char byte = 0;
        const auto n = ::read(pipeRead, &byte, 1);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        // The callback may run after this object has gone; it is only told to quit then if
        // the message loop still runs, which is what a quit needs anyway.
        juce::MessageManager::callAsync(onQuit);
    }
}
