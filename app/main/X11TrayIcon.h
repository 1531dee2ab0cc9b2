#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <memory>

/** A system-tray icon on X11 that is not a JUCE window: a small X window of its own, on an X
    connection of its own, docked into the tray by the freedesktop system tray protocol (XEmbed).
    JUCE 7 gives every native window it makes a display timer that wakes the process 60 times a
    second for as long as the window exists; this icon wakes it only when X has something for it.
    Without a display nothing happens; without a tray the icon waits, unmapped, for one to start.
    Message thread only. */
class X11TrayIcon
{
public:
    /** A button press on the icon: `popup` for the context button; where, in screen pixels. */
    using ClickHandler = std::function<void(bool popup, juce::Point<int> screenPosition)>;

    /** `displayName` null: the DISPLAY of the environment. */
    X11TrayIcon(const juce::Image& icon, const juce::String& name, ClickHandler onClick,
                const char* displayName = nullptr);
    ~X11TrayIcon();

    /** True when an X display was reachable. */
    bool isConnected() const;
    /** True while a tray has been asked to take the icon. */
    bool isDocked() const;
    /** The icon's X window (0 without a display). */
    unsigned long windowId() const;
    /** Handles what the X connection has for the icon; runs by itself when the connection has
        something to read, and after each of the icon's own calls (which may have queued events
        that nobody would otherwise read until the next arrived). */
    void handlePendingEvents();

private:
    struct Impl;
    std::unique_ptr<Impl> impl;

    JUCE_DECLARE_NON_COPYABLE(X11TrayIcon)
};
