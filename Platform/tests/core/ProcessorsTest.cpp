#include "Win/Process.h"

#include <gtest/gtest.h>

#include <pthread.h>
#include <sched.h>

#include <thread>
#include <vector>

namespace
{

// The count a thread restricted to the given processors sees.
unsigned CountOnProcessors(const std::vector<int>& aProcessors)
{
    unsigned nSeen = 0;
    std::thread worker(
        [&]
        {
            cpu_set_t set;
            CPU_ZERO(&set);
            for (int n : aProcessors)
                CPU_SET(n, &set);
            if (pthread_setaffinity_np(pthread_self(), sizeof(set), &set) != 0)
                return;
            nSeen = Win::UsableProcessorCount();
        });
    worker.join();
    return nSeen;
}

} // namespace

// A process that taskset (or a container) keeps to a few processors must not plan one worker per
// core of the machine: the count is that of the processors it may run on.
TEST(UsableProcessors, CountTheProcessorsTheThreadMayRunOnNotTheMachinesCores)
{
    cpu_set_t mine;
    CPU_ZERO(&mine);
    ASSERT_EQ(0, sched_getaffinity(0, sizeof(mine), &mine));
    std::vector<int> aAllowed;
    for (int n = 0; n < CPU_SETSIZE; ++n)
        if (CPU_ISSET(n, &mine))
            aAllowed.push_back(n);
    ASSERT_FALSE(aAllowed.empty());
    EXPECT_EQ(aAllowed.size(), Win::UsableProcessorCount());
    EXPECT_EQ(1u, CountOnProcessors({aAllowed.front()}));
    if (aAllowed.size() >= 2)
    {
        EXPECT_EQ(2u, CountOnProcessors({aAllowed.front(), aAllowed.back()}));
    }
}
