/*
 * Drives the view's animations from a clock that the test moves by hand, and checks where each
 * value comes to rest, whether the path depends on the frame rate, and when the view stops wanting
 * frames. The tests on a view attach the clock first and then settle it, or in the last test
 * refresh it until still, so that what follows comes only from the change under test. Rest is
 * checked with exact equality because a value left a fraction short of its target would keep
 * frames coming. The last test replaces direct frame calls with a window whose display refreshes
 * are issued by hand.
 */
#include "MotionDriver.h"
#include "Motion.h"
#include "OffscreenWindow.h"
#include "ViewFixture.h"

#include "core/Makam.h"

TEST(Motion, SpringAndFollowSnapExactlyOntoTheirTargets)
{
    // From a far start, each comes to rest exactly on its target.
    float pos = 0.0f, speed = 0.0f;
    int frames = 0;
    // spring returns true while there is still way to go, so frames counts the steps needed. The
    // cap of 600 ends the loop if the spring never settles; the checks below then fail instead of
    // the test hanging.
    while (motion::spring(pos, speed, 300.0f, 1.0 / 60.0) && frames < 600)
        ++frames;
    EXPECT_EQ(pos, 300.0f);
    EXPECT_EQ(speed, 0.0f);
    EXPECT_LT(frames, 120) << "the spring settles within 120 steps of 1/60 s on the stepped clock";

    float v = 0.0f;
    frames = 0;
    while (motion::follow(v, 1.0f, 1.0 / 60.0, 0.1, 0.004f) && frames < 600)
        ++frames;
    EXPECT_EQ(v, 1.0f);
    EXPECT_LT(frames, 60) << "the follow settles within 60 steps of the stepped clock";

    // A value that is not a number never keeps frames coming.
    float n = 1.0f;
    // A true result means "call me again", so a target that can never be reached has to give false
    // or the view would animate for ever.
    EXPECT_FALSE(motion::follow(n, std::nanf(""), 0.1, 0.1, 0.01f));
    float p = 1.0f, s = 0.0f;
    EXPECT_FALSE(motion::spring(p, s, std::nanf(""), 0.1));
}

TEST(Motion, EveryAnimatedValueOfTheViewReachesItsTarget)
{
    RecordingView r;
    auto& v = *r.view;
    qtest::SteppedClock clock;
    clock.attach(v);
    qtest::settle(v, clock);
    // Asserted, not expected: if the view were still moving here, the later values could not be
    // put down to the changes below.
    ASSERT_TRUE(v.motionAtRest());
    ASSERT_FALSE(v.animating);

    v.showTab(1);
    v.hoverCard = 3;
    v.hoverSquare = 5;
    v.setTonic(7);
    v.setOffset(v.offsets[static_cast<size_t>(v.selectedKey)] + 40.0);
    v.shiftOctave(1);
    // Read after shiftOctave, so the key lies in the octave now shown: with octave 5 it is 5 * 12
    // + 12 + 2 = 74, the third key, whose fade is keyHover[2] below.
    v.hoverKey = v.octave * 12 + 12 + 2;
    v.press(70, 100, true);
    v.release(70, true);
    // The hover fields above are written directly, without the mouse events that would normally
    // set them, so the motion is started by hand.
    v.startMotion();
    EXPECT_EQ(v.tabFade, 0.0f);
    EXPECT_EQ(v.octaveFade, 0.0f);

    // The octave slide is linear: half-way after 0.13 s, done at 0.26 s.
    qtest::runFrames(v, clock, 100.0, 0.13);
    EXPECT_NEAR(v.octaveFade, 0.5f, 1e-3f);
    qtest::runFrames(v, clock, 100.0, 0.13);
    EXPECT_EQ(v.octaveFade, 1.0f);
    EXPECT_TRUE(v.animating);

    qtest::runFrames(v, clock, 60.0, 3.0);
    EXPECT_EQ(v.underlineX, v.tabRects[1].getX());
    EXPECT_EQ(v.underlineSpeed, 0.0f);
    EXPECT_EQ(v.underlineWidth, v.tabRects[1].getWidth());
    EXPECT_EQ(v.tabFade, 1.0f);
    EXPECT_EQ(v.cardHover[3], 1.0f);
    EXPECT_EQ(v.cardHover[2], 0.0f);
    EXPECT_EQ(v.squareHover[5], 1.0f);
    EXPECT_EQ(v.keyHover[2], 1.0f);
    const auto& square = v.kararRects[7];
    // The centre is computed in integers before the cast, so an odd width loses its half pixel:
    // width 25 gives 12. The exact comparison holds only while the view rounds the same way.
    EXPECT_EQ(v.bubbleX, static_cast<float>(square.getX() + square.getWidth() / 2));
    EXPECT_EQ(v.bubbleSpeed, 0.0f);
    for (size_t k = 0; k < 128; ++k)
        ASSERT_EQ(v.shownCents[k], static_cast<float>(v.offsets[k])) << k;
    EXPECT_EQ(v.glow[70], 0.0f);
    EXPECT_TRUE(v.ripples.empty());
    EXPECT_FALSE(v.animating);

    // Leaving the cards and the keys lets their hover fade back to nothing.
    v.hoverCard = v.hoverSquare = v.hoverKey = -1;
    // The language thumb is set moving in the same pass, so a single settle covers both the fading
    // hovers and the slide to the second half.
    v.setLanguage("tr");
    qtest::settle(v, clock);
    EXPECT_EQ(v.cardHover[3], 0.0f);
    EXPECT_EQ(v.squareHover[5], 0.0f);
    EXPECT_EQ(v.langThumbX, v.langRects[1].getX());
    EXPECT_TRUE(v.motionAtRest());
}

