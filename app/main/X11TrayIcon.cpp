#include "X11TrayIcon.h"

#include <juce_events/juce_events.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace
{
constexpr long kRequestDock = 0;  // _NET_SYSTEM_TRAY_OPCODE: SYSTEM_TRAY_REQUEST_DOCK
constexpr long kXEmbedMapped = 1; // _XEMBED_INFO flags: map me once embedded
constexpr int kMinimumSize = 22;  // GNOME and Xfce show a 1-pixel icon without a minimum

// X errors on the icon's own connection (a tray that went away between a question and the
// request that followed it) are expected and ignored; any other connection's go where they
// went before.
Display* iconDisplay = nullptr;
XErrorHandler previousHandler = nullptr;

int ignoreIconErrors(Display* display, XErrorEvent* event)
{
    if (display == iconDisplay)
        return 0;
    return previousHandler != nullptr ? previousHandler(display, event) : 0;
}

int shiftOf(unsigned long mask)
{
    int shift = 0;
    while (mask != 0 && (mask & 1) == 0)
    {
        mask >>= 1;
        ++shift;
    }
    return shift;
}
} // namespace

struct X11TrayIcon::Impl
{
    Display* display = nullptr;
    ::Window root = 0, window = 0, manager = 0;
    Atom selection = 0, managerMessage = 0, opcode = 0, xembedInfo = 0;
    juce::Image icon;
    ClickHandler onClick;
    int width = kMinimumSize, height = kMinimumSize;
    bool docked = false;

    Impl(const juce::Image& image, const juce::String& name, ClickHandler click, const char* displayName)
        : icon(image), onClick(std::move(click))
    {
        display = XOpenDisplay(displayName);
        if (display == nullptr)
            return;
        iconDisplay = display;
        previousHandler = XSetErrorHandler(ignoreIconErrors);

        const int screen = DefaultScreen(display);
        root = RootWindow(display, screen);
        selection = XInternAtom(display, ("_NET_SYSTEM_TRAY_S" + std::to_string(screen)).c_str(), False);
        managerMessage = XInternAtom(display, "MANAGER", False);
        opcode = XInternAtom(display, "_NET_SYSTEM_TRAY_OPCODE", False);
        xembedInfo = XInternAtom(display, "_XEMBED_INFO", False);

        XSetWindowAttributes attributes{};
        attributes.background_pixmap = ParentRelative;
        attributes.event_mask = ButtonPressMask | ExposureMask | StructureNotifyMask;
        // Depth and visual from the parent (a null visual is CopyFromParent).
        window = XCreateWindow(display, root, 0, 0, kMinimumSize, kMinimumSize, 0, CopyFromParent, InputOutput,
                               nullptr, CWBackPixmap | CWEventMask, &attributes);

        XStoreName(display, window, name.toRawUTF8());
        XClassHint classHint{};
        std::string className = name.toStdString();
        classHint.res_name = className.data();
        classHint.res_class = className.data();
        XSetClassHint(display, window, &classHint);
        if (auto* hints = XAllocSizeHints())
        {
            hints->flags = PMinSize;
            hints->min_width = kMinimumSize;
            hints->min_height = kMinimumSize;
            XSetWMNormalHints(display, window, hints);
            XFree(hints);
        }
        const long info[2] = { 0, kXEmbedMapped };
        XChangeProperty(display, window, xembedInfo, xembedInfo, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(info), 2);

        // A tray that starts later announces itself with MANAGER on the root window.
        XSelectInput(display, root, StructureNotifyMask);
        dock();
    }

    ~Impl()
    {
        if (display == nullptr)
            return;
        XDestroyWindow(display, window); // the tray sees its icon go
        XSync(display, False);
        // Back to the handler from before, unless another was set after ours: that one stays.
        if (const auto current = XSetErrorHandler(previousHandler); current != ignoreIconErrors)
            XSetErrorHandler(current);
        iconDisplay = nullptr;
        XCloseDisplay(display);
    }

    /** Asks the current tray, if any, to take the icon. */
    void dock()
    {
        XGrabServer(display);
        manager = XGetSelectionOwner(display, selection);
        if (manager != 0)
            XSelectInput(display, manager, StructureNotifyMask); // told when it goes
        XUngrabServer(display);
        docked = manager != 0;
        if (docked)
        {
            XEvent event{};
            event.xclient.type = ClientMessage;
            event.xclient.window = manager;
            event.xclient.message_type = opcode;
            event.xclient.format = 32;
            event.xclient.data.l[0] = CurrentTime;
            event.xclient.data.l[1] = kRequestDock;
            event.xclient.data.l[2] = static_cast<long>(window);
            XSendEvent(display, manager, False, NoEventMask, &event);
        }
        XFlush(display);
    }

