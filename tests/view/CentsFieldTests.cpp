// The cents field in a real window: what typing stores, once, and on which key.
#include "WindowedView.h"

namespace
{
double at(const VexaView& v, int key) { return v.offsets[static_cast<size_t>(key)]; }

/** Puts the focus in the cents field as a click on it would. */
void focusField(WindowedView& w)
{
    // Right after the view took the focus back (Return, Escape), the X server's own focus events
    // for that may still be on their way and hand the focus back to the view: click again then,
    // as a user would, until the field keeps it.
    qtest::runUntil([&w] {
        w.click(w.view->centsField);
        return w.view->centsField.hasKeyboardFocus(true);
    });
    ASSERT_TRUE(w.view->centsField.hasKeyboardFocus(true)) << "the field must take the focus on this display";
}
} // namespace

TEST(CentsField, ReturnStoresExactlyWhatWasTypedOnce)
{
    WindowedView w;
    auto& v = *w.view;
    ASSERT_EQ(v.selectedKey, 64);
    EXPECT_FALSE(v.isEditingText()) << "an editor (and its pointer poll) only while editing";
    focusField(w);
    EXPECT_TRUE(v.centsField.isEditing());
    w.type("12.345");
    w.key(juce::KeyPress(juce::KeyPress::returnKey));
    w.settle();
    EXPECT_EQ(at(v, 64), 12.345) << "not the two-decimal text written back after Return";
    EXPECT_TRUE(v.hasKeyboardFocus(false)) << "the focus goes back to the view";
    EXPECT_FALSE(v.isEditingText()) << "the editor went with the focus";
    EXPECT_EQ(v.centsField.getText(), "12.35");
    EXPECT_EQ(w.count("setTuning"), 1);
    EXPECT_EQ(w.count("saveState"), 1) << w.types();
    const auto* sentOffsets = w.last("setTuning")["offsets"].getArray();
    ASSERT_NE(sentOffsets, nullptr);
    EXPECT_EQ(static_cast<double>((*sentOffsets)[64]), 12.345);
    EXPECT_NEAR(at(v, 52), 12.345, 1e-9) << "all octaves moved with it";

    // A decimal comma is a point.
    focusField(w);
    w.type("12,5");
    w.key(juce::KeyPress(juce::KeyPress::returnKey));
    w.settle();
    EXPECT_EQ(at(v, 64), 12.5);
}

TEST(CentsField, EscapeStoresNothing)
{
    WindowedView w;
    auto& v = *w.view;
    const auto before = v.offsets;
    ASSERT_NEAR(at(v, 64), -15.0943, 0.0001);
    focusField(w);
    w.type("7");
    w.key(juce::KeyPress(juce::KeyPress::escapeKey));
    w.settle();
    EXPECT_EQ(v.offsets, before) << "not even the two-decimal -15.09, in any octave";
    EXPECT_EQ(w.count("setTuning"), 0);
    EXPECT_EQ(w.count("saveState"), 0);
    EXPECT_EQ(v.centsField.getText(), juce::String::fromUTF8("-15.09"));
    EXPECT_TRUE(v.hasKeyboardFocus(false));

    // Focus in and out again without typing stores nothing either.
    focusField(w);
    w.click(v.kararArea.toFloat().getTopLeft().translated(20.0f, 5.0f));
    w.settle();
    EXPECT_EQ(v.offsets, before);
    EXPECT_EQ(w.count("setTuning"), 0);
}

TEST(CentsField, ClickOnAnotherKeyStoresTheTypingOnTheFirstKey)
{
    WindowedView w;
    auto& v = *w.view;
    const double f4 = at(v, 65);
    focusField(w);
    w.type("20");
    w.click(w.keyPoint(5)); // F4
    w.settle();
    EXPECT_EQ(at(v, 64), 20.0) << "the typed value belongs to E4";
    EXPECT_EQ(at(v, 65), f4) << "F4, selected by the click, is untouched";
    EXPECT_EQ(v.selectedKey, 65);
    EXPECT_EQ(w.count("setTuning"), 1);
    EXPECT_EQ(w.notes(), (std::vector<juce::String>{ "noteOn 65 100", "noteOff 65" }));
}

TEST(CentsField, FocusLostWithoutDigitsRestoresTheField)
{
    WindowedView w;
    auto& v = *w.view;
    const auto before = v.offsets;
    focusField(w);
    w.type("-");
    w.click(v.keyboardArea.toFloat().getTopLeft().translated(-10.0f, -2.0f)); // nothing there
    w.settle();
    EXPECT_EQ(v.offsets, before);
    EXPECT_EQ(v.centsField.getText(), juce::String::fromUTF8("-15.09"));
    EXPECT_EQ(w.count("setTuning"), 0);
}

TEST(CentsField, AStepButtonAfterTypingStepsFromTheTypedValue)
{
    WindowedView w;
    auto& v = *w.view;
    focusField(w);
    w.type("10");
    w.click(v.stepUpButton);
    w.settle();
    EXPECT_NEAR(at(v, 64), 10.0 + 1200.0 / 53.0, 1e-9);
    EXPECT_EQ(w.count("setTuning"), 1);
}
