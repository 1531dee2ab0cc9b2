#pragma once

// An in-process instrument format that counts its instances (made, alive, most alive at once),
// can refuse to make one, and logs what each instance is told, so that loading tests can see
// how much a load creates, how long it keeps it, and in which order a copy is prepared and
// given its sound.
#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace qtest
{
/** Shared by the format and its instances; read by the test. */
struct CopyCounts
{
    std::atomic<int> made {0};
    std::atomic<int> alive {0};
    std::atomic<int> mostAlive {0};
    /** The creation (1-based, counting every request) that fails; 0: none does. */
    int failAt = 0;

    std::mutex logLock;
    std::vector<std::string> log; // "prepare" and "state" of every instance, in order

    void note(const char* what)
    {
        const std::lock_guard<std::mutex> l(logLock);
        log.emplace_back(what);
    }
};

class CountedCopy final : public juce::AudioPluginInstance
{
public:
    explicit CountedCopy(std::shared_ptr<CopyCounts> c)
        : juce::AudioPluginInstance(BusesProperties().withOutput("Out", juce::AudioChannelSet::stereo(), true)),
          counts(std::move(c))
    {
        const int now = ++counts->alive;
        int most = counts->mostAlive.load();
        while (now > most && !counts->mostAlive.compare_exchange_weak(most, now))
        {
        }
    }
    ~CountedCopy() override { --counts->alive; }

    void fillInPluginDescription(juce::PluginDescription& d) const override
    {
        d.name = "Counted Synth";
        d.pluginFormatName = "Counted";
        d.fileOrIdentifier = "counted-synth";
        d.isInstrument = true;
    }
    const juce::String getName() const override { return "Counted Synth"; }
    void prepareToPlay(double, int) override { counts->note("prepare"); }
    void releaseResources() override {}
    using juce::AudioProcessor::processBlock;
    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override { buffer.clear(); }
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    bool hasEditor() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram(int) override {}
    const juce::String getProgramName(int) override { return {}; }
    void changeProgramName(int, const juce::String&) override {}
    void getStateInformation(juce::MemoryBlock& block) override
    {
        // JUCE's assignment copies from a null pointer when both blocks are empty.
        block.replaceAll(sound.getData(), sound.getSize());
    }
    void setStateInformation(const void* data, int size) override
    {
        counts->note("state");
        sound.replaceAll(data, static_cast<size_t>(size));
    }

private:
    std::shared_ptr<CopyCounts> counts;
    juce::MemoryBlock sound;
};

class CountedFormat final : public juce::AudioPluginFormat
{
public:
    explicit CountedFormat(std::shared_ptr<CopyCounts> c) : counts(std::move(c)) {}

    static juce::PluginDescription description()
    {
        juce::PluginDescription d;
        CountedCopy(std::make_shared<CopyCounts>()).fillInPluginDescription(d);
        return d;
    }

    juce::String getName() const override { return "Counted"; }
    void findAllTypesForFile(juce::OwnedArray<juce::PluginDescription>& results, const juce::String&) override
    {
        results.add(new juce::PluginDescription(description()));
    }
    bool fileMightContainThisPluginType(const juce::String& f) override { return f == "counted-synth"; }
    juce::String getNameOfPluginFromIdentifier(const juce::String& id) override { return id; }
    bool pluginNeedsRescanning(const juce::PluginDescription&) override { return false; }
    bool doesPluginStillExist(const juce::PluginDescription&) override { return true; }
    bool canScanForPlugins() const override { return false; }
    bool isTrivialToScan() const override { return true; }
    juce::StringArray searchPathsForPlugins(const juce::FileSearchPath&, bool, bool) override { return {}; }
    juce::FileSearchPath getDefaultLocationsToSearch() override { return {}; }

private:
    void createPluginInstance(const juce::PluginDescription&, double, int, PluginCreationCallback callback) override
    {
        const int n = ++requests;
        if (n == counts->failAt)
        {
            callback(nullptr, "out of memory");
            return;
        }
        ++counts->made;
        callback(std::make_unique<CountedCopy>(counts), {});
    }
    bool requiresUnblockedMessageThreadDuringCreation(const juce::PluginDescription&) const override { return false; }

    std::shared_ptr<CopyCounts> counts;
    int requests = 0;
};
} // namespace qtest
