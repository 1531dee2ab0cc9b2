#pragma once

#include "ViewFixture.h"

#include <chrono>

/** A recording view in a real window on the display, driven by the events its window peer
    receives (pointer, wheel, keys), as the user's would arrive. Needs a display (Xvfb). */
struct WindowedView : RecordingView
{
    juce::int64 clock = 1000;

    WindowedView()
    {
        view->setTopLeftPosition(0, 0);
        view->addToDesktop(juce::ComponentPeer::windowIsTemporary);
        view->setVisible(true);
        view->toFront(true);
        qtest::runUntil([this] { return view->isShowing() && peer() != nullptr && peer()->isFocused(); },
                        std::chrono::milliseconds(3000));
        goLive();
        qtest::runUntil([this] { return count("saveState") >= 1; });
        settle();
        sent.clear();
        render(*view); // the status bar's hot spots are placed while it is painted
    }

    ~WindowedView() { view->removeFromDesktop(); }

    /** Lets every scheduled record go out, however slowly the machine runs today. */
    void settle()
    {
        qtest::runUntil([this] { return view->sendAt == 0 && view->saveAt == 0; });
        pump();
    }

    juce::ComponentPeer* peer() const { return view->getPeer(); }

    void pointer(juce::Point<float> p, juce::ModifierKeys mods)
    {
        peer()->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, p, mods,
                                 juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                 clock += 20);
    }
    void move(juce::Point<float> p) { pointer(p, {}); }
    void down(juce::Point<float> p) { pointer(p, juce::ModifierKeys::leftButtonModifier); }
    void drag(juce::Point<float> p) { pointer(p, juce::ModifierKeys::leftButtonModifier); }
    void up(juce::Point<float> p) { pointer(p, {}); }
    void click(juce::Point<float> p)
    {
        clock += 1000; // a new click, not the second half of a double click
        move(p);
        down(p);
        up(p);
        pump();
    }
    void click(const juce::Component& c) { click(c.getBounds().getCentre().toFloat()); }

    void wheel(juce::Point<float> p, float dx, float dy)
    {
        juce::MouseWheelDetails w;
        w.deltaX = dx;
        w.deltaY = dy;
        w.isReversed = false;
        w.isSmooth = false;
        w.isInertial = false;
        peer()->handleMouseWheel(juce::MouseInputSource::InputSourceType::mouse, p, clock += 20, w);
    }

    void key(const juce::KeyPress& k)
    {
        peer()->handleKeyPress(k);
        pump();
    }
    void type(const juce::String& text)
    {
        for (auto c : text)
            peer()->handleKeyPress(juce::KeyPress(static_cast<int>(c), {}, c));
    }

    /** Lets posted messages (JUCE's text field notices among them) run. */
    void pump() { qtest::pump(std::chrono::milliseconds(40)); }

    /** The centre of the key of pitch class pc in the shown octave, low enough to miss black keys. */
    juce::Point<float> keyPoint(int pc) const
    {
        const auto r = view->keyRect(pc);
        return { r.getCentreX(), r.getY() + (r.getHeight() > 0.7f * view->keyboardArea.getHeight() ? r.getHeight() - 20.0f : 20.0f) };
    }

    /** The types of the records sent, in order, for failure messages. */
    std::string types() const
    {
        juce::StringArray t;
        for (const auto& r : sent)
            t.add(r["type"].toString());
        return t.joinIntoString(" ").toStdString();
    }

    std::vector<juce::String> notes() const
    {
        std::vector<juce::String> out;
        for (const auto& r : sent)
        {
            const auto type = r["type"].toString();
            if (type == "noteOn" || type == "noteOff")
                out.push_back(type + " " + r["key"].toString() + (type == "noteOn" ? " " + r["vel"].toString() : juce::String()));
        }
        return out;
    }
};
