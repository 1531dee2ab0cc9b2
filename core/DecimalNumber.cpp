// The one place where text becomes a floating-point number. std::from_chars for double is
// missing from Apple's libc++ before LLVM 20, so fast_float (the algorithm those libraries
// adopted) stands in on every platform.
#include "core/DecimalNumber.h"

#include <fast_float/fast_float.h>

#include <cmath>

namespace vexa
{
std::optional<double> parseDecimal(std::string_view text, bool allowExponent)
{
    if (text.empty())
        return std::nullopt;
    double value = 0.0;
    const auto* end = text.data() + text.size();
    const auto format = allowExponent ? fast_float::chars_format::general : fast_float::chars_format::fixed;
    const auto [ptr, ec] = fast_float::from_chars(text.data(), end, value, format);
    if (ec != std::errc() || ptr != end)
        return std::nullopt;
    // Out of range fails, as with std::from_chars: a finite text that became infinite, or
    // non-zero digits that became zero.
    const auto mantissa = text.substr(0, text.find_first_of("eE"));
    const bool letters = mantissa.find_first_of("iInN") != std::string_view::npos;
    if (!letters && std::isinf(value))
        return std::nullopt;
    if (value == 0.0 && mantissa.find_first_of("123456789") != std::string_view::npos)
        return std::nullopt;
    return value;
}
} // namespace vexa
