// Notes from several input threads while the message thread switches modes, tunings and inputs.
// Meant to run under ThreadSanitizer as well.
#include "EngineFixture.h"

#include "core/MakamTable.h"

#include <array>
#include <bitset>
#include <random>
#include <thread>

using namespace qtest;

namespace
{
// Follows the port as a synthesiser would: which notes sound on which channel, and whether every
// member-channel note-on came right after the bend on its channel.
struct PortWatcher
{
    std::array<std::bitset<128>, 16> sounding;
    int previousBendChannel = -1;
    std::size_t noteOns = 0;
    std::size_t torn = 0;
    std::size_t messages = 0;

    void see(const std::uint8_t* b, std::size_t n)
    {
        ++messages;
        const int type = b[0] & 0xF0;
        const int ch = b[0] & 0x0F;
        if (type == 0x90 && n == 3 && b[2] > 0)
        {
            ++noteOns;
            if (ch != 0 && previousBendChannel != ch)
                ++torn;
            sounding[static_cast<std::size_t>(ch)].set(b[1] & 0x7F);
        }
        else if ((type == 0x80 || type == 0x90) && n == 3)
        {
            sounding[static_cast<std::size_t>(ch)].reset(b[1] & 0x7F);
        }
        else if (type == 0xB0 && n == 3 && b[1] == 0x7B)
        {
            sounding[static_cast<std::size_t>(ch)].reset();
        }
        previousBendChannel = b[0] >= 0x80 && b[0] < 0xF0 && type == 0xE0 ? ch : -1;
    }

    std::size_t stillSounding() const
    {
        std::size_t count = 0;
        for (const auto& s : sounding)
            count += s.count();
        return count;
    }
};

class Concurrency : public EngineTest
{
protected:
    void SetUp() override
    {
        midi.setRecording(false);
        midi.setTap([this](const std::uint8_t* b, std::size_t n) { watcher.see(b, n); });
        for (int d = 0; d < kDevices; ++d)
            midi.addDevice("Keys " + juce::String(d), "dev" + juce::String(d));
        start();
    }

    void TearDown() override
    {
        EngineTest::TearDown();
        midi.setTap({});
    }

    // Releases every key as a musician would, through an input, in the mode now in force.
    // A key sounds until every source holding it lets go: each device on each channel, and the
    // screen, release every key.
    void releaseEverything()
    {
        engine->handleUi(record("selectInput", {{"id", "*"}}));
        ASSERT_TRUE(midi.isInputOpen("dev0"));
        for (int key = 0; key < 128; ++key)
        {
            for (int d = 0; d < kDevices; ++d)
                for (int ch = 1; ch <= 16; ++ch)
                    midi.play("dev" + juce::String(d), juce::MidiMessage::noteOff(ch, key));
            engine->handleUi(record("noteOff", {{"key", key}}));
        }
    }

    // The message thread's share: random modes, tunings, input selections and screen notes.
    void churn(std::mt19937& rng, bool changeInputs)
    {
        switch (rng() % 7)
        {
            case 0:
            case 1:
            {
                static const char* modes[] = {"auto", "mts", "mpe", "sysex"};
                engine->handleUi(record("setOutputMode", {{"mode", modes[rng() % 4]}}));
                break;
            }
            case 2:
            {
                if (rng() % 2 == 0)
                {
                    // A makam: its alternates are flipped by the players' pedal meanwhile.
                    const int makam = static_cast<int>(rng() % 15), karar = static_cast<int>(rng() % 12);
                    const bool accidentals = rng() % 2 == 0;
                    engine->setTuning(vexa::makamTable(makam, karar, accidentals, 0), "makam", karar, makam, accidentals);
                    break;
                }
                vexa::TuningTable table{};
                std::uniform_real_distribution<double> cents(-250.0, 250.0);
                for (auto& c : table)
                    c = cents(rng);
                if (rng() % 8 == 0)
                    table[rng() % 128] = rng() % 2 ? 6400.0 : -6400.0;
                engine->setTuning(table, "random", static_cast<int>(rng() % 12));
                break;
            }
            case 3:
                if (changeInputs)
                {
                    const juce::String ids[] = {"*", "dev1", "", "dev0"};
                    engine->handleUi(record("selectInput", {{"id", ids[rng() % 4]}}));
                }
                break;
            case 6:
                engine->handleUi(record("flip", {{"pc", static_cast<int>(rng() % 12)}}));
                break;
            case 4:
                engine->handleUi(record("noteOn", {{"key", static_cast<int>(rng() % 128)}, {"vel", 80}}));
                break;
            default:
                engine->handleUi(record("noteOff", {{"key", static_cast<int>(rng() % 128)}}));
                break;
        }
    }

    static constexpr int kDevices = 4;
    PortWatcher watcher; // touched only under the scripted output's lock, then after the threads
};
} // namespace

