// Scans for instruments as the plug-in does, in a process of its own, so that a test can watch
// an instrument crash a scan. Prints the identifiers of the instruments it found.
#include "plugin/processor/PluginProcessor.h"

#include <cstdio>

int main()
{
    juce::ScopedJuceInitialiser_GUI juce;
    VexaHostProcessor p;
    p.scanForInstruments();
    for (const auto& type : p.knownList.getTypes())
        std::printf("%s\n", type.fileOrIdentifier.toRawUTF8());
    return 0;
}
