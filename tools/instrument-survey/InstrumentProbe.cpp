/*
 * Plays notes into one instrument offline and records what it measures as text findings. Memory is
 * measured first, with 16 copies in a processor of its own; the remaining steps share a second
 * processor with 8 copies. Their order matters: calibration leaves its bend range in that
 * processor for the tuned scale, and the CPU step comes last because its notes stay held. Sound is
 * produced by render, block by block, and playNote builds on it to return a recording with its
 * pitch. A step added in between has to release its notes and leave the wheel centred.
 */
#include "InstrumentProbe.h"

#include "core/PitchDetector.h"
#include "core/TuningTable.h"
#include "plugin/processor/PluginProcessor.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <limits>
#include <numeric>
#include <thread>
#include <unistd.h>
#include <vector>

namespace survey
{
namespace
{
// Processors are prepared with this rate and block size, render hands them blocks of exactly this
// length, and pitches and times are worked out from the same pair, so the two must change together
// everywhere.
constexpr double kRate = 48000.0;
constexpr int kBlock = 512;
constexpr int kCopies = 8;
constexpr int kAttack = 4800;     // 0.1 s before a note is measured
constexpr int kRecording = 16384; // about 0.34 s measured
constexpr int kRastKey = 60;
constexpr int kStateKey = 69;

/** Appends findings to the probe's file, one flushed line each. */
class Findings
{
public:
    explicit Findings(const juce::File& file) : stream(file.getFullPathName().toStdString(), std::ios::app) {}

    void add(const char* key, const juce::String& value)
    {
        // The replacement works character by character, hence three spaces for tab, newline and
        // return. A newline left inside a status text would split one finding into two lines, and
        // readers cut a line at its first tab.
        stream << key << '\t' << value.replaceCharacters("\t\n\r", "   ").toStdString() << '\n';
        stream.flush();
    }
    void add(const char* key, double value, int decimals)
    {
        // No "-0.00": a value that rounds to zero reads as zero.
        const double unit = std::pow(10.0, -decimals);
        // With 2 decimals the unit is 0.01: -0.004 is below half of it and is written as 0.00,
        // while -0.006 passes unchanged and is written as -0.01.
        add(key, juce::String(std::abs(value) < unit / 2 ? 0.0 : value, decimals));
    }

private:
    std::ofstream stream;
};

// Resident memory of this process, from the second number in statm, which counts pages: 25600
// pages of 4096 bytes give 100 MB. If the file cannot be read the counts stay 0 and so does the
// result.
double residentMegabytes()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// Keeps the message loop turning in slices of 5 ms while it waits, since sleeping on this thread
// would hold back the messages posted to it. The condition is tested before the clock, so one that
// already holds succeeds even with a zero timeout.
bool runUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout)
{
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!done())
    {
        if (std::chrono::steady_clock::now() > end)
            return false;
        juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
    }
    return true;
}

bool waitForCopies(VexaHostProcessor& p, int copies)
{
    // A load that failed ends too ("Could not load: ...", "k of N copies loaded: ..."); the
    // caller then finds fewer copies than it asked for.
    const auto failed = [&] { return p.statusText.startsWith("Could not load") || p.statusText.contains(" of "); };
    // A matching copy count is not enough while the status still reads as loading, so both are
    // required. The wait also ends on a failure text, which saves sitting out the full minute.
    runUntil([&] { return !p.statusText.startsWith("Loading") && (p.copyCount() == copies || failed()); },
             std::chrono::milliseconds(60000));
    // The wait may have ended by success, failure or timeout, so the outcome is read again from
    // the processor instead of from runUntil's result.
    return p.copyCount() == copies && !p.statusText.startsWith("Loading");
}

