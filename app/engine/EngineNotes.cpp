// Engine: the note path, MPE or plain. Runs on MIDI input threads and the message thread.
#include "app/engine/Engine.h"

#include <algorithm>
#include <cmath>

// Real-time: takes the note lock for the whole note, allocates nothing.
void Engine::noteOn(int key, int velocity)
{
    std::lock_guard lock(noteLock);
    const int vel = std::clamp(velocity, 1, 127);
    const int k = key & 0x7F;

    if (!mpeActive)
    {
        send3(0x90, k, vel);
        return;
    }

    const bool idle = !rotator.anyActive();
    const auto sendOff = [this](int ch, int note) { send3(0x80 | ch, note, 0); };

    // A key pressed again before its release is retriggered, never doubled.
    rotator.noteOff(k, sendOff);

    const double x = k + liveTable[static_cast<std::size_t>(k)] / 100.0;
    const double rounded = std::round(x);
    if (!(rounded >= 0.0 && rounded <= 127.0))
        return;
    const int n = static_cast<int>(rounded);

    // A synthesiser that started listening after the set-up never received it; repeat it
    // before a note when nothing sounds and it has not gone out for a second.
    if (idle && clockMs() - zoneSentMs >= 1000.0)
        configureZone();

    bool stolen = false;
    const int ch = rotator.chooseChannel(stolen);
    if (stolen)
        rotator.noteOff(rotator.slots[static_cast<std::size_t>(ch)].key, sendOff);

    rotator.assign(ch, k, n);
    const int bend = rotator.bendValue(x - n);
    send3(0xE0 | ch, bend & 0x7F, bend >> 7);
    send3(0x90 | ch, n, vel);
}

// Real-time: takes the note lock, allocates nothing.
void Engine::noteOff(int key)
{
    std::lock_guard lock(noteLock);
    const int k = key & 0x7F;
    if (mpeActive)
        rotator.noteOff(k, [this](int ch, int note) { send3(0x80 | ch, note, 0); });
    else
        send3(0x80, k, 0);
}
