// Scanning for instruments in every hosted format, in the scanner program and in this process:
// the known list holds instruments only, broken bundles are skipped, one that crashes or hangs
// the scan is remembered by the crash file, a scan can be stopped at once, and every scan visits
// only the folders the test made (one smoke test scans the real system folders).
#include "HostTestSupport.h"
#include "Lv2Bundles.h"

#include "../support/MessageLoop.h"

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <gtest/gtest.h>
#include <iostream>
#include <thread>

#if JUCE_PLUGINHOST_LV2
namespace
{
constexpr const char* kGainUri = "urn:qantrel:test:gain";
constexpr const char* kCrashUri = "urn:qantrel:test:crash";
constexpr const char* kToneUri = "urn:qantrel:test:tone";
constexpr const char* kHangUri = "urn:qantrel:test:hang";

/** Folders of LV2 bundles and VST3 plug-ins made for one test (the LV2 folder also in
    LV2_PATH), and the log of the test library's loads. */
struct ScanFolder : ::testing::Test
{
    void SetUp() override
    {
        root = juce::File::getSpecialLocation(juce::File::tempDirectory)
                   .getChildFile("qantrel-scan-" + juce::String(juce::Random::getSystemRandom().nextInt64()));
        folder = root.getChildFile("lv2");
        vst3 = root.getChildFile("vst3");
        folder.createDirectory();
        vst3.createDirectory();
        loads = root.getChildFile("loads.txt");
        setenv("LV2_PATH", folder.getFullPathName().toRawUTF8(), 1);
        setenv("QANTREL_TEST_LV2_LOADS", loads.getFullPathName().toRawUTF8(), 1);
        VexaHostProcessor().scanCrashFile().deleteFile();
        VexaHostProcessor().dataDir().getChildFile("plugins.xml").deleteFile();
    }

    void TearDown() override
    {
        unsetenv("LV2_PATH");
        unsetenv("QANTREL_TEST_LV2_LOADS");
        root.deleteRecursively();
    }

    /** Scans in the scanner program (else in this process) and only in this test's folders. */
    void useFolders(VexaHostProcessor& p, bool outOfProcess) const
    {
        juce::FileSearchPath only;
        only.add(folder);
        only.add(vst3);
        p.scanning.onlyFolders = only;
        p.scanning.program = outOfProcess ? juce::File(QANTREL_SCANNER) : juce::File();
    }

    static juce::AudioPluginFormat& lv2Of(VexaHostProcessor& p)
    {
        for (auto* format : p.formatManager.getFormats())
            if (format->getName() == "LV2")
                return *format;
        throw std::runtime_error("no LV2 format");
    }

    static juce::StringArray identifiers(const juce::KnownPluginList& list)
    {
        juce::StringArray ids;
        for (const auto& type : list.getTypes())
            ids.add(type.fileOrIdentifier);
        ids.sort(false);
        return ids;
    }

    /** The process that loaded the library of `bundle` (from the loads log); 0 when none did. */
    int loaderOf(const juce::File& bundle) const
    {
        for (const auto& line : juce::StringArray::fromLines(loads.loadFileAsString()))
            if (line.contains(bundle.getFullPathName()))
                return line.getIntValue();
        return 0;
    }

    juce::StringArray crashed(const VexaHostProcessor& p) const
    {
        auto lines = juce::StringArray::fromLines(p.scanCrashFile().loadFileAsString());
        lines.removeEmptyStrings();
        return lines;
    }

    juce::File root, folder, vst3, loads;
};

const char* where(bool outOfProcess) { return outOfProcess ? "in the scanner program" : "in this process"; }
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
    qtest::writeTestBundle(folder.getChildFile("gain.lv2"), kGainUri, "lv2:AmplifierPlugin");
    qtest::writeTestBundle(folder.getChildFile("tone.lv2"), kToneUri, "lv2:InstrumentPlugin");
    ASSERT_TRUE(juce::File(QANTREL_TEST_SYNTH_VST3).copyDirectoryTo(vst3.getChildFile("QantrelTestSynth.vst3")));