/** Renders `samples` of channel 0 with `midi` in the first block. */
std::vector<float> render(juce::AudioProcessor& p, juce::MidiBuffer midi, int samples)
{
    // processBlock reads its input from and writes its output to the same buffer, so the buffer
    // needs the larger of the two channel counts, and at least a stereo pair.
    const int channels = std::max({2, p.getTotalNumInputChannels(), p.getTotalNumOutputChannels()});
    juce::AudioBuffer<float> buffer(channels, kBlock);
    std::vector<float> out;
    out.reserve(static_cast<size_t>(samples) + kBlock);
    while (static_cast<int>(out.size()) < samples)
    {
        buffer.clear();
        p.processBlock(buffer, midi);
        // The events belong to the first block; left in place, they would start the note again in
        // each block that follows.
        midi.clear();
        const float* data = buffer.getReadPointer(0);
        out.insert(out.end(), data, data + kBlock);
    }
    // Whole blocks are rendered and the excess is cut off, but the instrument has moved on by the
    // full blocks. An attack of 4800 samples takes 10 blocks, so the recording after it starts
    // 5120 samples in, not 4800.
    out.resize(static_cast<size_t>(samples));
    return out;
}

/** Renders `samples` of silence at the pace a host would, one block per block's duration:
    instruments that build their sound on a thread of their own once they first run (padthv1)
    have it ready afterwards, as they would in a host. */
void renderSilenceInRealTime(juce::AudioProcessor& p, int samples)
{
    // 512 samples at 48 kHz come to 10666 microseconds after truncation. The sleep is added to the
    // time the rendering takes, so the pace is slightly slower than real time, never faster.
    const auto blockTime = std::chrono::microseconds(static_cast<long long>(1.0e6 * kBlock / kRate));
    for (int done = 0; done < samples; done += kBlock)
    {
        render(p, {}, kBlock);
        std::this_thread::sleep_for(blockTime);
    }
}

float peakOf(const std::vector<float>& samples)
{
    float peak = 0.0f;
    // A NaN or infinite sample counts as full scale. std::max would drop a NaN here, and broken
    // output would then pass for silence.
    for (float s : samples)
        peak = std::max(peak, std::isfinite(s) ? std::abs(s) : 1.0f);
    return peak;
}

/** Renders until the output falls silent, at most a second, so the next note is heard alone. */
void renderUntilQuiet(juce::AudioProcessor& p)
{
    // 48000 / 512 gives 93 blocks, just under a second. A sound still above the threshold after
    // that rings on into the next note.
    for (int i = 0; i < static_cast<int>(kRate) / kBlock; ++i)
        if (peakOf(render(p, {}, kBlock)) < 1.0e-5f)
            return;
}

// One recorded note. An hz of zero or less means that no pitch was found, which callers check
// before computing cents; copy stays -1 when no host was given or it has no rack.
struct Note
{
    std::vector<float> samples;
    int copy = -1;
    double hz = 0.0;
};

/** Plays `key` from silence, wheel at `wheel`, and records it after its attack. */
Note playNote(juce::AudioProcessor& p, int key, int wheel = 8192, VexaHostProcessor* host = nullptr)
{
    juce::MidiBuffer on;
    // The wheel is added before the note at the same sample, and the buffer keeps that order, so
    // the note starts at its bent pitch instead of sliding to it.
    on.addEvent(juce::MidiMessage::pitchWheel(1, wheel), 0);
    on.addEvent(juce::MidiMessage::noteOn(1, key, static_cast<juce::uint8>(100)), 0);
    render(p, on, kAttack);
    Note note;
    if (host != nullptr)
    {
        // The copy is looked up while the key is still down, as its release follows below, and
        // under the engine's lock, because the rack belongs to the engine.
        const juce::ScopedLock sl(host->engine.lock);
        if (auto* rack = host->engine.newestRack())
            note.copy = rack->voices.find(key);
    }
    note.samples = render(p, {}, kRecording);
    note.hz = vexa::measurePitchHz(note.samples.data(), kRecording, kRate);
    juce::MidiBuffer off;
    off.addEvent(juce::MidiMessage::noteOff(1, key), 0);
    // Recentring the wheel keeps a bend from leaking into later notes; tap, for one, sends no
    // wheel position of its own.
    off.addEvent(juce::MidiMessage::pitchWheel(1, 8192), 0);
    render(p, off, kBlock);
    renderUntilQuiet(p);
    return note;
}

