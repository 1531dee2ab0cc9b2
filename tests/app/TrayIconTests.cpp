// The menu-bar icon on X11, against a stand-in system tray on a virtual display: it docks by the
// freedesktop protocol, draws the mark, answers clicks, survives the tray going and coming back,
// and none of it is a JUCE window (each of which carries a display timer that never sleeps).
#include "Tray.h"
#include "X11TrayIcon.h"
#include "../support/MessageLoop.h"

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <optional>
#include <string>

using namespace std::chrono_literals;

namespace
{
/** A system tray of our own: owns the tray selection, records dock requests, embeds icons. */
struct StandInTray
{
    Display* display = XOpenDisplay(nullptr);
    ::Window window = 0;
    Atom selection = 0, opcode = 0;

    StandInTray()
    {
        const int screen = DefaultScreen(display);
        selection = XInternAtom(display, ("_NET_SYSTEM_TRAY_S" + std::to_string(screen)).c_str(), False);
        opcode = XInternAtom(display, "_NET_SYSTEM_TRAY_OPCODE", False);
        window = XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, 200, 40, 0, 0, 0);
        XSetSelectionOwner(display, selection, window, CurrentTime);
        // Announce it, as a tray that starts does.
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = RootWindow(display, screen);
        e.xclient.message_type = XInternAtom(display, "MANAGER", False);
        e.xclient.format = 32;
        e.xclient.data.l[0] = CurrentTime;
        e.xclient.data.l[1] = static_cast<long>(selection);
        e.xclient.data.l[2] = static_cast<long>(window);
        XSendEvent(display, RootWindow(display, screen), False, StructureNotifyMask, &e);
        XMapWindow(display, window);
        XSync(display, False);
    }
    ~StandInTray() { close(); }
    void close()
    {
        if (display != nullptr)
            XCloseDisplay(display);
        display = nullptr;
    }

    /** The window of the next dock request, once the message loop has let the icon speak. */
    std::optional<::Window> dockRequest()
    {
        std::optional<::Window> icon;
        qtest::runUntil([&] {
            while (XPending(display) > 0)
            {
                XEvent e;
                XNextEvent(display, &e);
                if (e.type == ClientMessage && e.xclient.message_type == opcode && e.xclient.data.l[1] == 0)
                    icon = static_cast<::Window>(e.xclient.data.l[2]);
            }
            return icon.has_value();
        }, 3000ms);
        return icon;
    }

    /** Takes the icon in as a tray does (kept in the save-set, so it outlives this tray). */
    void embed(::Window icon, int size)
    {
        XAddToSaveSet(display, icon);
        XReparentWindow(display, icon, window, 4, 4);
        XResizeWindow(display, icon, static_cast<unsigned>(size), static_cast<unsigned>(size));
        XMapWindow(display, icon);
        XSync(display, False);
    }
};

/** A plain connection to look at windows and to press buttons on them. */
struct Observer
{
    Display* display = XOpenDisplay(nullptr);
    ~Observer() { XCloseDisplay(display); }

    int mapState(::Window w)
    {
        XWindowAttributes a{};
        XGetWindowAttributes(display, w, &a);
        return a.map_state;
    }
    void press(::Window w, unsigned button, int rootX, int rootY)
    {
        XEvent e{};
        e.xbutton.type = ButtonPress;
        e.xbutton.window = w;
        e.xbutton.button = button;
        e.xbutton.x_root = rootX;
        e.xbutton.y_root = rootY;
        e.xbutton.same_screen = True;
        XSendEvent(display, w, False, ButtonPressMask, &e);
        XSync(display, False);
    }
    juce::Colour pixel(::Window w, int x, int y)
    {
        auto* image = XGetImage(display, w, x, y, 1, 1, AllPlanes, ZPixmap);
        if (image == nullptr)
            return {};
        const auto p = XGetPixel(image, 0, 0);
        XDestroyImage(image);
        return juce::Colour(static_cast<juce::uint8>((p >> 16) & 0xff), static_cast<juce::uint8>((p >> 8) & 0xff),
                            static_cast<juce::uint8>(p & 0xff));
    }
};

