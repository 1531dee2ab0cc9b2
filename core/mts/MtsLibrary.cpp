#include "core/mts/MtsLibrary.h"

#include <cstdlib>
#include <dlfcn.h>
#include <sys/stat.h>

namespace vexa::mts
{
namespace
{
#if defined(__APPLE__)
constexpr const char* kInstalledPath = "/Library/Application Support/MTS-ESP/libMTS.dylib";
#else
constexpr const char* kInstalledPath = "/usr/local/lib/libMTS.so";
#endif

template <typename Fn>
void bind(void* handle, Fn& fn, const char* name)
{
    fn = reinterpret_cast<Fn>(dlsym(handle, name));
}

// Owns the loaded library for the life of the process.
struct Library
{
    Library()
    {
        if (!libraryInstalled())
            return;
        handle = dlopen(libraryPath().c_str(), RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr)
            return;

        bind(handle, ex.registerMaster, "MTS_RegisterMaster");
        bind(handle, ex.deregisterMaster, "MTS_DeregisterMaster");
        bind(handle, ex.hasMaster, "MTS_HasMaster");
        bind(handle, ex.hasIPC, "MTS_HasIPC");
        bind(handle, ex.reinitialize, "MTS_Reinitialize");
        bind(handle, ex.getNumClients, "MTS_GetNumClients");
        bind(handle, ex.setNoteTunings, "MTS_SetNoteTunings");
        bind(handle, ex.setNoteTuning, "MTS_SetNoteTuning");
        bind(handle, ex.setScaleName, "MTS_SetScaleName");
        bind(handle, ex.registerClient, "MTS_RegisterClient");
        bind(handle, ex.deregisterClient, "MTS_DeregisterClient");
        bind(handle, ex.getTuningTable, "MTS_GetTuningTable");
        bind(handle, ex.getScaleName, "MTS_GetScaleName");

        if (ex.getTuningTable != nullptr)
            ex.tuningTable = ex.getTuningTable();
        ex.loaded = true;
    }

    ~Library()
    {
        if (handle != nullptr)
            dlclose(handle);
    }

    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;

    void* handle = nullptr;
    Exports ex;
};
} // namespace

std::string libraryPath()
{
    if (const char* overridePath = std::getenv(kLibraryPathVariable);
        overridePath != nullptr && *overridePath != '\0')
        return overridePath;
    return kInstalledPath;
}

bool libraryInstalled()
{
    struct stat info{};
    return stat(libraryPath().c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

const Exports& exports()
{
    static const Library library;
    return library.ex;
}
} // namespace vexa::mts