/** A short released note, to move the host's allocator on to its next copy. */
void tap(juce::AudioProcessor& p, int key)
{
    juce::MidiBuffer midi;
    midi.addEvent(juce::MidiMessage::noteOn(1, key, static_cast<juce::uint8>(100)), 0);
    midi.addEvent(juce::MidiMessage::noteOff(1, key), 1);
    render(p, midi, kBlock);
    renderUntilQuiet(p);
}

// Distance in cents, 1200 to the octave: 880 Hz against 440 Hz gives 1200, and the reverse -1200.
// Both arguments must be above zero.
double cents(double hz, double reference) { return 1200.0 * std::log2(hz / reference); }

double rmsDb(const std::vector<float>& samples)
{
    double sum = 0.0;
    for (float s : samples)
        sum += static_cast<double>(s) * s;
    // The tiny addend keeps the logarithm finite: complete silence gives -200 dB, far below the
    // -80 dB that measureState takes as silent. An empty recording divides by 1 and gives the
    // same.
    return 10.0 * std::log10(sum / static_cast<double>(std::max<size_t>(1, samples.size())) + 1.0e-20);
}

/** Magnitudes at 48 frequencies spaced evenly in pitch from 50 Hz to 12 kHz (Hann window). */
std::vector<double> roughSpectrum(const std::vector<float>& samples)
{
    constexpr int bands = 48;
    const int n = std::min<int>(4096, static_cast<int>(samples.size()));
    std::vector<double> spectrum;
    for (int b = 0; b < bands; ++b)
    {
        // Steps are equal ratios, from 50 Hz at b = 0 to 12000 Hz at b = 47, each about 1.12 times
        // the last. The Fourier sum is taken directly at each frequency, as these do not fall on
        // the even grid of an FFT.
        const double f = 50.0 * std::pow(12000.0 / 50.0, b / static_cast<double>(bands - 1));
        double re = 0.0, im = 0.0;
        for (int i = 0; i < n; ++i)
        {
            const double w = 0.5 - 0.5 * std::cos(2.0 * juce::MathConstants<double>::pi * i / (n - 1));
            const double phase = 2.0 * juce::MathConstants<double>::pi * f * i / kRate;
            re += w * samples[static_cast<size_t>(i)] * std::cos(phase);
            im -= w * samples[static_cast<size_t>(i)] * std::sin(phase);
        }
        spectrum.push_back(std::sqrt(re * re + im * im));
    }
    return spectrum;
}

// Cosine of the angle between two spectra of equal length. Overall loudness cancels out: {1, 2}
// against {2, 4} gives 10 / 10 = 1. If either is entirely zero the result is 0, even when both
// are.
double similarity(const std::vector<double>& a, const std::vector<double>& b)
{
    const double dot = std::inner_product(a.begin(), a.end(), b.begin(), 0.0);
    const double na = std::sqrt(std::inner_product(a.begin(), a.end(), a.begin(), 0.0));
    const double nb = std::sqrt(std::inner_product(b.begin(), b.end(), b.begin(), 0.0));
    return na > 0.0 && nb > 0.0 ? dot / (na * nb) : 0.0;
}

// Creates an instance outside the host's rack, as the reference for what the instrument does by
// itself. Returns null if creation fails; otherwise the caller owns it and releases its resources.
std::unique_ptr<juce::AudioPluginInstance> directCopy(VexaHostProcessor& p, const juce::PluginDescription& instrument)
{
    juce::String error;
    auto instance = p.formatManager.createPluginInstance(instrument, kRate, kBlock, error);
    if (instance != nullptr)
    {
        instance->prepareToPlay(kRate, kBlock);
        renderSilenceInRealTime(*instance, static_cast<int>(kRate / 4)); // lets it settle
    }
    return instance;
}

// Writes the cents offset of each key straight into the engine. It stays in force until another
// table is stored, so measurements that use it must put back what later ones expect.
void setTable(VexaHostProcessor& p, const vexa::TuningTable& table)
{
    for (size_t k = 0; k < table.size(); ++k)
        p.engine.tuning[k].store(table[k]);
}

