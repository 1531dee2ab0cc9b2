// Test processes of this binary run as on a computer without the MTS-ESP library.
#include "core/mts/MtsLibrary.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace
{
struct NoLibraryEnvironment : ::testing::Environment
{
    void SetUp() override { setenv(vexa::mts::kLibraryPathVariable, "/nonexistent/qantrel/libMTS.so", 1); }
};

const auto* const environment = ::testing::AddGlobalTestEnvironment(new NoLibraryEnvironment);
} // namespace
