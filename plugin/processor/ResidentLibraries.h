#pragma once

#include <set>
#include <string>

namespace vexa
{
/** Keeps the shared libraries an instrument brought into the process loaded until the process
    ends, as DAWs do: many instruments (and the libraries they use) cannot be initialised a second
    time in one process once their code has been unloaded, and some then hang for ever. Any thread;
    allocates. */
class ResidentLibraries
{
public:
    using Snapshot = std::set<std::string>;

    /** The paths of the shared libraries loaded in the process now. */
    static Snapshot loaded();

    /** Makes every library loaded now but absent from `before` stay loaded for good (an extra
        reference that is never released). Returns how many were newly kept. */
    static int keepLoadedSince(const Snapshot& before);
};
} // namespace vexa