void measureMemory(const juce::PluginDescription& instrument, Findings& findings)
{
    // Taken before the processor exists and before the instrument is first loaded, so the growth
    // includes both the host's own objects and the instrument's library.
    const double before = residentMegabytes();
    VexaHostProcessor p;
    p.prepareToPlay(kRate, kBlock);
    p.setVoices(16);
    p.chooseSynth(instrument);
    const bool loaded = waitForCopies(p, 16);
    findings.add("load16", loaded ? juce::String("ok") : p.statusText);
    if (loaded)
        findings.add("rss16", residentMegabytes() - before, 1);
    p.releaseResources();
}

// Plays the same key with the wheel at centre, top and bottom and turns the pitch ratios into
// semitones. An instrument that bends by 2 goes from 261.63 Hz to 293.66 and 233.08, giving realUp
// and realDown of 2.00. The downward figure is negated, so positive means that the pitch follows
// the wheel in both.
void measureBend(VexaHostProcessor& p, const juce::PluginDescription& instrument, Findings& findings)
{
    auto synth = directCopy(p, instrument);
    if (synth == nullptr)
        return findings.add("realRange", "no instance");
    const double centre = playNote(*synth, kRastKey).hz;
    const double up = playNote(*synth, kRastKey, 16383).hz;
    const double down = playNote(*synth, kRastKey, 0).hz;
    synth->releaseResources();
    findings.add("hzCentre", centre, 2);
    if (centre <= 0.0)
        return findings.add("realRange", "no pitch");
    if (up > 0.0)
        findings.add("realUp", cents(up, centre) / 100.0, 2);
    if (down > 0.0)
        findings.add("realDown", -cents(down, centre) / 100.0, 2);
    // Five cents keeps small detector wobble from counting as a bend. An end without a pitch
    // counts as not moved, so the other end decides alone.
    const bool follows = (up > 0.0 && std::abs(cents(up, centre)) > 5.0)
                         || (down > 0.0 && std::abs(cents(down, centre)) > 5.0);
    findings.add("follows", follows ? "yes" : "no");
}

// Runs the host's calibration and copies out its fields. The range is written whatever the
// outcome, so a reader has to look at calIgnored and calStatus before believing calUp and calDown.
void measureCalibration(VexaHostProcessor& p, Findings& findings)
{
    p.autoCalibrate();
    findings.add("calStatus", p.statusText);
    findings.add("calIgnored", p.bendIgnored ? "yes" : "no");
    findings.add("calUp", p.bend, 2);
    findings.add("calDown", p.bendDown, 2);
    findings.add("calLaw", p.bendLaw == vexa::BendLaw::hertz ? "hertz" : "cents");
}

void measureRast(VexaHostProcessor& p, Findings& findings)
{
    const auto pass = [&](const vexa::TuningTable& table)
    {
        setTable(p, table);
        std::vector<Note> notes;
        for (int key = 60; key <= 71; ++key)
            notes.push_back(playNote(p, key, 8192, &p));
        // Twelve notes and four taps make 16, twice the 8 copies, so an allocator that goes round
        // its copies starts the next pass on the copy where this one started.
        for (int key = 72; key < 76; ++key)
            tap(p, key);
        return notes;
    };
    const auto rast = vexa::tableFromMakam(0, 0);
    const auto untuned = pass(vexa::TuningTable{});
    const auto tuned = pass(rast);
    setTable(p, vexa::TuningTable{});

    double worst = 0.0;
    int measured = 0;
    bool sameCopies = true;
    for (size_t i = 0; i < untuned.size(); ++i)
    {
        if (untuned[i].hz <= 0.0 || tuned[i].hz <= 0.0)
            continue;
        sameCopies = sameCopies && untuned[i].copy == tuned[i].copy;
        // The reference is the same key untuned, which cancels the instrument's own mistuning. If
        // the table asks for -50 cents and the note moved by -47.5, the error is 2.5.
        const double error = cents(tuned[i].hz, untuned[i].hz) - rast[static_cast<size_t>(60 + i)];
        worst = std::max(worst, std::abs(error));
        ++measured;
    }
    findings.add("rastKeys", juce::String(measured));
    if (measured > 0)
        findings.add("rastWorst", worst, 2);
    findings.add("rastSameCopies", sameCopies ? "yes" : "no");
}

