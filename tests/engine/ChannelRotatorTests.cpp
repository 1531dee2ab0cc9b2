// The channel rotator on its own: allocation order and release stamps.
#include "app/engine/ChannelRotator.h"

#include <gtest/gtest.h>
#include <utility>
#include <vector>

using vexa::ChannelRotator;

namespace
{
int take(ChannelRotator& r, int key, std::vector<std::pair<int, int>>* offs = nullptr)
{
    bool stolen = false;
    const int ch = r.chooseChannel(stolen);
    if (stolen)
        r.noteOff(r.slots[static_cast<size_t>(ch)].key,
                  [&](int c, int n) { if (offs) offs->emplace_back(c, n); });
    r.assign(ch, key, key);
    return ch;
}
} // namespace

TEST(ChannelRotator, StartsWithFifteenEqualMemberChannels)
{
    ChannelRotator r;
    EXPECT_EQ(r.slots.size(), 16u);
    EXPECT_EQ(r.bendRange, 2.0);
    EXPECT_FALSE(r.anyActive());
    for (int i = 0; i < 15; ++i)
        EXPECT_EQ(take(r, 40 + i), 1 + i);
    EXPECT_FALSE(r.slots[0].active) << "the manager channel is never used";
    EXPECT_TRUE(r.anyActive());
}

TEST(ChannelRotator, NoteOffReleasesEveryChannelOfTheKeyInOrderAndStampsThem)
{
    ChannelRotator r;
    r.assign(9, 60, 61);
    r.assign(4, 60, 59);
    r.assign(5, 62, 62);
    std::vector<std::pair<int, int>> offs;
    r.noteOff(60, [&](int c, int n) { offs.emplace_back(c, n); });
    EXPECT_EQ(offs, (std::vector<std::pair<int, int>>{{4, 59}, {9, 61}}));
    EXPECT_EQ(r.slots[4].stamp, 4u);
    EXPECT_EQ(r.slots[9].stamp, 5u);
    EXPECT_EQ(r.channelOf(60), -1);
    EXPECT_EQ(r.channelOf(62), 5);
    offs.clear();
    r.noteOff(60, [&](int c, int n) { offs.emplace_back(c, n); });
    EXPECT_TRUE(offs.empty());
}

TEST(ChannelRotator, StealsTheOldestAndReusesTheLongestReleased)
{
    ChannelRotator r;
    for (int i = 0; i < 15; ++i)
        take(r, 40 + i);
    std::vector<std::pair<int, int>> offs;
    EXPECT_EQ(take(r, 90, &offs), 1);
    EXPECT_EQ(offs, (std::vector<std::pair<int, int>>{{1, 40}}));

    r.noteOff(45, [](int, int) {}); // channel 6
    r.noteOff(43, [](int, int) {}); // channel 4
    EXPECT_EQ(take(r, 91), 6);
    EXPECT_EQ(take(r, 92), 4);
}

TEST(ChannelRotator, BendValuesRoundHalvesAwayAndClamp)
{
    ChannelRotator r;
    struct Case
    {
        double semitones;
        int value;
    };
    for (const auto& c : {Case{0.0, 8192}, Case{-0.150943, 7574}, Case{0.5, 10240}, Case{-0.5, 6144},
                          Case{2.0, 16383}, Case{-2.0, 0}, Case{-3.0, 0}, Case{1.0 / 8192.0, 8193},
                          Case{-1.0 / 8192.0, 8191}})
        EXPECT_EQ(r.bendValue(c.semitones), c.value) << c.semitones;
}
