// The preset reader on any file content: never crashes, and what it accepts keeps the store's
// promises (tonic 0..11, twelve finite values within +-4800 cents, names of at most 80 characters).
#include "app/view/VexaView.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const juce::File file("/qantrel-fuzz/Presets/fuzz.json");
    const auto preset = VexaView::readPreset(data, size, file);
    if (!preset)
        return 0;
    if (preset->karar < 0 || preset->karar > 11 || preset->file != file)
        std::abort();
    for (double c : preset->cents)
        if (!std::isfinite(c) || std::abs(c) > 4800.0)
            std::abort();
    if (preset->name.isEmpty() || preset->name.length() > VexaView::kMaxNameLength
        || preset->base.length() > VexaView::kMaxNameLength)
        std::abort();
    if (preset->family != "ar" && preset->family != "tr" && preset->family != "scl")
        std::abort();
    return 0;
}
