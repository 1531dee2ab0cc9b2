#pragma once

#include <optional>
#include <string>
#include <vector>

namespace vexa
{
/** A parsed Scala scale: its description line and its degrees in cents (last = period). */
struct ScalaScale
{
    std::string description;
    std::vector<double> degrees; // 1..1024 entries, file order
};

inline constexpr int kScalaMaxDegrees = 1024;

/** Reads the text of a .scl file; empty when it is not a valid scale. Never throws, any thread. */
std::optional<ScalaScale> parseScala(const std::string& text);
} // namespace vexa
