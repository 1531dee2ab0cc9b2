#pragma once

// Master side of the MTS-ESP library. Every call is neutral when the library or the function
// is missing. These are C++ functions in vexa::mts, so they never collide with the library's
// own C exports of the same names.

namespace vexa::mts
{
/** True when no other master is registered; also true when the library is missing. */
bool MTS_CanRegisterMaster();
/** Registers as the master; true only when that took effect (the library is loaded, has the
    master's functions and now reports a master). */
bool MTS_RegisterMaster();
void MTS_DeregisterMaster();
/** Clients listening in all processes; 0 when missing. */
int MTS_GetNumClients();
/** 128 frequencies in Hz for keys 0..127. */
void MTS_SetNoteTunings(const double* frequencies);
void MTS_SetNoteTuning(double frequency, char midiNote);
/** UTF-8 scale name. */
void MTS_SetScaleName(const char* name);
/** True when masters and clients in different processes meet; false when missing. */
bool MTS_HasIPC();
} // namespace vexa::mts
