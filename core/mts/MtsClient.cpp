#include "core/mts/MtsLibrary.h"
#include "core/mts/libMTSClient.h"

#include <cmath>

namespace vexa::mts
{
struct MTSClient
{
    bool registeredWithLibrary = false;
};

MTSClient* MTS_RegisterClient()
{
    auto* client = new MTSClient;
    if (const auto& ex = exports(); ex.registerClient != nullptr)
    {
        ex.registerClient();
        client->registeredWithLibrary = true;
    }
    return client;
}

void MTS_DeregisterClient(MTSClient* client)
{
    if (client == nullptr)
        return;
    if (const auto& ex = exports(); client->registeredWithLibrary && ex.deregisterClient != nullptr)
        ex.deregisterClient();
    delete client;
}

bool MTS_HasMaster(const MTSClient*)
{
    const auto& ex = exports();
    return ex.tuningTable != nullptr && ex.hasMaster != nullptr && ex.hasMaster();
}

double MTS_RetuningInSemitones(const MTSClient* client, char midiNote, char)
{
    const int note = static_cast<unsigned char>(midiNote) & 0x7f;
    if (!MTS_HasMaster(client))
        return 0.0;
    const double hz = exports().tuningTable[note];
    if (!(hz > 0.0) || !std::isfinite(hz))
        return 0.0;
    const double equal = 440.0 * std::exp2((note - 69) / 12.0);
    return 12.0 * std::log2(hz / equal);
}

const char* MTS_GetScaleName(const MTSClient*)
{
    const auto& ex = exports();
    const char* name = ex.getScaleName != nullptr ? ex.getScaleName() : nullptr;
    return name != nullptr ? name : "";
}
} // namespace vexa::mts
