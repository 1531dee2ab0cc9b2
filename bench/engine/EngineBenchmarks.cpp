// The Engine's note path and its "note" record delivery, each against a floor measured in the
// same run.
#include "app/engine/Engine.h"
#include "core/mts/MtsLibrary.h"

#include <atomic>
#include <benchmark/benchmark.h>
#include <ctime>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>

// Counts heap allocations, to show what a tick costs per record. (GCC cannot see that the
// replaced operator new is malloc, hence the pragma.)
static std::atomic<long> allocations{0};
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size)
{
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace
{
// Thread CPU time: the figures stay comparable when other work shares the machine.
double cpuNanoseconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e9 + static_cast<double>(t.tv_nsec);
}

// A port that takes the bytes and drops them.
class DiscardingOutput final : public MidiOutputPort
{
public:
    void send(const std::uint8_t* bytes, std::size_t size) override
    {
        benchmark::DoNotOptimize(bytes);
        benchmark::DoNotOptimize(size);
    }
    juce::String getName() const override { return "Qantrel"; }
};

class DiscardingPorts final : public MidiPorts
{
public:
    std::unique_ptr<MidiOutputPort> createVirtualOutput(const juce::String&) override
    {
        return std::make_unique<DiscardingOutput>();
    }
    juce::Array<juce::MidiDeviceInfo> getAvailableInputs() override { return {}; }
    std::unique_ptr<MidiInputPort> openInput(const juce::String&, juce::MidiInputCallback*) override
    {
        return nullptr;
    }
    std::unique_ptr<MidiDeviceWatch> watchDevices(std::function<void()>) override
    {
        return std::make_unique<MidiDeviceWatch>();
    }
};

struct Rig
{
    Rig()
    {
        juce::PropertiesFile::Options options;
        options.applicationName = "Qantrel";
        options.millisecondsBeforeSaving = -1;
        settings = std::make_unique<juce::PropertiesFile>(
            juce::File::getSpecialLocation(juce::File::tempDirectory).getChildFile("qantrel-bench.settings"),
            options);
        settings->setValue("outputMode", "mpe");
        engine = std::make_unique<Engine>(*settings, std::make_unique<DiscardingPorts>(), [] { return 0.0; });
    }
    std::unique_ptr<juce::PropertiesFile> settings;
    std::unique_ptr<Engine> engine;
};

// The floor of this design: one lock and the copy of a note's six bytes.
double floorNanoseconds()
{
    static const double ns = []
    {
        std::mutex lock;
        std::uint8_t source[6] = {0xE1, 0x16, 0x3B, 0x91, 0x40, 0x64};
        std::uint8_t target[6];
        constexpr int kRounds = 20'000'000;
        const double t0 = cpuNanoseconds();
        for (int i = 0; i < kRounds; ++i)
        {
            std::lock_guard guard(lock);
            source[0] = static_cast<std::uint8_t>(i + 1);
            std::memcpy(target, source, sizeof target);
            benchmark::DoNotOptimize(target);
        }
        return (cpuNanoseconds() - t0) / kRounds;
    }();
    return ns;
}

void BM_Floor_LockAndCopySixBytes(benchmark::State& state)
{
    std::mutex lock;
    std::uint8_t source[6] = {0xE1, 0x16, 0x3B, 0x91, 0x40, 0x64};
    std::uint8_t target[6];
    std::uint8_t i = 0;
    for (auto _ : state)
    {
        std::lock_guard guard(lock);
        source[0] = ++i;
        std::memcpy(target, source, sizeof target);
        benchmark::DoNotOptimize(target);
    }
}
BENCHMARK(BM_Floor_LockAndCopySixBytes);

// noteOn + noteOff of one key while others are held (15 = every member channel busy, so each
// note steals one).
void BM_NotePath(benchmark::State& state)
{
    Rig rig;
    const int held = static_cast<int>(state.range(0));
    for (int i = 0; i < held; ++i)
        rig.engine->noteOn(40 + i, 100);
    int key = 70;
    const double t0 = cpuNanoseconds();
    for (auto _ : state)
    {
        rig.engine->noteOn(key, 100);
        rig.engine->noteOff(key);
        key = key == 90 ? 70 : key + 1;
    }
    const double perNote = (cpuNanoseconds() - t0) / static_cast<double>(state.iterations());
    state.counters["ns_per_note"] = perNote;
    state.counters["floor_ns"] = floorNanoseconds();
    state.counters["ratio_to_floor"] = perNote / floorNanoseconds();
    rig.engine->shutdown();
}
BENCHMARK(BM_NotePath)->Arg(0)->Arg(14)->Arg(15);

// One timer tick delivering 1000 queued notes as records.
void BM_NoteRecordDelivery(benchmark::State& state)
{
    Rig rig;
    constexpr int kNotes = 1000;
    long delivered = 0;
    rig.engine->toView = [&delivered](const juce::var& r) { delivered += r.isObject() ? 1 : 0; };
    rig.engine->timerCallback(); // the first tick's own records
    const auto on = juce::MidiMessage::noteOn(1, 64, (juce::uint8) 100);
    const auto off = juce::MidiMessage::noteOff(1, 64);
    long tickAllocations = 0;
    double tickNs = 0.0;
    for (auto _ : state)
    {
        state.PauseTiming();
        for (int i = 0; i < kNotes / 2; ++i)
        {
            rig.engine->handleIncomingMidiMessage(nullptr, on);
            rig.engine->handleIncomingMidiMessage(nullptr, off);
        }
        const long before = allocations.load();
        const double t0 = cpuNanoseconds();
        state.ResumeTiming();
        rig.engine->timerCallback();
        state.PauseTiming();
        tickNs += cpuNanoseconds() - t0;
        tickAllocations += allocations.load() - before;
        state.ResumeTiming();
    }
    const double ticks = static_cast<double>(state.iterations());
    state.counters["us_per_tick"] = tickNs / ticks / 1000.0;
    state.counters["allocs_per_note"] = static_cast<double>(tickAllocations) / ticks / kNotes;
    state.counters["ns_per_note"] = tickNs / ticks / kNotes;
    benchmark::DoNotOptimize(delivered);
    rig.engine->shutdown();
}
BENCHMARK(BM_NoteRecordDelivery)->Unit(benchmark::kMicrosecond);

// How many allocations the MIDI thread makes per played note (the record waits for the tick).
void BM_IncomingNoteAllocations(benchmark::State& state)
{
    Rig rig;
    const auto on = juce::MidiMessage::noteOn(1, 64, (juce::uint8) 100);
    const auto off = juce::MidiMessage::noteOff(1, 64);
    long count = 0;
    for (auto _ : state)
    {
        const long before = allocations.load();
        rig.engine->handleIncomingMidiMessage(nullptr, on);
        rig.engine->handleIncomingMidiMessage(nullptr, off);
        count += allocations.load() - before;
        state.PauseTiming();
        rig.engine->timerCallback(); // keep the queue within its reserve
        state.ResumeTiming();
    }
    state.counters["allocs_per_note"] = static_cast<double>(count) / static_cast<double>(state.iterations());
    rig.engine->shutdown();
}
BENCHMARK(BM_IncomingNoteAllocations)->Iterations(2000);
} // namespace

int main(int argc, char** argv)
{
    // No MTS-ESP library: the master role stays out of the measurement.
    setenv(vexa::mts::kLibraryPathVariable, "/nonexistent/qantrel/libMTS.so", 1);
    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
