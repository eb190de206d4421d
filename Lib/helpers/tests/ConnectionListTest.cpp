// Connections to objects that come and go: those whose signal went are dropped by the sweep, so
// that documents opened and closed over and over do not grow the lists; those whose signal lives
// stay connected and keep firing.

#include "Lib/helpers/ConnectionList.h"

#include <boost/signals2/signal.hpp>

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace
{

unsigned Seed()
{
    const char* psz = std::getenv("QM_FUZZ_SEED");
    return psz ? unsigned(std::strtoul(psz, nullptr, 10)) : 224u;
}

// Seeded runs of signals made and destroyed (documents opening and closing), each connection
// made both into a list and into a map swept the same way, against a model of what is live:
// after every step each live signal reaches exactly the slots connected to it, and neither
// container holds more than twice the most that was ever live at once (or the first sweep's
// size), though thousands of connections were made in all.
TEST(ConnectionListTest, SignalsThatComeAndGoLeaveBothContainersBoundedAndTheLiveOnesConnected)
{
    for (unsigned nRun = 0; nRun < 4; ++nRun)
    {
        const unsigned nSeed = Seed() + nRun;
        SCOPED_TRACE("QM_FUZZ_SEED=" + std::to_string(nSeed));
        std::mt19937 random(nSeed);
        const auto Pick = [&](int nFrom, int nTo) { return std::uniform_int_distribution<int>(nFrom, nTo)(random); };

        struct SLive
        {
            boost::signals2::signal<void()> signal;
            int nConnected = 0; // slots of both containers together
        };
        std::vector<std::unique_ptr<SLive>> aLive;
        QM::Helpers::CConnectionList list;
        std::map<int, boost::signals2::scoped_connection> map;
        std::size_t nMapSweepAt = QM::Helpers::kFirstConnectionSweep;
        int nNextKey = 0;
        int nFired = 0;
        std::size_t nMostLive = 0;
        int nMade = 0;
        for (int nStep = 0; nStep < 6000; ++nStep)
        {
            const int nWhat = Pick(0, 9);
            if (nWhat < 4 || aLive.empty())
            {
                if (aLive.size() < 24)
                    aLive.push_back(std::make_unique<SLive>());
                SLive& live = *aLive[std::size_t(Pick(0, int(aLive.size()) - 1))];
                list.Add(live.signal.connect([&] { ++nFired; }));
                QM::Helpers::SweepWhenDoubled(map, nMapSweepAt, [](const auto& entry) { return !entry.second.connected(); });
                map.emplace(nNextKey++, live.signal.connect([&] { ++nFired; }));
                live.nConnected += 2;
                nMade += 2;
            }
            else if (nWhat < 8)
                aLive.erase(aLive.begin() + Pick(0, int(aLive.size()) - 1));
            else
            {
                SLive& live = *aLive[std::size_t(Pick(0, int(aLive.size()) - 1))];
                nFired = 0;
                live.signal();
                ASSERT_EQ(nFired, live.nConnected) << "step " << nStep;
            }
            std::size_t nLiveSlots = 0;
            for (const auto& p : aLive)
                nLiveSlots += std::size_t(p->nConnected) / 2;
            nMostLive = std::max(nMostLive, nLiveSlots);
            const std::size_t nBound = std::max(QM::Helpers::kFirstConnectionSweep, 2 * nMostLive) + 1;
            ASSERT_LE(list.Size(), nBound) << "step " << nStep;
            ASSERT_LE(map.size(), nBound) << "step " << nStep;
            ASSERT_GE(list.Size(), nLiveSlots) << "step " << nStep;
        }
        EXPECT_GT(nMade, 4000);
        // The signals that still live fire every slot of theirs; cleared, none fires.
        for (const auto& p : aLive)
        {
            nFired = 0;
            p->signal();
            EXPECT_EQ(nFired, p->nConnected);
        }
        list.Clear();
        map.clear();
        for (const auto& p : aLive)
        {
            nFired = 0;
            p->signal();
            EXPECT_EQ(nFired, 0);
        }
    }
}

} // namespace
