#include "Pixels.h"

#include "lookandfeel/Marks.h"
#include "lookandfeel/Palette.h"

#include <gtest/gtest.h>

using qtest::alphaAt;
using qtest::near;
using qtest::render;

TEST(ProductMark, WideAreaGetsASquareMarkFlushTopLeftAndTheRestUntouched)
{
    const auto image = render(200, 100,
                              [](juce::Graphics& g) {
                                  vp::drawMark(g, {0.0f, 0.0f, 200.0f, 100.0f}, true);
                              });

    // 100 x 100 background square from the top-left corner, corners rounded.
    EXPECT_TRUE(near(image.getPixelAt(50, 2), vp::bg, 0));
    EXPECT_TRUE(near(image.getPixelAt(2, 50), vp::bg, 0));
    EXPECT_TRUE(near(image.getPixelAt(97, 50), vp::bg, 0));
    EXPECT_TRUE(near(image.getPixelAt(50, 97), vp::bg, 0));
    EXPECT_EQ(alphaAt(image, 0, 0), 0);
    EXPECT_EQ(alphaAt(image, 99, 99), 0);
    // A key bar at its design place, (6.6, 13) units.
    EXPECT_TRUE(near(image.getPixelAt(27, 54), vp::text, 0));
    EXPECT_EQ(qtest::paintedCount(image, {101, 0, 99, 100}), 0);
}

TEST(ProductMark, TickOnlyAboveTwentyFourAndAHalfPixels)
{
    struct Case
    {
        float size;
        bool tick;
    };
    for (const auto c : {Case{16.0f, false}, Case{24.0f, false}, Case{24.5f, false},
                         Case{25.0f, true}, Case{32.0f, true}, Case{96.0f, true}})
    {
        SCOPED_TRACE(c.size);
        const float s = c.size / 24.0f;
        const auto image = render(100, 100,
                                  [&c](juce::Graphics& g) {
                                      vp::drawMark(g, {0.0f, 0.0f, c.size, c.size}, false);
                                  });
        // The tick's design box, rounded outwards to pixels. The needle's edge can reach into
        // it, so look for the tick's own colour rather than for any paint.
        const auto box = juce::Rectangle<float>(11.4f, 3.4f, 1.2f, 2.4f)
                             .transformedBy(juce::AffineTransform::scale(s))
                             .getSmallestIntegerContainer();
        int tickPixels = 0;
        for (int y = box.getY(); y < box.getBottom(); ++y)
            for (int x = box.getX(); x < box.getRight(); ++x)
            {
                const auto p = image.getPixelAt(x, y);
                tickPixels += p.getAlpha() > 64 && near(p.withAlpha(1.0f), vp::faint, 8) ? 1 : 0;
            }
        EXPECT_EQ(tickPixels > 0, c.tick) << tickPixels;
    }
}

TEST(ProductMark, WithoutBackgroundPaintsOnlyTheKeysTickAndNeedle)
{
    // At 96 px one unit is 4 pixels. Allowed: each shape's design bounds plus one pixel.
    const auto image = render(120, 120,
                              [](juce::Graphics& g) {
                                  vp::drawMark(g, {0.0f, 0.0f, 96.0f, 96.0f}, false);
                              });
    const juce::Rectangle<float> shapes[]{{4.2f, 7.0f, 4.8f, 12.4f},
                                          {15.0f, 7.0f, 4.8f, 12.4f},
                                          {11.4f, 3.4f, 1.2f, 2.4f},
                                          {10.5f, 3.5f, 4.2f, 17.4f}}; // needle and pivot dot
    juce::RectangleList<int> allowed;
    for (const auto& r : shapes)
        allowed.add((r * 4.0f).getSmallestIntegerContainer().expanded(1));

    int painted = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (alphaAt(image, x, y) > 0)
            {
                ++painted;
                ASSERT_TRUE(allowed.containsPoint({x, y})) << x << ", " << y;
            }
    EXPECT_GT(painted, 800);
}

