#include "plugin/engine/HostEngine.h"

#include <algorithm>
#include <cmath>

namespace vexa
{
namespace
{
constexpr int wheelCentre = 8192;

int clampWheel(int value) noexcept { return std::clamp(value, 0, 16383); }

void addShort(juce::MidiBuffer& buffer, juce::uint8 status, int data1, int data2, int position) noexcept
{
    const juce::uint8 bytes[] {status, (juce::uint8) (data1 & 0x7f), (juce::uint8) (data2 & 0x7f)};
    buffer.addEvent(bytes, 3, position);
}

void addWheel(juce::MidiBuffer& buffer, int value, int position) noexcept
{
    addShort(buffer, 0xe0, value & 0x7f, value >> 7, position);
}
} // namespace

HostEngine::~HostEngine()
{
    const juce::ScopedLock sl(lock);
    while (!racks.empty())
        racks.pop_back();
}

void HostEngine::prepare(double newSampleRate, int newBlockSize)
{
    const juce::ScopedLock sl(lock);
    sampleRate = newSampleRate;
    blockSize = newBlockSize;
    prepared = true;
    keepOnlyNewest();
    if (current != nullptr)
        prepareRack(*current);
}

void HostEngine::release()
{
    const juce::ScopedLock sl(lock);
    prepared = false;
    keepOnlyNewest();
    if (current != nullptr)
        for (auto& copy : current->copies)
            copy->releaseResources();
}

void HostEngine::keepOnlyNewest()
{
    if (racks.size() > 1)
        racks.erase(racks.begin(), racks.end() - 1);
    current = racks.empty() ? nullptr : racks.back().get();
    live.store(current);
    pending.store(nullptr);
}

void HostEngine::prepareRack(Rack& rack)
{
    rack.latency = 0;
    int channels = 2;
    for (auto& copy : rack.copies)
    {
        copy->setNonRealtime(false);
        copy->prepareToPlay(sampleRate, blockSize);
        channels = std::max({channels, copy->getTotalNumInputChannels(),
                             copy->getTotalNumOutputChannels()});
        rack.latency = std::max(rack.latency, copy->getLatencySamples());
    }
    if (rack.scratch.getNumChannels() != channels || rack.scratch.getNumSamples() != blockSize)
        rack.scratch.setSize(channels, blockSize);
}

void HostEngine::publish(std::vector<std::unique_ptr<juce::AudioProcessor>> copies)
{
    jassert((int) copies.size() <= maxCopies);
    if (copies.empty()) // nothing to play; the current rack stays
        return;
    auto rack = std::make_unique<Rack>(std::move(copies));

    const juce::ScopedLock sl(lock);
    if (prepared)
        prepareRack(*rack);
    else
        rack->latency = rack->largestCopyLatency();
    racks.push_back(std::move(rack));
    pending.exchange(racks.back().get());
}

void HostEngine::collect()
{
    const juce::ScopedLock sl(lock);
    // The audio thread names a rack in `live` only after switching to it and never goes back,
    // so once the newest rack is live nothing older can still be in use.
    if (racks.size() > 1 && live.load() == racks.back().get())
        racks.erase(racks.begin(), racks.end() - 1);
}

Rack* HostEngine::newestRack() const
{
    const juce::ScopedLock sl(lock);
    return racks.empty() ? nullptr : racks.back().get();
}

int HostEngine::rackCount() const
{
    const juce::ScopedLock sl(lock);
    return (int) racks.size();
}

double HostEngine::getSampleRate() const
{
    const juce::ScopedLock sl(lock);
    return sampleRate;
}

int HostEngine::getBlockSize() const
{
    const juce::ScopedLock sl(lock);
    return blockSize;
}

bool HostEngine::isPrepared() const
{
    const juce::ScopedLock sl(lock);
    return prepared;
}

void HostEngine::process(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages)
{
    if (auto* p = pending.exchange(nullptr))
    {
        current = p;
        live.exchange(p);
    }

    buffer.clear();

    if (current == nullptr)
    {
        midiMessages.clear();
        return;
    }

    auto& rack = *current;
    for (auto& m : rack.midi)
        m.clear();

    for (const auto meta : midiMessages)
    {
        if (!useBends.load(std::memory_order_relaxed))
            rack.midi[0].addEvent(meta.data, meta.numBytes, meta.samplePosition);
        else if (meta.numBytes >= 4)
            for (auto& m : rack.midi)
                m.addEvent(meta.data, meta.numBytes, meta.samplePosition);
        else
            route(rack, meta.data, meta.numBytes, meta.samplePosition);
    }
    midiMessages.clear();

    const int n = std::min(buffer.getNumSamples(), rack.scratch.getNumSamples());
    auto* const* scratchChannels = rack.scratch.getArrayOfWritePointers();

    for (size_t i = 0; i < rack.copies.size(); ++i)
    {
        auto& copy = *rack.copies[i];
        const int outputs = copy.getTotalNumOutputChannels();
        const int k = std::min(std::max(copy.getTotalNumInputChannels(), outputs),
                               rack.scratch.getNumChannels());

        // The whole scratch buffer when it fits exactly, else a view of its first k channels
        // whose pointer array lives inside the view object (below 32 channels): no allocation.
        juce::AudioBuffer<float> partial;
        const bool whole = k == rack.scratch.getNumChannels() && n == rack.scratch.getNumSamples();
        if (!whole)
            partial.setDataToReferTo(scratchChannels, k, n);
        auto& view = whole ? rack.scratch : partial;
        view.clear();
        copy.processBlock(view, rack.midi[i]);

        if (buffer.getNumChannels() == 0 || outputs <= 0 || n == 0 || view.hasBeenCleared())
            continue;

        const int lastSource = std::min(std::min(outputs, 2), k) - 1;
        if (lastSource < 0)
            continue;
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            buffer.addFrom(ch, 0, view, std::min(ch, lastSource), 0, n);
    }
}

void HostEngine::route(Rack& rack, const juce::uint8* data, int size, int position) noexcept
{
    const auto status = data[0];
    const int type = status & 0xf0;
    const int data1 = size > 1 ? data[1] & 0x7f : 0;
    const int data2 = size > 2 ? data[2] & 0x7f : 0;
    auto& alloc = rack.voices;

    if (type == 0x90 && size >= 3 && data2 > 0)
    {
        const int key = data1;
        noteOff(rack, key, position, true);

        const double x = key + tuning[(size_t) key].load(std::memory_order_relaxed) / 100.0;
        const double rounded = std::round(x);
        if (!(rounded >= 0.0 && rounded <= 127.0))
            return;
        const int note = (int) rounded;

        const int v = alloc.pick();
        if (v < 0)
            return;
        auto& slot = alloc.voices[(size_t) v];
        if (slot.held || slot.sustained)
            noteOff(rack, slot.key, position, true);

        const auto stamp = ++alloc.clock;
        double bend = std::round((x - note) / bendRange.load(std::memory_order_relaxed) * 8192.0);
        bend = std::isnan(bend) ? 0.0 : std::clamp(bend, -8192.0, 8191.0);

        slot = Voice {key, note, true, false, stamp, (int) bend};

        auto& out = rack.midi[(size_t) v];
        addWheel(out, clampWheel(slot.bend + rack.wheel), position);
        addShort(out, 0x90, note, data2, position);
        return;
    }

    if ((type == 0x80 && size >= 3) || (type == 0x90 && size >= 3))
    {
        noteOff(rack, data1, position, false);
        return;
    }

    if (type == 0xe0 && size >= 3)
    {
        rack.wheel = data1 | (data2 << 7);
        for (int i = 0; i < alloc.count; ++i)
            addWheel(rack.midi[(size_t) i], clampWheel(alloc.voices[(size_t) i].bend + rack.wheel),
                     position);
        return;
    }

    if (type == 0xa0 && size >= 3)
    {
        const int v = alloc.find(data1);
        if (v >= 0)
            addShort(rack.midi[(size_t) v], 0xa0, alloc.voices[(size_t) v].note, data2, position);
        return;
    }

    // Everything else reaches every copy, channel messages moved to channel 1.
    juce::uint8 bytes[3] {status, size > 1 ? data[1] : (juce::uint8) 0, size > 2 ? data[2] : (juce::uint8) 0};
    if (status >= 0x80 && status < 0xf0)
        bytes[0] = (juce::uint8) type;
    for (auto& m : rack.midi)
        m.addEvent(bytes, size, position);

    if (type != 0xb0 || size < 3)
        return;

    if (data1 == 64)
    {
        rack.sustain = data2 >= 64;
        if (!rack.sustain)
            for (int i = 0; i < alloc.count; ++i)
                if (auto& v = alloc.voices[(size_t) i]; v.sustained)
                {
                    v.sustained = false;
                    v.stamp = ++alloc.clock;
                }
    }
    else if (data1 == 123 || data1 == 120)
    {
        for (int i = 0; i < alloc.count; ++i)
            if (auto& v = alloc.voices[(size_t) i]; v.held || v.sustained)
            {
                v.held = false;
                v.sustained = false;
                v.stamp = ++alloc.clock;
            }
    }
}

void HostEngine::noteOff(Rack& rack, int key, int position, bool force) noexcept
{
    auto& alloc = rack.voices;
    const int v = alloc.find(key);
    if (v < 0)
        return;

    auto& slot = alloc.voices[(size_t) v];
    if (slot.held)
        addShort(rack.midi[(size_t) v], 0x80, slot.note, 0, position);
    slot.held = false;
    slot.sustained = !force && rack.sustain;
    if (!slot.sustained)
        slot.stamp = ++alloc.clock;
}
} // namespace vexa
