// A second process for the MTS-ESP binding tests.
//   mts_probe neutral            every call's result, one per line
//   mts_probe client <hold ms>   registers a client, prints what it sees, holds, deregisters
//   mts_probe master <hold ms>   registers as master with Rast on D, holds, deregisters
//   mts_probe register           where the library is looked for, and whether registering takes
//   mts_probe watch <ms> <key>   a client that prints the key's retuning in cents each time it
//                                changes ("retune <cents>", "none" without a master), for <ms>
#include "core/TuningTable.h"
#include "core/mts/MtsLibrary.h"
#include "core/mts/libMTSClient.h"
#include "core/mts/libMTSMaster.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

using namespace vexa::mts;

int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    const int holdMs = argc > 2 ? std::atoi(argv[2]) : 0;
    const auto hold = [holdMs] { std::this_thread::sleep_for(std::chrono::milliseconds(holdMs)); };

    if (std::strcmp(argv[1], "neutral") == 0)
    {
        auto* client = MTS_RegisterClient();
        std::printf("canRegister=%d\nclients=%d\nipc=%d\nhasMaster=%d\nretune=%.6f\n",
                    MTS_CanRegisterMaster(), MTS_GetNumClients(), MTS_HasIPC(),
                    MTS_HasMaster(client), MTS_RetuningInSemitones(client, 64, -1));
        MTS_RegisterMaster();
        const auto hz = vexa::keyFrequenciesHz(vexa::tableFromMakam(0, 0));
        MTS_SetNoteTunings(hz.data());
        MTS_SetScaleName("x");
        MTS_DeregisterMaster();
        MTS_DeregisterClient(client);
        std::printf("done\n");
        return 0;
    }
    if (std::strcmp(argv[1], "register") == 0)
    {
        std::printf("path=%s\ninstalled=%d\n", libraryPath().c_str(), libraryInstalled());
        const bool registered = MTS_RegisterMaster();
        std::printf("registered=%d\n", registered);
        if (registered)
            MTS_DeregisterMaster();
        return 0;
    }
    if (std::strcmp(argv[1], "client") == 0)
    {
        auto* client = MTS_RegisterClient();
        std::printf("hasMaster=%d retune64=%.6f name=%s\n", MTS_HasMaster(client),
                    MTS_RetuningInSemitones(client, 64, -1), MTS_GetScaleName(client));
        std::fflush(stdout);
        hold();
        MTS_DeregisterClient(client);
        return 0;
    }
    if (std::strcmp(argv[1], "watch") == 0 && argc > 3)
    {
        const char key = static_cast<char>(std::atoi(argv[3]) & 0x7F);
        auto* client = MTS_RegisterClient();
        std::printf("watching\n");
        std::fflush(stdout);
        std::string last;
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(holdMs);
        while (std::chrono::steady_clock::now() < end)
        {
            char line[64];
            if (MTS_HasMaster(client))
                std::snprintf(line, sizeof line, "retune %.3f", 100.0 * MTS_RetuningInSemitones(client, key, -1));
            else
                std::snprintf(line, sizeof line, "none");
            if (last != line)
            {
                last = line;
                std::printf("%s\n", line);
                std::fflush(stdout);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        MTS_DeregisterClient(client);
        return 0;
    }
    if (std::strcmp(argv[1], "master") == 0)
    {
        if (!MTS_CanRegisterMaster())
            return 3;
        MTS_RegisterMaster();
        const auto hz = vexa::keyFrequenciesHz(vexa::tableFromMakam(0, 2));
        MTS_SetNoteTunings(hz.data());
        MTS_SetScaleName("Rast D (53-TET · AEU)");
        std::printf("master\n");
        std::fflush(stdout);
        hold();
        MTS_DeregisterMaster();
        return 0;
    }
    return 2;
}
