// Where the screen keys lie and which key a point hits.
#include "ViewFixture.h"

#include "KeyCentsText.h"

namespace
{
/** The keyboard area of a view at 820 x 520, whatever the layout made it: seven white slots. */
struct Keyboard
{
    // Field order matters: the initialisers run in it, so kW must come before kSlot, and the
    // structured bindings in the tests take their names from it by position.
    float kX, kY, kW, kH, kSlot;
    explicit Keyboard(const VexaView& v)
        : kX(static_cast<float>(v.keyboardArea.getX())), kY(static_cast<float>(v.keyboardArea.getY())),
          kW(static_cast<float>(v.keyboardArea.getWidth())), kH(static_cast<float>(v.keyboardArea.getHeight())), kSlot(kW / 7.0f)
    {
    }
};
} // namespace

TEST(KeyboardHit, KeyRectsFollowTheSevenWhiteSlots)
{
    RecordingView r;
    auto& v = *r.view;
    const Keyboard k(v);
    const auto [kX, kY, kW, kH, kSlot] = k;
    // A collapsed layout would make every rectangle tiny and the comparisons below meaningless, so
    // the test stops here first.
    ASSERT_GT(kH, 100.0f);
    ASSERT_GT(kW, 400.0f);
    struct Case { int pc; juce::Rectangle<float> rect; };
    // White keys fill their slot less 2 px on each side. A black key is 0.58 of a slot wide and
    // centred on the border between two whites, hence the 0.29: with 100 px slots, pc 1 spans 71
    // to 129. pc 6 sits on border 4, because F is slot 3.
    const Case cases[] = {
        { 0, { kX + 2.0f, kY, kSlot - 4.0f, kH } },
        { 4, { kX + 2.0f * kSlot + 2.0f, kY, kSlot - 4.0f, kH } },
        { 11, { kX + 6.0f * kSlot + 2.0f, kY, kSlot - 4.0f, kH } },
        { 1, { kX + kSlot - 0.29f * kSlot, kY, 0.58f * kSlot, 0.6f * kH } },
        { 6, { kX + 4.0f * kSlot - 0.29f * kSlot, kY, 0.58f * kSlot, 0.6f * kH } },
        { 10, { kX + 6.0f * kSlot - 0.29f * kSlot, kY, 0.58f * kSlot, 0.6f * kH } },
    };
    for (const auto& c : cases)
    {
        const auto got = v.keyRect(c.pc);
        EXPECT_NEAR(got.getX(), c.rect.getX(), 0.01f) << "pc " << c.pc;
        EXPECT_NEAR(got.getY(), c.rect.getY(), 0.01f) << "pc " << c.pc;
        EXPECT_NEAR(got.getWidth(), c.rect.getWidth(), 0.01f) << "pc " << c.pc;
        EXPECT_NEAR(got.getHeight(), c.rect.getHeight(), 0.01f) << "pc " << c.pc;
    }
}

TEST(KeyboardHit, PointsTable)
{
    RecordingView r;
    auto& v = *r.view;
    const auto [kX, kY, kW, kH, kSlot] = Keyboard(v);
    // Black keys reach down 0.6 of the height, so with more than 100 px of keyboard this row
    // clears them and the next one crosses them.
    const float low = kY + kH - 10.0f;      // where only white keys are
    const float high = kY + 20.0f;          // where black keys are
    const float underBlack = kY + 0.6f * kH + 2.0f;
    struct Case { const char* what; int octave; juce::Point<float> p; int key; };
    // The expected key is 12 * (octave + 1) + pitch class: C of octave 4 is 60, and G of octave 9
    // is 127, the last valid key. A higher key or a point outside the area gives -1. The right and
    // bottom edges are exclusive.
    const Case cases[] = {
        { "white C, low", 4, { kX + 10.0f, low }, 60 },
        { "black C# over white", 4, { kX + kSlot, high }, 61 },
        { "below the black key: the white under it", 4, { kX + kSlot - 2.0f, underBlack }, 60 },
        { "below the black key, right half: D", 4, { kX + kSlot + 2.0f, underBlack }, 62 },
        { "black key's left edge", 4, { kX + 0.71f * kSlot + 0.01f, high }, 61 },
        { "just left of the black key", 4, { kX + 0.71f * kSlot - 0.5f, high }, 60 },
        { "2 px gap right of C still hits C", 4, { kX + kSlot - 1.0f, low }, 60 },
        { "2 px gap left of D hits D", 4, { kX + kSlot + 1.0f, low }, 62 },
        { "last white B", 4, { kX + kW - 1.0f, low }, 71 },
        { "A# top", 4, { kX + 6.0f * kSlot, high }, 70 },
        { "no black between E and F", 4, { kX + 3.0f * kSlot, high }, 65 },
        { "octave -1 starts at key 0", -1, { kX + 10.0f, low }, 0 },
        { "octave 8 C is 108", 8, { kX + 10.0f, low }, 108 },
        { "octave 8 B is 119", 8, { kX + kW - 1.0f, low }, 119 },
        { "left of the keyboard", 4, { kX - 1.0f, low }, -1 },
        { "above the keyboard", 4, { kX + 10.0f, kY - 1.0f }, -1 },
        { "bottom edge is outside", 4, { kX + 10.0f, kY + kH }, -1 },
        { "right edge is outside", 4, { kX + kW, low }, -1 },
        { "G of octave 9 is 127", 9, { kX + 4.0f * kSlot + 10.0f, low }, 127 },
        { "G# of octave 9 would be 128", 9, { kX + 5.0f * kSlot, high }, -1 },
        { "B of octave 9 would be 131", 9, { kX + kW - 1.0f, low }, -1 },
    };
    for (const auto& c : cases)
    {
        v.octave = c.octave;
        EXPECT_EQ(v.keyAt(c.p), c.key) << c.what;
    }
}

TEST(KeyboardHit, CentsLabelText)
{
    // Literals passed here are split after an escape because a hex escape takes in all hex digits
    // that follow it, the 0 included.
    const auto s = [](const char* utf8) { return juce::String::fromUTF8(utf8); };
    struct Case { double shown, exact; bool cent; juce::String text; };
    // The shown value supplies the digits, rounded to whole cents (13.5 gives 14); the exact value
    // decides whether a zero is plain or signed. 0.004 still counts as zero, 0.3 does not.
    const Case cases[] = {
        { 0.3, 0.3, true, s("\xC2\xB1" "0\xC2\xA2") },
        { 0.3, 0.3, false, s("\xC2\xB1" "0") },
        { -0.4, -0.4, false, s("\xC2\xB1" "0") },
        { 0.0, 0.0, true, s("0\xC2\xA2") },
        { 0.0, 0.004, false, s("0") },
        { -15.09, -15.0943, true, s("\xE2\x88\x92" "15\xC2\xA2") },
        { 13.5, 13.5, false, s("+14") },
        { 0.0, 20.0, false, s("\xC2\xB1" "0") }, // still moving toward 20: the exact value decides
    };
    for (const auto& c : cases)
        EXPECT_EQ(keyCentsText(c.shown, c.exact, c.cent), c.text) << c.shown << " / " << c.exact;
}
