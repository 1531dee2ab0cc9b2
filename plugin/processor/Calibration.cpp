// Measures the hosted instrument's bend range on a fresh instance with the master copy's sound.
#include "plugin/processor/PluginProcessor.h"

#include "plugin/engine/Calibration.h"

#include <algorithm>
#include <cmath>
#include <thread>

namespace
{
constexpr double kCalibrationRate = 48000.0;
constexpr int kCalibrationBlock = 512;
} // namespace

/** One measurement started by startAutoCalibrate. Owned by the processor alone; the thread only
    borrows it, and whoever lets it go joins the thread first. */
struct VexaHostProcessor::CalibrationJob
{
    // The description as it was when the measurement began; finishAutoCalibrate compares it with
    // the current instrument.
    juce::PluginDescription synth;
    std::unique_ptr<juce::AudioPluginInstance> instance;
    std::thread worker;
    // Written by the worker and read only after the join, which orders the two without a lock.
    vexa::BendReading reading;
};

// Runs creation, rendering and report one after another on the calling thread, which is blocked
// until the measurement ends.
void VexaHostProcessor::autoCalibrate()
{
    if (!synth.has_value())
        return;

    juce::String error;
    auto instance = formatManager.createPluginInstance(*synth, kCalibrationRate, kCalibrationBlock, error);
    if (instance == nullptr)
    {
        reportCalibrationError(error);
        return;
    }

    readyForCalibration(*instance);
    const auto reading = vexa::measureBendRanges(*instance, kCalibrationRate);
    vexa::finishCalibration(*instance);
    instance.reset();
    reportCalibration(reading);
}

void VexaHostProcessor::startAutoCalibrate()
{
    // A non-null calibration doubles as the busy flag, so a second start during a measurement does
    // nothing. It is set before the creation request, so that the wait for the instance counts as
    // busy too.
    if (!synth.has_value() || calibration != nullptr)
        return;

    calibration = std::make_shared<CalibrationJob>();
    calibration->synth = *synth;
    sendChangeMessage(); // the window shows that it is measuring

    // The callbacks hold the job weakly, so the processor's reset really ends it. A strong
    // reference could keep an abandoned job and its instance alive inside a queued callback.
    const std::weak_ptr<CalibrationJob> weak = calibration;
    formatManager.createPluginInstanceAsync(
        *synth, kCalibrationRate, kCalibrationBlock,
        [this, flag = alive, weak](std::unique_ptr<juce::AudioPluginInstance> instance,
                                   const juce::String& error)
        {
            // The processor may be gone by the time this runs, so the captured flag is tested
            // before any member is touched.
            if (!flag->load())
                return;
            const auto job = weak.lock();
            // An abandoned job no longer locks; the comparison also turns away a job that a later
            // start has replaced.
            if (job == nullptr || job != calibration)
                return;
            if (instance == nullptr)
            {
                // No worker exists yet, so the job can be dropped without a join, and the next
                // start is accepted again.
                calibration.reset();
                reportCalibrationError(error);
                return;
            }

            readyForCalibration(*instance);
            // The instance must be in the job before the thread starts, since the worker reaches
            // it through raw.
            job->instance = std::move(instance);
            // Only the rendering leaves the message thread; nothing else touches this instance
            // until the thread has been joined.
            job->worker = std::thread(
                [this, flag, weak, raw = job.get()]
                {
                    // raw stays valid because a job with a running worker is joined before it is
                    // dropped. The worker must not own the job: as last owner it would destroy its
                    // own joinable std::thread, which terminates the process.
                    raw->reading = vexa::measureBendRanges(*raw->instance, kCalibrationRate);
                    juce::MessageManager::callAsync(
                        [this, flag, weak]
                        {
                            if (!flag->load())
                                return;
                            if (const auto done = weak.lock(); done != nullptr && done == calibration)
                                finishAutoCalibrate(done);
                        });
                });
        });
}

// Common to the blocking and the threaded measurement. The master copy's state goes in before the
// preparation; an empty state is skipped, leaving the instrument on the sound it was created with.
void VexaHostProcessor::readyForCalibration(juce::AudioPluginInstance& instance)
{
    instance.disableNonMainBuses();
    const juce::MemoryBlock sound = masterState();
    if (sound.getSize() > 0)
        instance.setStateInformation(sound.getData(), static_cast<int>(sound.getSize()));
    vexa::prepareForCalibration(instance, kCalibrationRate);
}

void VexaHostProcessor::finishAutoCalibrate(const std::shared_ptr<CalibrationJob>& job)
{
    if (job->worker.joinable())
        job->worker.join();
    if (job->instance != nullptr)
    {
        vexa::finishCalibration(*job->instance);
        job->instance.reset();
    }
    // Clearing the member permits a new start. job refers to the caller's own pointer, not to this
    // member, so its description and reading remain readable below.
    calibration.reset();

    // A range measured on an instrument that has been replaced meanwhile is not this one's.
    if (synth.has_value() && synth->isDuplicateOf(job->synth))
        reportCalibration(job->reading);
    else
        sendChangeMessage();
}

