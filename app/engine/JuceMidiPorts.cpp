// The production side of the MIDI seam: JUCE's devices.
#include "app/engine/MidiPorts.h"

namespace
{
class JuceOutputPort final : public MidiOutputPort
{
public:
    explicit JuceOutputPort(std::unique_ptr<juce::MidiOutput> d) : device(std::move(d)) {}

    // Real-time: JUCE keeps messages of up to 8 bytes inline, so short messages never allocate.
    void send(const std::uint8_t* bytes, std::size_t size) override
    {
        device->sendMessageNow(juce::MidiMessage(bytes, static_cast<int>(size)));
    }

    juce::String getName() const override { return device->getName(); }

private:
    std::unique_ptr<juce::MidiOutput> device;
};

class JuceInputPort final : public MidiInputPort
{
public:
    explicit JuceInputPort(std::unique_ptr<juce::MidiInput> d) : device(std::move(d)) {}

    void start() override { device->start(); }
    void stop() override { device->stop(); }
    juce::String getIdentifier() const override { return device->getIdentifier(); }

private:
    std::unique_ptr<juce::MidiInput> device;
};

#if JUCE_VERSION >= 0x070006
// JUCE tells us itself.
class JuceDeviceWatch final : public MidiDeviceWatch
{
public:
    explicit JuceDeviceWatch(std::function<void()> onChange)
        : connection(juce::MidiDeviceListConnection::make(std::move(onChange)))
    {
    }

private:
    juce::MidiDeviceListConnection connection;
};
#else
// Older JUCE has no device-change notice: the owner's tick asks about once a second, on the
// message thread, and any difference in the device lists is reported.
class JuceDeviceWatch final : public MidiDeviceWatch
{
public:
    explicit JuceDeviceWatch(std::function<void()> onChange)
        : handler(std::move(onChange))
        , inputs(juce::MidiInput::getAvailableDevices())
        , outputs(juce::MidiOutput::getAvailableDevices())
    {
    }

    void poll() override
    {
        auto nowInputs = juce::MidiInput::getAvailableDevices();
        auto nowOutputs = juce::MidiOutput::getAvailableDevices();
        if (nowInputs == inputs && nowOutputs == outputs)
            return;
        inputs = std::move(nowInputs);
        outputs = std::move(nowOutputs);
        handler();
    }

private:
    std::function<void()> handler;
    juce::Array<juce::MidiDeviceInfo> inputs;
    juce::Array<juce::MidiDeviceInfo> outputs;
};
#endif
} // namespace

std::unique_ptr<MidiOutputPort> JuceMidiPorts::createVirtualOutput(const juce::String& name)
{
    if (auto device = juce::MidiOutput::createNewDevice(name))
        return std::make_unique<JuceOutputPort>(std::move(device));
    return nullptr;
}

juce::Array<juce::MidiDeviceInfo> JuceMidiPorts::getAvailableInputs()
{
    return juce::MidiInput::getAvailableDevices();
}

std::unique_ptr<MidiInputPort> JuceMidiPorts::openInput(const juce::String& identifier,
                                                        juce::MidiInputCallback* callback)
{
    if (auto device = juce::MidiInput::openDevice(identifier, callback))
        return std::make_unique<JuceInputPort>(std::move(device));
    return nullptr;
}

std::unique_ptr<MidiDeviceWatch> JuceMidiPorts::watchDevices(std::function<void()> onChange)
{
    return std::make_unique<JuceDeviceWatch>(std::move(onChange));
}
