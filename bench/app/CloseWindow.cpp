// close_window <window-id>: asks an X window to close as a window manager's close button does
// (WM_DELETE_WINDOW), for scripts on a virtual display that has no window manager.
// close_window --prepare: only makes the two atoms exist. JUCE 7 looks them up at start-up
// without creating them, and on a fresh server without a window manager nobody has made them
// yet: run this before the program starts (on a server started with -noreset, which otherwise
// forgets its atoms whenever its last client leaves), or it never recognises the request.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fputs("usage: close_window <window-id> | --prepare\n", stderr);
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
    {
        std::fputs("close_window: no display\n", stderr);
        return 1;
    }
    const Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
    const Atom deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
    if (std::strcmp(argv[1], "--prepare") == 0)
    {
        XCloseDisplay(display);
        return 0;
    }
    const auto window = static_cast<Window>(std::strtoul(argv[1], nullptr, 0));
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = protocols;
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(deleteWindow);
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XSync(display, False);
    XCloseDisplay(display);
    return 0;
}
