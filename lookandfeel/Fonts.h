// The four embedded Geist faces and the font factory every paint call uses.
#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <optional>

namespace vp
{
// Index into the typeface set, in the order the faces are loaded.
enum class Weight
{
    regular = 0,
    medium = 1,
    semiBold = 2,
    mono = 3
};

// The loaded faces. Reach it only through juce::SharedResourcePointer<vp::Typefaces>: the first
// holder loads the set, the last one to go frees it. Message thread only.
class Typefaces
{
public:
    Typefaces();
    ~Typefaces();

    const juce::Typeface::Ptr& get(Weight weight) const noexcept;

    // A font of this face at this point height. Fonts on a quarter-point grid are built once
    // and handed out as copies, because paint code asks for the same few fonts every frame.
    juce::Font font(float size, Weight weight) const;

    juce::Typeface::Ptr regular, medium, semiBold, mono;

private:
    static constexpr int kQuarterPoints = 256; // sizes 0 .. 63.75 are cached
    mutable std::array<std::optional<juce::Font>, 4 * kQuarterPoints> cache;

    JUCE_DECLARE_NON_COPYABLE(Typefaces)
};

// Geist of the given weight at point height `size` (the face's em size). Cheap: it copies a
// font built around the shared typeface. Message thread only.
juce::Font font(float size, Weight weight);

// The seam between JUCE versions (JUCE 8's FontOptions and per-glyph fallback, or their
// equivalents on JUCE 7).
namespace detail
{
// A loaded face, made to draw characters it lacks from the system's fallback font.
juce::Typeface::Ptr withGlyphFallback(juce::Typeface::Ptr face);

// A font on `face` whose point height (the face's em size) is `pointHeight`.
juce::Font fontOnTypeface(const juce::Typeface::Ptr& face, float pointHeight);
} // namespace detail
} // namespace vp
