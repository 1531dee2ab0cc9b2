// Scans for instruments, or loads one, as the plug-in does, in a process of its own, so that a
// test can watch an instrument crash a scan or hang a load.
//   lv2_scan_probe                      scans the folders of LV2_PATH in this process and prints
//                                       the identifiers of the instruments it found
//   lv2_scan_probe load URI STATEFILE   chooses the LV2 instrument URI, writes the state a host
//                                       would save to STATEFILE, then runs until it is killed
#include "plugin/processor/PluginProcessor.h"

#include <cstdio>

int main(int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    VexaHostProcessor p;
    p.scanning.program = juce::File();
    p.scanning.onlyFolders = juce::FileSearchPath(juce::SystemStats::getEnvironmentVariable("LV2_PATH", {}));

    if (argc == 4 && juce::String(argv[1]) == "load")
    {
        for (auto* format : p.formatManager.getFormats())
        {
            juce::OwnedArray<juce::PluginDescription> found;
            if (format->getName() == "LV2")
                format->findAllTypesForFile(found, argv[2]);
            if (found.isEmpty())
                continue;
            p.chooseSynth(*found[0]);
            juce::MemoryBlock state;
            p.getStateInformation(state);
            juce::File(argv[3]).replaceWithData(state.getData(), state.getSize());
            juce::MessageManager::getInstance()->runDispatchLoop();
        }
        return 1;
    }

    p.scanForInstruments();
    for (const auto& type : p.knownList.getTypes())
        std::printf("%s\n", type.fileOrIdentifier.toRawUTF8());
    return 0;
}
