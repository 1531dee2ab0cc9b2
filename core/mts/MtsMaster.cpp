#include "core/mts/MtsLibrary.h"
#include "core/mts/libMTSMaster.h"

namespace vexa::mts
{
bool MTS_CanRegisterMaster()
{
    const auto& ex = exports();
    return ex.hasMaster == nullptr || !ex.hasMaster();
}

void MTS_RegisterMaster()
{
    if (const auto& ex = exports(); ex.registerMaster != nullptr)
        ex.registerMaster(nullptr);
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
