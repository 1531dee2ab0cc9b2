#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace vexa
{
/** A JSON integer (never a fraction) from `lo` to `hi`, else nothing. Values beyond `int` are
    out of range like any other, never cut to their low 32 bits. */
inline std::optional<int> integerIn(const juce::var& v, int lo, int hi)
{
    if (!v.isInt() && !v.isInt64())
        return std::nullopt;
    const auto wide = static_cast<juce::int64>(v);
    if (wide < lo || wide > hi)
        return std::nullopt;
    return static_cast<int>(wide);
}
} // namespace vexa
