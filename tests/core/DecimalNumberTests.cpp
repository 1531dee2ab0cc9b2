/*
 * Runs one table of texts through parseDecimal twice, first under the locale the process already
 * has and then under one with a decimal comma, expecting identical results. Both passes share
 * expectCase, which checks acceptance before value. The second pass changes the locale of the
 * whole process, so it puts the earlier one back at the end.
 */
#include "DecimalCommaLocale.h"
#include "core/DecimalNumber.h"

#include <clocale>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <string>

namespace
{
struct Case
{
    const char* text;
    bool exponent;
    std::optional<double> expected; // NaN: a NaN result
};

void expectCase(const Case& c)
{
    SCOPED_TRACE(std::string("\"") + c.text + "\" exponent=" + (c.exponent ? "yes" : "no"));
    const auto got = vexa::parseDecimal(c.text, c.exponent);
    // A failed ASSERT leaves only this helper, so the caller's loop still tries the remaining
    // texts.
    ASSERT_EQ(got.has_value(), c.expected.has_value());
    if (!got)
        return;
    // NaN compares unequal even to itself, so equality could not confirm it.
    if (std::isnan(*c.expected))
        EXPECT_TRUE(std::isnan(*got));
    else
        EXPECT_EQ(*got, *c.expected); // correctly rounded: exactly the literal's double
}

// Zero with a huge negative exponent is still zero, whereas 1e-999 is refused because a nonzero
// value would be lost.
const Case kCases[] = {
    {"701.955", true, 701.955},
    {"-15.094339622641542", true, -15.094339622641542},
    {"0.1", true, 0.1},
    {"1200", true, 1200.0},
    {"700.", true, 700.0},
    {".5", true, 0.5},
    {"-0", true, -0.0},
    {"1.2e2", true, 120.0},
    {"1.2e2", false, std::nullopt}, // the cents field takes no exponent
    {"1E-3", true, 0.001},
    {"2.2250738585072014e-308", true, 2.2250738585072014e-308},
    {"1e999", true, std::nullopt},   // out of range
    {"1e-999", true, std::nullopt},  // out of range
    {"0e-999", true, 0.0},
    {"inf", true, std::numeric_limits<double>::infinity()},
    {"-Infinity", false, -std::numeric_limits<double>::infinity()},
    {"nan", true, std::nan("")},
    {"", true, std::nullopt},
    {"+1", true, std::nullopt},
    {" 1", true, std::nullopt},
    {"1 ", true, std::nullopt},
    {"701,955", true, std::nullopt},
    {"0x1.8p1", true, std::nullopt},
    {"1.2.3", false, std::nullopt},
    {"--5", false, std::nullopt},
    {"-", true, std::nullopt},
    {".", true, std::nullopt},
    {"e3", true, std::nullopt},
};
} // namespace

TEST(DecimalNumber, ReadsTheWholeTextOrNothing)
{
    for (const auto& c : kCases)
        expectCase(c);
}

// A user whose locale writes decimal commas reads the same numbers.
TEST(DecimalNumber, IgnoresTheLocale)
{
    // Copied into a string because a later setlocale call may overwrite the text it returned.
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    if (!useDecimalCommaLocale())
        GTEST_SKIP() << "no decimal-comma locale can be made here";
    // Proves the comma is in force; otherwise the second pass would merely repeat the first.
    ASSERT_STREQ(std::localeconv()->decimal_point, ",");
    for (const auto& c : kCases)
        expectCase(c);
    std::setlocale(LC_ALL, previous.c_str());
}