struct Difference
{
    double level = 0.0;   // dB
    double spectrum = 1.0; // cosine similarity of the rough spectra
    double pitch = 0.0;   // cents; 0 when either note has no pitch
    bool pitchedAlike = true;

    bool small() const { return std::abs(level) < 1.5 && spectrum > 0.9 && std::abs(pitch) < 5.0 && pitchedAlike; }
    /** At most twice `control` (the same note played twice on one instance; one sample of a
        random variation), with a margin. */
    bool within(const Difference& control) const
    {
        // The allowance grows with the control. If the note alone varies by 2 dB, spectrum 0.9 and
        // 4 cents, a restored note may differ by 5 dB, go down to spectrum 0.75 and be off by 11
        // cents.
        return pitchedAlike == control.pitchedAlike && std::abs(level) <= 2.0 * std::abs(control.level) + 1.0
               && 1.0 - spectrum <= 2.0 * (1.0 - control.spectrum) + 0.05
               && std::abs(pitch) <= 2.0 * std::abs(control.pitch) + 3.0;
    }
};

// Signed as b against a: a positive level or pitch means that b is louder or higher.
Difference differenceOf(const Note& a, const Note& b)
{
    Difference d;
    d.level = rmsDb(b.samples) - rmsDb(a.samples);
    d.spectrum = similarity(roughSpectrum(a.samples), roughSpectrum(b.samples));
    d.pitchedAlike = (a.hz > 0.0) == (b.hz > 0.0);
    d.pitch = a.hz > 0.0 && b.hz > 0.0 ? cents(b.hz, a.hz) : 0.0;
    return d;
}

void measureState(VexaHostProcessor& p, Findings& findings)
{
    // The host's own tuning (the makam it starts with), which the saved state carries too.
    p.applyTuning();
    // The same note twice before saving: what the instrument varies by itself (free-running
    // LFOs, round robins) is not held against the restore.
    const auto before = playNote(p, kStateKey);
    const auto again = playNote(p, kStateKey);
    juce::MemoryBlock saved;
    p.getStateInformation(saved);

    VexaHostProcessor restored;
    restored.prepareToPlay(kRate, kBlock);
    // Neither setVoices nor chooseSynth is called on this processor, so both the instrument and
    // the 8 copies awaited next have to come out of the saved state.
    restored.setStateInformation(saved.getData(), static_cast<int>(saved.getSize()));
    if (!waitForCopies(restored, kCopies))
    {
        restored.releaseResources();
        return findings.add("state", "not restored: " + restored.statusText);
    }
    renderSilenceInRealTime(restored, static_cast<int>(kRate / 4));
    const auto after = playNote(restored, kStateKey);
    restored.releaseResources();

    const auto control = differenceOf(before, again);
    const auto restore = differenceOf(before, after);
    findings.add("stateLevel", restore.level, 1);
    findings.add("stateSpectrum", restore.spectrum, 3);
    if (before.hz > 0.0 && after.hz > 0.0)
        findings.add("statePitch", restore.pitch, 1);
    if (!control.small() && rmsDb(before.samples) >= -80.0)
        findings.add("stateControl", juce::String(control.level, 1) + " dB, spectrum " + juce::String(control.spectrum, 3)
                                         + ", " + juce::String(control.pitch, 1) + " c");
    const bool silent = rmsDb(before.samples) < -80.0;
    const bool kept = restore.small() || (!control.small() && restore.within(control));
    // Silence is decided first, because two silent recordings have a similarity of 0 and would
    // otherwise read as changed. The looser comparison with the control applies just when the note
    // already varied before saving.
    findings.add("state", silent ? "silent" : kept ? "kept" : "changed");
}

