/*
 * Isolates the test process and supplies the tools to load an instrument, play it through a
 * processor and measure its pitch. A global environment points the home folder and the MTS-ESP
 * segment at names of this process before the first test, and removes both after the last.
 * Instrument descriptions are scanned on first use and then kept. States are built as XML wrapped
 * in XML and read back by the reverse path. To measure a pitch, a note is rendered in fixed
 * blocks, its first tenth of a second is skipped, and the key is released afterwards.
 */
#include "HostTestSupport.h"

#include "../support/MessageLoop.h"
#include "core/PitchDetector.h"
#include "core/mts/MtsLibrary.h"

#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

namespace
{
// Every test process gets its own home folder (the plug-in's data folder lives there) and its
// own MTS-ESP stand-in segment, set before the first MTS-ESP call of the process.
struct HostTestEnvironment : ::testing::Environment
{
    void SetUp() override
    {
        // The process id keeps test processes that run at the same time out of each other's folder
        // and segment.
        const auto id = std::to_string(getpid());
        home = juce::File::getSpecialLocation(juce::File::tempDirectory)
                   .getChildFile("qantrel-host-test-" + juce::String(id));
        // The system reuses process ids, so a run that ended before TearDown may have left a
        // folder of this name with old data in it.
        home.deleteRecursively();
        home.createDirectory();
        setenv("HOME", home.getFullPathName().toRawUTF8(), 1);
        shm = "/qantrel-host-test-" + id;
        setenv("QANTREL_MTS_SHM", shm.c_str(), 1);
        setenv(vexa::mts::kLibraryPathVariable, QANTREL_MTS_STANDIN, 1);
        // synthv1 starts Qt as soon as it is created, which then needs a display unless told
        // to draw off screen.
        if (std::getenv("DISPLAY") == nullptr)
            setenv("QT_QPA_PLATFORM", "offscreen", 0);
    }

    void TearDown() override
    {
        shm_unlink(shm.c_str());
        home.deleteRecursively();
    }

    juce::File home;
    std::string shm;
};

// GoogleTest owns and deletes the environment. The constant gives the call a place to run during
// static initialisation, ahead of RUN_ALL_TESTS.
const auto* const environment = ::testing::AddGlobalTestEnvironment(new HostTestEnvironment);
} // namespace

