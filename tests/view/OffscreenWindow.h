#pragma once

// A top-level component with a peer of our own instead of a native window: it is "on screen" for
// JUCE (repaints reach the peer, a VBlankAttachment attaches to it), needs no display, counts the
// repaints asked of it, paints them into an image on demand and fires display refreshes by hand.

#include <juce_gui_basics/juce_gui_basics.h>

namespace qtest
{
class OffscreenPeer : public juce::ComponentPeer
{
public:
    OffscreenPeer(juce::Component& c, int styleWanted) : juce::ComponentPeer(c, styleWanted), bounds(c.getBounds()) {}

    using juce::ComponentPeer::globalToLocal;
    using juce::ComponentPeer::localToGlobal;

    int repaints = 0;
    juce::RectangleList<int> pending;

    /** One display refresh: what the platform's vertical-blank tick does. */
    void refresh() { vBlankListeners.call([](auto& l) { l.onVBlank(); }); }
    int refreshListeners() const { return vBlankListeners.size(); }

    void* getNativeHandle() const override { return nullptr; }
    void setVisible(bool) override {}
    void setTitle(const juce::String&) override {}
    void setBounds(const juce::Rectangle<int>& b, bool) override
    {
        bounds = b;
        handleMovedOrResized();
    }
    juce::Rectangle<int> getBounds() const override { return bounds; }
    juce::Point<float> localToGlobal(juce::Point<float> p) override { return p + bounds.getPosition().toFloat(); }
    juce::Point<float> globalToLocal(juce::Point<float> p) override { return p - bounds.getPosition().toFloat(); }
    void setMinimised(bool) override {}
    bool isMinimised() const override { return false; }
    void setFullScreen(bool) override {}
    bool isFullScreen() const override { return false; }
    void setIcon(const juce::Image&) override {}
    bool contains(juce::Point<int> p, bool) const override { return bounds.withZeroOrigin().contains(p); }
    OptionalBorderSize getFrameSizeIfPresent() const override { return {}; }
#if JUCE_LINUX || JUCE_BSD
    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE("-Wdeprecated-declarations")
#endif
    juce::BorderSize<int> getFrameSize() const override { return {}; }
#if JUCE_LINUX || JUCE_BSD
    JUCE_END_IGNORE_WARNINGS_GCC_LIKE
#endif
    bool setAlwaysOnTop(bool) override { return false; }
    void toFront(bool) override {}
    void toBehind(juce::ComponentPeer*) override {}
    bool isFocused() const override { return false; }
    void grabFocus() override {}
    void repaint(const juce::Rectangle<int>& area) override
    {
        ++repaints;
        pending.add(area);
    }
    void performAnyPendingRepaintsNow() override
    {
        if (pending.isEmpty())
            return;
        juce::Image image(juce::Image::ARGB, std::max(1, bounds.getWidth()), std::max(1, bounds.getHeight()), true,
                          juce::SoftwareImageType());
        juce::LowLevelGraphicsSoftwareRenderer context(image);
        context.clipToRectangleList(pending);
        pending.clear();
        handlePaint(context);
    }
    void setAlpha(float) override {}
    juce::StringArray getAvailableRenderingEngines() override { return { "Software" }; }
    void textInputRequired(juce::Point<int>, juce::TextInputTarget&) override {}

private:
    juce::Rectangle<int> bounds;
};

/** The stand-in for the application's window. */
class OffscreenWindow : public juce::Component
{
public:
    juce::ComponentPeer* createNewPeer(int style, void*) override { return new OffscreenPeer(*this, style); }
    OffscreenPeer* peer() const { return dynamic_cast<OffscreenPeer*>(getPeer()); }
};
} // namespace qtest