struct Click
{
    bool popup = false;
    juce::Point<int> at;
};
} // namespace

TEST(TrayIcon, DocksDrawsAnswersClicksAndFollowsTheTrayWithoutAJuceWindow)
{
    Observer observer;
    ASSERT_NE(observer.display, nullptr) << "runs under a display (xvfb-run)";
    std::optional<StandInTray> tray(std::in_place);

    std::vector<Click> clicks;
    const auto image = Tray::iconImage();
    X11TrayIcon icon(image, "Qantrel", [&clicks](bool popup, juce::Point<int> at) { clicks.push_back({ popup, at }); });
    ASSERT_TRUE(icon.isConnected());
    EXPECT_EQ(juce::ComponentPeer::getNumPeers(), 0) << "no JUCE window, so no display timer";

    const auto request = tray->dockRequest();
    ASSERT_TRUE(request.has_value());
    EXPECT_EQ(*request, icon.windowId());
    EXPECT_TRUE(icon.isDocked());

    // Embedded at 32 x 32 it shows the mark: the centre pixel is the icon's.
    tray->embed(icon.windowId(), 32);
    const auto centre = image.getPixelAt(16, 16);
    ASSERT_GE(centre.getAlpha(), 128);
    EXPECT_TRUE(qtest::runUntil([&] { return observer.pixel(icon.windowId(), 16, 16) == centre.withAlpha(1.0f); }, 3000ms));

    observer.press(icon.windowId(), Button1, 300, 10);
    ASSERT_TRUE(qtest::runUntil([&] { return clicks.size() == 1; }, 3000ms));
    EXPECT_FALSE(clicks[0].popup);
    observer.press(icon.windowId(), Button3, 310, 12);
    ASSERT_TRUE(qtest::runUntil([&] { return clicks.size() == 2; }, 3000ms));
    EXPECT_TRUE(clicks[1].popup);
    EXPECT_EQ(clicks[1].at, juce::Point<int>(310, 12));
    observer.press(icon.windowId(), 4, 310, 12); // a wheel step is not a click
    qtest::pump(50ms);
    EXPECT_EQ(clicks.size(), 2u);

    // The tray ends: the icon comes back to the root window, and must not stand there.
    tray.reset();
    EXPECT_TRUE(qtest::runUntil([&] { return !icon.isDocked() && observer.mapState(icon.windowId()) == IsUnmapped; }, 3000ms));

    // A new tray takes it again.
    tray.emplace();
    const auto again = tray->dockRequest();
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(*again, icon.windowId());
    EXPECT_TRUE(icon.isDocked());
}

TEST(TrayIcon, WaitsUnmappedWithoutATrayAndDoesNothingWithoutADisplay)
{
    Observer observer;
    ASSERT_NE(observer.display, nullptr);
    X11TrayIcon icon(Tray::iconImage(), "Qantrel", [](bool, juce::Point<int>) {});
    ASSERT_TRUE(icon.isConnected());
    qtest::pump(50ms);
    EXPECT_FALSE(icon.isDocked());
    EXPECT_EQ(observer.mapState(icon.windowId()), IsUnmapped) << "no stray window on a desktop without a tray";

    X11TrayIcon nowhere(Tray::iconImage(), "Qantrel", [](bool, juce::Point<int>) {}, ":4093");
    EXPECT_FALSE(nowhere.isConnected());
    EXPECT_FALSE(nowhere.isDocked());
    nowhere.handlePendingEvents();
}

TEST(TrayIcon, TheApplicationsTrayMakesNoJuceWindow)
{
    Tray tray([] {}, [] {}, nullptr);
    EXPECT_EQ(juce::ComponentPeer::getNumPeers(), 0);
}
