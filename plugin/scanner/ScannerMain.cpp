// qantrel-scan FORMAT IDENTIFIER [FOLDER...]: lists the instruments of one plug-in file (VST3, AU)
// or identifier (LV2) as PluginDescription XML on standard output, for Qantrel Host, which runs
// it in a process of its own for every candidate so that an instrument that crashes or hangs
// while it is examined cannot take the host with it. An LV2 instrument is created once, to prove
// that its code loads. FOLDERs are LV2 folders to look the identifier up in besides the usual ones.
#include "plugin/processor/ScanProcess.h"

#include <cstdio>
#include <juce_audio_processors/juce_audio_processors.h>

int main(int argc, char** argv)
{
    if (argc < 3)
    {
        std::fprintf(stderr, "usage: qantrel-scan FORMAT IDENTIFIER [FOLDER...]\n");
        return 2;
    }
    const juce::ScopedJuceInitialiser_GUI juceInitialiser;
    const juce::String formatName = juce::CharPointer_UTF8(argv[1]);
    const juce::String identifier = juce::CharPointer_UTF8(argv[2]);

    juce::AudioPluginFormatManager formats;
    formats.addDefaultFormats();
    juce::AudioPluginFormat* format = nullptr;
    for (auto* f : formats.getFormats())
        if (f->getName() == formatName)
            format = f;
    if (format == nullptr)
    {
        std::fprintf(stderr, "qantrel-scan: no format %s\n", argv[1]);
        return 2;
    }

    const bool isLv2 = formatName == "LV2";
    if (isLv2)
    {
        juce::FileSearchPath folders;
        for (int i = 3; i < argc; ++i)
            folders.add(juce::File(juce::CharPointer_UTF8(argv[i])));
        if (folders.getNumPaths() > 0)
            format->searchPathsForPlugins(folders, true, false);
    }

    juce::OwnedArray<juce::PluginDescription> all, instruments;
    format->findAllTypesForFile(all, identifier);
    for (auto* description : all)
    {
        if (!description->isInstrument)
            continue;
        if (isLv2)
        {
            // LV2 describes a plug-in without its code: only one that can be created is offered.
            juce::String error;
            if (format->createInstanceFromDescription(*description, 48000.0, 512, error) == nullptr)
                continue;
        }
        instruments.add(new juce::PluginDescription(*description));
    }

    const auto list = vexa::ScanProcess::format(instruments);
    std::fwrite(list.toRawUTF8(), 1, list.getNumBytesAsUTF8(), stdout);
    std::fflush(stdout);
    // Some instruments' libraries crash while the process ends; the list is out already.
    std::_Exit(0);
}