    for (const bool outOfProcess : {true, false})
    {
        SCOPED_TRACE(where(outOfProcess));
        VexaHostProcessor().dataDir().getChildFile("plugins.xml").deleteFile();
        VexaHostProcessor p;
        useFolders(p, outOfProcess);
        p.knownList.clear();
        juce::OwnedArray<juce::PluginDescription> gain;
        lv2Of(p).findAllTypesForFile(gain, kGainUri);
        ASSERT_EQ(gain.size(), 1) << "the effect is there to be found";
        EXPECT_FALSE(gain[0]->isInstrument);

        p.scanForInstruments();
        // The tone and the VST3 test instrument; no effect, and nothing installed on the system.
        const auto found = identifiers(p.knownList);
        ASSERT_EQ(found.size(), 2) << found.joinIntoString(", ");
        EXPECT_TRUE(found.contains(kToneUri)) << found.joinIntoString(", ");
        bool vst3Found = false;
        for (const auto& type : p.knownList.getTypes())
        {
            EXPECT_TRUE(type.isInstrument) << type.name;
            vst3Found = vst3Found || (type.pluginFormatName == "VST3" && type.name == qtest::testSynth().name);
        }
        EXPECT_TRUE(vst3Found) << "the VST3 test instrument";
        EXPECT_TRUE(crashed(p).isEmpty()) << crashed(p).joinIntoString(", ");
        // In the scanner program, the scan leaves this process without the instruments' code.
        if (outOfProcess)
        {
            const int loader = loaderOf(folder.getChildFile("tone.lv2"));
            EXPECT_NE(loader, 0);
            EXPECT_NE(loader, static_cast<int>(getpid()));
        }

        // The list is kept in "plugins.xml" and read back by the next instance.
        const auto file = p.dataDir().getChildFile("plugins.xml");
        ASSERT_TRUE(qtest::runUntil([&] { return file.existsAsFile(); }));
        VexaHostProcessor next;
        EXPECT_EQ(identifiers(next.knownList), found);
    }
}

