// Qantrel Host's setStateInformation on any block a host may hand over: never crashes.
#include "plugin/processor/PluginProcessor.h"

#include <cstdint>
#include <cstdlib>
#include <limits>

namespace
{
VexaHostProcessor* processor = nullptr;
int inputs = 0;
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Nothing of the user's: no MTS-ESP library, a home folder of the run's own.
    setenv("QANTREL_MTS_LIBRARY", "/nonexistent/qantrel-fuzz/libMTS.so", 1);
    const auto home = juce::File::getSpecialLocation(juce::File::tempDirectory)
                          .getNonexistentChildFile("qantrel-fuzz-home", "", false);
    home.createDirectory();
    setenv("HOME", home.getFullPathName().toRawUTF8(), 1);
    // Kept for the whole run and never destroyed: at exit JUCE's own statics may already be gone.
    static auto* const juceRuntime = new juce::ScopedJuceInitialiser_GUI();
    (void) juceRuntime;
    processor = new VexaHostProcessor();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > static_cast<std::size_t>(std::numeric_limits<int>::max()))
        return 0;
    processor->setStateInformation(data, static_cast<int>(size));
    juce::MemoryBlock saved;
    processor->getStateInformation(saved);
    // Instrument loads and change notices arrive as messages: let them run now and then.
    if (++inputs % 256 == 0)
        juce::MessageManager::getInstance()->runDispatchLoopUntil(2);
    return 0;
}
