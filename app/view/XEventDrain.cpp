#include "XEventDrain.h"

#if JUCE_LINUX || JUCE_BSD
 #include <vector>
 #include <juce_events/native/juce_linux_EventLoopInternal.h>
 #include <sys/socket.h>
 #include <sys/un.h>
#endif

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

namespace xdrain
{
int xConnection()
{
#if JUCE_LINUX || JUCE_BSD
    // X's connection is the Unix socket to the server's ".X11-unix" socket (possibly abstract).
    for (const int fd : juce::LinuxEventLoopInternal::getRegisteredFds())
    {
        sockaddr_un address{};
        socklen_t size = sizeof address;
        if (::getpeername(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0 || address.sun_family != AF_UNIX)
            continue;
        const auto pathBytes = static_cast<std::size_t>(size) - offsetof(sockaddr_un, sun_path);
        const std::string path(address.sun_path, std::min(pathBytes, sizeof address.sun_path));
        if (path.find(".X11-unix/X") != std::string::npos)
            return fd;
    }
#endif
    return -1;
}

void drainSoon()
{
#if JUCE_LINUX || JUCE_BSD
    static bool pending = false;
    if (pending)
        return;
    pending = true;
    juce::MessageManager::callAsync([] {
        pending = false;
        // JUCE's handler reads nothing when nothing waits: it asks Xlib first.
        if (const int fd = xConnection(); fd >= 0)
            juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd(fd);
    });
#endif
}
} // namespace xdrain

juce::String DrainingTooltipWindow::getTipFor(juce::Component& component)
{
    // Called from the poll just before it asks the X server where the pointer is; the drain
    // runs after the poll.
    xdrain::drainSoon();
    return juce::TooltipWindow::getTipFor(component);
}
