/*
 * Stores the hover state in the component's own properties, so one stateless listener serves every
 * tracked component. An event climbs from the component it hit to the nearest tracked one, whose
 * flag is then updated.
 */
#include "PointerHover.h"

namespace
{
const juce::Identifier kTracked("pointerHoverTracked");
const juce::Identifier kInside("pointerHoverInside");

/** The tracked component an event belongs to: the component itself or the one above it. */
juce::Component* trackedOwner(juce::Component* c)
{
    while (c != nullptr && !c->getProperties().contains(kTracked))
        c = c->getParentComponent();
    return c;
}

struct HoverListener : juce::MouseListener
{
    static void set(const juce::MouseEvent& e, bool inside)
    {
        auto* owner = trackedOwner(e.eventComponent);
        // Moves arrive in a stream; only a real change may go on to repaint.
        if (owner == nullptr || static_cast<bool>(owner->getProperties()[kInside]) == inside)
            return;
        owner->getProperties().set(kInside, inside);
        owner->repaint();
    }
    void mouseEnter(const juce::MouseEvent& e) override { set(e, true); }
    void mouseMove(const juce::MouseEvent& e) override { set(e, true); }
    void mouseExit(const juce::MouseEvent& e) override { set(e, false); }
};

HoverListener& listener()
{
    static HoverListener instance;
    return instance;
}
} // namespace

namespace vp
{
void trackPointerHover(juce::Component& component)
{
    if (component.getProperties().contains(kTracked))
        return;
    component.getProperties().set(kTracked, true);
    // The true also delivers events of nested children, which trackedOwner maps back to this
    // component.
    component.addMouseListener(&listener(), true);
}

bool pointerHovers(const juce::Component& component)
{
    // A component never tracked has no such property; the void value reads as false.
    return static_cast<bool>(component.getProperties()[kInside]);
}
} // namespace vp
