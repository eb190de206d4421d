// A dispatcher's consumer that rests between its statements hears, while at rest, only the kinds
// it reads there, and ends every pass with what it would have found hearing every kind it reads.

#include "Lib/pluginkit/RegionDispatcher.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace
{

using QM::SyntaxParser::ISynRegion;
using QM::SyntaxParser::SChangedRange;
using QM::SyntaxParser::SStateRegion;

// The kinds are only compared, never looked into: addresses of a table's entries stand in.
std::array<std::max_align_t, 8> g_aKindPlaces;
const ISynRegion* Kind(int n)
{
    return reinterpret_cast<const ISynRegion*>(&g_aKindPlaces[static_cast<std::size_t>(n)]);
}
enum : int
{
    Name,   // starts a statement
    Assign, // continues it
    Call,   // completes it
    Comma,  // a separator: ends a statement it breaks
    Other,  // read by none of them
    Kinds,
};

// A statement "Name Assign Call" recorded with the places of its three regions; any other kind
// it reads breaks it. The twin that never rests is the model the resting one is held to.
class CStatementConsumer : public QM::SyntaxParser::IStateRegionHandler
{
public:
    bool OnParseBegin(const SChangedRange&, std::shared_ptr<QM::SyntaxParser::IReader>) override
    {
        m_nState = 0;
        m_aFound.clear();
        return true;
    }
    void OnParseEnd() override {}
    void OnParseDone() override {}
    bool OnRegion(const SStateRegion& region) override
    {
        ++m_nCalls;
        const ISynRegion* pKind = region.m_pRegion;
        const int x = region.m_ptStart.x;
        switch (m_nState)
        {
        case 0:
            if (pKind == Kind(Name))
            {
                m_nStart = x;
                m_nState = 1;
            }
            break;
        case 1:
            m_nState = pKind == Kind(Assign) ? 2 : pKind == Kind(Name) ? (m_nStart = x, 1) : 0;
            break;
        case 2:
            if (pKind == Kind(Call))
                m_aFound.push_back(std::to_string(m_nStart) + ".." + std::to_string(x));
            m_nState = pKind == Kind(Name) ? (m_nStart = x, 1) : 0;
            break;
        }
        return false;
    }
    bool ReadsRegion(const ISynRegion* pKind) override { return pKind != Kind(Other); }
    std::wstring GetHandlerName() override { return L"CStatementConsumer"; }

    std::vector<std::string> m_aFound;
    int m_nCalls = 0;

protected:
    int m_nState = 0;
    int m_nStart = 0;
};

class CRestingStatementConsumer final : public CStatementConsumer, public QM::PluginKit::IRestingRegionConsumer
{
public:
    bool IsAtRest() const override { return m_nState == 0; }
    bool ReadsAtRest(const ISynRegion* pKind) override { return pKind == Kind(Name); }
};

class CTestDispatcher final : public QM::PluginKit::CRegionDispatcher
{
public:
    CTestDispatcher() : CRegionDispatcher(L"CTestDispatcher", "test consumer", nullptr, nullptr) {}
};

TEST(RegionDispatcher, ARestingConsumerFindsWhatItsTwinHearingEveryKindFindsInRandomPassesSeed215)
{
    CTestDispatcher dispatcher;
    CStatementConsumer model;
    CRestingStatementConsumer resting;
    CStatementConsumer after;
    // The resting consumer between two that never rest: the bits of each stay their own.
    ASSERT_TRUE(dispatcher.Add(&model));
    ASSERT_TRUE(dispatcher.Add(&resting));
    ASSERT_TRUE(dispatcher.Add(&after));
    std::mt19937 random(215);
    // Mostly kinds no statement waits for, as in a file's code.
    std::discrete_distribution<int> kinds({2, 1, 1, 1, 6});
    int nRegions = 0;
    for (int nPass = 0; nPass < 300; ++nPass)
    {
        SChangedRange full;
        full.m_nMode = SChangedRange::Full;
        ASSERT_TRUE(dispatcher.OnParseBegin(full, nullptr));
        const int nLength = static_cast<int>(random() % 60);
        for (int x = 0; x < nLength; ++x, ++nRegions)
        {
            SStateRegion region;
            region.m_ptStart = QM::Base::CTextPoint(x, 0);
            region.m_ptEnd = QM::Base::CTextPoint(x + 1, 0);
            region.m_pRegion = const_cast<ISynRegion*>(Kind(kinds(random)));
            EXPECT_FALSE(dispatcher.OnRegion(region));
        }
        dispatcher.OnParseEnd();
        dispatcher.OnParseDone();
        ASSERT_EQ(resting.m_aFound, model.m_aFound) << "pass " << nPass;
        ASSERT_EQ(after.m_aFound, model.m_aFound) << "pass " << nPass;
    }
    // The statements were there to find, and at rest the kinds it passes over did not reach it.
    EXPECT_GT(model.m_nCalls, 0);
    EXPECT_EQ(after.m_nCalls, model.m_nCalls);
    EXPECT_LT(resting.m_nCalls, model.m_nCalls * 2 / 3) << nRegions << " regions";
}

} // namespace
