// SIGTERM and SIGHUP reach the message thread as a quit; the handlers before come back after.
#include "QuitSignals.h"
#include "../support/MessageLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>

namespace
{
// Atomic because a signal handler changes it. It must be zero at the start of each pass through
// the loop below, which exchange(0) at the end of the pass sees to.
std::atomic<int> earlierHandlerCalls{0};
extern "C" void earlierHandler(int) { ++earlierHandlerCalls; }
} // namespace

TEST(QuitSignals, TermAndHangUpAskTheMessageThreadToQuit)
{
    auto* const before = std::signal(SIGTERM, earlierHandler);
    std::signal(SIGHUP, earlierHandler);
    for (const int sig : {SIGTERM, SIGHUP})
    {
        SCOPED_TRACE(sig);
        int quits = 0;
        bool onMessageThread = false;
        {
            QuitSignals signals([&] {
                ++quits;
                onMessageThread = juce::MessageManager::getInstance()->isThisTheMessageThread();
            });
            ASSERT_TRUE(signals.active());
            std::raise(sig);
            EXPECT_TRUE(qtest::runUntil([&] { return quits == 1; }));
            EXPECT_TRUE(onMessageThread);
            EXPECT_EQ(earlierHandlerCalls.load(), 0);
        }
        // The inner scope has destroyed `signals` by now, so this second raise lands on the
        // restored handler, and `quits` staying at 1 shows the callback is no longer reached.
        std::raise(sig);
        EXPECT_EQ(earlierHandlerCalls.exchange(0), 1) << "the earlier handler is back";
        EXPECT_EQ(quits, 1);
    }
    std::signal(SIGTERM, before);
    std::signal(SIGHUP, SIG_DFL);
}
