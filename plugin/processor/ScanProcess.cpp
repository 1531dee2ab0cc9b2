// Spawning the scanner with its output in a file (no pipe that a chatty instrument could fill
// while nobody reads it), polling it against the limit and the caller's stop, and reading its list.
#include "plugin/processor/ScanProcess.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <vector>

#if defined(__APPLE__)
#include <crt_externs.h>
#else
extern char** environ;
#endif

namespace vexa
{
namespace
{
// Upper bound on the sleep between polls, so an exit, a stop request or the time limit is noticed
// roughly 10 ms late.
constexpr int kPollMs = 10;

// A plug-in is a library: on macOS only a program may name `environ` directly.
char** environment()
{
#if defined(__APPLE__)
    return *_NSGetEnviron();
#else
    return environ;
#endif
}
} // namespace

juce::String ScanProcess::format(const juce::OwnedArray<juce::PluginDescription>& found)
{
    juce::XmlElement list("INSTRUMENTS");
    for (const auto* description : found)
        list.addChildElement(description->createXml().release());
    return juce::String(kBegin) + "\n"
           + list.toString(juce::XmlElement::TextFormat().withoutHeader().singleLine()) + "\n" + kEnd + "\n";
}

bool ScanProcess::parse(const juce::String& output, juce::OwnedArray<juce::PluginDescription>& found)
{
    // The last markers count, so whatever an instrument printed before the list is skipped. A
    // begin marker at 40 with no end marker gives end = -1, which is below begin and is refused.
    const int begin = output.lastIndexOf(kBegin);
    const int end = output.lastIndexOf(kEnd);
    if (begin < 0 || end < begin)
        return false;
    const auto body = output.substring(begin + juce::String(kBegin).length(), end).trim();
    const auto xml = juce::parseXML(body);
    if (xml == nullptr || !xml->hasTagName("INSTRUMENTS"))
        return false;
    for (const auto* child : xml->getChildIterator())
    {
        // An element that does not load as a description is skipped without failing the list; the
        // others are appended to `found`, which is not cleared first and owns them.
        auto description = std::make_unique<juce::PluginDescription>();
        if (description->loadFromXml(*child))
            found.add(description.release());
    }
    return true;
}

ScanProcess::Result ScanProcess::run(const juce::File& program, const juce::String& formatName,
                                     const juce::String& identifier, const juce::StringArray& folders,
                                     int timeLimitMs, const std::function<bool()>& shouldStop,
                                     const std::function<double()>& elapsedMs)
{
    // The outcome starts as notStarted, so the early returns below need not set it.
    Result result;
    if (!program.existsAsFile())
        return result;

    // Deletes its file when it goes out of scope, on every return path, so the list must be read
    // before this function ends.
    const juce::TemporaryFile output("qantrel-scan.txt");
    std::vector<std::string> args{program.getFullPathName().toStdString(), formatName.toStdString(),
                                  identifier.toStdString()};
    for (const auto& folder : folders)
        args.push_back(folder.toStdString());
    // These pointers refer into the strings of `args`, which must not change or grow until the
    // spawn is done.
    std::vector<char*> argv;
    for (auto& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const auto outPath = output.getFile().getFullPathName().toStdString();
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);

    pid_t pid = 0;
    const double start = elapsedMs();
    // posix_spawn returns its error number instead of setting errno; 0 means success.
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environment());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return result;

    int status = 0;
    for (;;)
    {
        // With WNOHANG this gives 0 while the child still runs, and its pid once it has ended and
        // been reaped.
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid)
            break;
        // The exit status cannot be had any more, for example when other code in the process has
        // already reaped the child. An interrupted call goes on to the checks below.
        if (done < 0 && errno != EINTR)
        {
            result.outcome = Outcome::crashed;
            return result;
        }
        const bool stop = shouldStop && shouldStop();
        // A stop request wins when the limit has passed too. With a limit of 5000, 5000 ms still
        // runs on and anything above it kills.
        if (stop || elapsedMs() - start > timeLimitMs)
        {
            // The blocking wait after the kill reaps the child, so no zombie process stays behind
            // in the host.
            kill(pid, SIGKILL);
            while (waitpid(pid, &status, 0) < 0 && errno == EINTR)
            {
            }
            result.outcome = stop ? Outcome::stopped : Outcome::timedOut;
            return result;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
    }

    // A nonzero exit code or a signal counts as crashed even if a full list was written, as parse
    // is then not called. An empty but complete list is still listed.
    const bool exitedNormally = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    result.outcome = exitedNormally && parse(output.getFile().loadFileAsString(), result.found)
                         ? Outcome::listed
                         : Outcome::crashed;
    return result;
}
} // namespace vexa
