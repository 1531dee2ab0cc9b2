#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Events that Xlib has already read from the X connection are invisible to JUCE's event
    loop, which looks only at the connection's socket: a call that asks the X server something
    (where the pointer is, for instance) can leave a click or a key press waiting there until
    the next event arrives. After such a call, drainSoon() lets JUCE's own X event handler run
    once more from the message loop, which dispatches whatever Xlib holds. Nothing happens on
    other systems or without a display. Message thread only. */
namespace xdrain
{
void drainSoon();

/** The X connection among the event loop's descriptors, or -1. A seam for tests. */
int xConnection();
} // namespace xdrain

/** The view's tooltip window: JUCE's, whose pointer poll asks the X server a few times a
    second; each poll while the pointer is over a window of ours is followed by a drain. */
class DrainingTooltipWindow : public juce::TooltipWindow
{
public:
    using juce::TooltipWindow::TooltipWindow;
    juce::String getTipFor(juce::Component& component) override;
};
