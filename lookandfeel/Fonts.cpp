#include "lookandfeel/Fonts.h"

#include "VexaFonts.h"

#include <cmath>

namespace vp
{
namespace
{
juce::Typeface::Ptr load(const char* data, int size)
{
    return detail::withGlyphFallback(
        juce::Typeface::createSystemTypefaceFor(data, static_cast<size_t>(size)));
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
    if (quarters >= 0.0f && quarters < static_cast<float>(kQuarterPoints) &&
        quarters == std::floor(quarters) && w >= 0 && w < 4)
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

// How this JUCE version builds fonts on our faces: the one place that depends on the version.
namespace detail
{
#if JUCE_MAJOR_VERSION >= 8
juce::Typeface::Ptr withGlyphFallback(juce::Typeface::Ptr face)
{
    return face; // fonts fall back per glyph by themselves
}

juce::Font fontOnTypeface(const juce::Typeface::Ptr& face, float pointHeight)
{
    return juce::Font(juce::FontOptions{}.withTypeface(face).withPointHeight(pointHeight));
}
#else
namespace
{
// JUCE 7 draws the face's empty-box glyph for a character the face lacks and never asks the
// fallback font. This face passes on only the glyphs the embedded face really has; for the
// others it declines, and JUCE draws them from the system's fallback font, as JUCE 8 does.
class FaceWithFallback final : public juce::CustomTypeface
{
public:
    explicit FaceWithFallback(juce::Typeface::Ptr face)
        : inner(std::move(face))
    {
        setCharacteristics(inner->getName(), inner->getStyle(), inner->getAscent(), L' ');
        missingShape = glyphOf(0x10FFFD, missingWidth); // a private-use character no face has
    }

protected:
    bool loadGlyphIfPossible(juce::juce_wchar c) override
    {
        // JUCE asks again on every draw of a character we declined.
        if (lacking.contains(c))
            return false;
        float width = 0.0f;
        const juce::Path shape = glyphOf(c, width);
        if (width == missingWidth && shape == missingShape)
        {
            lacking.add(c);
            return false;
        }
        addGlyph(c, shape, width);
        return true;
    }

private:
    juce::Path glyphOf(juce::juce_wchar c, float& width) const
    {
        juce::Array<int> indexes;
        juce::Array<float> offsets;
        inner->getGlyphPositions(juce::String::charToString(c), indexes, offsets);
        juce::Path shape;
        width = offsets.size() > 1 ? offsets[1] : 0.0f;
        if (!indexes.isEmpty())
            inner->getOutlineForGlyph(indexes.getFirst(), shape);
        return shape;
    }

    juce::Typeface::Ptr inner;
    juce::Path missingShape;
    float missingWidth = 0.0f;
    juce::SortedSet<juce::juce_wchar> lacking;
};
} // namespace

juce::Typeface::Ptr withGlyphFallback(juce::Typeface::Ptr face)
{
    if (face == nullptr)
        return face;
    return new FaceWithFallback(std::move(face));
}

juce::Font fontOnTypeface(const juce::Typeface::Ptr& face, float pointHeight)
{
    return juce::Font(face).withPointHeight(pointHeight);
}
#endif
} // namespace detail
} // namespace vp