namespace qtest
{
juce::String utf8(const char* text) { return juce::String(juce::CharPointer_UTF8(text)); }

const juce::PluginDescription& testSynth()
{
    static const juce::PluginDescription description = []
    {
        juce::VST3PluginFormat format;
        juce::OwnedArray<juce::PluginDescription> found;
        format.findAllTypesForFile(found, QANTREL_TEST_SYNTH_VST3);
        // The description is copied out because `found` deletes its entries when the lambda
        // returns; an empty scan yields a default description.
        return found.isEmpty() ? juce::PluginDescription() : *found.getFirst();
    }();
    return description;
}

const juce::PluginDescription& synthv1()
{
    static const juce::PluginDescription description = []
    {
        juce::OwnedArray<juce::PluginDescription> found;
#if JUCE_PLUGINHOST_LV2
        // Without LV2 hosting this block drops out, `found` stays empty and callers get the same
        // empty description as when the bundle is missing.
        juce::LV2PluginFormat format;
        format.findAllTypesForFile(found, "http://synthv1.sourceforge.net/lv2");
#endif
        return found.isEmpty() ? juce::PluginDescription() : *found.getFirst();
    }();
    return description;
}

bool setParameterByName(juce::AudioProcessor& p, const juce::String& name, float normalised)
{
    for (auto* param : p.getParameters())
        if (param->getName(100) == name)
        {
            param->setValueNotifyingHost(normalised);
            return true;
        }
    return false;
}

float parameterByName(juce::AudioProcessor& p, const juce::String& name)
{
    for (auto* param : p.getParameters())
        if (param->getName(100) == name)
            return param->getValue();
    // NaN fails equality and tolerance checks alike, so a misspelt name cannot pass as a value.
    return std::nanf("");
}

juce::MemoryBlock testSynthState(double bendRange, int mode)
{
    return testSynthState(bendRange, mode, TestSynthQuirks{});
}

juce::MemoryBlock testSynthState(double bendRange, int mode, const TestSynthQuirks& quirks)
{
    juce::XmlElement root("TestSynth");
    const auto param = [&](const char* id, double value)
    {
        auto* element = root.createNewChildElement("PARAM");
        element->setAttribute("id", id);
        element->setAttribute("value", value);
    };
    param("bendRange", bendRange);
    param("mode", mode);
    param("bendDown", quirks.bendDown);
    param("roundRobin", quirks.roundRobin ? 1.0 : 0.0);
    param("lazy", quirks.lazy ? 1.0 : 0.0);
    param("bendInHz", quirks.bendInHz ? 1.0 : 0.0);
    juce::MemoryBlock raw;
    juce::AudioProcessor::copyXmlToBinary(root, raw);
    // As JUCE's VST3 host keeps it: the component's own block inside "VST3PluginState".
    juce::XmlElement head("VST3PluginState");
    // toBase64Encoding writes JUCE's own base64 form, which bendRangeOf has to undo with
    // fromBase64Encoding.
    head.createNewChildElement("IComponent")->addTextElement(raw.toBase64Encoding());
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary(head, block);
    return block;
}

double bendRangeOf(const juce::MemoryBlock& state)
{
    auto xml = juce::AudioProcessor::getXmlFromBinary(state.getData(), static_cast<int>(state.getSize()));
    if (xml != nullptr && xml->hasTagName("VST3PluginState"))
    {
        juce::MemoryBlock inner;
        if (auto* component = xml->getChildByName("IComponent"))
            inner.fromBase64Encoding(component->getAllSubText());
        // With no IComponent child `inner` is empty, no XML comes out of it, and the result is
        // NaN.
        xml = juce::AudioProcessor::getXmlFromBinary(inner.getData(), static_cast<int>(inner.getSize()));
    }
    if (xml == nullptr)
        return std::nan("");
    for (auto* param : xml->getChildIterator())
        if (param->getStringAttribute("id") == "bendRange")
            return param->getDoubleAttribute("value");
    return std::nan("");
}

bool waitForCopies(VexaHostProcessor& p, int copies, std::chrono::milliseconds timeout)
{
    // The count alone is not enough: an earlier rack of the same size would match while the status
    // still says Loading.
    return runUntil([&] { return p.copyCount() == copies && !p.statusText.startsWith("Loading"); },
                    timeout);
}

std::vector<float> render(juce::AudioProcessor& p, juce::MidiBuffer midi, int samples)
{
    std::vector<float> out;
    out.reserve(static_cast<size_t>(samples));
    juce::AudioBuffer<float> buffer(2, kBlock);
    while (static_cast<int>(out.size()) < samples)
    {
        buffer.clear();
        p.processBlock(buffer, midi);
        // The events belong to the first block; left in, they would be played again in each later
        // one.
        midi.clear();
        const float* data = buffer.getReadPointer(0);
        out.insert(out.end(), data, data + kBlock);
    }
    // Whole blocks were played, so the processor may be further on than the result shows: 28864
    // samples take 57 blocks, or 29184 samples.
    out.resize(static_cast<size_t>(samples));
    return out;
}

double playAndMeasure(VexaHostProcessor& p, int key)
{
    juce::MidiBuffer on;
    on.addEvent(juce::MidiMessage::noteOn(1, key, static_cast<juce::uint8>(100)), 0);
    // 4800 samples (0.1 s) let the note settle; the 24064 after them (47 blocks, about 0.5 s) are
    // measured.
    const auto recording = render(p, on, 4800 + 24064);
    juce::MidiBuffer off;
    off.addEvent(juce::MidiMessage::noteOff(1, key), 0);
    render(p, off, 4800);
    return vexa::measurePitchHz(recording.data() + 4800, 24064, kRate);
}

// Positive when `measured` is sharp: 442 Hz against 440 Hz gives about 7.85 cents.
double centsBetween(double measured, double expected) { return 1200.0 * std::log2(measured / expected); }

juce::String installedText(int copies, const char* suffix)
{
    return testSynth().name + utf8("  \xc2\xb7  ") + juce::String(copies) + utf8(suffix);
}
} // namespace qtest
