// A saved sound that the hosted LV2 instrument loads on its worker thread comes back with the
// project: our worker instrument reads a level from a file named in its state.
#include "HostTestSupport.h"

#include "../support/MessageLoop.h"

#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>

namespace
{
constexpr const char* kWorkerSynthUri = "urn:qantrel:test:worker-synth";

/** The instrument's own state as JUCE's LV2 host keeps it (lilv's Turtle), naming `file`. */
juce::String workerSynthState(const juce::File& file)
{
    return juce::String("@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
                        "@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
                        "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n"
                        "<urn:juce:stateString>\n"
                        "    a pset:Preset ;\n"
                        "    lv2:appliesTo <")
           + kWorkerSynthUri + "> ;\n    state:state [\n        <" + kWorkerSynthUri + "#file> \""
           + file.getFullPathName() + "\"\n    ] .\n";
}

/** A Qantrel Host state that plays `description` in `voices` copies with `instrumentState`. */
juce::MemoryBlock hostState(const juce::PluginDescription& description, int voices, const juce::String& instrumentState)
{
    juce::ValueTree tree("VexaHost");
    tree.setProperty("voices", voices, nullptr);
    tree.setProperty("synth", description.createXml()->toString(), nullptr);
    juce::MemoryBlock raw(instrumentState.toRawUTF8(), instrumentState.getNumBytesAsUTF8());
    tree.setProperty("synthState", raw.toBase64Encoding(), nullptr);
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary(*tree.createXml(), block);
    return block;
}

struct WorkerSynth : ::testing::Test
{
    void SetUp() override
    {
        setenv("LV2_PATH", QANTREL_WORKER_LV2_PATH, 1);
        folder = juce::File::getSpecialLocation(juce::File::tempDirectory)
                     .getChildFile("qantrel-worker-" + juce::String(juce::Random::getSystemRandom().nextInt64()));
        folder.createDirectory();
        sound = folder.getChildFile("level.txt");
        sound.replaceWithText("0.25\n");
    }
    void TearDown() override
    {
        unsetenv("LV2_PATH");
        folder.deleteRecursively();
    }

    static juce::PluginDescription description(VexaHostProcessor& p)
    {
        for (auto* format : p.formatManager.getFormats())
            if (format->getName() == "LV2")
            {
                juce::OwnedArray<juce::PluginDescription> found;
                format->findAllTypesForFile(found, kWorkerSynthUri);
                if (!found.isEmpty())
                    return *found.getFirst();
            }
        return {};
    }

    juce::File folder, sound;
};
} // namespace

TEST_F(WorkerSynth, ASoundItsWorkerLoadsSurvivesTheRestoreAndTheNextSave)
{
    VexaHostProcessor p;
    const auto synth = description(p);
    ASSERT_TRUE(synth.isInstrument) << "worker instrument not found in " QANTREL_WORKER_LV2_PATH;
    p.prepareToPlay(qtest::kRate, qtest::kBlock);

    const auto saved = hostState(synth, 2, workerSynthState(sound));
    p.setStateInformation(saved.getData(), static_cast<int>(saved.getSize()));
    ASSERT_TRUE(qtest::waitForCopies(p, 2)) << p.statusText;

    // The worker answers within a few blocks: both copies then play the file's level.
    float heard = 0.0f;
    qtest::runUntil([&]
    {
        heard = qtest::render(p, {}, qtest::kBlock).back();
        return std::abs(heard - 0.5f) < 1e-6f;
    }, std::chrono::milliseconds(5000));
    EXPECT_NEAR(heard, 0.5f, 1e-6f) << "two copies at the file's level 0.25";

    // The next save names the file again.
    juce::MemoryBlock again;
    p.getStateInformation(again);
    const auto xml = juce::AudioProcessor::getXmlFromBinary(again.getData(), static_cast<int>(again.getSize()));
    ASSERT_NE(xml, nullptr);
    juce::MemoryBlock instrument;
    ASSERT_TRUE(instrument.fromBase64Encoding(xml->getStringAttribute("synthState")));
    EXPECT_TRUE(instrument.toString().contains(sound.getFullPathName())) << instrument.toString();
}
