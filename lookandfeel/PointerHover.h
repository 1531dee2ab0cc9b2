#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vp
{
/** Keeps whether the pointer is over `component` (or one of its children) from the mouse
    events it gets, and repaints it when that changes. Painting then asks pointerHovers()
    instead of the window system: asking the X server for the pointer in paint pulls waiting
    events into Xlib's queue, where JUCE's event loop does not see them. Message thread only. */
void trackPointerHover(juce::Component& component);

/** As last reported by the mouse events of a component given to trackPointerHover(). */
bool pointerHovers(const juce::Component& component);
} // namespace vp
