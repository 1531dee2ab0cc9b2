#include "core/NestingDepth.h"

namespace vexa
{
bool jsonNestingWithin(std::string_view text, int limit)
{
    int depth = 0;
    char quote = 0; // the quote of the string being read, or 0 outside strings
    for (size_t i = 0; i < text.size(); ++i)
    {
        const char c = text[i];
        if (quote != 0)
        {
            if (c == '\\')
                ++i; // the escaped character, whatever it is
            else if (c == quote)
                quote = 0;
            continue;
        }
        switch (c)
        {
            case '"':
            case '\'':
                quote = c;
                break;
            case '[':
            case '{':
                if (++depth > limit)
                    return false;
                break;
            case ']':
            case '}':
                if (depth > 0)
                    --depth;
                break;
            default:
                break;
        }
    }
    return true;
}
} // namespace vexa

namespace vexa
{
bool xmlNestingWithin(std::string_view text, int limit)
{
    int depth = 0;
    bool elementSeen = false;
    size_t i = 0;
    const auto skipPast = [&](char end) {
        while (i < text.size() && text[i] != end)
            ++i;
    };
    while (i < text.size())
    {
        if (text[i++] != '<')
            continue;
        if (i >= text.size())
            break;
        const char next = text[i];
        if (next == '/')
        {
            if (depth > 0)
                --depth;
            skipPast('>');
            continue;
        }
        if (next == '!' || next == '?') // a comment or declaration; an instruction only before the root
        {
            skipPast('>');
            continue;
        }
        // An opening tag: its attributes up to '>' or "/>", which closes it again. Where JUCE's
        // reader meets a broken attribute it reads the rest of the tag as content, so after the
        // first element an instruction anywhere, even in what looks like a quoted value, is out.
        if (!elementSeen)
        {
            elementSeen = true;
            if (text.find("<?", i) != std::string_view::npos)
                return false;
        }
        if (++depth > limit)
            return false;
        while (i < text.size() && text[i] != '>')
        {
            const char c = text[i++];
            if (c == '"' || c == '\'')
            {
                skipPast(c);
                ++i;
            }
            else if (c == '/' && i < text.size() && text[i] == '>')
            {
                --depth;
            }
        }
    }
    return true;
}
} // namespace vexa
