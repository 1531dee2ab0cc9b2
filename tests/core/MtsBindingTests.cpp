/*
 * Exercises the MTS-ESP binding with a master and a client in separate processes, as they would be
 * in use. A global environment first points the binding at a test library and gives it a
 * shared-memory name; the probe program, started through a shell, inherits both settings. Tests
 * either compare the probe's printed output or hold one role in this process while the probe holds
 * the other. Registrations and environment variables outlive a single test, so a test that changes
 * them has to undo that before it ends.
 */
#include "core/TuningTable.h"
#include "core/mts/MtsLibrary.h"
#include "core/mts/libMTSClient.h"
#include "core/mts/libMTSMaster.h"

#include <chrono>
#include <cmath>
#include <functional>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace vexa::mts;

namespace
{
// Every test process gets its own shared-memory segment for the stand-in library.
struct StandInEnvironment : ::testing::Environment
{
    void SetUp() override
    {
        // The process id keeps test processes that run at the same time from seeing each other's
        // masters and clients.
        shm = "/qantrel-mts-test-" + std::to_string(getpid());
        setenv("QANTREL_MTS_SHM", shm.c_str(), 1);
        setenv(kLibraryPathVariable, QANTREL_MTS_STANDIN, 1);
    }
    // A POSIX shared-memory object stays after its users exit until it is unlinked.
    void TearDown() override { shm_unlink(shm.c_str()); }
    std::string shm;
};

// The variable exists so that registration happens during static initialisation, before the tests
// start. GoogleTest takes ownership of the object, hence the plain new.
const auto* const environment = ::testing::AddGlobalTestEnvironment(new StandInEnvironment);

// Blocks until the command ends and returns its standard output only. If the command cannot be
// started the result is empty, and the exit status is not reported.
std::string run(const std::string& command)
{
    std::string out;
    if (FILE* p = popen(command.c_str(), "r"))
    {
        char buffer[512];
        while (fgets(buffer, sizeof buffer, p) != nullptr)
            out += buffer;
        pclose(p);
    }
    return out;
}

std::string probe(const std::string& args) { return run(std::string(QANTREL_MTS_PROBE) + " " + args); }

// Polls about every 10 ms, 300 times for the default 3000, and looks once more after the last
// sleep. It is needed where another process changes the state at a moment this one cannot know.
bool waitFor(const std::function<bool()>& done, int ms = 3000)
{
    for (int i = 0; i < ms / 10; ++i)
    {
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return done();
}
} // namespace

TEST(MtsBinding, EveryCallIsNeutralWithoutTheLibrary)
{
    const std::string out =
        run(std::string("env ") + kLibraryPathVariable + "=/nonexistent/libMTS.so " QANTREL_MTS_PROBE " neutral");
    EXPECT_EQ(out, "canRegister=1\nclients=0\nipc=0\nhasMaster=0\nretune=0.000000\ndone\n");
}

// Without the override, the binding looks at the platform's fixed path and nowhere else.
TEST(MtsBinding, WithoutTheOverrideTheFixedPathIsUsed)
{
    struct stat info{};
    // The result must hold on machines with and without an installed library, so the expected text
    // is built from what is found on disk. Whether registering works is checked only when the file
    // is absent.
    const bool present = stat("/usr/local/lib/libMTS.so", &info) == 0 && S_ISREG(info.st_mode);
    const std::string out = run(std::string("env -u ") + kLibraryPathVariable + " " QANTREL_MTS_PROBE " register");
    EXPECT_EQ(out.substr(0, out.find("registered=")),
              std::string("path=/usr/local/lib/libMTS.so\ninstalled=") + (present ? "1" : "0") + "\n");
    if (!present)
    {
        EXPECT_EQ(out.substr(out.find("registered=")), "registered=0\n");
    }
}

// Registration takes effect only with a loadable library that has the master's functions.
TEST(MtsBinding, RegistrationTakesEffectOnlyWithAUsableLibrary)
{
    const std::string notALibrary = std::string(QANTREL_BINARY_DIR) + "/not-a-library.so";
    {
        std::FILE* f = std::fopen(notALibrary.c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fputs("not a shared library\n", f);
        std::fclose(f);
    }
    struct Case
    {
        std::string path;
        const char* expected;
    };
    // The two answers are separate: a file being present makes it installed, but registering also
    // needs it to load and to have the functions. The text file and the maths library stop at
    // these two stages.
    const Case cases[] = {
        {notALibrary, "installed=1\nregistered=0\n"},
        {"/lib/x86_64-linux-gnu/libm.so.6", "installed=1\nregistered=0\n"}, // loads, lacks the functions
        {"/nonexistent/libMTS.so", "installed=0\nregistered=0\n"},
        {QANTREL_MTS_STANDIN, "installed=1\nregistered=1\n"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.path);
        const std::string got =
            run(std::string("env ") + kLibraryPathVariable + "='" + c.path + "' " QANTREL_MTS_PROBE " register");
        // The first output line repeats the path, which differs from case to case, so the
        // comparison starts after it.
        EXPECT_EQ(got.substr(got.find("installed=")), c.expected);
    }
    std::remove(notALibrary.c_str());
}

TEST(MtsBinding, PresenceTestFollowsTheOverride)
{
    EXPECT_EQ(libraryPath(), QANTREL_MTS_STANDIN);
    EXPECT_TRUE(libraryInstalled());
    setenv(kLibraryPathVariable, "/nonexistent/libMTS.so", 1);
    EXPECT_FALSE(libraryInstalled());
    // Put back for later tests, whose probe processes inherit this variable.
    setenv(kLibraryPathVariable, QANTREL_MTS_STANDIN, 1);
}

TEST(MtsBinding, MasterPublishesToAClientInAnotherProcess)
{
    ASSERT_TRUE(exports().loaded);
    ASSERT_TRUE(MTS_CanRegisterMaster());
    MTS_RegisterMaster();
    const auto hz = vexa::keyFrequenciesHz(vexa::tableFromMakam(0, 0));
    EXPECT_NEAR(hz[64], 326.766, 0.0005);
    MTS_SetNoteTunings(hz.data());
    MTS_SetScaleName("Rast C (53-TET · AEU)");
    EXPECT_TRUE(MTS_HasIPC());

    // The client process registers, reads, and holds its registration for a while.
    std::string seen;
    // The probe call blocks for the whole 600 ms hold, so it runs on its own thread while this one
    // watches the client count rise.
    std::thread client([&] { seen = probe("client 600"); });
    EXPECT_TRUE(waitFor([] { return MTS_GetNumClients() == 1; }));
    // Joining comes before reading the text, which the other thread writes.
    client.join();
    // E on Rast is 17 commas, 384.906 cents, against 400 in equal temperament: -15.094 cents or
    // -0.150943 semitones.
    EXPECT_EQ(seen, "hasMaster=1 retune64=-0.150943 name=Rast C (53-TET · AEU)\n");
    EXPECT_TRUE(waitFor([] { return MTS_GetNumClients() == 0; }));

    // A master left registered here would still be seen by a client in a later test.
    MTS_DeregisterMaster();
    EXPECT_EQ(probe("client 0"), "hasMaster=0 retune64=0.000000 name=12-TET\n");
}

TEST(MtsBinding, ClientFollowsAMasterInAnotherProcess)
{
    auto* client = MTS_RegisterClient();
    ASSERT_NE(client, nullptr);
    EXPECT_FALSE(MTS_HasMaster(client));

    // The probe stays master for 800 ms, and the checks up to the join must fall within that time.
    std::thread master([] { probe("master 800"); });
    EXPECT_TRUE(waitFor([&] { return MTS_HasMaster(client); }));
    EXPECT_FALSE(MTS_CanRegisterMaster());
    // Rast on D: F# (66) sits 15.094 cents low; D (62) is at its twelve-tone pitch.
    EXPECT_TRUE(waitFor([&] { return std::abs(MTS_RetuningInSemitones(client, 66, -1) + 0.15094) < 1e-4; }));
    EXPECT_NEAR(MTS_RetuningInSemitones(client, 62, -1), 0.0, 1e-9);
    // The probe deregisters before it exits, so after the join the client's state can be checked
    // without polling.
    master.join();

    EXPECT_FALSE(MTS_HasMaster(client));
    EXPECT_EQ(MTS_RetuningInSemitones(client, 66, -1), 0.0);
    EXPECT_TRUE(MTS_CanRegisterMaster());
    MTS_DeregisterClient(client);
    MTS_DeregisterClient(nullptr);
}
