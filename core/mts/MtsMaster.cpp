/*
 * Wraps the function pointers that exports() supplies. Each call checks the pointers it needs
 * before using them, so a missing one gives a fixed answer or does nothing. Registration asks for
 * more than the single calls do: it wants the functions for registering, deregistering, asking and
 * tuning all present.
 */
#include "core/mts/MtsLibrary.h"
#include "core/mts/libMTSMaster.h"

namespace vexa::mts
{
bool MTS_CanRegisterMaster()
{
    const auto& ex = exports();
    // True does not promise that MTS_RegisterMaster will succeed: without hasMaster this returns
    // true, while registration returns false.
    return ex.hasMaster == nullptr || !ex.hasMaster();
}

bool MTS_RegisterMaster()
{
    // A file that is no library, or a library without the master's functions, publishes
    // nothing: registration has not taken effect then.
    const auto& ex = exports();
    if (!ex.loaded || ex.registerMaster == nullptr || ex.deregisterMaster == nullptr || ex.hasMaster == nullptr
        || ex.setNoteTunings == nullptr)
        return false;
    ex.registerMaster(nullptr);
    // registerMaster gives no result to go by here, so the library is asked afterwards.
    return ex.hasMaster();
}

void MTS_DeregisterMaster()
{
    if (const auto& ex = exports(); ex.deregisterMaster != nullptr)
        ex.deregisterMaster();
}

int MTS_GetNumClients()
{
    const auto& ex = exports();
    return ex.getNumClients != nullptr ? ex.getNumClients() : 0;
}

void MTS_SetNoteTunings(const double* frequencies)
{
    if (const auto& ex = exports(); ex.setNoteTunings != nullptr && frequencies != nullptr)
        ex.setNoteTunings(frequencies);
}

void MTS_SetNoteTuning(double frequency, char midiNote)
{
    if (const auto& ex = exports(); ex.setNoteTuning != nullptr)
        ex.setNoteTuning(frequency, midiNote);
}

void MTS_SetScaleName(const char* name)
{
    if (const auto& ex = exports(); ex.setScaleName != nullptr && name != nullptr)
        ex.setScaleName(name);
}

bool MTS_HasIPC()
{
    const auto& ex = exports();
    return ex.hasIPC != nullptr && ex.hasIPC();
}
} // namespace vexa::mts
