// Scanning for instruments in every hosted format: the known list holds instruments only, LV2
// bundles from LV2_PATH are found, broken ones are skipped, and one that crashes the scan is
// remembered by the crash file.
#include "HostTestSupport.h"

#include "../support/MessageLoop.h"

#include <atomic>
#include <cstdlib>
#include <gtest/gtest.h>
#include <thread>

#if JUCE_PLUGINHOST_LV2
namespace
{
constexpr const char* kGainUri = "urn:qantrel:test:gain";
constexpr const char* kCrashUri = "urn:qantrel:test:crash";
constexpr const char* kSynthv1Uri = "http://synthv1.sourceforge.net/lv2";

/** One LV2 bundle: a manifest describing one plug-in with an audio input and output. */
void writeBundle(const juce::File& bundle, const juce::String& uri, const juce::String& pluginClass,
                 const juce::String& binary)
{
    bundle.createDirectory();
    bundle.getChildFile("manifest.ttl")
        .replaceWithText("@prefix doap: <http://usefulinc.com/ns/doap#> .\n"
                         "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
                         "<" + uri + "> a lv2:Plugin, " + pluginClass + " ;\n"
                         "    doap:name \"" + bundle.getFileNameWithoutExtension() + "\" ;\n"
                         "    lv2:binary <" + binary + "> ;\n"
                         "    lv2:port [ a lv2:AudioPort, lv2:InputPort ; lv2:index 0 ; lv2:symbol \"in\" ; lv2:name \"In\" ] ,\n"
                         "             [ a lv2:AudioPort, lv2:OutputPort ; lv2:index 1 ; lv2:symbol \"out\" ; lv2:name \"Out\" ] .\n");
}

/** A bundle around our test library's code. */
void writeTestBundle(const juce::File& bundle, const juce::String& uri, const juce::String& pluginClass)
{
    writeBundle(bundle, uri, pluginClass, "qantrel_test_lv2.so");
    juce::File(QANTREL_TEST_LV2_LIBRARY).copyFileTo(bundle.getChildFile("qantrel_test_lv2.so"));
}

/** A folder of LV2 bundles, named in LV2_PATH while the fixture lives. */
struct ScanFolder : ::testing::Test
{
    void SetUp() override
    {
        folder = juce::File::getSpecialLocation(juce::File::tempDirectory)
                     .getChildFile("qantrel-lv2-" + juce::String(juce::Random::getSystemRandom().nextInt64()));
        folder.createDirectory();
        setenv("LV2_PATH", folder.getFullPathName().toRawUTF8(), 1);
        VexaHostProcessor().scanCrashFile().deleteFile();
        VexaHostProcessor().dataDir().getChildFile("plugins.xml").deleteFile();
    }

    void TearDown() override
    {
        unsetenv("LV2_PATH");
        folder.deleteRecursively();
    }

    static juce::StringArray identifiers(const juce::KnownPluginList& list)
    {
        juce::StringArray ids;
        for (const auto& type : list.getTypes())
            ids.add(type.fileOrIdentifier);
        ids.sort(false);
        return ids;
    }

    juce::File folder;
};
} // namespace
#endif

TEST(HostedFormats, AreThePlatformsInstrumentFormatsAndAllCanBeCreated)
{
#if JUCE_MAC
    EXPECT_EQ(VexaHostProcessor::hostedFormatNames(), juce::StringArray({"VST3", "AU"}));
#elif JUCE_LINUX
    EXPECT_EQ(VexaHostProcessor::hostedFormatNames(), juce::StringArray({"VST3", "LV2"}));
#endif
    VexaHostProcessor p;
    juce::StringArray managed;
    for (auto* format : p.formatManager.getFormats())
        managed.add(format->getName() == "AudioUnit" ? juce::String("AU") : format->getName());
    for (const auto& name : VexaHostProcessor::hostedFormatNames())
        EXPECT_TRUE(managed.contains(name)) << name;
}

#if JUCE_PLUGINHOST_LV2

TEST_F(ScanFolder, FindsTheInstrumentsOfEveryFormatAndNoEffects)
{
    writeTestBundle(folder.getChildFile("gain.lv2"), kGainUri, "lv2:AmplifierPlugin");
    // The VST3 test instrument where a user's VST3 instruments live.
    const auto vst3 = juce::File::getSpecialLocation(juce::File::userHomeDirectory).getChildFile(".vst3");
    vst3.createDirectory();
    ASSERT_TRUE(juce::File(QANTREL_TEST_SYNTH_VST3).copyDirectoryTo(vst3.getChildFile("QantrelTestSynth.vst3")));

    VexaHostProcessor p;
    juce::LV2PluginFormat lv2;
    juce::OwnedArray<juce::PluginDescription> gain;
    lv2.searchPathsForPlugins(juce::FileSearchPath(folder.getFullPathName()), true, true);
    lv2.findAllTypesForFile(gain, kGainUri);
    ASSERT_EQ(gain.size(), 1) << "the effect is there to be found";
    EXPECT_FALSE(gain[0]->isInstrument);

    p.scanForInstruments();
    const auto found = identifiers(p.knownList);
    EXPECT_TRUE(found.contains(kSynthv1Uri)) << found.joinIntoString(", ") << " (tools/setup.sh installs synthv1-lv2)";
    EXPECT_FALSE(found.contains(kGainUri));
    bool vst3Found = false;
    for (const auto& type : p.knownList.getTypes())
    {
        EXPECT_TRUE(type.isInstrument) << type.name;
        const auto format = type.pluginFormatName == "AudioUnit" ? juce::String("AU") : type.pluginFormatName;
        EXPECT_TRUE(VexaHostProcessor::hostedFormatNames().contains(format)) << type.name;
        vst3Found = vst3Found || (type.pluginFormatName == "VST3" && type.name == qtest::testSynth().name);
    }
    EXPECT_TRUE(vst3Found) << "the VST3 test instrument in ~/.vst3";
    EXPECT_FALSE(p.scanCrashFile().existsAsFile() && p.scanCrashFile().loadFileAsString().trim().isNotEmpty());

    // The list is kept in "plugins.xml" and read back by the next instance.
    const auto file = p.dataDir().getChildFile("plugins.xml");
    ASSERT_TRUE(qtest::runUntil([&] { return file.existsAsFile(); }));
    VexaHostProcessor next;
    EXPECT_EQ(identifiers(next.knownList), found);
    vst3.deleteRecursively();
}

