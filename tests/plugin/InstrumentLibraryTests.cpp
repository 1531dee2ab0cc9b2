// An instrument's code is initialised once per process whatever the host does (scan, load,
// switch, a second Qantrel Host), and a load that hung or crashed the host is not repeated unasked
// when the project is opened again.
#include "HostTestSupport.h"
#include "Lv2Bundles.h"

#include "../support/MessageLoop.h"

#include <cstdlib>
#include <gtest/gtest.h>

#if JUCE_PLUGINHOST_LV2
namespace
{
constexpr const char* kToneUri = "urn:qantrel:test:tone";
constexpr const char* kOnceUri = "urn:qantrel:test:once";
constexpr const char* kHangUri = "urn:qantrel:test:hang";

/** A folder of LV2 bundles in LV2_PATH and the log of the test library's loads. */
struct InstrumentLibrary : ::testing::Test
{
    void SetUp() override
    {
        root = juce::File::getSpecialLocation(juce::File::tempDirectory)
                   .getChildFile("qantrel-libs-" + juce::String(juce::Random::getSystemRandom().nextInt64()));
        folder = root.getChildFile("lv2");
        folder.createDirectory();
        loads = root.getChildFile("loads.txt");
        setenv("LV2_PATH", folder.getFullPathName().toRawUTF8(), 1);
        setenv("QANTREL_TEST_LV2_LOADS", loads.getFullPathName().toRawUTF8(), 1);
        VexaHostProcessor().loadCrashFile().deleteFile();
        VexaHostProcessor().scanCrashFile().deleteFile();
    }

    void TearDown() override
    {
        unsetenv("LV2_PATH");
        unsetenv("QANTREL_TEST_LV2_LOADS");
        root.deleteRecursively();
    }

    /** The description of `uri`, whose bundle (a copy of the library of its own) is written now. */
    juce::PluginDescription bundle(VexaHostProcessor& p, const juce::String& name, const juce::String& uri)
    {
        qtest::writeTestBundle(folder.getChildFile(name + ".lv2"), uri, "lv2:InstrumentPlugin");
        for (auto* format : p.formatManager.getFormats())
            if (format->getName() == "LV2")
            {
                format->searchPathsForPlugins(juce::FileSearchPath(folder.getFullPathName()), true, false);
                juce::OwnedArray<juce::PluginDescription> found;
                format->findAllTypesForFile(found, uri);
                if (!found.isEmpty())
                    return *found[0];
            }
        ADD_FAILURE() << "no " << uri;
        return {};
    }