    void paint()
    {
        const int screen = DefaultScreen(display);
        Visual* visual = DefaultVisual(display, screen);
        const int depth = DefaultDepth(display, screen);
        if (visual->c_class != TrueColor || depth < 24 || width <= 0 || height <= 0)
            return; // the tray's own background stays
        const auto picture = icon.rescaled(width, height, juce::Graphics::highResamplingQuality);

        auto* image = XCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, 0, nullptr,
                                   static_cast<unsigned>(width), static_cast<unsigned>(height), 32, 0);
        if (image == nullptr)
            return;
        image->data = static_cast<char*>(std::calloc(static_cast<size_t>(image->bytes_per_line) * static_cast<size_t>(height), 1));
        // The icon's transparent pixels let the tray show through: a one-bit clip mask.
        const int maskStride = (width + 7) / 8;
        std::vector<char> mask(static_cast<size_t>(maskStride * height), 0);
        const int rs = shiftOf(visual->red_mask), gs = shiftOf(visual->green_mask), bs = shiftOf(visual->blue_mask);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                const auto c = picture.getPixelAt(x, y);
                const auto pixel = (static_cast<unsigned long>(c.getRed()) << rs)
                                   | (static_cast<unsigned long>(c.getGreen()) << gs)
                                   | (static_cast<unsigned long>(c.getBlue()) << bs);
                XPutPixel(image, x, y, pixel);
                if (c.getAlpha() >= 128)
                    mask[static_cast<size_t>(y * maskStride + x / 8)] |= static_cast<char>(1 << (x % 8));
            }
        const auto clip = XCreateBitmapFromData(display, window, mask.data(), static_cast<unsigned>(width),
                                                static_cast<unsigned>(height));
        auto* gc = XCreateGC(display, window, 0, nullptr);
        XClearWindow(display, window);
        XSetClipMask(display, gc, clip);
        XPutImage(display, window, gc, image, 0, 0, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height));
        XFreeGC(display, gc);
        XFreePixmap(display, clip);
        XDestroyImage(image); // frees the pixels too
        XFlush(display);
    }

    /** Handles one event; a click is returned for the caller to run once nothing of ours is
        left to touch (the click may end the program). */
    std::optional<std::pair<bool, juce::Point<int>>> handle(const XEvent& event)
    {
        switch (event.type)
        {
            case ClientMessage:
                if (event.xclient.window == root && event.xclient.message_type == managerMessage
                    && static_cast<Atom>(event.xclient.data.l[1]) == selection)
                    dock();
                break;
            case DestroyNotify:
                if (event.xdestroywindow.window == manager && manager != 0)
                {
                    // The tray went: its save-set hands the icon back to the root window, where
                    // it must not stand about as a stray window until the next tray takes it.
                    manager = 0;
                    docked = false;
                    XUnmapWindow(display, window);
                    XFlush(display);
                }
                break;
            case ConfigureNotify:
                if (event.xconfigure.window == window)
                {
                    width = event.xconfigure.width;
                    height = event.xconfigure.height;
                }
                break;
            case Expose:
                if (event.xexpose.window == window && event.xexpose.count == 0)
                    paint();
                break;
            case ButtonPress:
                if (event.xbutton.window == window && (event.xbutton.button == Button1 || event.xbutton.button == Button3))
                    return std::make_pair(event.xbutton.button == Button3,
                                          juce::Point<int>(event.xbutton.x_root, event.xbutton.y_root));
                break;
            default:
                break;
        }
        return std::nullopt;
    }
};

X11TrayIcon::X11TrayIcon(const juce::Image& icon, const juce::String& name, ClickHandler onClick, const char* displayName)
    : impl(std::make_unique<Impl>(icon, name, std::move(onClick), displayName))
{
    if (impl->display == nullptr)
        return;
    juce::LinuxEventLoop::registerFdCallback(ConnectionNumber(impl->display), [this](int) { handlePendingEvents(); });
    handlePendingEvents();
}

X11TrayIcon::~X11TrayIcon()
{
    if (impl->display != nullptr)
        juce::LinuxEventLoop::unregisterFdCallback(ConnectionNumber(impl->display));
}

bool X11TrayIcon::isConnected() const { return impl->display != nullptr; }

bool X11TrayIcon::isDocked() const { return impl->docked; }

unsigned long X11TrayIcon::windowId() const { return impl->window; }

void X11TrayIcon::handlePendingEvents()
{
    if (impl->display == nullptr)
        return;
    std::optional<std::pair<bool, juce::Point<int>>> click;
    while (XPending(impl->display) > 0)
    {
        XEvent event;
        XNextEvent(impl->display, &event);
        if (auto c = impl->handle(event))
            click = c;
    }
    if (click && impl->onClick)
    {
        auto handler = impl->onClick;
        handler(click->first, click->second);
    }
}
