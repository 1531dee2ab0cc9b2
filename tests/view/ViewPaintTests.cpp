// Pixel facts of the whole window painted offscreen at 820 x 520: a few that catch real faults,
// not a golden image.
#include "DrawingHelpers.h"
#include "MotionDriver.h"
#include "ViewFixture.h"
#include "ViewLook.h"

#include "core/Makam.h"

namespace
{
bool near(juce::Colour a, juce::Colour b, int tolerance)
{
    return std::abs(a.getRed() - b.getRed()) <= tolerance && std::abs(a.getGreen() - b.getGreen()) <= tolerance
           && std::abs(a.getBlue() - b.getBlue()) <= tolerance;
}

int differs(juce::Colour a, juce::Colour b)
{
    return std::max({ std::abs(a.getRed() - b.getRed()), std::abs(a.getGreen() - b.getGreen()),
                      std::abs(a.getBlue() - b.getBlue()) });
}

/** Rows of column x, between y0 and y1, that differ from the same row `dx` pixels aside. */
int paintedRows(const juce::Image& image, int x, int y0, int y1, int dx)
{
    int rows = 0;
    for (int y = y0; y < y1; ++y)
        rows += differs(image.getPixelAt(x, y), image.getPixelAt(x + dx, y)) > 10 ? 1 : 0;
    return rows;
}

int brightPixels(const juce::Image& image, juce::Rectangle<int> area, int level)
{
    int n = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            n += image.getPixelAt(x, y).getRed() > level ? 1 : 0;
    return n;
}

struct SettledView
{
    RecordingView r;
    VexaView& v = *r.view;
    qtest::SteppedClock clock;
    juce::TemporaryFile root{ juce::String(), juce::TemporaryFile::useHiddenFile };

    SettledView()
    {
        clock.attach(v);
        root.getFile().createDirectory();
        v.setPresetDirectory(root.getFile());
        qtest::settle(v, clock);
    }
    ~SettledView() { root.getFile().deleteRecursively(); }

    juce::Image picture()
    {
        qtest::settle(v, clock);
        return qtest::snapshot(v);
    }
};
} // namespace

TEST(ViewPixels, SelectedCardHasTheAccentOutline)
{
    SettledView s;
    ASSERT_EQ(s.v.selectedItem(), 0);
    const auto image = s.picture();
    const int y = s.v.cardsArea.getCentreY();
    const int x0 = s.v.cardsArea.getX();
    EXPECT_TRUE(near(image.getPixelAt(x0, y), vp::cardHi.overlaidWith(vp::accent.withAlpha(0.7f)), 12))
        << image.getPixelAt(x0, y).toDisplayString(false);
    EXPECT_TRUE(near(image.getPixelAt(x0 + 144, y), vp::card, 6)) << "the next card is plain";

    // Selecting another card moves the outline there.
    s.v.selectMakam(s.v.items()[3].index);
    const auto moved = s.picture();
    EXPECT_TRUE(near(moved.getPixelAt(x0 + 3 * 144, y), vp::cardHi.overlaidWith(vp::accent.withAlpha(0.7f)), 12));
    EXPECT_TRUE(near(moved.getPixelAt(x0, y), vp::card, 6));
}

TEST(ViewPixels, UnderlineSitsUnderTheCurrentTab)
{
    SettledView s;
    auto underlineAt = [](const juce::Image& image, const juce::Rectangle<float>& tab) {
        return image.getPixelAt(juce::roundToInt(tab.getCentreX()), juce::roundToInt(tab.getBottom()) - 2);
    };
    auto image = s.picture();
    EXPECT_TRUE(near(underlineAt(image, s.v.tabRects[0]), vp::text, 12));
    EXPECT_LT(underlineAt(image, s.v.tabRects[1]).getPerceivedBrightness(), 0.2f);

    s.v.showTab(1);
    image = s.picture();
    EXPECT_TRUE(near(underlineAt(image, s.v.tabRects[1]), vp::text, 12));
    EXPECT_LT(underlineAt(image, s.v.tabRects[0]).getPerceivedBrightness(), 0.2f);
    EXPECT_LT(underlineAt(image, s.v.tabRects[2]).getPerceivedBrightness(), 0.2f);
}

