#pragma once

#include <optional>
#include <string_view>

namespace vexa
{
/** Reads the whole of `text` as a decimal number, whatever the process's locale: '.' is the
    separator, an optional leading '-', digits with an optional fraction, and an exponent
    ("1e3") only when `allowExponent` is set; also "inf", "infinity" and "nan" in any case, as
    std::from_chars reads them. Leading '+', spaces, hexadecimal and any trailing character make
    it fail. Correctly rounded; never allocates nor throws; any thread. */
std::optional<double> parseDecimal(std::string_view text, bool allowExponent = true);
} // namespace vexa
