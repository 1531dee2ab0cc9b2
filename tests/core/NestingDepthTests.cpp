// How deep stored JSON and XML nest, counted as a reader would meet them.
#include "core/NestingDepth.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
/** A text, the depth allowed, and whether the text stays within it. */
struct Case
{
    const char* name;
    std::string text;
    // Inclusive: a text whose deepest point equals the limit is still within it.
    int limit;
    bool within;
};
} // namespace

// What counts is the greatest number of brackets and braces open at one moment, not their total.
// The text with "src" and "cents" reaches 3, so it passes a limit of 3 and fails 2, while four
// siblings inside one array reach only 2.
TEST(JsonNesting, CountsOnlyBracketsOutsideStrings)
{
    // Several cases turn on where a string ends. After an escaped backslash the next quote closes
    // it, so the [[ that follows counts and the depth is 3. In the case with closers in a string,
    // the real depth is 4; counting the quoted closers would bring it down to 2 and let the text
    // pass a limit of 3. Broken texts must also get an answer, even one that ends on a backslash
    // with nothing left to escape.
    const Case cases[] = {
        { "empty text", "", 0, true },
        { "a number", "42", 0, true },
        { "flat object at its limit", R"({"a": 1})", 1, true },
        { "flat object past a limit of 0", R"({"a": 1})", 0, false },
        { "three levels, limit 3", R"({"src": {"cents": [1, 2]}})", 3, true },
        { "three levels, limit 2", R"({"src": {"cents": [1, 2]}})", 2, false },
        { "siblings do not add up", R"([[1], [2], [3], {"a": 4}])", 2, true },
        { "brackets in a string", R"({"name": "[[[[{{{{"})", 1, true },
        { "an escaped quote keeps the string open", R"({"name": "\"[[[["})", 1, true },
        { "an escaped backslash ends before the quote", R"({"name": "\\", "x": [[1]]})", 2, false },
        { "single quotes are strings too", R"({'name': '[[[['})", 1, true },
        { "a quote of the other kind inside a string", R"({"name": "it's [[["})", 1, true },
        { "closers in a string do not lower the depth", R"([["]]]]", [[1]]]])", 3, false },
        { "unbalanced closers are not below zero", "]]]][[", 2, true },
        { "an unfinished string hides the rest", "[\"[[[[[[", 1, true },
        { "ten thousand openers", std::string(10000, '['), 64, false },
        { "a backslash at the very end", "[\"\\", 1, true },
    };
    for (const auto& c : cases)
        EXPECT_EQ(vexa::jsonNestingWithin(c.text, c.limit), c.within) << c.name;
}

// A false result has two causes. One is too many elements open at once; the other is a "<?" once
// the first element has begun, which is refused whatever the depth.
TEST(XmlNesting, CountsOpenElementsOnly)
{
    // The instruction cases use a limit of 8 although none nests deeper than two elements, so
    // depth alone cannot make them fail. The same mark before the root is accepted. Quoted ">" and
    // "<" inside attribute values neither end a tag nor open one, but a quoted "<?" is still
    // refused.
    const Case cases[] = {
        { "empty text", "", 0, true },
        { "one element at its limit", R"(<VexaHost makam="3"/>)", 1, true },
        { "one element past a limit of 0", "<a></a>", 0, false },
        { "self-closed siblings", "<a><b/><b/><b/><b x='1'/></a>", 2, true },
        { "closed siblings", "<a><b></b><b></b></a>", 2, true },
        { "three open levels, limit 2", "<a><b><c>", 2, false },
        { "markup in quoted attribute values", R"(<a x="<b><c><d>" y='<e/>'/>)", 1, true },
        { "a '>' in a quoted value does not end the tag", R"(<a x="a>b" y="<c>"/><d/>)", 1, true },
        { "declaration, comment, instruction", R"(<?xml version="1.0"?><!-- x --><!DOCTYPE a><a/>)", 1, true },
        { "closing tags are not below zero", "</a></a></a><b><c>", 2, true },
        { "a lone '<' at the end", "<a><", 1, true },
        // JUCE's reader never returns from an instruction followed by text inside an element.
        { "an instruction inside an element", R"(<VexaHost makam="3"><?x?>b</VexaHost>)", 8, false },
        { "an instruction after the root closed", R"(<a/><?x?>)", 8, false },
        { "a '<?' in a quoted value", R"(<a x="<?x?>"/>)", 8, false },
        { "a '<?' in a broken tag's would-be value", R"(<r><a s10;"<?x?>t"/></r>)", 8, false },
        { "a declaration before the root", R"(<?xml version="1.0"?><a/>)", 8, true },
        { "a hundred thousand openers", [] { std::string t; for (int i = 0; i < 100000; ++i) t += "<a>"; return t; }(), 256, false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(vexa::xmlNestingWithin(c.text, c.limit), c.within) << c.name;
}