TEST_F(Concurrency, NotesStayWholeAndNoneStickWhileTheMessageThreadSwitches)
{
    constexpr int kPlayers = 3;
    std::atomic<int> finished{0};
    std::atomic<int> played{0};
    std::vector<std::thread> players;
    for (int d = 0; d < kPlayers; ++d)
        players.emplace_back(
            [&, d]
            {
                std::mt19937 rng(static_cast<unsigned>(d + 1));
                const juce::String id = "dev" + juce::String(d);
                std::array<bool, 128> held{};
                for (int i = 0; i < 4000; ++i)
                {
                    if (i % 10 == 0) // the alternate-degree pedal, pressed and let go
                        midi.play(id, juce::MidiMessage::controllerEvent(1 + d, 67, (i / 10) % 2 == 0 ? 127 : 0));
                    const int key = 36 + static_cast<int>(rng() % 48);
                    auto& down = held[static_cast<std::size_t>(key)];
                    const auto message = down ? juce::MidiMessage::noteOff(1 + d, key)
                                              : juce::MidiMessage::noteOn(1 + d, key, (juce::uint8) (1 + rng() % 127));
                    down = !down;
                    if (midi.play(id, message))
                        played.fetch_add(1);
                    if (i % 8 == 0)
                        std::this_thread::sleep_for(std::chrono::microseconds(100));
                }
                finished.fetch_add(1);
            });

    std::mt19937 rng(99);
    int changes = 0;
    while (finished.load() < kPlayers)
    {
        churn(rng, true);
        if (++changes % 16 == 0)
            pump(std::chrono::milliseconds(1)); // timer ticks deliver the "note" records
    }
    for (auto& t : players)
        t.join();

    releaseEverything();
    std::printf("%d played, %d changes, %zu note-ons\n", played.load(), changes, watcher.noteOns);
    EXPECT_GT(played.load(), 1000);
    EXPECT_GT(changes, 20);
    EXPECT_GT(watcher.noteOns, 1000u);
    EXPECT_EQ(watcher.torn, 0u);
    EXPECT_EQ(watcher.stillSounding(), 0u);
}

// A soak: a million random messages from four threads, random modes and tunings meanwhile.
TEST_F(Concurrency, SoakOfAMillionRandomMessagesLeavesNothingSounding)
{
    constexpr int kPerThread = 250000;
    std::atomic<int> finished{0};
    std::vector<std::thread> players;
    for (int d = 0; d < kDevices; ++d)
        players.emplace_back(
            [&, d]
            {
                std::mt19937 rng(static_cast<unsigned>(1000 + d));
                const juce::String id = "dev" + juce::String(d);
                std::uint8_t sysex[12];
                for (int i = 0; i < kPerThread; ++i)
                {
                    const int ch = 1 + static_cast<int>(rng() % 16);
                    const int key = static_cast<int>(rng() % 128);
                    const int value = static_cast<int>(rng() % 128);
                    juce::MidiMessage m;
                    switch (rng() % 10)
                    {
                        case 0: case 1: case 2:
                            m = juce::MidiMessage::noteOn(ch, key, (juce::uint8) value); // 0 = note-off
                            break;
                        case 3: case 4:
                            m = juce::MidiMessage::noteOff(ch, key, (juce::uint8) value);
                            break;
                        case 5:
                            m = juce::MidiMessage::aftertouchChange(ch, key, value);
                            break;
                        case 6:
                            m = juce::MidiMessage::controllerEvent(ch, key, value);
                            break;
                        case 7:
                            m = rng() % 2 ? juce::MidiMessage::channelPressureChange(ch, value)
                                          : juce::MidiMessage::pitchWheel(ch, static_cast<int>(rng() % 16384));
                            break;
                        case 8:
                        {
                            const int size = 1 + static_cast<int>(rng() % sizeof sysex);
                            for (int b = 0; b < size; ++b)
                                sysex[b] = static_cast<std::uint8_t>(rng() % 128);
                            m = juce::MidiMessage::createSysExMessage(sysex, size);
                            break;
                        }
                        default:
                            m = rng() % 2 ? juce::MidiMessage::programChange(ch, value) : juce::MidiMessage::midiClock();
                            break;
                    }
                    midi.play(id, m);
                }
                finished.fetch_add(1);
            });

    std::mt19937 rng(7);
    while (finished.load() < kDevices)
    {
        churn(rng, false);
        pump(std::chrono::milliseconds(2));
    }
    for (auto& t : players)
        t.join();
    pump(std::chrono::milliseconds(50)); // the last "note" records

    releaseEverything();
    std::printf("soak: %zu messages out, %zu note-ons\n", watcher.messages, watcher.noteOns);
    EXPECT_GE(watcher.messages, 1000000u / 2);
    EXPECT_EQ(watcher.torn, 0u);
    EXPECT_EQ(watcher.stillSounding(), 0u);
}
