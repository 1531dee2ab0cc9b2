// The master copy's editor window. Needs a display: ctest runs this binary under xvfb-run.
#include "HostTestSupport.h"
#include "plugin/processor/PluginProcessor.h"

#include "../support/MessageLoop.h"

#include <cstring>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace
{
/** A plain editor of a fixed size. */
struct SmallEditor : juce::AudioProcessorEditor
{
    // The size is set on construction because the window takes its content's width from it: the
    // first test expects 320.
    explicit SmallEditor(juce::AudioProcessor& p) : juce::AudioProcessorEditor(p) { setSize(320, 200); }
};

/** An in-process instrument copy whose sound is one number, with an editor of its own. */
class EditorCopy : public juce::AudioPluginInstance
{
public:
    EditorCopy() : juce::AudioPluginInstance(BusesProperties().withOutput("Out", juce::AudioChannelSet::stereo(), true)) {}
    void fillInPluginDescription(juce::PluginDescription& d) const override { d.name = "Editor Synth"; }
    const juce::String getName() const override { return "Editor Synth"; }
    void prepareToPlay(double, int) override {}
    void releaseResources() override {}
    void processBlock(juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    bool hasEditor() const override { return true; }
    juce::AudioProcessorEditor* createEditor() override { return new SmallEditor(*this); }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram(int) override {}
    const juce::String getProgramName(int) override { return {}; }
    void changeProgramName(int, const juce::String&) override {}
    // The state is the raw bytes of the one float, so a value that is copied through it compares
    // exactly equal afterwards.
    void getStateInformation(juce::MemoryBlock& block) override { block.replaceAll(&value, sizeof value); }
    void setStateInformation(const void* data, int size) override
    {
        // Data of another size is ignored, so a copy given an empty block keeps its default of
        // 0.5.
        if (size == sizeof value)
            std::memcpy(&value, data, sizeof value);
    }

    float value = 0.5f;
};

std::vector<std::unique_ptr<juce::AudioPluginInstance>> copies(int n)
{
    std::vector<std::unique_ptr<juce::AudioPluginInstance>> v;
    for (int i = 0; i < n; ++i)
        v.push_back(std::make_unique<EditorCopy>());
    return v;
}

// Index 0 is the master copy. The cast holds only for racks built by copies() above, and a rack
// must be installed. No lock is taken because the tests that use this render no audio.
EditorCopy& copy(VexaHostProcessor& p, int i)
{
    return static_cast<EditorCopy&>(*p.engine.newestRack()->copies[static_cast<size_t>(i)]);
}

// Searches the top-level windows for an exact title and returns null when there is none, so the
// tests use it both to find a window and to show that it has gone.
juce::DocumentWindow* windowTitled(const juce::String& title)
{
    for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
        if (auto* w = dynamic_cast<juce::DocumentWindow*>(juce::Desktop::getInstance().getComponent(i)))
            if (w->getName() == title)
                return w;
    return nullptr;
}

juce::PluginDescription editorSynth()
{
    juce::PluginDescription d;
    d.name = "Editor Synth";
    d.isInstrument = true;
    return d;
}
} // namespace

TEST(SynthWindow, ShowsTheMasterCopysEditorAndSyncsWhenClosed)
{
    VexaHostProcessor p;
    // Set by hand because install is given only the copies and their state, while the window's
    // title needs the instrument's name. Calling install directly puts the rack in place at once,
    // with no load to wait for.
    p.synth = editorSynth();
    p.install(copies(3), {});

    p.openSynthEditor();
    ASSERT_TRUE(p.synthEditorOpen());
    auto* window = windowTitled("Editor Synth (master copy)");
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->isAlwaysOnTop());
    EXPECT_NE(dynamic_cast<SmallEditor*>(window->getContentComponent()), nullptr);
    EXPECT_EQ(window->getContentComponent()->getWidth(), 320);

    p.openSynthEditor(); // brings the same window forward
    EXPECT_EQ(windowTitled("Editor Synth (master copy)"), window);

    // Only the master copy changes, as if it had been edited in its window. The other two still
    // hold 0.5 until the close spreads the value.
    copy(p, 0).value = 0.9f;
    window->closeButtonPressed();
    EXPECT_TRUE(p.synthEditorOpen()); // closing is posted, never done inside the window's callback
    ASSERT_TRUE(qtest::runUntil([&] { return !p.synthEditorOpen(); }, 2000ms));
    EXPECT_EQ(windowTitled("Editor Synth (master copy)"), nullptr);
    EXPECT_EQ(p.statusText, "Sound copied to every copy");
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(copy(p, i).value, 0.9f);
}

