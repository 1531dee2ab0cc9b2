// Pinning libraries: one more dlopen of an already-loaded library with RTLD_NODELETE, never closed.
#include "plugin/processor/ResidentLibraries.h"

#include <dlfcn.h>
#include <mutex>

#if defined(__APPLE__)
#include <mach-o/dyld.h>
#else
#include <link.h>
#endif

namespace vexa
{
namespace
{
// The libraries pinned so far: each is opened once more only once.
std::mutex pinnedMutex;
std::set<std::string>& pinned()
{
    static std::set<std::string> paths;
    return paths;
}
} // namespace

ResidentLibraries::Snapshot ResidentLibraries::loaded()
{
    Snapshot paths;
#if defined(__APPLE__)
    const uint32_t count = _dyld_image_count();
    for (uint32_t i = 0; i < count; ++i)
        if (const char* name = _dyld_get_image_name(i); name != nullptr && *name != '\0')
            paths.insert(name);
#else
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data)
        {
            if (info->dlpi_name != nullptr && info->dlpi_name[0] == '/')
                static_cast<Snapshot*>(data)->insert(info->dlpi_name);
            return 0;
        },
        &paths);
#endif
    return paths;
}

int ResidentLibraries::keepLoadedSince(const Snapshot& before)
{
    int kept = 0;
    const std::lock_guard<std::mutex> lock(pinnedMutex);
    for (const auto& path : loaded())
    {
        if (before.count(path) != 0 || pinned().count(path) != 0)
            continue;
        // RTLD_NOLOAD: only a library that is still loaded gains the reference.
        if (dlopen(path.c_str(), RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE) != nullptr)
        {
            pinned().insert(path);
            ++kept;
        }
    }
    return kept;
}
} // namespace vexa
