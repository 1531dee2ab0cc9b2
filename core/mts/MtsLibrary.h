#pragma once

#include <string>

namespace vexa::mts
{
/** Environment variable that points the binding at another library file. Only tests set it. */
inline constexpr const char* kLibraryPathVariable = "QANTREL_MTS_LIBRARY";

/** The library's fixed install path on this platform, or the test override when set. */
std::string libraryPath();

/** The presence test both programs use before registering as master: the library file exists. */
bool libraryInstalled();

/** The library's exports, bound by name at first use; a missing one stays null. */
struct Exports
{
    void (*registerMaster)(void*) = nullptr;
    void (*deregisterMaster)() = nullptr;
    bool (*hasMaster)() = nullptr;
    bool (*hasIPC)() = nullptr;
    void (*reinitialize)() = nullptr;
    int (*getNumClients)() = nullptr;
    void (*setNoteTunings)(const double*) = nullptr;
    void (*setNoteTuning)(double, char) = nullptr;
    void (*setScaleName)(const char*) = nullptr;
    void (*registerClient)() = nullptr;
    void (*deregisterClient)() = nullptr;
    const double* (*getTuningTable)() = nullptr;
    const char* (*getScaleName)() = nullptr;

    /** The live 128-frequency table, taken once after loading; null without a library. */
    const double* tuningTable = nullptr;
    bool loaded = false;
};

/** Loads the library on first call (thread-safe) and unloads it at exit. */
const Exports& exports();
} // namespace vexa::mts
