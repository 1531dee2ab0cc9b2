// Measures the hosted instrument's bend range on a fresh instance with the master copy's sound.
#include "plugin/processor/PluginProcessor.h"

#include "plugin/engine/Calibration.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double kCalibrationRate = 48000.0;
constexpr int kCalibrationBlock = 512;
} // namespace

void VexaHostProcessor::autoCalibrate()
{
    if (!synth.has_value())
        return;

    juce::String error;
    auto instance = formatManager.createPluginInstance(*synth, kCalibrationRate, kCalibrationBlock, error);
    if (instance == nullptr)
    {
        statusText = text("Calibration: ", "Kalibrasyon: ") + error;
        sendChangeMessage();
        return;
    }

    instance->disableNonMainBuses();
    const juce::MemoryBlock sound = masterState();
    if (sound.getSize() > 0)
        instance->setStateInformation(sound.getData(), static_cast<int>(sound.getSize()));

    const double r = vexa::calibrateBendRange(*instance, kCalibrationRate);
    instance.reset();

    if (!(r > 0.0) || r > 96.0)
    {
        statusText = text("Calibration failed: no steady tone found",
                          "Kalibrasyon ba\xc5\x9f" "ar\xc4\xb1s\xc4\xb1z: sabit bir ton bulunamad\xc4\xb1");
        sendChangeMessage();
        return;
    }

    bend = std::max(0.01, r);
    engine.bendRange.store(bend);
    sendChangeMessage();

    const juce::String amount = r == std::round(r) ? juce::String(static_cast<int>(r)) : juce::String(r, 2);
    statusText = text("Measured bend range: \xc2\xb1", "\xc3\x96l\xc3\xa7\xc3\xbclen bend aral\xc4\xb1\xc4\x9f\xc4\xb1: \xc2\xb1")
                 + amount;
    sendChangeMessage();
}