// Ends a measurement without reporting it. The join waits for the rendering to run to its end, and
// a message the worker has already posted then finds the job gone or the alive flag false.
void VexaHostProcessor::abandonCalibration()
{
    // The rendering thread never needs the message thread, so waiting for it here is safe.
    if (calibration == nullptr)
        return;
    if (calibration->worker.joinable())
        calibration->worker.join();
    if (calibration->instance != nullptr)
        vexa::finishCalibration(*calibration->instance);
    calibration->instance.reset();
    calibration.reset();
}

void VexaHostProcessor::reportCalibrationError(const juce::String& error)
{
    statusText = text("Calibration: ", "Kalibrasyon: ") + error;
    sendChangeMessage();
}

void VexaHostProcessor::reportCalibration(const vexa::BendReading& reading)
{
    using Outcome = vexa::BendReading::Outcome;
    // NaN fails both comparisons and so counts as out of range. A reading of 120 up is likewise
    // reported as noTone, leaving the stored ranges alone; the nested call cannot recurse again
    // because its outcome is not measured.
    const auto inRange = [](double r) { return r >= 0.0 && r <= 96.0; };
    if (reading.outcome == Outcome::measured && (!inRange(reading.up) || !inRange(reading.down)))
    {
        reportCalibration({Outcome::noTone, 0.0, 0.0});
        return;
    }

    switch (reading.outcome)
    {
        case Outcome::noTone:
            statusText = text("Calibration failed: no steady tone found",
                              "Kalibrasyon ba\xc5\x9f" "ar\xc4\xb1s\xc4\xb1z: sabit bir ton bulunamad\xc4\xb1");
            break;
        case Outcome::silent:
            statusText = text("Calibration failed: the instrument made no sound. Give it a sound in its editor "
                              "(a sample or sound font) and try again.",
                              "Kalibrasyon ba\xc5\x9f" "ar\xc4\xb1s\xc4\xb1z: enstr\xc3\xbcman ses \xc3\xa7\xc4\xb1karmad\xc4\xb1. "
                              "Edit\xc3\xb6r\xc3\xbcnde ona bir ses verin (bir \xc3\xb6rnek ya da sound font) ve "
                              "yeniden deneyin.");
            break;
        case Outcome::inconsistent:
            statusText = text("Calibration failed: the instrument bent differently on each try, so no range "
                              "was kept",
                              "Kalibrasyon ba\xc5\x9f" "ar\xc4\xb1s\xc4\xb1z: enstr\xc3\xbcman her denemede farkl\xc4\xb1 "
                              "b\xc3\xbck\xc3\xbcld\xc3\xbc, aral\xc4\xb1k kaydedilmedi");
            break;
        case Outcome::ignoresBend:
            // The ranges stay as they were: nothing was learned about them.
            bendIgnored = true;
            statusText = text("This instrument ignores pitch bend: Qantrel Host cannot tune it. Use MTS-ESP "
                              "master if it follows MTS-ESP, or choose another instrument.",
                              "Bu enstr\xc3\xbcman pitch bend'e uymuyor: Qantrel Host onu akort edemez. "
                              "MTS-ESP'yi izliyorsa MTS-ESP master'\xc4\xb1 kullan\xc4\xb1n ya da ba\xc5\x9f" "ka bir "
                              "enstr\xc3\xbcman se\xc3\xa7in.");
            break;
        case Outcome::measured:
        {
            // A direction that does not bend keeps the smallest range; the engine then bends the
            // other way from the neighbouring note.
            setBendRanges(std::max(0.01, reading.up), std::max(0.01, reading.down));
            bendLaw = reading.law;
            engine.bendLaw.store(bendLaw);
            const auto amount = [](double r)
            { return r == std::round(r) ? juce::String(static_cast<int>(r)) : juce::String(r, 2); };
            // Equal readings collapse into one figure, 12 and 12 as ±12, while 2 up and 12 down
            // give +2 / −12. The raw readings are shown, so a direction that measured 0 reads 0
            // although 0.01 was stored.
            const juce::String shown = reading.up == reading.down
                                           ? juce::String(juce::CharPointer_UTF8("\xc2\xb1")) + amount(reading.up)
                                           : "+" + amount(reading.up) + " / "
                                                 + juce::String(juce::CharPointer_UTF8("\xe2\x88\x92"))
                                                 + amount(reading.down);
            statusText = text("Measured bend range: ", "\xc3\x96l\xc3\xa7\xc3\xbclen bend aral\xc4\xb1\xc4\x9f\xc4\xb1: ")
                         + shown;
            if (bendLaw == vexa::BendLaw::hertz)
                statusText += text(" (its wheel bends evenly in Hz; Qantrel Host allows for it)",
                                   " (tekerle\xc4\x9fi Hz cinsinden e\xc5\x9fit b\xc3\xbck\xc3\xbcyor; Qantrel Host "
                                   "bunu hesaba kat\xc4\xb1yor)");
            break;
        }
    }
    sendChangeMessage();
}
