// The processor across threads: restores posted from a host thread, and the audio thread playing
// while the message thread changes tuning, copies and modes.
#include "HostTestSupport.h"

#include "../support/MessageLoop.h"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>

using qtest::testSynth;

namespace
{
juce::MemoryBlock blockOf(const juce::String& xmlText)
{
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary(*juce::parseXML(xmlText), block);
    return block;
}
} // namespace

TEST(HostThreads, ARestoreFromAHostThreadIsAppliedOnTheMessageThread)
{
    VexaHostProcessor p;
    const auto block = blockOf(R"(<VexaHost makam="6" tonic="3" voices="4" bend="12" lang="tr"/>)");
    std::thread host([&] { p.setStateInformation(block.getData(), static_cast<int>(block.getSize())); });
    host.join();
    // Nothing changes until the message loop runs the posted restore.
    EXPECT_EQ(p.makam, 0);
    EXPECT_EQ(p.voices, 8);
    ASSERT_TRUE(qtest::runUntil([&] { return p.makam == 6; }));
    EXPECT_EQ(p.tonic, 3);
    EXPECT_EQ(p.voices, 4);
    EXPECT_EQ(p.bend, 12.0);
    EXPECT_TRUE(p.turkish);
}

TEST(HostThreads, ARestorePostedBeforeDestructionDoesNothing)
{
    ASSERT_TRUE(testSynth().isInstrument);
    juce::MemoryBlock withInstrument;
    {
        VexaHostProcessor source;
        source.synth = testSynth();
        source.getStateInformation(withInstrument);
    }
    for (int i = 0; i < 20; ++i)
    {
        auto p = std::make_unique<VexaHostProcessor>();
        std::thread host([&] { p->setStateInformation(withInstrument.getData(), static_cast<int>(withInstrument.getSize())); });
        host.join();
        p.reset();
        qtest::pump(std::chrono::milliseconds(10));
    }
    // A restore that did start loading, then destruction: late instances are deleted on arrival.
    for (int i = 0; i < 5; ++i)
    {
        auto p = std::make_unique<VexaHostProcessor>();
        p->setStateInformation(withInstrument.getData(), static_cast<int>(withInstrument.getSize()));
        EXPECT_TRUE(p->statusText.startsWith(qtest::utf8("Loading\xe2\x80\xa6")));
        p.reset();
        qtest::pump(std::chrono::milliseconds(100));
    }
}

TEST(HostThreads, TheAudioThreadPlaysWhileTheMessageThreadChangesEverything)
{
    ASSERT_TRUE(testSynth().isInstrument);
    VexaHostProcessor p;
    p.prepareToPlay(qtest::kRate, 256);
    p.setVoices(2);
    p.chooseSynth(testSynth());
    ASSERT_TRUE(qtest::waitForCopies(p, 2));

    std::atomic<bool> stop{false};
    std::atomic<int> blocks{0};
    std::thread audio([&]
    {
        juce::AudioBuffer<float> buffer(2, 256);
        juce::MidiBuffer midi;
        midi.ensureSize(4096);
        int key = 48;
        while (!stop.load())
        {
            midi.clear();
            midi.addEvent(juce::MidiMessage::noteOn(1, key, static_cast<juce::uint8>(90)), 0);
            midi.addEvent(juce::MidiMessage::noteOff(1, key > 48 ? key - 1 : 72), 100);
            midi.addEvent(juce::MidiMessage::pitchWheel(1, 8192 + (key % 7) * 100), 200);
            key = key < 72 ? key + 1 : 48;
            buffer.clear();
            p.processBlock(buffer, midi);
            ++blocks;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });

    for (int round = 0; round < 12; ++round)
    {
        p.setMakam(round * 2);
        p.setTonic(round);
        p.setBendRange(1.0 + round);
        p.setVoices(1 + round % 4);
        qtest::runUntil([&] { return p.copyCount() == 1 + round % 4; }, std::chrono::milliseconds(3000));
        p.syncFromMaster();
        qtest::pump(std::chrono::milliseconds(60)); // lets the 4 Hz timer collect old racks
    }
    stop = true;
    audio.join();
    EXPECT_GT(blocks.load(), 50);
    qtest::pump(std::chrono::milliseconds(300));
    EXPECT_EQ(p.engine.rackCount(), 1);
}