TEST(Motion, HeldKeysKeepTheirGlowAndOffOctaveNotesKeepFramesComing)
{
    RecordingView r;
    auto& v = *r.view;
    qtest::SteppedClock clock;
    clock.attach(v);
    qtest::settle(v, clock);

    // The first key of the shown octave, for example 4 * 12 + 12 = 60. The glow has to stay at
    // exactly 1 while the key is down, without needing frames to hold it there.
    v.press(v.octave * 12 + 12, 100, true); // in the shown octave
    qtest::runFrames(v, clock, 60.0, 2.0);
    EXPECT_EQ(v.glow[static_cast<size_t>(v.octave * 12 + 12)], 1.0f);
    EXPECT_FALSE(v.animating) << "a held key in view is still";

    v.press(20, 100, true); // far below the shown octave: its badge pulses
    qtest::runFrames(v, clock, 60.0, 2.0);
    // Two seconds are enough for the first key to become still, so what keeps the view animating
    // now is the held note outside the shown octave. Releasing both keys must end it.
    EXPECT_TRUE(v.animating);
    v.release(20, true);
    v.release(v.octave * 12 + 12, true);
    qtest::runFrames(v, clock, 60.0, 3.0);
    EXPECT_FALSE(v.animating);
}

TEST(Motion, SameMotionAt30And60And144FramesPerSecond)
{
    // One reading of the moving values. Runs at different rates are compared index by index, so
    // equal indices must mean equal times.
    struct Sample
    {
        float underline, selection, scroll, bubble, fade, hover, cents;
    };
    // Builds a new view and clock for each rate, so nothing carries over from one run to the next,
    // and returns six samples, one every sixth of a second.
    auto run = [](double fps) {
        RecordingView r;
        auto& v = *r.view;
        qtest::SteppedClock clock;
        clock.attach(v);
        qtest::settle(v, clock);

        v.selectMakam(makamOfTab(true, 9)); // another tab, opened at its last card: the underline springs over
        v.scrollTarget = 0.0f;              // and the strip glides back to the start
        v.setTonic(9);                      // the tonic bubble springs, the cents follow
        v.hoverCard = 1;
        v.startMotion();
        std::vector<Sample> samples;
        const double start = clock.now;
        for (int k = 1; k <= 6; ++k)
        {
            // Whole for the rates used here: 5, 10 and 24 frames for 30, 60 and 144. A rate not
            // divisible by six would sample at other moments; 50 gives 8 frames, which is 0.16 s
            // and not 1/6 s.
            const int frames = static_cast<int>(std::lround(fps / 6.0));
            for (int i = 1; i <= frames; ++i)
            {
                // Counted from the start instead of adding up frame lengths, so rounding does not
                // build up. At 144 frames per second, k = 2 and i = 1 give 25 / 144 s after the
                // start.
                clock.now = start + ((k - 1) * frames + i) / fps;
                v.frame(clock.now);
            }
            samples.push_back({ v.underlineX, v.selectionX, v.scrollShown, v.bubbleX, v.tabFade, v.cardHover[1],
                                v.shownCents[static_cast<size_t>(v.selectedKey)] });
        }
        return samples;
    };
    const auto at60 = run(60.0);
    for (double fps : { 30.0, 144.0 })
    {
        const auto other = run(fps);
        for (size_t k = 0; k < at60.size(); ++k)
        {
            SCOPED_TRACE(juce::String(fps) + " fps at " + juce::String(static_cast<int>(k + 1)) + "/6 s");
            EXPECT_NEAR(other[k].underline, at60[k].underline, 1.0f);
            EXPECT_NEAR(other[k].selection, at60[k].selection, 1.0f);
            EXPECT_NEAR(other[k].scroll, at60[k].scroll, 1.0f);
            EXPECT_NEAR(other[k].bubble, at60[k].bubble, 1.0f);
            EXPECT_NEAR(other[k].fade, at60[k].fade, 0.01f);
            EXPECT_NEAR(other[k].hover, at60[k].hover, 0.01f);
            EXPECT_NEAR(other[k].cents, at60[k].cents, 0.1f);
        }
    }
    // The samples are taken while things move, not after.
    EXPECT_NE(at60[0].underline, at60[5].underline);
    EXPECT_NE(at60[0].scroll, at60[5].scroll);
}