TEST(SynthWindow, InstallingANewRackClosesItWithoutSync)
{
    VexaHostProcessor p;
    p.synth = editorSynth();
    p.install(copies(2), {});
    p.turkish = true;
    p.openSynthEditor();
    ASSERT_NE(windowTitled("Editor Synth (ana kopya)"), nullptr);

    // This edit must be lost. If installing synced the old master copy on closing its window, or
    // took over its sound, the new copies would hold 0.1 and not the 0.7 passed in.
    copy(p, 0).value = 0.1f;
    // Kept only to compare addresses; the old rack may be gone after the install, so it must not
    // be read through this pointer.
    const auto* before = p.engine.newestRack();
    float state = 0.7f;
    juce::MemoryBlock block(&state, sizeof state);
    p.install(copies(2), block);
    // Installing closes the window before it returns, unlike the close button, so no message loop
    // is needed here.
    EXPECT_FALSE(p.synthEditorOpen());
    EXPECT_NE(p.engine.newestRack(), before);
    EXPECT_TRUE(p.statusText.endsWith(" kopya"));
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(copy(p, i).value, 0.7f); // the given state, not a sync of the old master copy

    // Closing on demand, with and without sync.
    p.openSynthEditor();
    copy(p, 0).value = 0.2f;
    // Closing without a sync leaves the copies apart: the master copy holds 0.2 and the other
    // still 0.7. The edit is not undone, so the next close, which does sync, spreads the same 0.2.
    p.closeSynthEditor(false);
    EXPECT_FALSE(p.synthEditorOpen());
    EXPECT_EQ(copy(p, 1).value, 0.7f);
    p.openSynthEditor();
    p.closeSynthEditor(true);
    EXPECT_EQ(copy(p, 1).value, 0.2f);
}

TEST(SynthWindow, DuringALoadTheWindowNamesTheInstrumentWhoseEditorItShows)
{
    VexaHostProcessor p;
    p.synth = editorSynth();
    p.install(copies(1), {});

    auto next = editorSynth();
    next.name = "Next Synth";
    next.pluginFormatName = "VST3";
    next.fileOrIdentifier = "/nonexistent/Next.vst3";
    // The message loop does not run between this call and the title checks, so the load is still
    // in progress and the old rack is the one whose editor opens.
    p.chooseSynth(next); // its copies are still to come
    ASSERT_TRUE(p.statusText.startsWith("Loading"));
    p.openSynthEditor();
    EXPECT_NE(windowTitled("Editor Synth (master copy)"), nullptr) << "the copy that plays is the old instrument";
    EXPECT_EQ(windowTitled("Next Synth (master copy)"), nullptr);
    p.closeSynthEditor(false);
    // Lets the load of the missing file end before the processor is destroyed. How it ends does
    // not matter here, so the result is not checked.
    qtest::runUntil([&] { return !p.statusText.startsWith("Loading"); }, 2000ms);
}

TEST(SynthWindow, ClosingAfterTheProcessorIsGoneDoesNothing)
{
    auto p = std::make_unique<VexaHostProcessor>();
    p->synth = editorSynth();
    p->install(copies(1), {});
    p->openSynthEditor();
    auto* window = windowTitled("Editor Synth (master copy)");
    ASSERT_NE(window, nullptr);
    window->closeButtonPressed(); // posts onClose
    p.reset();                    // the window goes with the processor
    qtest::pump(100ms);           // the posted close finds `alive` false
    // Looked up by title because the window pointer dangles once the processor has been destroyed.
    EXPECT_EQ(windowTitled("Editor Synth (master copy)"), nullptr);
}

#if JUCE_PLUGINHOST_LV2
// A real LV2 instrument's own window (synthv1's X11 editor, embedded by JUCE) shows the master
// copy, and what is changed there reaches every copy when it closes.
TEST(SynthWindow, ShowsARealLv2InstrumentsOwnEditor)
{
    ASSERT_TRUE(qtest::synthv1().isInstrument) << "synthv1 LV2 not found (tools/setup.sh installs synthv1-lv2)";
    VexaHostProcessor p;
    p.prepareToPlay(qtest::kRate, qtest::kBlock);
    p.setVoices(2);
    p.chooseSynth(qtest::synthv1());
    // Real instances can be slow to create, so this wait gets thirty seconds.
    ASSERT_TRUE(qtest::waitForCopies(p, 2, 30000ms)) << p.statusText;

    p.openSynthEditor();
    ASSERT_TRUE(p.synthEditorOpen()) << p.statusText;
    auto* window = windowTitled("synthv1 (master copy)");
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    ASSERT_NE(dynamic_cast<juce::AudioProcessorEditor*>(window->getContentComponent()), nullptr);
    EXPECT_GT(window->getContentComponent()->getWidth(), 100);
    qtest::pump(300ms); // let the instrument's own interface come up

    {
        const juce::ScopedLock sl(p.engine.lock);
        // Changes the master copy through its host parameter and not through the instrument's
        // interface, so the test does not depend on the layout of the window.
        ASSERT_TRUE(qtest::setParameterByName(*p.engine.newestRack()->copies.front(), "DCO1 Detune", 0.0f));
    }
    // An LV2 instrument reads its control values when it runs, so one block is rendered before the
    // close copies the master's sound.
    qtest::render(p, {}, qtest::kBlock);
    window->closeButtonPressed();
    ASSERT_TRUE(qtest::runUntil([&] { return !p.synthEditorOpen(); }, 5000ms));
    EXPECT_EQ(p.statusText, "Sound copied to every copy");
    const juce::ScopedLock sl(p.engine.lock);
    // The last of the two copies is read, not the master copy that was changed, so the value can
    // only have come through the sync.
    EXPECT_EQ(qtest::parameterByName(*p.engine.newestRack()->copies.back(), "DCO1 Detune"), 0.0f);
    p.releaseResources();
}
#endif