TEST_F(ScanFolder, AWorkerThreadScansWhileTheMessageLoopRuns)
{
    // As a scan page does: the scan on a thread of its own, the instances it makes to prove an
    // instrument loads are created and deleted on the message thread.
    VexaHostProcessor p;
    juce::AudioPluginFormat* lv2 = nullptr;
    for (auto* format : p.formatManager.getFormats())
        if (format->getName() == "LV2")
            lv2 = format;
    ASSERT_NE(lv2, nullptr);
    const auto candidates = p.scanCandidates(*lv2);
    EXPECT_TRUE(candidates.contains(kSynthv1Uri));

    std::atomic<bool> done{false};
    std::thread worker([&]
    {
        juce::PluginDirectoryScanner scanner(p.knownList, *lv2, {}, true, p.scanCrashFile(), true);
        scanner.setFilesOrIdentifiersToScan(candidates);
        juce::String name;
        while (scanner.scanNextFile(true, name))
        {
        }
        done = true;
    });
    const bool finished = qtest::runUntil([&] { return done.load(); }, std::chrono::milliseconds(30000));
    if (finished)
        worker.join();
    else
        worker.detach();
    ASSERT_TRUE(finished);
    qtest::pump(std::chrono::milliseconds(50));
    EXPECT_TRUE(identifiers(p.knownList).contains(kSynthv1Uri));
}

TEST_F(ScanFolder, BrokenBundlesAreSkipped)
{
    const struct
    {
        const char* bundle;
        const char* uri;
        const char* binary; // null: no file
        const char* content;
    } cases[] = {
        {"missing.lv2", "urn:qantrel:test:missing", nullptr, nullptr},
        {"garbage.lv2", "urn:qantrel:test:garbage", "garbage.so", "this is not a shared library"},
        {"empty.lv2", "urn:qantrel:test:empty", "empty.so", ""},
    };
    for (const auto& c : cases)
    {
        const auto bundle = folder.getChildFile(c.bundle);
        writeBundle(bundle, c.uri, "lv2:InstrumentPlugin", c.binary != nullptr ? c.binary : "absent.so");
        if (c.binary != nullptr)
            bundle.getChildFile(c.binary).replaceWithText(c.content);
    }
    // A description that does not parse at all.
    folder.getChildFile("torn.lv2").createDirectory();
    folder.getChildFile("torn.lv2/manifest.ttl").replaceWithText("@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n<urn:x> a lv2:Plugin ; lv2:binary <");

    VexaHostProcessor p;
    p.scanForInstruments();
    const auto found = identifiers(p.knownList);
    EXPECT_TRUE(found.contains(kSynthv1Uri)) << found.joinIntoString(", ");
    for (const auto& c : cases)
        EXPECT_FALSE(found.contains(c.uri)) << c.bundle;
    EXPECT_FALSE(found.contains("urn:x"));
}

TEST_F(ScanFolder, AnInstrumentThatCrashesTheScanIsRememberedAndSkippedAfterwards)
{
    writeTestBundle(folder.getChildFile("crash.lv2"), kCrashUri, "lv2:InstrumentPlugin");
    VexaHostProcessor p;
    const auto crashFile = p.scanCrashFile();

    // The scan in a process of its own dies in the instrument's code...
    juce::ChildProcess child;
    ASSERT_TRUE(child.start(QANTREL_LV2_SCAN_PROBE, juce::ChildProcess::wantStdOut));
    const auto output = child.readAllProcessOutput();
    ASSERT_TRUE(child.waitForProcessToFinish(60000));
    EXPECT_FALSE(output.contains(kSynthv1Uri)) << "the scan was expected to die: " << output;
    // ...and the crash file names the instrument it was scanning.
    EXPECT_TRUE(juce::StringArray::fromLines(crashFile.loadFileAsString()).contains(kCrashUri))
        << crashFile.loadFileAsString();

    // The next scan skips it and lists the rest; the instrument stays refused in "plugins.xml".
    p.scanForInstruments();
    const auto found = identifiers(p.knownList);
    EXPECT_TRUE(found.contains(kSynthv1Uri)) << found.joinIntoString(", ");
    EXPECT_FALSE(found.contains(kCrashUri));
    EXPECT_TRUE(p.knownList.getBlacklistedFiles().contains(kCrashUri));
    const auto file = p.dataDir().getChildFile("plugins.xml");
    ASSERT_TRUE(qtest::runUntil([&] { return file.loadFileAsString().contains(kCrashUri); }));

    VexaHostProcessor next;
    EXPECT_TRUE(next.knownList.getBlacklistedFiles().contains(kCrashUri));
    next.scanForInstruments();
    EXPECT_FALSE(identifiers(next.knownList).contains(kCrashUri));
}
#endif