TEST(Motion, AfterAResizeTheSpringsJumpToTheirNewPlaces)
{
    RecordingView r;
    auto& v = *r.view;
    qtest::SteppedClock clock;
    clock.attach(v);
    qtest::settle(v, clock);

    v.selectMakam(makamOfTab(true, 3));
    v.setTonic(11);
    // Three frames: enough to set off, too few to arrive. The assertion after it matters, since a
    // spring already at rest would not show that a resize makes it jump.
    qtest::runFrames(v, clock, 60.0, 0.05);
    ASSERT_NE(v.underlineX, v.tabRects[1].getX()) << "still on its way";

    v.setSize(760, 500);
    qtest::runFrames(v, clock, 60.0, 1.0 / 60.0);
    EXPECT_EQ(v.underlineX, v.tabRects[1].getX());
    // Card 3 at a pitch of 144 px is 432. The position is relative to the strip, so cardsArea's
    // left edge is not added.
    EXPECT_EQ(v.selectionX, 3.0f * 144.0f);
    const auto& square = v.kararRects[11];
    EXPECT_EQ(v.bubbleX, static_cast<float>(square.getX() + square.getWidth() / 2));
}

TEST(Motion, TheTimerAdvancesFramesOnlyWhenRefreshesStop)
{
    RecordingView r;
    auto& v = *r.view;
    qtest::SteppedClock clock;
    clock.attach(v);
    qtest::settle(v, clock);

    v.showTab(1);
    ASSERT_TRUE(v.animating);
    // frameTime is the clock time of the last frame taken, so it shows whether the timer callback
    // advanced the view. The two steps place the limit between 20 ms, still left to the display,
    // and 40 ms, when the timer steps in.
    const double before = v.frameTime;
    clock.now += 0.02; // a refresh is not late yet
    v.timerCallback();
    EXPECT_EQ(v.frameTime, before);
    clock.now += 0.02; // 40 ms without a refresh
    v.timerCallback();
    EXPECT_EQ(v.frameTime, clock.now);
}

TEST(Motion, SettledWindowRepaintsNothingAndLetsGoOfTheDisplayAndTimer)
{
    RecordingView r;
    auto& v = *r.view;
    qtest::SteppedClock clock;
    clock.attach(v);
    v.live = true;

    qtest::OffscreenWindow window;
    window.setBounds(0, 0, 820, 520);
    window.setVisible(true);
    window.addAndMakeVisible(v);
    v.setBounds(window.getLocalBounds());
    window.addToDesktop(0);
    auto* peer = window.peer();
    ASSERT_NE(peer, nullptr);

    int paints = 0;
    // Plays the display at 60 Hz. The pending area has to be read after the refresh, which lets
    // the view mark what changed, and before the repaint is carried out, which empties it. The
    // timer callback is called by hand as well, so both sources of frames get their turn at each
    // step.
    auto refreshes = [&](double seconds) {
        const int n = static_cast<int>(seconds * 60.0);
        for (int i = 0; i < n; ++i)
        {
            clock.now += 1.0 / 60.0;
            peer->refresh();
            if (!peer->pending.isEmpty())
                ++paints;
            peer->performAnyPendingRepaintsNow();
            v.timerCallback();
        }
    };

    refreshes(3.0);
    EXPECT_GT(paints, 0);
    EXPECT_FALSE(v.animating);
    EXPECT_EQ(peer->refreshListeners(), 0) << "the display refresh is let go";
    EXPECT_FALSE(v.isTimerRunning());

    // Both counts are kept, because a repaint request and an actual paint are separate costs;
    // neither may grow during the 300 refreshes that follow.
    const int repaintsSettled = peer->repaints, paintsSettled = paints;
    refreshes(5.0);
    v.timerCallback();
    EXPECT_EQ(peer->repaints, repaintsSettled);
    EXPECT_EQ(paints, paintsSettled);

    // The next motion takes the refresh again, and lets it go once more when it has settled.
    v.toast("Hello", false);
    EXPECT_EQ(peer->refreshListeners(), 1);
    EXPECT_TRUE(v.isTimerRunning());
    refreshes(1.0);
    // One second is 60 refreshes, so more than 30 new repaints means that the toast moves over
    // many frames and is not just drawn once.
    EXPECT_GT(peer->repaints, repaintsSettled + 30) << "the toast is animated";
    refreshes(3.0);
    EXPECT_FALSE(v.animating);
    EXPECT_EQ(peer->refreshListeners(), 0);
    EXPECT_FALSE(v.isTimerRunning());
    // The window is declared after r and so is destroyed first; the view is taken out of it
    // beforehand because it belongs to r and outlives the window.
    window.removeChildComponent(&v);
}