TEST_F(ScanFolder, AWorkerThreadScansWhileTheMessageLoopRuns)
{
    // As a scan page does: the scan on a thread of its own, the instances it makes to prove an
    // instrument loads are created and deleted on the message thread.
    qtest::writeTestBundle(folder.getChildFile("tone.lv2"), kToneUri, "lv2:InstrumentPlugin");
    VexaHostProcessor p;
    useFolders(p, false);
    auto& lv2 = lv2Of(p);
    const auto candidates = p.scanCandidates(lv2);
    EXPECT_EQ(candidates, juce::StringArray(kToneUri));

    std::atomic<bool> done{false};
    std::thread worker([&]
    {
        juce::PluginDirectoryScanner scanner(p.knownList, lv2, {}, true, {}, true);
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
    EXPECT_TRUE(identifiers(p.knownList).contains(kToneUri));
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
        qtest::writeBundle(bundle, c.uri, "lv2:InstrumentPlugin", c.binary != nullptr ? c.binary : "absent.so");
        if (c.binary != nullptr)
            bundle.getChildFile(c.binary).replaceWithText(c.content);
    }
    qtest::writeTestBundle(folder.getChildFile("tone.lv2"), kToneUri, "lv2:InstrumentPlugin");
    // A description that does not parse at all.
    folder.getChildFile("torn.lv2").createDirectory();
    folder.getChildFile("torn.lv2/manifest.ttl").replaceWithText("@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n<urn:x> a lv2:Plugin ; lv2:binary <");

    for (const bool outOfProcess : {true, false})
    {
        SCOPED_TRACE(where(outOfProcess));
        VexaHostProcessor p;
        useFolders(p, outOfProcess);
        p.knownList.clear();
        p.scanForInstruments();
        EXPECT_EQ(identifiers(p.knownList), juce::StringArray(kToneUri));
        // Refused, not crashed: a broken bundle may be mended and found by the next scan.
        EXPECT_TRUE(crashed(p).isEmpty()) << crashed(p).joinIntoString(", ");
    }
}

TEST_F(ScanFolder, AnInstrumentThatCrashesTheScanIsRememberedAndSkippedAfterwards)
{
    qtest::writeTestBundle(folder.getChildFile("crash.lv2"), kCrashUri, "lv2:InstrumentPlugin");
    qtest::writeTestBundle(folder.getChildFile("tone.lv2"), kToneUri, "lv2:InstrumentPlugin");
    VexaHostProcessor p;
    useFolders(p, false);

    // A scan in this process (no scanner program) dies in the instrument's code...
    juce::ChildProcess child;
    ASSERT_TRUE(child.start(QANTREL_LV2_SCAN_PROBE, juce::ChildProcess::wantStdOut));
    const auto output = child.readAllProcessOutput();
    ASSERT_TRUE(child.waitForProcessToFinish(60000));
    EXPECT_FALSE(output.contains(kToneUri)) << "the scan was expected to die: " << output;
    // ...and the crash file names the instrument it was scanning.
    EXPECT_EQ(crashed(p), juce::StringArray(kCrashUri));

    // The next scan skips it and lists the rest; the instrument stays refused in "plugins.xml".
    p.scanForInstruments();
    EXPECT_EQ(identifiers(p.knownList), juce::StringArray(kToneUri));
    EXPECT_TRUE(p.knownList.getBlacklistedFiles().contains(kCrashUri));
    const auto file = p.dataDir().getChildFile("plugins.xml");
    ASSERT_TRUE(qtest::runUntil([&] { return file.loadFileAsString().contains(kCrashUri); }));

    VexaHostProcessor next;
    useFolders(next, true);
    EXPECT_TRUE(next.knownList.getBlacklistedFiles().contains(kCrashUri));
    next.scanForInstruments();
    EXPECT_FALSE(identifiers(next.knownList).contains(kCrashUri));
}

TEST_F(ScanFolder, InstrumentsThatCrashOrHangTheScannerAreNamedAndTheScanGoesOn)
{
    qtest::writeTestBundle(folder.getChildFile("crash.lv2"), kCrashUri, "lv2:InstrumentPlugin");
    qtest::writeTestBundle(folder.getChildFile("hang.lv2"), kHangUri, "lv2:InstrumentPlugin");
    qtest::writeTestBundle(folder.getChildFile("tone.lv2"), kToneUri, "lv2:InstrumentPlugin");

    VexaHostProcessor p;
    useFolders(p, true);
    // The limit's clock stands still until the hanging instrument's code is loaded, then jumps
    // past the limit: only that candidate can run out of time.
    const auto hang = folder.getChildFile("hang.lv2");
    p.scanning.clockMs = [this, hang] { return loaderOf(hang) != 0 ? 1.0e9 : 0.0; };

    std::atomic<bool> done{false};
    std::thread worker([&]
    {
        p.scanForInstruments();
        done = true;
    });
    const bool finished = qtest::runUntil([&] { return done.load(); }, std::chrono::milliseconds(120000));
    finished ? worker.join() : worker.detach();
    ASSERT_TRUE(finished) << "the scan must not wait for the hanging instrument";

    EXPECT_EQ(identifiers(p.knownList), juce::StringArray(kToneUri));
    auto named = crashed(p);
    named.sort(false);
    EXPECT_EQ(named, juce::StringArray({kCrashUri, kHangUri}));
    // The scanner that hung was killed.
    const int scannerPid = loaderOf(hang);
    ASSERT_NE(scannerPid, 0);
    EXPECT_NE(scannerPid, static_cast<int>(getpid()));
    EXPECT_NE(kill(scannerPid, 0), 0);

    // From then on they are skipped without running the scanner for them.
    loads.deleteFile();
    VexaHostProcessor next;
    useFolders(next, true);
    next.knownList.clear();
    next.scanForInstruments();
    EXPECT_EQ(identifiers(next.knownList), juce::StringArray(kToneUri));
    EXPECT_EQ(loaderOf(hang), 0);
    EXPECT_EQ(loaderOf(folder.getChildFile("crash.lv2")), 0);
}

TEST_F(ScanFolder, StoppingAScanEndsItAtOnceAndRecordsNothing)
{
    // As the scan page's Cancel or closing the window does: the scan's thread pool job is told to
    // stop while the message thread waits for it and runs nothing else.
    qtest::writeTestBundle(folder.getChildFile("hang.lv2"), kHangUri, "lv2:InstrumentPlugin");
    qtest::writeTestBundle(folder.getChildFile("tone.lv2"), kToneUri, "lv2:InstrumentPlugin");
    const struct
    {
        bool outOfProcess;
        const char* uri;
        const char* bundle; // whose library being loaded shows the scan is in the middle of it
    } cases[] = {
        {true, kHangUri, "hang.lv2"},   // the scanner program hangs in the instrument
        {false, kToneUri, "tone.lv2"},  // in this process: waiting for the message thread
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(where(c.outOfProcess));
        VexaHostProcessor p;
        useFolders(p, c.outOfProcess);
        p.scanning.clockMs = [] { return 0.0; };
        auto& lv2 = lv2Of(p);
        juce::PluginDirectoryScanner scanner(p.knownList, lv2, {}, true, {}, true);
        scanner.setFilesOrIdentifiersToScan(juce::StringArray(c.uri));
        juce::ThreadPool pool(1);
        std::atomic<bool> started{false};
        pool.addJob([&]
        {
            started = true;
            juce::String name;
            scanner.scanNextFile(true, name);
        });
        // In the middle of it: the scanner program has loaded the instrument, or this process
        // named it in the crash file before asking the message thread for an instance.
        const auto inTheMiddle = [&]
        {
            return c.outOfProcess ? loaderOf(folder.getChildFile(c.bundle)) != 0
                                  : started.load() && crashed(p).contains(c.uri);
        };
        while (!inTheMiddle())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_TRUE(pool.removeAllJobs(true, 60000)) << "the scan's job did not stop";
        EXPECT_TRUE(crashed(p).isEmpty()) << crashed(p).joinIntoString(", ");
        EXPECT_FALSE(p.knownList.getBlacklistedFiles().contains(c.uri));
        if (c.outOfProcess)
        {
            EXPECT_NE(kill(loaderOf(folder.getChildFile(c.bundle)), 0), 0) << "the scanner was killed";
        }
        // The instance the stopped job asked for arrives later and harms nothing.
        qtest::pump(std::chrono::milliseconds(50));
        loads.deleteFile();
    }
}

TEST(ScanSystem, TheRealPluginFoldersScanOutOfProcessAndListOnlyInstruments)
{
    // Whatever this machine has installed: the scan ends, each candidate in the scanner program
    // under the time limit, and what it lists are instruments.
    VexaHostProcessor p;
    p.scanning.program = juce::File(QANTREL_SCANNER);
    p.scanning.crashFile = juce::File::createTempFile("scan-crash.txt");
    p.knownList.clear();
    std::atomic<bool> done{false};
    std::thread worker([&]
    {
        p.scanForInstruments();
        done = true;
    });
    const bool finished = qtest::runUntil([&] { return done.load(); }, std::chrono::minutes(15));
    finished ? worker.join() : worker.detach();
    ASSERT_TRUE(finished);
    for (const auto& type : p.knownList.getTypes())
        EXPECT_TRUE(type.isInstrument) << type.name;
    std::cout << p.knownList.getNumTypes() << " instruments; refused after a crash or hang: "
              << juce::StringArray::fromLines(p.scanning.crashFile.loadFileAsString()).joinIntoString(" ") << "\n";
    p.scanning.crashFile.deleteFile();
}
#endif
