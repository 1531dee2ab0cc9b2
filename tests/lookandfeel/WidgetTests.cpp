#include "Pixels.h"

#include "lookandfeel/VexaLookAndFeel.h"

#include <gtest/gtest.h>

using qtest::alphaAt;
using qtest::alphaOf;
using qtest::maxAlpha;
using qtest::mostOpaque;
using qtest::near;
using qtest::render;

namespace
{
enum class Look
{
    plain,
    quiet,
    glyph
};

class Widgets : public ::testing::Test
{
protected:
    VexaLookAndFeel lf;

    std::unique_ptr<juce::TextButton> button(Look look, int w, int h, const juce::String& text = {})
    {
        auto b = std::make_unique<juce::TextButton>(text);
        if (look == Look::quiet)
            b->getProperties().set("quiet", true);
        if (look == Look::glyph)
            b->getProperties().set("glyph", true);
        b->setSize(w, h);
        b->setLookAndFeel(&lf);
        return b;
    }

    juce::Image background(juce::TextButton& b, bool hover, bool down)
    {
        return render(b.getWidth(), b.getHeight(),
                      [&](juce::Graphics& g)
                      { lf.drawButtonBackground(g, b, juce::Colours::red, hover, down); });
    }

    juce::Image text(juce::TextButton& b, bool hover, bool down)
    {
        return render(b.getWidth(), b.getHeight(),
                      [&](juce::Graphics& g) { lf.drawButtonText(g, b, hover, down); });
    }

    // Length of the run of painted pixels along row y (or column x when vertical).
    static int paintedSpan(const juce::Image& image, int at, bool vertical)
    {
        const int n = vertical ? image.getHeight() : image.getWidth();
        int first = -1, last = -1;
        for (int i = 0; i < n; ++i)
            if ((vertical ? alphaAt(image, at, i) : alphaAt(image, i, at)) > 0)
            {
                first = first < 0 ? i : first;
                last = i;
            }
        return first < 0 ? 0 : last - first + 1;
    }
};

juce::Colour rgb(juce::Colour c)
{
    return c.withAlpha(1.0f);
}
} // namespace

TEST_F(Widgets, GlyphButtonIsACircleOfDiameter23NotAPill)
{
    auto b = button(Look::glyph, 40, 24);
    b->setToggleState(true, juce::dontSendNotification); // filled, so the whole disc shows
    const auto image = background(*b, false, false);

    // Circle centred at (20, 12), radius 11.5, its 1-pixel outline reaching half a pixel out.
    EXPECT_GE(paintedSpan(image, 12, false), 23);
    EXPECT_LE(paintedSpan(image, 12, false), 25);
    EXPECT_EQ(paintedSpan(image, 12, false), paintedSpan(image, 20, true));
    EXPECT_EQ(alphaAt(image, 6, 12), 0);
    EXPECT_EQ(alphaAt(image, 33, 12), 0);
    EXPECT_EQ(alphaAt(image, 10, 1), 0); // where a rounded rectangle would still be painted
    EXPECT_NEAR(alphaAt(image, 20, 12), alphaOf(0.08f), 1);
}

