// The rack hand-over under load: an audio thread plays blocks while the message thread publishes
// and collects racks. Run under ThreadSanitizer and AddressSanitizer (label "threads").
#include "tests/support/StubProcessor.h"
#include "plugin/engine/HostEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

namespace
{
struct Shared
{
    std::atomic<int> deaths {0};
    std::atomic<int> racksPlayed {0};
    std::atomic<int> destroyedElsewhere {0};
    std::thread::id messageThread = std::this_thread::get_id();
};

/** A copy that writes a little signal, counts the racks that played, and checks it is alive. */
class CountingProcessor final : public qtest::StubProcessor
{
public:
    CountingProcessor(Shared& s, bool first)
        : shared(s), isFirst(first)
    {
    }

    ~CountingProcessor() override
    {
        alive = 0;
        ++shared.deaths;
        if (std::this_thread::get_id() != shared.messageThread)
            ++shared.destroyedElsewhere;
    }

    using juce::AudioProcessor::processBlock;
    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override
    {
        EXPECT_EQ(alive, 0x600d);
        if (isFirst && !played)
        {
            played = true;
            ++shared.racksPlayed;
        }
        events += midi.getNumEvents();
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            buffer.setSample(ch, 0, 0.01f);
    }

    const juce::String getName() const override { return "Counter"; }

private:
    Shared& shared;
    const bool isFirst;
    bool played = false;
    int alive = 0x600d;
    int events = 0;
};
} // namespace

TEST(HostEngineThreads, AudioThreadPlaysWhileTheMessageThreadPublishesAndCollects1000Racks)
{
    Shared shared;
    int created = 0;
    {
        vexa::HostEngine engine;
        engine.prepare(48000.0, 64);

        std::atomic<bool> stop {false};
        std::atomic<int> blocks {0};
        std::thread audio(
            [&]
            {
                juce::AudioBuffer<float> buffer(2, 64);
                juce::MidiBuffer midi;
                midi.ensureSize(4096);
                for (int b = 0; !stop.load(); ++b)
                {
                    midi.clear();
                    midi.addEvent(juce::MidiMessage::noteOn(1 + b % 16, 36 + b % 48, (juce::uint8) 100), 0);
                    midi.addEvent(juce::MidiMessage::noteOff(1, 36 + (b + 40) % 48), 7);
                    midi.addEvent(juce::MidiMessage::pitchWheel(1, (b * 97) % 16384), 9);
                    midi.addEvent(juce::MidiMessage::controllerEvent(1, 64, (b / 5) % 2 ? 127 : 0), 11);
                    midi.addEvent(juce::MidiMessage::aftertouchChange(1, 36 + b % 48, 50), 20);
                    engine.process(buffer, midi);
                    ++blocks;
                }
            });

        const auto waitForBlocks = [&blocks](int count)
        {
            const int seen = blocks.load();
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (blocks.load() < seen + count && std::chrono::steady_clock::now() < end)
                std::this_thread::yield();
        };

        int maxRacks = 0;
        for (int i = 0; i < 1000; ++i)
        {
            const int n = 1 + i % 4;
            std::vector<std::unique_ptr<juce::AudioProcessor>> copies;
            for (int c = 0; c < n; ++c)
                copies.push_back(std::make_unique<CountingProcessor>(shared, c == 0));
            created += n;
            engine.bendRange = 1.0 + i % 3;
            engine.bendRangeDown = 1.0 + i % 4;
            engine.useBends = i % 7 != 0;
            engine.tuning[(size_t) (i % 128)] = (i % 100) - 50.0;
            engine.publish(std::move(copies));

            // Every few racks, let the audio thread take the newest before collecting.
            if (i % 8 == 0)
                waitForBlocks(2);
            engine.collect();
            maxRacks = std::max(maxRacks, engine.rackCount());
        }

        waitForBlocks(2);
        stop = true;
        audio.join();
        engine.collect();

        EXPECT_EQ(engine.rackCount(), 1);
        ASSERT_NE(engine.newestRack(), nullptr);
        EXPECT_EQ(shared.deaths.load(), created - (int) engine.newestRack()->copies.size());
        EXPECT_GT(shared.racksPlayed.load(), 100);
        // The rack that plays and one new one; for the instant between the audio thread taking
        // the new one and naming it live, a third (the next new one) may already be waiting.
        EXPECT_LE(maxRacks, 3) << "at most the rack that plays, the one being taken and one new one";
    }
    EXPECT_EQ(shared.deaths.load(), created);
    EXPECT_EQ(shared.destroyedElsewhere.load(), 0) << "copies are destroyed on the message thread";
}
