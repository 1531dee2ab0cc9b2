#pragma once

#include "VexaView.h"
#include "core/Makam.h"
#include "../support/MessageLoop.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

/** A headless view whose records to the Engine are recorded instead of sent. */
struct RecordingView
{
    std::vector<juce::var> sent;
    std::unique_ptr<VexaView> view;

    RecordingView()
    {
        view = std::make_unique<VexaView>([this](const juce::var& r) { sent.push_back(r); });
    }

    /** Sends out "ready", then answers it with a "state" record, as the Engine does. */
    void goLive(const juce::var& state = {})
    {
        qtest::runUntil([this] { return count("ready") == 1; });
        auto* o = new juce::DynamicObject();
        o->setProperty("type", "state");
        o->setProperty("state", state);
        view->receive(juce::var(o));
    }

    int count(const juce::String& type) const
    {
        int n = 0;
        for (const auto& r : sent)
            n += r["type"].toString() == type ? 1 : 0;
        return n;
    }

    juce::var last(const juce::String& type) const
    {
        for (auto it = sent.rbegin(); it != sent.rend(); ++it)
            if ((*it)["type"].toString() == type)
                return *it;
        return {};
    }

    /** Lets every scheduled record go out. */
    void settle() { qtest::pump(std::chrono::milliseconds(400)); }
};

/** The catalogue index of the n-th makam of a family, as its tab lists them. */
inline int makamOfTab(bool arabic, int n)
{
    for (int i = 0; i < vexa::kMakamCount; ++i)
        if (vexa::isArabic(i) == arabic && n-- == 0)
            return i;
    return -1;
}

inline juce::var record(const char* type, std::initializer_list<std::pair<const char*, juce::var>> props)
{
    return makeRecord(type, props);
}

/** The view's own painting offscreen at its size (the scene, then the toast and overlay that
    lie over the child widgets). */
inline juce::Image render(VexaView& view)
{
    juce::Image image(juce::Image::RGB, view.getWidth(), view.getHeight(), true);
    juce::Graphics g(image);
    view.paint(g);
    view.paintOverChildren(g);
    return image;
}
