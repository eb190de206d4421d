// The thread that watches the engine's connection beside the running script: it wakes the script
// once per message seen (until the script takes it), once per tick, and ends at once when asked.

#include "QMStepper/QmPhpDebugger/DebuggerImpl/ChannelWatcher.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include <sys/socket.h>
#include <unistd.h>

namespace QM::Stepper::Engine::Test
{

namespace
{

using namespace std::chrono_literals;

struct SPair
{
    int fds[2] = {-1, -1};
    SPair() { EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0); }
    ~SPair()
    {
        for (int fd : fds)
            if (fd >= 0)
                ::close(fd);
    }
};

// Waits until the count reaches n (false after two seconds).
bool WaitFor(const std::atomic<int>& nCount, int n)
{
    for (int i = 0; i < 400 && nCount.load() < n; ++i)
        std::this_thread::sleep_for(5ms);
    return nCount.load() >= n;
}

} // namespace

TEST(ChannelWatcher, WakesOncePerMessageUntilTakenAndEndsAtOnce)
{
    SPair pair;
    std::atomic<int> nWakes{0};
    CChannelWatcher watcher;
    ASSERT_TRUE(watcher.Start(pair.fds[0], [&] { ++nWakes; }, 60s));
    std::this_thread::sleep_for(30ms);
    EXPECT_EQ(nWakes.load(), 0);
    EXPECT_EQ(watcher.Take(), 0u);

    ASSERT_EQ(::write(pair.fds[1], "ab", 2), 2);
    ASSERT_TRUE(WaitFor(nWakes, 1));
    // The byte stays unread: no more wakes while it waits to be taken.
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(nWakes.load(), 1);
    EXPECT_EQ(watcher.Take(), unsigned(CChannelWatcher::kData));
    // Taken but still unread (the script reads at its own pace): the thread sees it again.
    ASSERT_TRUE(WaitFor(nWakes, 2));
    char buffer[2];
    ASSERT_EQ(::read(pair.fds[0], buffer, 2), 2);
    watcher.Take();
    std::this_thread::sleep_for(30ms);
    const int nAfterRead = nWakes.load();
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(nWakes.load(), nAfterRead);

    // The peer's end counts as something to read.
    ::close(pair.fds[1]);
    pair.fds[1] = -1;
    EXPECT_TRUE(WaitFor(nWakes, nAfterRead + 1));
    EXPECT_EQ(watcher.Take() & CChannelWatcher::kData, unsigned(CChannelWatcher::kData));

    const auto before = std::chrono::steady_clock::now();
    watcher.Stop();
    EXPECT_LT(std::chrono::steady_clock::now() - before, 500ms);
    EXPECT_FALSE(watcher.IsRunning());
}

TEST(ChannelWatcher, TicksWhileNothingComes)
{
    SPair pair;
    std::atomic<int> nWakes{0};
    CChannelWatcher watcher;
    ASSERT_TRUE(watcher.Start(pair.fds[0], [&] { ++nWakes; }, 20ms));
    ASSERT_TRUE(WaitFor(nWakes, 3));
    EXPECT_EQ(watcher.Take(), unsigned(CChannelWatcher::kTick));
    watcher.Stop();
}

} // namespace QM::Stepper::Engine::Test
