#include "VexaApp.h"

START_JUCE_APPLICATION(VexaApp)
