#pragma once

#include <functional>
#include <thread>

/** Turns SIGTERM and SIGHUP (logout, `kill`, a service manager) into a call on the message
    thread, so that they end the program through its ordinary quit: notes off, state saved.
    The handler only writes a byte into a pipe; a thread waiting on the pipe posts the call.
    POSIX only; one at a time. */
class QuitSignals
{
public:
    explicit QuitSignals(std::function<void()> onQuit);
    ~QuitSignals(); // puts the earlier handlers back

    QuitSignals(const QuitSignals&) = delete;
    QuitSignals& operator=(const QuitSignals&) = delete;

    /** True when the handlers are installed. */
    bool active() const { return installed; }

private:
    void wait();

    std::function<void()> onQuit;
    int pipeRead = -1;
    int pipeWrite = -1;
    bool installed = false;
    std::thread waiter;
};
