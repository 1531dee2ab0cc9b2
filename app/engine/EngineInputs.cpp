// Engine: MIDI inputs, the rewriting of incoming messages, device changes and the "note" queue.
#include "app/engine/Engine.h"

#include <algorithm>

// The application must never listen to its own output port.
bool Engine::isOwnPort(const juce::String& deviceName)
{
    return deviceName.containsIgnoreCase("Qantrel") || deviceName.containsIgnoreCase("Orlentis Vexa");
}

void Engine::openInputs()
{
    juce::StringArray wanted;
    for (const auto& device : ports->getAvailableInputs())
        if (!isOwnPort(device.name) && (inputSelection == "*" || inputSelection == device.identifier))
            wanted.addIfNotAlreadyThere(device.identifier);

    // Destroying an input stops it.
    inputs.erase(std::remove_if(inputs.begin(), inputs.end(),
                                [&wanted](const auto& input)
                                { return !wanted.contains(input->getIdentifier()); }),
                 inputs.end());

    for (const auto& id : wanted)
    {
        const bool open = std::any_of(inputs.begin(), inputs.end(),
                                      [&id](const auto& input) { return input->getIdentifier() == id; });
        if (open)
            continue;
        if (auto input = ports->openInput(id, this))
        {
            input->start();
            inputs.push_back(std::move(input));
        }
        else
        {
            writeLog("could not open input " + id);
        }
    }
}

juce::StringArray Engine::getOpenInputs() const
{
    juce::StringArray ids;
    for (const auto& input : inputs)
        ids.add(input->getIdentifier());
    return ids;
}

// Real-time: takes the note lock, then the queue lock, never both; allocates only when the note
// queue outgrows its reserve (more than 1024 notes within one timer tick).
void Engine::handleIncomingMidiMessage(juce::MidiInput*, const juce::MidiMessage& message)
{
    if (message.isNoteOn())
    {
        noteOn(message.getNoteNumber(), message.getVelocity());
        std::lock_guard lock(queueLock);
        pendingNotes.push_back({message.getNoteNumber(), message.getVelocity(), true});
        return;
    }
    if (message.isNoteOff())
    {
        noteOff(message.getNoteNumber());
        std::lock_guard lock(queueLock);
        pendingNotes.push_back({message.getNoteNumber(), 0, false});
        return;
    }

    const auto* data = message.getRawData();
    const auto size = static_cast<std::size_t>(std::max(0, message.getRawDataSize()));
    if (size == 0 || data[0] < 0x80)
        return;

    std::lock_guard lock(noteLock);
    const std::uint8_t status = data[0];
    if (status >= 0xF0)
    {
        send(data, size);
        return;
    }

    std::uint8_t bytes[3] = {0, 0, 0};
    const auto channelSize = std::min<std::size_t>(size, 3);
    std::copy(data, data + channelSize, bytes);

    if ((status & 0xF0) == 0xA0 && mpeActive)
    {
        // Polyphonic pressure follows its key to the member channel and note it sounds on.
        const int ch = rotator.channelOf(bytes[1] & 0x7F);
        if (ch < 0)
            return;
        bytes[0] = static_cast<std::uint8_t>(0xA0 | ch);
        bytes[1] = static_cast<std::uint8_t>(rotator.slots[static_cast<std::size_t>(ch)].note);
        send(bytes, channelSize);
        return;
    }

    // Channel 1 is the manager channel in MPE, so the keyboard's controllers reach every note.
    bytes[0] = static_cast<std::uint8_t>(status & 0xF0);
    send(bytes, channelSize);
}

void Engine::devicesChanged()
{
    {
        std::lock_guard lock(noteLock);
        openPort();
    }
    openInputs();
    if (toView)
        toView(devicesMsg());
    if (toView)
        toView(portMsg());
}

void Engine::deliverNotes()
{
    {
        std::lock_guard lock(queueLock);
        // Swapping keeps both buffers' reserves: no allocation on either side.
        deliveringNotes.swap(pendingNotes);
    }
    // Shared names and text: each record costs its object and its property list, nothing more.
    static const juce::Identifier typeId("type"), keyId("key"), velId("vel"), onId("on");
    static const juce::var noteType("note");
    for (const auto& note : deliveringNotes)
    {
        if (!toView)
            break;
        auto* record = new juce::DynamicObject();
        record->setProperty(typeId, noteType);
        record->setProperty(keyId, note.key);
        record->setProperty(velId, note.velocity);
        record->setProperty(onId, note.on);
        toView(juce::var(record));
    }
    deliveringNotes.clear();
}
