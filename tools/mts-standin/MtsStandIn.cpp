// Stand-in MTS-ESP library: one master at a time, a client count, 128 frequencies and a scale
// name, shared by every process that loads it. The shared-memory segment is named by
// QANTREL_MTS_SHM (default "/qantrel-mts"), so parallel tests can keep apart.

#include <atomic>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/types.h>
#include <unistd.h>

namespace
{
// The first process to map a segment moves its state word from 0 through kInitialising to this
// value. A fresh segment reads as 0, so neither constant may be 0.
constexpr std::uint32_t kReady = 0x4d545321; // "MTS!"
constexpr std::uint32_t kInitialising = 1;

// Laid straight over the mapped bytes with no constructor run, so processes sharing a segment must
// agree on field order and sizes. New bytes are zero, which already means no master and no
// clients.
struct Shared
{
    std::atomic<std::uint32_t> state;
    std::atomic<std::int32_t> masterPid; // 0 = no master
    std::atomic<std::int32_t> numClients;
    double frequencies[128];
    char scaleName[256];
};

// Equal temperament around note 69 at 440 Hz: note 81 gives 880, note 60 about 261.63.
void resetTuning(Shared& s)
{
    for (int k = 0; k < 128; ++k)
        s.frequencies[k] = 440.0 * std::exp2((k - 69) / 12.0);
    std::strcpy(s.scaleName, "12-TET");
}

Shared* shared()
{
    // Runs once per process, so the environment variable is read on the first call only, and a
    // failure is remembered as null for later calls.
    static Shared* const segment = []() -> Shared*
    {
        const char* name = std::getenv("QANTREL_MTS_SHM");
        if (name == nullptr || *name == '\0')
            name = "/qantrel-mts";
        const int fd = shm_open(name, O_CREAT | O_RDWR, 0600);
        if (fd < 0)
            return nullptr;
        // A new segment has length 0 and must be sized before its pages can be touched. Repeating
        // this with the same size leaves existing contents alone.
        if (ftruncate(fd, sizeof(Shared)) != 0)
        {
            close(fd);
            return nullptr;
        }
        void* p = mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        // The mapping outlives its descriptor.
        close(fd);
        if (p == MAP_FAILED)
            return nullptr;
        auto* s = static_cast<Shared*>(p);
        std::uint32_t expected = 0;
        // Of several processes starting together, just one turns 0 into kInitialising and fills in
        // the defaults. A segment already at kReady keeps its tuning.
        if (s->state.compare_exchange_strong(expected, kInitialising))
        {
            resetTuning(*s);
            s->state.store(kReady);
        }
        while (s->state.load() != kReady)
            usleep(100);
        return s;
    }();
    return segment;
}

// A master whose process has died no longer counts.
bool masterAlive(Shared& s)
{
    const std::int32_t pid = s.masterPid.load();
    if (pid == 0)
        return false;
    // Signal 0 delivers nothing and only asks whether the pid can be signalled.
    if (pid != getpid() && kill(pid, 0) != 0)
    {
        // Clears the slot only if it still holds the pid just tested, so a master registering in
        // between keeps its place and its tuning.
        std::int32_t expected = pid;
        if (s.masterPid.compare_exchange_strong(expected, 0))
            resetTuning(s);
        return false;
    }
    return true;
}
} // namespace

extern "C"
{
__attribute__((visibility("default"))) void MTS_RegisterMaster(void*)
{
    if (auto* s = shared())
        s->masterPid.store(getpid());
}

__attribute__((visibility("default"))) void MTS_DeregisterMaster()
{
    if (auto* s = shared())
    {
        // Only the current holder gives up the slot; a process since replaced by another master
        // leaves both pid and tuning untouched.
        std::int32_t expected = getpid();
        if (s->masterPid.compare_exchange_strong(expected, 0))
            resetTuning(*s);
    }
}

__attribute__((visibility("default"))) bool MTS_HasMaster()
{
    auto* s = shared();
    return s != nullptr && masterAlive(*s);
}

__attribute__((visibility("default"))) bool MTS_HasIPC() { return shared() != nullptr; }

__attribute__((visibility("default"))) void MTS_Reinitialize()
{
    if (auto* s = shared())
    {
        s->masterPid.store(0);
        s->numClients.store(0);
        resetTuning(*s);
    }
}

__attribute__((visibility("default"))) int MTS_GetNumClients()
{
    auto* s = shared();
    return s != nullptr ? s->numClients.load() : 0;
}

__attribute__((visibility("default"))) void MTS_SetNoteTunings(const double* hz)
{
    // The caller must supply 128 doubles.
    if (auto* s = shared(); s != nullptr && hz != nullptr)
        std::memcpy(s->frequencies, hz, sizeof(s->frequencies));
}

__attribute__((visibility("default"))) void MTS_SetNoteTuning(double hz, char note)
{
    // The mask keeps the index within 0 to 127 even where char is signed: -1 becomes 255, then
    // 127.
    if (auto* s = shared())
        s->frequencies[static_cast<unsigned char>(note) & 0x7f] = hz;
}

__attribute__((visibility("default"))) void MTS_SetScaleName(const char* name)
{
    if (auto* s = shared(); s != nullptr && name != nullptr)
    {
        std::strncpy(s->scaleName, name, sizeof(s->scaleName) - 1);
        s->scaleName[sizeof(s->scaleName) - 1] = '\0';
    }
}

__attribute__((visibility("default"))) void MTS_RegisterClient()
{
    if (auto* s = shared())
        s->numClients.fetch_add(1);
}

__attribute__((visibility("default"))) void MTS_DeregisterClient()
{
    if (auto* s = shared())
    {
        // A failed exchange reloads n, so the test for zero is repeated and the count cannot drop
        // below 0, even after MTS_Reinitialize has cleared it.
        auto n = s->numClients.load();
        while (n > 0 && !s->numClients.compare_exchange_weak(n, n - 1))
        {
        }
    }
}

__attribute__((visibility("default"))) const double* MTS_GetTuningTable()
{
    auto* s = shared();
    // Points into the live segment, so later changes by a master show through without another
    // call.
    return s != nullptr ? s->frequencies : nullptr;
}

__attribute__((visibility("default"))) const char* MTS_GetScaleName()
{
    auto* s = shared();
    return s != nullptr ? s->scaleName : "";
}
}
