// A document's signals are made when first connected. A file document is set up on a worker
// while the interface thread may connect to or fire the same signals: slots connected from
// several threads at once to a signal not made yet must all be kept, and firing meanwhile
// must reach what is connected.
#include "Interface/Base/LazySignal.h"

#include <gtest/gtest.h>

#include <atomic>
#include <barrier>
#include <thread>
#include <vector>

namespace
{

TEST(DocumentSignals, SlotsConnectedFromManyThreadsAtOnceAreAllKept)
{
    constexpr int kThreads = 8;
    for (int nRound = 0; nRound < 200; ++nRound)
    {
        QM::Base::CLazySignal<void(int)> signal;
        std::atomic<int> nCalls = 0;
        std::barrier start(kThreads + 1);
        std::vector<std::thread> aThreads;
        for (int i = 0; i < kThreads; ++i)
            aThreads.emplace_back([&]
            {
                start.arrive_and_wait();
                signal.connect([&](int n) { nCalls += n; });
            });
        // Fired while the others connect: it reaches any number of them, and never breaks.
        start.arrive_and_wait();
        signal(0);
        for (std::thread& t : aThreads)
            t.join();
        ASSERT_EQ(signal.num_slots(), std::size_t(kThreads)) << "round " << nRound;
        signal(1);
        ASSERT_EQ(nCalls, kThreads) << "round " << nRound;
    }
}

TEST(DocumentSignals, ASignalNeverConnectedFiresNothingAndCountsNoSlot)
{
    QM::Base::CLazySignal<void(int)> signal;
    signal(1);
    EXPECT_TRUE(signal.empty());
    EXPECT_EQ(signal.num_slots(), 0u);
    signal.disconnect_all_slots();
    int nSeen = 0;
    boost::signals2::connection c = signal.connect([&](int n) { nSeen += n; });
    signal(2);
    c.disconnect();
    signal(3);
    EXPECT_EQ(nSeen, 2);
    EXPECT_TRUE(signal.empty());
}

} // namespace