TEST_F(Widgets, ButtonFillAndOutlineByState)
{
    // Interior alpha shows the fill; the top edge row shows fill plus outline.
    struct Case
    {
        const char* name;
        Look look;
        bool enabled, on, hover, down;
        float fill;    // expected interior alpha
        float outline; // expected outline alpha, 0 for none
    };
    const Case cases[]{
        {"plain rest", Look::plain, true, false, false, false, 0.0f, 38 / 255.0f},
        {"plain hover", Look::plain, true, false, true, false, 0.05f, 0.22f},
        {"plain down", Look::plain, true, false, true, true, 0.10f, 0.22f},
        {"plain on", Look::plain, true, true, false, false, 0.08f, 38 / 255.0f},
        {"plain on + down", Look::plain, true, true, false, true, 0.10f, 38 / 255.0f},
        {"disabled, hovered", Look::plain, false, false, true, false, 0.0f, 20 / 255.0f},
        {"quiet rest", Look::quiet, true, false, false, false, 0.0f, 0.0f},
        {"quiet hover", Look::quiet, true, false, true, false, 0.05f, 0.0f},
        {"quiet down", Look::quiet, true, false, true, true, 0.10f, 0.0f},
        {"quiet on", Look::quiet, true, true, false, false, 0.08f, 0.0f},
        {"quiet disabled", Look::quiet, false, false, true, false, 0.0f, 0.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto b = button(c.look, 96, 30);
        b->setEnabled(c.enabled);
        b->setToggleState(c.on, juce::dontSendNotification);
        const auto image = background(*b, c.hover, c.down);

        EXPECT_NEAR(alphaAt(image, 48, 15), alphaOf(c.fill), 1);
        if (c.outline == 0.0f)
        {
            // No outline: nothing anywhere is more opaque than the fill.
            EXPECT_LE(maxAlpha(image, {0, 0, 96, 30}), alphaOf(c.fill) + 1);
        }
        else
        {
            // Row 0 holds the outline (stroked along y = 0.5) over half a pixel of fill.
            const juce::Colour over = juce::Colours::white.withAlpha(c.fill * 0.5f)
                                          .overlaidWith(juce::Colours::white.withAlpha(c.outline));
            EXPECT_NEAR(alphaAt(image, 48, 0), over.getAlpha(), 3);
        }
    }
}

TEST_F(Widgets, ButtonTextColourByState)
{
    struct Case
    {
        const char* name;
        Look look;
        bool enabled, hover, down;
        juce::Colour colour;
    };
    const Case cases[]{
        {"plain", Look::plain, true, false, false, vp::text},
        {"quiet at rest", Look::quiet, true, false, false, vp::muted},
        {"quiet hovered", Look::quiet, true, true, false, vp::text},
        {"quiet pressed", Look::quiet, true, false, true, vp::text},
        {"disabled", Look::plain, false, true, false, vp::faint.withAlpha(0.5f)},
        {"disabled quiet", Look::quiet, false, false, false, vp::faint.withAlpha(0.5f)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto b = button(c.look, 120, 30, "MMMM");
        b->setEnabled(c.enabled);
        const auto image = text(*b, c.hover, c.down);
        EXPECT_TRUE(near(mostOpaque(image, {0, 0, 120, 30}), c.colour))
            << mostOpaque(image, {0, 0, 120, 30}).toString();
    }
}

TEST_F(Widgets, ButtonTextStaysEightPixelsInsideAndGlyphTextIsLarger)
{
    auto wide = button(Look::plain, 60, 30, "A very long label that must be squeezed");
    const auto squeezed = text(*wide, false, false);
    EXPECT_EQ(qtest::paintedCount(squeezed, {0, 0, 8, 30}), 0);
    EXPECT_EQ(qtest::paintedCount(squeezed, {52, 0, 8, 30}), 0);

    auto plain = button(Look::plain, 40, 24, "+");
    auto glyph = button(Look::glyph, 40, 24, "+");
    EXPECT_GT(qtest::paintedCount(text(*glyph, false, false), {0, 0, 40, 24}),
              qtest::paintedCount(text(*plain, false, false), {0, 0, 40, 24}));
    EXPECT_FLOAT_EQ(lf.getTextButtonFont(*plain, 80).getHeightInPoints(), 13.0f);
    EXPECT_EQ(lf.getTextButtonFont(*plain, 80).getTypefacePtr()->getStyle(), "Medium");
}

TEST_F(Widgets, ToggleTrackKnobAndLabel)
{
    struct Case
    {
        bool on, hover;
        float trackAlpha;
        juce::Colour trackColour, knob;
        int knobX;
    };
    const Case cases[]{{false, false, 0.11f, juce::Colours::white, vp::muted, 9},
                       {false, true, 0.16f, juce::Colours::white, vp::muted, 9},
                       {true, false, 0.88f, vp::text, vp::bg, 21},
                       {true, true, 1.0f, vp::text, vp::bg, 21}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(juce::String(c.on ? "on" : "off") + (c.hover ? " hovered" : ""));
        juce::ToggleButton t("Label");
        t.setLookAndFeel(&lf);
        t.setSize(120, 24);
        t.setToggleState(c.on, juce::dontSendNotification);
        const auto image =
            render(120, 24, [&](juce::Graphics& g) { lf.drawToggleButton(g, t, c.hover, false); });
        // Track 28 x 16 from x 1, y 4; knob 12 across, centred 8 in from one end.
        EXPECT_TRUE(
            near(image.getPixelAt(c.on ? 4 : 25, 12), c.trackColour.withAlpha(c.trackAlpha)));
        EXPECT_TRUE(near(image.getPixelAt(c.knobX, 12), c.knob, 1));
        EXPECT_EQ(alphaAt(image, 15, 2), 0);
        EXPECT_EQ(alphaAt(image, 15, 21), 0);
        EXPECT_TRUE(
            near(rgb(mostOpaque(image, {38, 0, 82, 24})), c.on || c.hover ? vp::text : vp::muted));
        EXPECT_EQ(qtest::paintedCount(image, {30, 0, 8, 24}), 0); // label starts at 38
        t.setLookAndFeel(nullptr);
    }
}

TEST_F(Widgets, ToggleNarrowerThan38ShowsNoLabel)
{
    for (const int width : {20, 37, 38})
    {
        SCOPED_TRACE(width);
        juce::ToggleButton t("Label text");
        t.setLookAndFeel(&lf);
        t.setSize(width, 24);
        // Painted into a wider image: a label squeezed into a negative width would show.
        const auto image =
            render(160, 24, [&](juce::Graphics& g) { lf.drawToggleButton(g, t, true, false); });
        EXPECT_EQ(qtest::paintedCount(image, {30, 0, 130, 24}), 0);
        EXPECT_GT(qtest::paintedCount(image, {0, 0, 30, 24}), 300); // the switch is there
        t.setLookAndFeel(nullptr);
    }
}

TEST_F(Widgets, MenuSeparatorLineSitsAtRowTopPlusHalfInIntegers)
{
    for (const auto& [height, offset] : {std::pair{9, 4}, std::pair{10, 4}, std::pair{30, 14}})
    {
        SCOPED_TRACE(height);
        const int top = 20;
        const auto image =
            render(100, 60,
                   [&, rowHeight = height](juce::Graphics& g)
                   {
                       lf.drawPopupMenuItem(g, {0, top, 100, rowHeight}, true, true, true, true, true,
                                            "Item", "Ctrl+S", nullptr, nullptr);
                   });
        const int lineY = top + offset;
        EXPECT_TRUE(near(image.getPixelAt(10, lineY), vp::line, 1));
        EXPECT_TRUE(near(image.getPixelAt(89, lineY), vp::line, 1));
        EXPECT_EQ(alphaAt(image, 9, lineY), 0);
        EXPECT_EQ(alphaAt(image, 90, lineY), 0);
        // Nothing else: no text, tick, chevron or highlight.
        EXPECT_EQ(qtest::paintedCount(image, {0, 0, 100, 60}), 80);
    }
}

TEST_F(Widgets, MenuItemTextColourByState)
{
    struct Case
    {
        const char* name;
        bool active, highlighted, ticked;
        juce::Colour colour;
    };
    const Case cases[]{{"plain", true, false, false, vp::text.withAlpha(0.86f)},
                       {"highlighted", true, true, false, vp::text},
                       {"ticked", true, false, true, vp::text},
                       {"inactive", false, true, false, vp::faint}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto image =
            render(200, 30,
                   [&](juce::Graphics& g)
                   {
                       lf.drawPopupMenuItem(g, {0, 0, 200, 30}, false, c.active, c.highlighted,
                                            c.ticked, false, "MMMM", {}, nullptr, nullptr);
                   });
        // Text starts at 2 + 26; the highlight (white at 0.07) lies under it when active.
        const auto under = c.active && c.highlighted ? juce::Colours::white.withAlpha(0.07f)
                                                     : juce::Colours::transparentBlack;
        EXPECT_TRUE(near(mostOpaque(image, {28, 1, 60, 28}), under.overlaidWith(c.colour)))
            << mostOpaque(image, {28, 1, 60, 28}).toString();
        EXPECT_EQ(qtest::paintedCount(image, {0, 0, 28, 30}) > 0,
                  c.ticked || (c.active && c.highlighted));
    }
}

TEST_F(Widgets, MenuItemTickSubmenuAndShortcut)
{
    const auto image = render(200, 30,
                              [&](juce::Graphics& g)
                              {
                                  lf.drawPopupMenuItem(g, {0, 0, 200, 30}, false, true, false, true,
                                                       true, "Item", "Ctrl+S", nullptr, nullptr);
                              });
    // Inset (2, 1, 196, 28), middle 15: dot 5 across at x 12, chevron at x 184.
    EXPECT_TRUE(near(image.getPixelAt(14, 15), vp::text, 1));
    EXPECT_EQ(alphaAt(image, 14, 11), 0);
    EXPECT_TRUE(near(rgb(mostOpaque(image, {180, 9, 10, 13})), vp::muted, 2));
    // The shortcut ends 16 before the inset's right edge.
    EXPECT_TRUE(near(rgb(mostOpaque(image, {120, 1, 58, 28})), vp::faint, 2));
}

TEST_F(Widgets, PopupMenuIsATransparentWindowWithItsOwnShadowedCard)
{
    lf.semiTransparentWindows = [] { return true; };
    juce::Component target;
    EXPECT_EQ(lf.createDropShadowerForComponent(target), nullptr);
    EXPECT_EQ(lf.findColour(juce::PopupMenu::backgroundColourId).getAlpha(), 0);
    EXPECT_EQ(lf.getPopupMenuBorderSize(), 8);

    const auto image =
        render(200, 100, [&](juce::Graphics& g) { lf.drawPopupMenuBackground(g, 200, 100); });
    EXPECT_TRUE(near(image.getPixelAt(100, 50), vp::cardHi, 0));
    // Outside the card only the shadow shows: black, translucent, heavier below than above.
    const auto below = image.getPixelAt(100, 98);
    EXPECT_GT(below.getAlpha(), 0);
    EXPECT_LT(below.getAlpha(), 128);
    EXPECT_EQ(below.getRed() + below.getGreen() + below.getBlue(), 0);
    EXPECT_GT(below.getAlpha(), alphaAt(image, 100, 1));
    EXPECT_LT(alphaAt(image, 0, 0), 40); // rounded corner, far from the card
}

TEST_F(Widgets, PopupMenuIsOpaqueToTheCornersWhereWindowsCannotBeTransparent)
{
    // Without a compositing manager JUCE makes the menu's window opaque and paints it white
    // before the look and feel draws: no pixel may be left showing that white.
    lf.semiTransparentWindows = [] { return false; };
    const auto image = render(200, 100, [&](juce::Graphics& g)
    {
        g.fillAll(juce::Colours::white);
        lf.drawPopupMenuBackground(g, 200, 100);
    });
    for (const auto& at : {juce::Point<int>(0, 0), {199, 0}, {0, 99}, {199, 99}, {3, 3}, {100, 98}, {100, 50}})
    {
        const auto pixel = image.getPixelAt(at.x, at.y);
        EXPECT_EQ(pixel.getAlpha(), 255) << at.toString();
        EXPECT_TRUE(near(pixel, vp::cardHi, 0) || near(pixel, vp::cardHi.overlaidWith(vp::line), 2)) << at.toString();
    }
}

TEST_F(Widgets, MenuAndComboMeasures)
{
    int w = 0, h = 0;
    lf.getIdealPopupMenuItemSize({}, true, 25, w, h);
    EXPECT_EQ(w, 40);
    EXPECT_EQ(h, 9);
    lf.getIdealPopupMenuItemSize("Hicaz Humayun", false, 25, w, h);
    EXPECT_EQ(w, static_cast<int>(
                     vp::font(13.0f, vp::Weight::regular).getStringWidthFloat("Hicaz Humayun")) +
                     64);
    EXPECT_EQ(h, 30);

    juce::ComboBox box;
    box.setLookAndFeel(&lf);
    box.setSize(150, 28);
    juce::Label label;
    lf.positionComboBoxText(box, label);
    EXPECT_EQ(label.getBounds(), juce::Rectangle<int>(10, 1, 118, 26));
    EXPECT_FLOAT_EQ(label.getFont().getHeightInPoints(), 12.5f);
    EXPECT_EQ(label.getFont().getTypefacePtr()->getStyle(), "Medium");
    box.setLookAndFeel(nullptr);
}

TEST_F(Widgets, ComboBoxFillOutlineAndArrow)
{
    juce::ComboBox box;
    box.setLookAndFeel(&lf);
    box.setSize(150, 28);
    for (const bool down : {false, true})
    {
        SCOPED_TRACE(down);
        const auto image = render(150, 28,
                                  [&](juce::Graphics& g)
                                  { lf.drawComboBox(g, 150, 28, down, 0, 0, 150, 28, box); });
        EXPECT_NEAR(alphaAt(image, 60, 14), down ? alphaOf(0.08f) : 0, 1);
        EXPECT_NEAR(
            alphaAt(image, 60, 0),
            juce::Colours::white.withAlpha(down ? 0.04f : 0.0f).overlaidWith(vp::line2).getAlpha(),
            3);
        // Chevron centred at (134, 14), muted while the mouse is elsewhere.
        EXPECT_TRUE(near(rgb(mostOpaque(image, {129, 11, 11, 7})), vp::muted, 3));
        EXPECT_NEAR(alphaAt(image, 134, 9), down ? alphaOf(0.08f) : 0, 1);
    }
    box.setLookAndFeel(nullptr);
}

TEST_F(Widgets, TextFieldWellAndOutline)
{
    juce::TextEditor field;
    field.setLookAndFeel(&lf);
    field.setSize(100, 28);
    const auto image = render(100, 28,
                              [&](juce::Graphics& g)
                              {
                                  lf.fillTextEditorBackground(g, 100, 28, field);
                                  lf.drawTextEditorOutline(g, 100, 28, field);
                              });
    EXPECT_TRUE(near(image.getPixelAt(50, 14), vp::well, 0));
    EXPECT_TRUE(near(image.getPixelAt(50, 0), vp::well.overlaidWith(vp::line), 1));
    EXPECT_LT(alphaAt(image, 0, 0), 128); // rounded corner
    field.setLookAndFeel(nullptr);
}

TEST_F(Widgets, TooltipCardBorderAndText)
{
    const auto image =
        render(160, 40, [&](juce::Graphics& g) { lf.drawTooltip(g, "Karar", 160, 40); });
    const auto border = vp::cardHi.overlaidWith(vp::line);
    EXPECT_TRUE(near(image.getPixelAt(0, 0), border, 1)); // square corner
    EXPECT_TRUE(near(image.getPixelAt(159, 20), border, 1));
    EXPECT_TRUE(near(image.getPixelAt(1, 1), vp::cardHi, 0));
    EXPECT_TRUE(near(qtest::brightest(image, {8, 3, 60, 34}), vp::text, 3));
    EXPECT_TRUE(near(qtest::brightest(image, {1, 1, 7, 38}), vp::cardHi, 0)); // text starts at 8
}
