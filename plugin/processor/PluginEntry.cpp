// The plug-in's entry point, compiled into the plug-in's shared code only.
#include "plugin/processor/PluginProcessor.h"

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter() { return new VexaHostProcessor(); }
