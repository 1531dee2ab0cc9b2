# Warnings for our own code. JUCE targets add juce::juce_recommended_warning_flags on top.
add_library(qantrel_warnings INTERFACE)
target_compile_options(qantrel_warnings INTERFACE -Wall -Wextra)
# Warnings stop the ordinary builds; a fuzzing build (clang, whose warnings differ) only reports them.
if(NOT QANTREL_FUZZ)
    target_compile_options(qantrel_warnings INTERFACE -Werror)
endif()
