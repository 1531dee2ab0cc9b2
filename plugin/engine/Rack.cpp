/*
 * Derives the per-copy MIDI buffers and the voice limit from the copies handed in, and gives the
 * rack a fixed teardown order.
 */
#include "plugin/engine/Rack.h"

#include <algorithm>

namespace vexa
{
Rack::Rack(std::vector<std::unique_ptr<juce::AudioProcessor>> copiesToOwn)
    : copies(std::move(copiesToOwn))
{
    midi.resize(copies.size());
    for (auto& m : midi)
        m.ensureSize(midiReserveBytes);
    voices.count = std::min((int) copies.size(), VoiceAllocator::maxVoices);
}

Rack::~Rack()
{
    midi.clear();
    scratch.setSize(0, 0);
    // A vector leaves the destruction order of its elements open, so popping from the back fixes
    // it.
    while (!copies.empty())
        copies.pop_back();
}

int Rack::largestCopyLatency() const
{
    int result = 0;
    for (const auto& c : copies)
        result = std::max(result, c->getLatencySamples());
    return result;
}
} // namespace vexa