/** Eight held notes: through the host's copies, and on eight copies played directly, block by
    block in turn so that both meet the same machine. Microseconds per block. */
void measureCpu(VexaHostProcessor& p, const juce::PluginDescription& instrument, Findings& findings)
{
    std::vector<std::unique_ptr<juce::AudioPluginInstance>> direct;
    for (int i = 0; i < kCopies; ++i)
        if (auto copy = directCopy(p, instrument))
            direct.push_back(std::move(copy));
    // With fewer than 8 the direct side would do less work than the host, and the ratio would mean
    // nothing.
    if (static_cast<int>(direct.size()) != kCopies)
        return findings.add("cpu", "no direct copies");

    juce::MidiBuffer hostNotes;
    for (int i = 0; i < kCopies; ++i)
    {
        hostNotes.addEvent(juce::MidiMessage::noteOn(1, 60 + i, static_cast<juce::uint8>(100)), 0);
        juce::MidiBuffer one;
        one.addEvent(juce::MidiMessage::noteOn(1, 60 + i, static_cast<juce::uint8>(100)), 0);
        render(*direct[static_cast<size_t>(i)], one, kBlock);
    }
    // The host gets the eight keys in one block and spreads them itself, while each direct copy
    // was given one of them. No note is released, so both sides carry eight held notes throughout
    // the timing.
    render(p, hostNotes, kBlock);

    // Ten rounds of 20 blocks each way; the quickest round of each counts, as the machine is
    // shared and other work only ever makes a round slower.
    const auto now = [] { return juce::Time::getHighResolutionTicks(); };
    constexpr int rounds = 10, blocks = 20;
    auto hostTicks = std::numeric_limits<juce::int64>::max(), directTicks = hostTicks;
    for (int r = 0; r < rounds; ++r)
    {
        juce::int64 host = 0, plain = 0;
        for (int b = 0; b < blocks; ++b)
        {
            auto start = now();
            render(p, {}, kBlock);
            host += now() - start;
            start = now();
            for (auto& copy : direct)
                render(*copy, {}, kBlock);
            plain += now() - start;
        }
        hostTicks = std::min(hostTicks, host);
        directTicks = std::min(directTicks, plain);
    }
    for (auto& copy : direct)
        copy->releaseResources();
    // The total of a round is divided by its blocks: a quickest round of 4 ms over 20 blocks is
    // 200 microseconds per block. The two minima may come from different rounds.
    const double hostUs = juce::Time::highResolutionTicksToSeconds(hostTicks) * 1.0e6 / blocks;
    const double directUs = juce::Time::highResolutionTicksToSeconds(directTicks) * 1.0e6 / blocks;
    findings.add("cpuHost", hostUs, 1);
    findings.add("cpuDirect", directUs, 1);
    if (directUs > 0.0)
        findings.add("cpuRatio", hostUs / directUs, 2);
}
} // namespace

void probeInstrument(const juce::PluginDescription& instrument, const juce::File& out)
{
    Findings findings(out);
    // Written before anything is loaded. The parent process tells how far a dead probe got from
    // which of started, load and finished it finds.
    findings.add("started", "yes");
    measureMemory(instrument, findings);

    VexaHostProcessor p;
    p.prepareToPlay(kRate, kBlock);
    p.setVoices(kCopies);
    p.chooseSynth(instrument);
    if (!waitForCopies(p, kCopies))
    {
        // Ends without a finished line. The parent looks for that line just when load is ok, so a
        // refused load is not mistaken for a crash.
        findings.add("load", p.statusText.isNotEmpty() ? p.statusText : juce::String("no rack"));
        p.releaseResources();
        return;
    }
    findings.add("load", "ok");
    renderSilenceInRealTime(p, static_cast<int>(kRate / 4));

    measureBend(p, instrument, findings);
    measureCalibration(p, findings);
    measureRast(p, findings);
    measureState(p, findings);
    measureCpu(p, instrument, findings);
    findings.add("finished", "yes");
    p.releaseResources();
}
} // namespace survey