    /** Chooses `d` and waits for its copies; false (with the status) when they did not come. */
    static ::testing::AssertionResult load(VexaHostProcessor& p, const juce::PluginDescription& d)
    {
        p.chooseSynth(d);
        if (qtest::waitForCopies(p, p.voices, std::chrono::milliseconds(30000)) && p.statusText.startsWith(d.name))
        {
            // The audio thread moves to the new rack and the old one is freed.
            qtest::render(p, {}, qtest::kBlock);
            qtest::pump(std::chrono::milliseconds(600));
            return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure() << d.name << ": " << p.statusText;
    }

    juce::File root, folder, loads;
};
} // namespace

TEST_F(InstrumentLibrary, OneThatCannotStartTwiceLoadsAfterEveryWayTheHostCreatedItBefore)
{
    enum class Before
    {
        scannedHere,     // a scan in this process created and deleted it
        switchedAway,    // loaded, then another instrument replaced it
        otherProcessor,  // another Qantrel Host in this process loaded it and was closed
    };
    for (const auto before : {Before::scannedHere, Before::switchedAway, Before::otherProcessor})
    {
        SCOPED_TRACE(static_cast<int>(before));
        // A folder of its own each time: one URI in two bundles is the first bundle's.
        const auto name = "once" + juce::String(static_cast<int>(before));
        folder = root.getChildFile(name);
        folder.createDirectory();
        setenv("LV2_PATH", folder.getFullPathName().toRawUTF8(), 1);
        VexaHostProcessor p;
        p.voices = 2;
        p.prepareToPlay(qtest::kRate, qtest::kBlock);
        const auto once = bundle(p, name, kOnceUri);
        const auto tone = bundle(p, "tone" + juce::String(static_cast<int>(before)), kToneUri);

        if (before == Before::scannedHere)
        {
            p.scanning.program = juce::File();
            juce::FileSearchPath only(folder.getFullPathName());
            p.scanning.onlyFolders = only;
            p.scanForInstruments();
            ASSERT_TRUE(p.knownList.getTypeForIdentifierString(once.createIdentifierString()) != nullptr);
        }
        else if (before == Before::switchedAway)
        {
            ASSERT_TRUE(load(p, once));
            ASSERT_TRUE(load(p, tone));
        }
        else
        {
            VexaHostProcessor other;
            other.voices = 2;
            other.prepareToPlay(qtest::kRate, qtest::kBlock);
            ASSERT_TRUE(load(other, once));
            other.releaseResources();
        }
        qtest::pump(std::chrono::milliseconds(300));
        EXPECT_TRUE(load(p, once));
        p.releaseResources();
    }
}

TEST_F(InstrumentLibrary, ALoadThatHungTheHostIsNotRepeatedWhenTheProjectReopens)
{
    VexaHostProcessor p;
    const auto hang = bundle(p, "hang", kHangUri);
    const auto tone = bundle(p, "tone", kToneUri);

    // A host loads the instrument, whose creation never returns; the user kills the host.
    const auto stateFile = root.getChildFile("project.state");
    juce::ChildProcess host;
    ASSERT_TRUE(host.start(juce::StringArray(juce::String(QANTREL_LV2_SCAN_PROBE), "load", kHangUri, stateFile.getFullPathName()), 0));
    const auto hangLoaded = [&] { return loads.loadFileAsString().contains(folder.getChildFile("hang.lv2").getFullPathName()); };
    ASSERT_TRUE(qtest::runUntil(hangLoaded, std::chrono::milliseconds(60000)));
    ASSERT_TRUE(host.kill());
    host.waitForProcessToFinish(10000);
    juce::MemoryBlock state;
    ASSERT_TRUE(stateFile.loadFileAsData(state));

    // The project opens again: the instrument is named, not created, and the status says why.
    loads.deleteFile();
    p.setStateInformation(state.getData(), static_cast<int>(state.getSize()));
    ASSERT_TRUE(qtest::runUntil([&] { return p.statusText.contains("stopped Qantrel Host"); }))
        << p.statusText;
    qtest::pump(std::chrono::milliseconds(200));
    EXPECT_FALSE(hangLoaded());
    EXPECT_EQ(p.copyCount(), 0);
    ASSERT_TRUE(p.synth.has_value());
    EXPECT_EQ(p.synth->fileOrIdentifier, juce::String(kHangUri));
    // Saving keeps the choice, so nothing of the project is lost.
    juce::MemoryBlock saved;
    p.getStateInformation(saved);
    {
        VexaHostProcessor reopened;
        reopened.setStateInformation(saved.getData(), static_cast<int>(saved.getSize()));
        ASSERT_TRUE(qtest::runUntil([&] { return reopened.synth.has_value(); }));
        EXPECT_EQ(reopened.synth->fileOrIdentifier, juce::String(kHangUri));
        EXPECT_EQ(reopened.copyCount(), 0);
    }

    // The same in Turkish.
    p.turkish = true;
    p.rebuild({});
    EXPECT_TRUE(p.statusText.contains(qtest::utf8("yeniden y\xc3\xbcklenmedi"))) << p.statusText;
    EXPECT_FALSE(hangLoaded());

    // Another instrument is chosen and loads; its load leaves no mark behind.
    p.voices = 2;
    p.prepareToPlay(qtest::kRate, qtest::kBlock);
    p.chooseSynth(tone);
    EXPECT_TRUE(qtest::waitForCopies(p, 2, std::chrono::milliseconds(30000))) << p.statusText;
    EXPECT_FALSE(p.loadCrashFile().loadFileAsString().contains(tone.createIdentifierString()));
    EXPECT_TRUE(p.loadCrashFile().loadFileAsString().contains(hang.createIdentifierString()));
    p.releaseResources();
}
#endif

#if JUCE_PLUGINHOST_LV2
TEST(InstalledInstrument, IsScannedLoadedAndLoadedAgainInOneProcess)
{
    // A real instrument named by QANTREL_REAL_LV2_URI (found in LV2_PATH or the system folders),
    // for instruments that cannot start twice, such as ACE Fluid Synth: skipped when unset.
    const auto uri = juce::SystemStats::getEnvironmentVariable("QANTREL_REAL_LV2_URI", {});
    if (uri.isEmpty())
        GTEST_SKIP() << "QANTREL_REAL_LV2_URI is not set";
    VexaHostProcessor p;
    p.voices = 2;
    p.prepareToPlay(qtest::kRate, qtest::kBlock);
    p.scanning.program = juce::File();
    p.scanForInstruments();
    const auto* type = [&]() -> const juce::PluginDescription*
    {
        for (const auto& t : p.knownList.getTypes())
            if (t.fileOrIdentifier == uri)
                return new juce::PluginDescription(t);
        return nullptr;
    }();
    ASSERT_NE(type, nullptr) << "the scan in this process did not list " << uri;
    const std::unique_ptr<const juce::PluginDescription> description(type);
    // The scan created and deleted it; then a Load, and after every copy is gone, another.
    ASSERT_TRUE(InstrumentLibrary::load(p, *description));
    p.releaseResources();
    p.chooseSynth(qtest::testSynth());
    ASSERT_TRUE(qtest::waitForCopies(p, 2, std::chrono::milliseconds(60000))) << p.statusText;
    p.prepareToPlay(qtest::kRate, qtest::kBlock);
    qtest::render(p, {}, qtest::kBlock);
    qtest::pump(std::chrono::milliseconds(600));
    EXPECT_TRUE(InstrumentLibrary::load(p, *description));
    p.releaseResources();
}
#endif