TEST(ProductMark, NeedleAndPivotDotAreSolidAccent)
{
    const auto image = render(96, 96,
                              [](juce::Graphics& g) {
                                  vp::drawMark(g, {0.0f, 0.0f, 96.0f, 96.0f}, true);
                              });
    // Pivot dot centre (12, 19.4) lies on the needle's stroke too: the overlap must not cancel.
    EXPECT_TRUE(near(image.getPixelAt(48, 77), vp::accent, 0));
    EXPECT_TRUE(near(image.getPixelAt(43, 77), vp::accent, 0)); // dot only
    // Halfway up the needle: (12.95, 11.85) units.
    EXPECT_TRUE(near(image.getPixelAt(51, 47), vp::accent, 0));
}

TEST(ProductMark, FollowsTheAreaOrigin)
{
    const auto image = render(100, 100,
                              [](juce::Graphics& g) {
                                  vp::drawMark(g, {40.0f, 30.0f, 48.0f, 60.0f}, true);
                              });
    EXPECT_EQ(qtest::paintedCount(image, {0, 0, 40, 100}), 0);
    EXPECT_EQ(qtest::paintedCount(image, {0, 0, 100, 30}), 0);
    EXPECT_EQ(qtest::paintedCount(image, {0, 78, 100, 22}), 0); // 48 high, not 60
    EXPECT_TRUE(near(image.getPixelAt(64, 31), vp::bg, 0));
}

TEST(BrandMark, BodyAndSparkColoursInsideItsSquare)
{
    const auto image = render(96, 48,
                              [](juce::Graphics& g) {
                                  vp::drawBrandMark(g, {0.0f, 0.0f, 96.0f, 48.0f});
                              });
    int body = 0, spark = 0;
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 96; ++x)
        {
            const auto c = image.getPixelAt(x, y);
            body += near(c, juce::Colour(0xFFF4F4F2), 0) ? 1 : 0;
            spark += near(c, juce::Colour(0xFF8FA9D4), 0) ? 1 : 0;
        }
    EXPECT_GT(body, 200);
    EXPECT_GT(spark, 20);
    EXPECT_EQ(qtest::paintedCount(image, {48, 0, 48, 48}), 0);
    // The artwork is scaled by 0.85 and moved in by 1.8 units: a clear margin on every side.
    EXPECT_EQ(qtest::paintedCount(image, {0, 0, 48, 2}), 0);
    EXPECT_EQ(qtest::paintedCount(image, {0, 0, 2, 48}), 0);
}

TEST(Shadows, BlackAndCastDownwards)
{
    using ShadowFn = void (*)(juce::Graphics&, const juce::Path&);
    for (const ShadowFn shadow : {&vp::shadowLow, &vp::shadowFloat})
    {
        juce::Path card;
        card.addRectangle(40.0f, 40.0f, 40.0f, 20.0f);
        const auto image = render(120, 120, [&](juce::Graphics& g) { shadow(g, card); });
        const auto below = image.getPixelAt(60, 62);
        const auto above = image.getPixelAt(60, 38);
        EXPECT_EQ(below.getRed() + below.getGreen() + below.getBlue(), 0);
        EXPECT_GT(below.getAlpha(), above.getAlpha());
    }
}

TEST(Palette, LinesOverBackgroundAreFaintWarmGreyNotWhite)
{
    for (const auto& [line, alpha] : {std::pair{vp::line, 20}, std::pair{vp::line2, 38}})
    {
        const auto image = render(4, 4,
                                  [colour = line](juce::Graphics& g)
                                  {
                                      g.fillAll(vp::bg);
                                      g.setColour(colour);
                                      g.fillRect(0, 0, 4, 4);
                                  });
        const auto blended = image.getPixelAt(2, 2);
        const auto expect = [opacity = alpha](juce::uint8 under)
        { return juce::roundToInt(under + (255 - under) * opacity / 255.0); };
        EXPECT_EQ(blended.getAlpha(), 255);
        EXPECT_NEAR(blended.getRed(), expect(vp::bg.getRed()), 1);
        EXPECT_NEAR(blended.getGreen(), expect(vp::bg.getGreen()), 1);
        EXPECT_NEAR(blended.getBlue(), expect(vp::bg.getBlue()), 1);
        EXPECT_LT(blended.getRed(), 64);
        EXPECT_GE(blended.getRed(), blended.getBlue()); // stays warm
    }
}
