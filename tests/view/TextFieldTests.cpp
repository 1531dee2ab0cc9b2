// The text field paints its text between edits exactly where its editor draws it, so starting
// or ending an edit moves nothing on screen.
#include "TextField.h"
#include "ViewLook.h"

#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>

namespace
{
struct Look
{
    const char* name;
    juce::Font font;
    juce::Justification justification;
    int leftIndent, topIndent;
    juce::String text, placeholder;
    juce::Rectangle<int> size;
};

template <typename Field>
juce::Image paintOf(Field& field, const Look& look, juce::LookAndFeel& lf)
{
    field.setLookAndFeel(&lf);
    field.setFont(look.font);
    field.setJustification(look.justification);
    field.setIndents(look.leftIndent, look.topIndent);
    field.setTextToShowWhenEmpty(look.placeholder, vp::faint);
    field.setText(look.text, juce::dontSendNotification);
    field.setBounds(look.size);
    auto image = field.createComponentSnapshot(field.getLocalBounds(), true, 1.0f);
    field.setLookAndFeel(nullptr);
    return image;
}

/** The rightmost column holding text (light on the dark well), or -1. */
int inkRight(const juce::Image& image)
{
    for (int x = image.getWidth() - 4; x >= 0; --x)
        for (int y = 4; y < image.getHeight() - 4; ++y)
            if (image.getPixelAt(x, y).getBrightness() > 0.5f)
                return x;
    return -1;
}

/** Pixels whose colour differs by more than a shade between the two images. */
int differingPixels(const juce::Image& a, const juce::Image& b)
{
    int count = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = a.getPixelAt(x, y), q = b.getPixelAt(x, y);
            const int d = std::max({ std::abs(p.getRed() - q.getRed()), std::abs(p.getGreen() - q.getGreen()),
                                     std::abs(p.getBlue() - q.getBlue()) });
            count += d > 8 ? 1 : 0;
        }
    return count;
}
} // namespace

TEST(TextField, PaintsItsTextWhereItsEditorDrawsIt)
{
    VexaLookAndFeel lf;
    const Look fitting[] = {
        { "cents", vp::font(14.0f, vp::Weight::mono), juce::Justification::centred, 4, 4,
          "-15.09", {}, { 0, 0, 118, 32 } },
        { "preset name", vp::font(12.5f, vp::Weight::medium), juce::Justification::centredLeft, 12, 0,
          juce::String::fromUTF8("Hüzzam akşamı"), "Preset name", { 0, 0, 260, 28 } },
        { "empty preset name", vp::font(12.5f, vp::Weight::medium), juce::Justification::centredLeft, 12, 0,
          {}, "Preset name", { 0, 0, 260, 28 } },
    };
    for (const auto& look : fitting)
    {
        TextField field;
        juce::TextEditor editor;
        const auto painted = paintOf(field, look, lf);
        const auto edited = paintOf(editor, look, lf);
        ASSERT_EQ(painted.getBounds(), edited.getBounds()) << look.name;
        EXPECT_EQ(differingPixels(painted, edited), 0) << look.name;
        EXPECT_FALSE(field.isEditing()) << look.name;
    }
}

TEST(TextField, ATextTooLongForTheFieldShowsItsEndAsTheEditorDoes)
{
    // The editor scrolls a long text to its caret at the end; between edits the field shows the
    // same end, within a pixel or two of the editor's own scrolling.
    VexaLookAndFeel lf;
    const Look look { "long cents", vp::font(14.0f, vp::Weight::mono), juce::Justification::centred, 4, 4,
                      "-1200.00000", {}, { 0, 0, 90, 32 } };
    TextField field;
    juce::TextEditor editor;
    const auto painted = paintOf(field, look, lf);
    const auto edited = paintOf(editor, look, lf);
    ASSERT_GT(inkRight(edited), 60);
    EXPECT_NEAR(inkRight(painted), inkRight(edited), 2);
}
