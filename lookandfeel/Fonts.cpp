#include "lookandfeel/Fonts.h"

#include "VexaFonts.h"

#include <cmath>

namespace vp
{
namespace
{
juce::Typeface::Ptr load(const char* data, int size)
{
    return juce::Typeface::createSystemTypefaceFor(data, static_cast<size_t>(size));
}

// Set while a Typefaces exists, so that vp::font need not take the shared pointer's lock on
// every call. Creation and destruction happen on the message thread, like every font call.
Typefaces* liveSet = nullptr;
} // namespace

Typefaces::Typefaces()
    : regular(load(VexaFonts::GeistRegular_ttf, VexaFonts::GeistRegular_ttfSize))
    , medium(load(VexaFonts::GeistMedium_ttf, VexaFonts::GeistMedium_ttfSize))
    , semiBold(load(VexaFonts::GeistSemiBold_ttf, VexaFonts::GeistSemiBold_ttfSize))
    , mono(load(VexaFonts::GeistMonoMedium_ttf, VexaFonts::GeistMonoMedium_ttfSize))
{
    liveSet = this;
}

Typefaces::~Typefaces()
{
    if (liveSet == this)
        liveSet = nullptr;
}

const juce::Typeface::Ptr& Typefaces::get(Weight weight) const noexcept
{
    switch (weight)
    {
        case Weight::medium:
            return medium;
        case Weight::semiBold:
            return semiBold;
        case Weight::mono:
            return mono;
        case Weight::regular:
            break;
    }
    return regular;
}

juce::Font Typefaces::font(float size, Weight weight) const
{
    const float quarters = size * 4.0f;
    const int w = static_cast<int>(weight);
    if (quarters >= 0.0f && quarters < static_cast<float>(kQuarterPoints)
        && quarters == std::floor(quarters) && w >= 0 && w < 4)
    {
        auto& slot = cache[static_cast<size_t>(w * kQuarterPoints + static_cast<int>(quarters))];
        if (!slot.has_value())
            slot = detail::fontOnTypeface(get(weight), size);
        return *slot;
    }
    return detail::fontOnTypeface(get(weight), size);
}

juce::Font font(float size, Weight weight)
{
    if (liveSet != nullptr)
        return liveSet->font(size, weight);

    // Nobody holds the set: load it for this call; the font keeps its typeface alive.
    const juce::SharedResourcePointer<Typefaces> faces;
    return faces->font(size, weight);
}

namespace detail
{
juce::Font fontOnTypeface(const juce::Typeface::Ptr& face, float pointHeight)
{
#if JUCE_MAJOR_VERSION >= 8
    return juce::Font(juce::FontOptions{}.withTypeface(face).withPointHeight(pointHeight));
#else
    return juce::Font(face).withPointHeight(pointHeight);
#endif
}
} // namespace detail
} // namespace vp
