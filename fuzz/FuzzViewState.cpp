// The view's saved state ("uiState" in the settings file) restored from any text: never
// crashes, and the view stays within its ranges whatever the text says.
#include "app/view/VexaView.h"

#include "core/Makam.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace
{
VexaView* view = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Kept for the whole run and never destroyed: at exit JUCE's own statics may already be gone.
    static auto* const juceRuntime = new juce::ScopedJuceInitialiser_GUI();
    (void) juceRuntime;
    view = new VexaView([](const juce::var&) {});
    // No preset folder: a scan costs one look at the disk.
    view->setPresetDirectory(juce::File("/nonexistent/qantrel-fuzz/Presets"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    auto& v = *view;
    // Start every input from the same view, as a fresh start does.
    v.source = {};
    v.tonic = 0;
    v.octave = 4;
    v.selectedKey = 64;
    v.language = "en";
    v.allOctavesToggle.setToggleState(false, juce::dontSendNotification);

    // The settings file hands the state over as text, decoded the way JUCE decodes file text.
    // (with a terminating zero: JUCE reads one byte past a text that is only a byte-order mark)
    juce::MemoryBlock bytes(data, size);
    bytes.append("", 1);
    v.restore(juce::var(juce::String::createStringFromData(bytes.getData(), static_cast<int>(size))));

    if (v.tonic < 0 || v.tonic > 11 || v.octave < -1 || v.octave > 8 || v.source.kind < 0 || v.source.kind > 2)
        std::abort();
    if (v.selectedKey < 12 * (v.octave + 1) || v.selectedKey > 127 || std::min(v.selectedKey / 12, 9) - 1 != v.octave)
        std::abort();
    if (v.source.makam < 0 || v.source.makam >= vexa::kMakamCount)
        std::abort();
    if (v.source.kind == 1 && (v.source.degrees.empty() || v.source.degrees.size() > 1024))
        std::abort();
    for (double o : v.offsets)
        if (!std::isfinite(o))
            std::abort();
    // What it would save again. The 128 offsets are finite numbers (checked above); writing them
    // out as text would cost more than all the rest and tests nothing the input steers.
    auto saved = v.stateVar();
    if (auto* object = saved.getDynamicObject())
        object->removeProperty("offsets");
    (void) juce::JSON::toString(saved, true, 15);
    return 0;
}
