#pragma once

// Sizes shared by the layout, the painters and the hit tests of the window.

namespace geometry
{
inline constexpr float kCardPitch = 144.0f; // one card and the gap after it
inline constexpr float kCardWidth = 136.0f;
inline constexpr float kArrowSize = 28.0f;
inline constexpr float kDeleteSize = 20.0f;
} // namespace geometry
