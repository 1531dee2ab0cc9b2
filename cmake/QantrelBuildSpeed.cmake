# What keeps a first build short on a small machine: a faster linker where the system has one,
# and JUCE's headers parsed once instead of once per source file.

# lld links a JUCE program in a fraction of the time GNU ld takes; without it the default stays.
option(QANTREL_USE_LLD "Link with lld when the compiler can use it" ON)
if(QANTREL_USE_LLD)
    include(CheckLinkerFlag)
    check_linker_flag(CXX "-fuse-ld=lld" QANTREL_HAVE_LLD)
    if(QANTREL_HAVE_LLD)
        add_link_options(-fuse-ld=lld)
    endif()
endif()

# Precompiled JUCE headers. Each of our translation units spends most of its time in JUCE's
# headers, so they are compiled once, in a target of their own, and every JUCE-based target of
# ours reuses that one result (REUSE_FROM). The donor links the same interface libraries as its
# users, so the flags match; the compiler checks that, and a user whose flags differ fails to
# build rather than quietly parsing everything again.
# The fuzzing build (clang, which insists on identical macro sets) compiles without them.
option(QANTREL_PCH "Precompile JUCE's headers for our own targets" ON)

# GCC's precompiled header is named in the compile commands without its folder, which is given
# by -iquote instead: GCC looks for the .gch beside the header it finds through the search path,
# while clang reading the same compile commands (editors, clang-tidy, the libc++ check) probes
# only beside the name as written, finds no .gch it cannot read, and parses the header itself.
if(QANTREL_PCH AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    set(CMAKE_CXX_COMPILE_OPTIONS_USE_PCH -include cmake_pch.hxx)
endif()

# The folder where CMake writes <donor>'s precompiled header.
function(qantrel_pch_folder donor out)
    set(${out} "$<TARGET_PROPERTY:${donor},BINARY_DIR>/CMakeFiles/${donor}.dir" PARENT_SCOPE)
endfunction()

set(QANTREL_PCH_JUCE_HEADERS
    <juce_core/juce_core.h>
    <juce_events/juce_events.h>
    <juce_data_structures/juce_data_structures.h>
    <juce_graphics/juce_graphics.h>
    <juce_gui_basics/juce_gui_basics.h>
    <juce_gui_extra/juce_gui_extra.h>
    <juce_audio_basics/juce_audio_basics.h>
    <juce_audio_devices/juce_audio_devices.h>
    <juce_audio_processors/juce_audio_processors.h>)

# qantrel_add_pch_donor(<name> HEADERS ... LIBS ...): a small object library that only
# precompiles HEADERS with the usage requirements of LIBS.
function(qantrel_add_pch_donor name)
    cmake_parse_arguments(P "" "" "HEADERS;LIBS" ${ARGN})
    set(anchor "${CMAKE_CURRENT_BINARY_DIR}/${name}_anchor.cpp")
    file(CONFIGURE OUTPUT "${anchor}" CONTENT "// Compiles nothing: the target exists for its precompiled header.\n")
    add_library(${name} OBJECT "${anchor}")
    target_link_libraries(${name} PRIVATE ${P_LIBS})
    target_precompile_headers(${name} PRIVATE ${P_HEADERS})
    qantrel_pch_folder(${name} folder)
    target_compile_options(${name} PRIVATE "SHELL:-iquote ${folder}")
endfunction()

# Unity builds: loading the precompiled JUCE headers costs every source file about two seconds
# (they are some 300 MB) before its own code, more than most of our files take themselves, so
# the sources of each target that uses them are compiled in batches, one translation unit each.
# -DQANTREL_UNITY=OFF compiles each file on its own (a shorter rebuild after editing one file).
option(QANTREL_UNITY "Compile the sources of our JUCE targets in batches" ON)
set(QANTREL_UNITY_BATCH 8 CACHE STRING "Source files per batch of a unity build")

# qantrel_use_pch(<donor> <target>...): the targets reuse the donor's precompiled headers.
function(qantrel_use_pch donor)
    if(NOT QANTREL_PCH)
        return()
    endif()
    qantrel_pch_folder(${donor} folder)
    # Options the donor's header was compiled with that its users must share (an optimisation
    # level of its own): set on the donor as QANTREL_SHARED_OPTIONS.
    get_target_property(shared ${donor} QANTREL_SHARED_OPTIONS)
    foreach(target IN LISTS ARGN)
        target_precompile_headers(${target} REUSE_FROM ${donor})
        set_target_properties(${target} PROPERTIES
            UNITY_BUILD ${QANTREL_UNITY} UNITY_BUILD_BATCH_SIZE ${QANTREL_UNITY_BATCH})
        if(QANTREL_UNITY AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
            # GCC takes a source included into a batch for a header, and warns about every type
            # of a file's anonymous namespace that a test class derives from, as it would in a
            # header shared by several files. Each batch is one file's worth of such types.
            target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
        endif()
        if(shared)
            target_compile_options(${target} PRIVATE ${shared})
        endif()
        target_compile_options(${target} PRIVATE "SHELL:-iquote ${folder}")
        # A refused header would cost every source its full parse again, quietly: say so loudly.
        target_compile_options(${target} PRIVATE -Werror=invalid-pch)
        # A header precompiled as position-independent code (-fPIC, as for the libraries) is
        # refused by a compile for a position-independent executable (-fPIE): programs compile
        # their few sources as -fPIC too, which links into the same executable.
        get_target_property(type ${target} TYPE)
        if(type STREQUAL "EXECUTABLE")
            target_compile_options(${target} PRIVATE -fPIC)
        endif()
    endforeach()
endfunction()

# The donor for our JUCE code (libraries, programs, tools, benchmarks).
function(qantrel_add_juce_pch)
    if(QANTREL_PCH)
        qantrel_add_pch_donor(qantrel_juce_pch
            HEADERS ${QANTREL_PCH_JUCE_HEADERS}
            LIBS qantrel_juce_headers qantrel_juce_warnings qantrel_warnings)
    endif()
endfunction()