TEST(ViewPixels, DeviationTicksByKind)
{
    SettledView s;
    // Rast (the first card): C is equal-tempered, C# is not in the scale, D is 9 commas up.
    const auto& rast = vexa::makams()[static_cast<size_t>(s.v.items()[0].index)].cents;
    ASSERT_EQ(rast[0], 0.0);
    ASSERT_TRUE(std::isnan(rast[1]));
    ASSERT_GT(std::abs(rast[2] - 200.0), 0.005);

    const auto image = s.picture();
    const auto c = s.v.cardsArea;
    const float stripX = static_cast<float>(c.getX()) + 12.0f;
    const int centreY = c.getY() + 9 + (c.getHeight() - 18) - 6;
    auto column = [&](int j) { return static_cast<int>(centsTickX(stripX, j) + 0.75f); };
    // Compared with the card beside each tick (4 px right, between ticks).
    EXPECT_EQ(paintedRows(image, column(0), centreY - 4, centreY + 6, 4), 4) << "equal-tempered: 4 px at mid height";
    EXPECT_EQ(paintedRows(image, column(1), centreY - 4, centreY + 6, 4), 2) << "missing degree: faint 2 px";
    EXPECT_GE(paintedRows(image, column(2), centreY - 5, centreY + 6, 4), 7) << "deviation: 7 px, accent";
    EXPECT_GT(differs(image.getPixelAt(column(0), centreY), image.getPixelAt(column(1), centreY)), 10)
        << "the faint tick is fainter";
}

TEST(ViewPixels, DeleteCrossOnlyOnAHoveredPresetWithAFile)
{
    SettledView s;
    ASSERT_TRUE(s.v.savePreset("A"));
    ASSERT_TRUE(s.v.savePreset("B"));
    ASSERT_EQ(s.v.tab, 2);
    ASSERT_EQ(s.v.itemCount(), 3); // the built-in preset, A, B
    auto crossPixels = [&](const juce::Image& image, int card) {
        return brightPixels(image, s.v.deleteRect(card).getSmallestIntegerContainer(), 0x70);
    };

    s.v.hoverCard = 1;
    auto image = s.picture();
    EXPECT_GE(crossPixels(image, 1), 6) << "hovered preset with a file";
    EXPECT_EQ(crossPixels(image, 2), 0) << "not hovered";
    EXPECT_EQ(crossPixels(image, 0), 0);

    s.v.hoverCard = 0;
    image = s.picture();
    EXPECT_EQ(crossPixels(image, 0), 0) << "the built-in preset cannot be deleted";
    EXPECT_EQ(crossPixels(image, 1), 0);
}

TEST(ViewPixels, DropOverlayDrawsADashedFrameOverEverything)
{
    SettledView s;
    s.v.dragOver = true;
    const auto image = s.picture();
    // Along the top edge of the frame, dashes and gaps alternate (8 on, 6 off).
    int transitions = 0;
    bool previous = false;
    for (int x = 60; x < 760; ++x)
    {
        const bool lit = image.getPixelAt(x, 24).getRed() > 0x40;
        transitions += lit != previous ? 1 : 0;
        previous = lit;
    }
    EXPECT_GT(transitions, 80);
    EXPECT_LT(image.getPixelAt(10, 10).getRed(), 0x30) << "nothing outside the frame";
    // The child widgets are covered too: the cents field is dimmed like the rest.
    const auto field = s.v.centsField.getBounds();
    EXPECT_LT(brightPixels(image, field, 0x90), 3);
}

// Hover colours come from the view's own mouse events, never from asking the window system in
// paint: a headless view has no pointer to ask, so only events can light the language switch.
TEST(ViewPixels, HoverFollowsTheMouseEventsOfTheView)
{
    RecordingView r;
    auto& v = *r.view;
    const auto area = v.langRects[1].getSmallestIntegerContainer();
    const auto differing = [&area](const juce::Image& a, const juce::Image& b) {
        int n = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                n += a.getPixelAt(x, y) != b.getPixelAt(x, y) ? 1 : 0;
        return n;
    };
    const auto event = [&v](juce::Point<float> p) {
        return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), p, {}, 1.0f, 0, 0, 0, 0, &v, &v,
                                juce::Time(), p, juce::Time(), 0, false);
    };
    const auto idle = render(v);
    v.mouseEnter(event(v.langRects[1].getCentre()));
    const auto hovered = render(v);
    EXPECT_GT(differing(idle, hovered), 0) << "the hovered half lights up";
    v.mouseMove(event(v.langRects[1].getCentre() + juce::Point<float>(0.0f, 200.0f)));
    EXPECT_EQ(differing(idle, render(v)), 0) << "moved away";
    v.mouseMove(event(v.langRects[1].getCentre()));
    v.mouseExit(event({ -10.0f, -10.0f }));
    EXPECT_EQ(differing(idle, render(v)), 0) << "left the view";
    EXPECT_EQ(v.getTooltip(), juce::String()) << "no tooltip once the pointer has left";
}
