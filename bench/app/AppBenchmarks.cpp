// Start-up time and memory of the Qantrel program, each against a JUCE hello-world window
// started the same way on the same virtual display in the same run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace
{
using Clock = std::chrono::steady_clock;

/** One Xvfb server for the whole run, so that its start-up is in neither measurement. */
struct VirtualDisplay
{
    pid_t pid = -1;
    std::string name;

    VirtualDisplay()
    {
        // Looks for a free display number from 150 up, taking an existing lock file as a sign that
        // the number is in use. The loop ends once a fork has succeeded.
        for (int n = 150; n < 250 && pid < 0; ++n)
        {
            const auto lock = "/tmp/.X" + std::to_string(n) + "-lock";
            struct stat st{};
            if (stat(lock.c_str(), &st) == 0)
                continue;
            name = ":" + std::to_string(n);
            pid = fork();
            if (pid == 0)
            {
                freopen("/dev/null", "w", stderr);
                execlp("Xvfb", "Xvfb", name.c_str(), "-screen", "0", "1280x800x24", "-nolisten", "tcp", nullptr);
                // Reached only when exec fails. _exit skips the exit handlers and stdio buffers
                // that the child copied from the benchmark process.
                _exit(127);
            }
            const auto socket = "/tmp/.X11-unix/X" + std::to_string(n);
            // The server is ready for clients once its socket exists. This waits up to 100 times
            // 50 ms, about five seconds.
            for (int i = 0; i < 100 && stat(socket.c_str(), &st) != 0; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        // Programs forked later inherit this variable, which is why both benchmarks call display()
        // before starting a Child.
        setenv("DISPLAY", name.c_str(), 1);
    }
    ~VirtualDisplay()
    {
        if (pid > 0)
        {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    }
};

VirtualDisplay& display()
{
    // Built on the first call and destroyed at normal program exit, which stops the server.
    static VirtualDisplay d;
    return d;
}

/** A program started with its standard output on a pipe. */
struct Child
{
    pid_t pid = -1;
    FILE* out = nullptr;
    Clock::time_point started;

    explicit Child(const std::vector<std::string>& argv)
    {
        int fds[2];
        if (pipe(fds) != 0)
            return;
        // The clock is read before fork, so the measured time includes creating the process and
        // loading the program.
        started = Clock::now();
        pid = fork();
        if (pid == 0)
        {
            dup2(fds[1], STDOUT_FILENO);
            close(fds[0]);
            freopen("/dev/null", "w", stderr);
            std::vector<char*> args;
            for (const auto& a : argv)
                args.push_back(const_cast<char*>(a.c_str()));
            // execv needs a null entry to mark the end of the arguments. It does not search PATH,
            // so the first argument must be a usable path.
            args.push_back(nullptr);
            execv(args[0], args.data());
            _exit(127);
        }
        // The parent has to give up its copy of the write end. Otherwise the pipe would stay open
        // after the child exits, and msUntil() would wait forever instead of seeing the end of the
        // output.
        close(fds[1]);
        out = fdopen(fds[0], "r");
    }
    ~Child()
    {
        if (pid > 0)
        {
            kill(pid, SIGTERM);
            for (int i = 0; i < 40 && waitpid(pid, nullptr, WNOHANG) == 0; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            // The child gets about two seconds to act on SIGTERM. If the loop has already reaped
            // it, this call returns -1 rather than 0 and SIGKILL is not sent.
            if (waitpid(pid, nullptr, WNOHANG) == 0)
            {
                kill(pid, SIGKILL);
                waitpid(pid, nullptr, 0);
            }
        }
        if (out != nullptr)
            fclose(out);
    }

    /** Milliseconds from the start until a line containing `marker`; negative if never. */
    double msUntil(const std::string& marker)
    {
        char line[4096];
        // fgets blocks until a line arrives, so the time is taken as soon as the marker is read.
        // Lines read on the way are consumed, so a later call sees only what follows.
        while (out != nullptr && fgets(line, sizeof(line), out) != nullptr)
            if (std::string(line).find(marker) != std::string::npos)
                return std::chrono::duration<double, std::milli>(Clock::now() - started).count();
        return -1.0;
    }

    /** A field of /proc/<pid>/status in MiB ("VmRSS", "VmHWM"). */
    double memoryMiB(const std::string& field) const
    {
        std::ifstream status("/proc/" + std::to_string(pid) + "/status");
        std::string key;
        while (status >> key)
        {
            if (key == field + ":")
            {
                double kb = 0;
                status >> kb;
                return kb / 1024.0;
            }
            // Drops the rest of a line that is not the wanted field, so the next word read is
            // again a field name. A value of 20480 kB would be returned as 20 MiB.
            std::getline(status, key);
        }
        return 0.0;
    }
};

/** A private HOME and no MTS-ESP library, so a run neither reads nor changes the user's files. */
void isolate()
{
    // mkdtemp replaces the X's in place, so the array must be writable. Being static, the
    // directory is made once and shared by later calls.
    static char home[] = "/tmp/qantrel-bench-home-XXXXXX";
    static const bool made = mkdtemp(home) != nullptr;
    if (made)
        setenv("HOME", home, 1);
    setenv("QANTREL_MTS_LIBRARY", "/nonexistent/libMTS.so", 1);
}

std::vector<std::string> appArgs(int seconds) { return { QANTREL_APP, "--selftest", std::to_string(seconds) }; }

void BM_StartupToReady(benchmark::State& state)
{
    display();
    isolate();
    double appTotal = 0, helloTotal = 0;
    int runs = 0;
    for (auto _ : state)
    {
        double hello, app;
        {
            // The inner scopes end the first program before the second starts, so the two do not
            // compete for the processor while being timed.
            Child c({ QANTREL_HELLO });
            hello = c.msUntil("hello: ready");
        }
        {
            Child c(appArgs(20));
            app = c.msUntil("ui: ready");
        }
        if (hello <= 0 || app <= 0)
        {
            state.SkipWithError("a program did not report ready");
            return;
        }
        // Manual time is given in seconds, and only the app's start counts. Starting the baseline
        // and stopping both programs stay out of the reported figure.
        state.SetIterationTime(app / 1000.0);
        appTotal += app;
        helloTotal += hello;
        ++runs;
    }
    state.counters["app_ms"] = appTotal / runs;
    state.counters["hello_ms"] = helloTotal / runs;
    state.counters["ratio"] = appTotal / helloTotal;
}
BENCHMARK(BM_StartupToReady)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_MemoryAfterFiveSeconds(benchmark::State& state)
{
    display();
    isolate();
    for (auto _ : state)
    {
        // Both programs run side by side here, so their memory is read after the same wait and
        // under the same conditions.
        Child hello({ QANTREL_HELLO });
        Child app(appArgs(20));
        if (hello.msUntil("hello: ready") <= 0 || app.msUntil("ui: ready") <= 0)
        {
            state.SkipWithError("a program did not report ready");
            return;
        }
        std::this_thread::sleep_for(std::chrono::seconds(5));
        state.counters["app_rss_MiB"] = app.memoryMiB("VmRSS");
        state.counters["app_peak_MiB"] = app.memoryMiB("VmHWM");
        state.counters["hello_rss_MiB"] = hello.memoryMiB("VmRSS");
        // memoryMiB() returns 0 when the field cannot be read. The lower bound of 1 MiB keeps the
        // division defined in that case.
        state.counters["ratio"] = app.memoryMiB("VmRSS") / std::max(1.0, hello.memoryMiB("VmRSS"));
    }
}
BENCHMARK(BM_MemoryAfterFiveSeconds)->Iterations(1)->Unit(benchmark::kSecond);
} // namespace
