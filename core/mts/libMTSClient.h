#pragma once

// Client side of the MTS-ESP library, computed from the library's exports: a client is our
// own handle, and retuning is read from the library's live frequency table.

namespace vexa::mts
{
struct MTSClient;

/** A client handle (never null); the library learns of one more client. */
MTSClient* MTS_RegisterClient();
/** Releases a handle from MTS_RegisterClient; null is ignored. */
void MTS_DeregisterClient(MTSClient* client);
/** True while a master is present; false when the library is missing. Real-time safe. */
bool MTS_HasMaster(const MTSClient* client);
/** The master's retuning of a note in semitones, 0 without a master. Real-time safe. */
double MTS_RetuningInSemitones(const MTSClient* client, char midiNote, char midiChannel);
/** The master's scale name, or an empty string. */
const char* MTS_GetScaleName(const MTSClient* client);
} // namespace vexa::mts
