#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace vexa
{
/** Remembers, in a file, the instruments whose loading is under way in a running process, so
    that a load that crashed or hung the host (the process ended while it was named) is known when
    the project is opened again and is not repeated unasked. Message thread. */
class LoadMarker
{
public:
    /** Names `description` in `file` for as long as the returned object lives. */
    static std::shared_ptr<void> begin(const juce::File& file, const juce::PluginDescription& description);

    /** True when `file` names `description` for a process that has ended. */
    static bool interrupted(const juce::File& file, const juce::PluginDescription& description);

    /** Forgets every interrupted load of `description` (the user asked for it again). */
    static void forget(const juce::File& file, const juce::PluginDescription& description);
};
} // namespace vexa
