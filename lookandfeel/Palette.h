// The palette both programs draw with: fixed colours, no themes.
#pragma once

#include <juce_graphics/juce_graphics.h>

namespace vp
{
// Colour constants written as 0xAARRGGBB, shared by the drawing code as one object each because
// they are inline. Their alpha is 0xFF, so they cover what lies below, except for the two line
// colours.
inline const juce::Colour bg{0xFF121110};
inline const juce::Colour card{0xFF1A1917};
inline const juce::Colour cardHi{0xFF24221F};
inline const juce::Colour well{0xFF0C0B0A};
// White at low alpha, 0x14 = 20/255 or about 8 %: it lightens what is beneath, so it must be drawn
// after the background.
inline const juce::Colour line{0x14FFFFFF};
inline const juce::Colour line2{0x26FFFFFF};
inline const juce::Colour text{0xFFF2F0EB};
inline const juce::Colour muted{0xFFAAA69D};
inline const juce::Colour faint{0xFF87837B};
inline const juce::Colour accent{0xFFC9A46A};
inline const juce::Colour accentHi{0xFFE0C58F};
inline const juce::Colour accentInk{0xFF7A5A2A};
inline const juce::Colour ok{0xFF8FB79A};
inline const juce::Colour err{0xFFD88A76};
inline const juce::Colour keyWhite{0xFFEFECE5};
inline const juce::Colour keyWhiteDk{0xFFDEDAD1};
inline const juce::Colour keyBlack{0xFF2B2925};
inline const juce::Colour keyBlackDk{0xFF1B1A17};
inline const juce::Colour inkOnKey{0xFF1D1C19};
inline const juce::Colour greyOnKey{0xFF5F5B54};
} // namespace vp
