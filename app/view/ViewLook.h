#pragma once

// The palette, fonts, marks and widget look the view draws with, shared with the plug-in.

#include "lookandfeel/Fonts.h"
#include "lookandfeel/Marks.h"
#include "lookandfeel/Palette.h"
#include "lookandfeel/VexaLookAndFeel.h"
