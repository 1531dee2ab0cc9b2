// Test processes of this binary use the stand-in MTS-ESP library with a segment of their own.
#include "core/mts/MtsLibrary.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

namespace
{
struct StandInEnvironment : ::testing::Environment
{
    void SetUp() override
    {
        shm = "/qantrel-engine-test-" + std::to_string(getpid());
        setenv("QANTREL_MTS_SHM", shm.c_str(), 1);
        setenv(vexa::mts::kLibraryPathVariable, QANTREL_MTS_STANDIN, 1);
    }
    void TearDown() override { shm_unlink(shm.c_str()); }
    std::string shm;
};

const auto* const environment = ::testing::AddGlobalTestEnvironment(new StandInEnvironment);
} // namespace
