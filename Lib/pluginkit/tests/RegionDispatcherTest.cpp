// A dispatcher's consumer that rests between its statements hears, while at rest, only the kinds
// it reads there, and ends every pass with what it would have found hearing every kind it reads.

#include "Lib/pluginkit/RegionDispatcher.h"

#include "Interface/Base/Exception.h"
#include "Lib/SynxBase/SynRegion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <random>
#include <set>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace
{

using QM::SyntaxParser::ISynRegion;
using QM::SyntaxParser::SChangedRange;
using QM::SyntaxParser::SStateRegion;

// Kinds made one after another, as a parser component makes its region set (the dispatcher finds
// a kind's place in its table from the kind's number). Kept up to the program's end: the tables
// kept for later dispatchers hold them.
std::vector<std::unique_ptr<QM::SyntaxParser::CSynRegion>> MakeKinds(std::size_t nCount)
{
    std::vector<std::unique_ptr<QM::SyntaxParser::CSynRegion>> aKinds;
    for (std::size_t n = 0; n < nCount; ++n)
        aKinds.push_back(std::make_unique<QM::SyntaxParser::CSynRegion>(L"Test:Kind " + std::to_wstring(n),
                                                                       QM::SDK::SPrefColor{}, nullptr, -1));
    return aKinds;
}
const std::vector<std::unique_ptr<QM::SyntaxParser::CSynRegion>> g_aKinds = MakeKinds(8);
const ISynRegion* Kind(int n)
{
    return g_aKinds[static_cast<std::size_t>(n)].get();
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
    // nStart: the kind that starts a statement.
    explicit CStatementConsumer(int nStart = Name) : m_pStart(Kind(nStart)) {}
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
            if (pKind == m_pStart)
            {
                m_nStart = x;
                m_nState = 1;
            }
            break;
        case 1:
            m_nState = pKind == Kind(Assign) ? 2 : pKind == m_pStart ? (m_nStart = x, 1) : 0;
            break;
        case 2:
            if (pKind == Kind(Call))
                m_aFound.push_back(std::to_string(m_nStart) + ".." + std::to_string(x));
            m_nState = pKind == m_pStart ? (m_nStart = x, 1) : 0;
            break;
        }
        return false;
    }
    bool ReadsRegion(const ISynRegion* pKind) override { return pKind != Kind(Other); }
    std::wstring GetHandlerName() override { return L"CStatementConsumer"; }

    std::vector<std::string> m_aFound;
    int m_nCalls = 0;

protected:
    const ISynRegion* const m_pStart;
    int m_nState = 0;
    int m_nStart = 0;
};

class CRestingStatementConsumer final : public CStatementConsumer, public QM::PluginKit::IRestingRegionConsumer
{
public:
    bool IsAtRest() const override { return m_nState == 0; }
    bool ReadsAtRest(const ISynRegion* pKind) override { return pKind == Kind(Name); }
};

// The same, naming the kinds it reads (or not), and counting the kinds it is asked about.
class CListingStatementConsumer final : public CStatementConsumer, public QM::PluginKit::IRestingRegionConsumer
{
public:
    explicit CListingStatementConsumer(bool bLists) : m_bLists(bLists) {}
    bool IsAtRest() const override { return m_nState == 0; }
    bool ReadsAtRest(const ISynRegion* pKind) override { return pKind == Kind(Name); }
    bool ReadsRegion(const ISynRegion* pKind) override
    {
        ++m_nAsked;
        return CStatementConsumer::ReadsRegion(pKind);
    }
    std::span<const ISynRegion* const> ListedKinds() const override
    {
        static const std::array<const ISynRegion*, 4> aKinds = {Kind(Name), Kind(Assign), Kind(Call), Kind(Comma)};
        return m_bLists ? std::span<const ISynRegion* const>(aKinds) : std::span<const ISynRegion* const>();
    }

    int m_nAsked = 0;

private:
    bool m_bLists;
};

class CTestDispatcher final : public QM::PluginKit::CRegionDispatcher
{
public:
    CTestDispatcher() : CRegionDispatcher(L"CTestDispatcher", "test consumer", nullptr, nullptr) {}
};

// A pass of up to 199 regions on one line, one a column, of the kinds drawn (Kinds: none).
std::vector<SStateRegion> RandomPass(std::mt19937& random, std::discrete_distribution<int>& kinds)
{
    std::vector<SStateRegion> aRegions;
    const int nLength = static_cast<int>(random() % 200);
    for (int x = 0; x < nLength; ++x)
    {
        SStateRegion region;
        region.m_ptStart = QM::Base::CTextPoint(x, 0);
        region.m_ptEnd = QM::Base::CTextPoint(x + 1, 0);
        const int nKind = kinds(random);
        region.m_pRegion = nKind == Kinds ? nullptr : const_cast<ISynRegion*>(Kind(nKind));
        aRegions.push_back(region);
    }
    return aRegions;
}

// The pass's regions one by one, or in runs of random lengths as a parse made once hands them.
void HandOver(QM::PluginKit::CRegionDispatcher& dispatcher, const std::vector<SStateRegion>& aRegions,
              bool bRuns, std::mt19937& random)
{
    for (std::size_t i = 0; i < aRegions.size();)
    {
        const std::size_t n = bRuns ? std::min<std::size_t>(aRegions.size() - i, 1 + random() % 40) : 1;
        if (bRuns)
            dispatcher.OnRegionRun(aRegions.data() + i, n);
        else
            EXPECT_FALSE(dispatcher.OnRegion(aRegions[i]));
        i += n;
    }
}

// The pass's regions through the dispatcher (begun already), in runs or one by one, and through
// each twin every region it reads: each consumer ends it with what its twin found (nFound: how
// many).
void EndBesideTwins(QM::PluginKit::CRegionDispatcher& dispatcher, const std::vector<CStatementConsumer*>& aConsumers,
                    const std::vector<CStatementConsumer*>& aTwins, const std::vector<SStateRegion>& aRegions,
                    bool bRuns, std::mt19937& random, int nPass, std::size_t& nFound)
{
    SChangedRange full;
    full.m_nMode = SChangedRange::Full;
    for (CStatementConsumer* pTwin : aTwins)
    {
        pTwin->OnParseBegin(full, nullptr);
        for (const SStateRegion& region : aRegions)
            if (pTwin->ReadsRegion(region.m_pRegion))
                pTwin->OnRegion(region);
    }
    HandOver(dispatcher, aRegions, bRuns, random);
    dispatcher.OnParseEnd();
    dispatcher.OnParseDone();
    for (std::size_t i = 0; i < aTwins.size(); ++i)
    {
        ASSERT_EQ(aConsumers[i]->m_aFound, aTwins[i]->m_aFound) << "consumer " << i << ", pass " << nPass;
        nFound += aTwins[i]->m_aFound.size();
    }
}

// A whole pass of random regions through the dispatcher, in runs on odd passes, beside the twins.
void PassBesideTwins(QM::PluginKit::CRegionDispatcher& dispatcher, const std::vector<CStatementConsumer*>& aConsumers,
                     const std::vector<CStatementConsumer*>& aTwins, std::mt19937& random,
                     std::discrete_distribution<int>& kinds, int nPass, std::size_t& nFound)
{
    SChangedRange full;
    full.m_nMode = SChangedRange::Full;
    ASSERT_TRUE(dispatcher.OnParseBegin(full, nullptr));
    const std::vector<SStateRegion> aRegions = RandomPass(random, kinds);
    EndBesideTwins(dispatcher, aConsumers, aTwins, aRegions, nPass % 2 == 1, random, nPass, nFound);
}

TEST(RegionDispatcher, ARestingConsumerFindsWhatItsTwinHearingEveryKindFindsInRandomPasses)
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

// Counts what it hears and raises at the region of its column: the library's error, a standard
// one, or something else.
class CRaisingConsumer final : public QM::SyntaxParser::IStateRegionHandler
{
public:
    enum ERaise
    {
        Library,
        Standard,
        Other,
    };
    CRaisingConsumer(int nRaiseAt, ERaise raise) : m_nRaiseAt(nRaiseAt), m_raise(raise) {}
    bool OnParseBegin(const SChangedRange&, std::shared_ptr<QM::SyntaxParser::IReader>) override
    {
        ++m_nBegins;
        return true;
    }
    void OnParseEnd() override { ++m_nEnds; }
    void OnParseDone() override { ++m_nDones; }
    bool OnRegion(const SStateRegion& region) override
    {
        ++m_nCalls;
        if (region.m_ptStart.x != m_nRaiseAt)
            return false;
        if (m_raise == Library)
            throw QM::Base::CWorkError(L"raised", __LINE__, __FILE__);
        if (m_raise == Standard)
            throw std::runtime_error("raised");
        throw 7;
    }
    bool ReadsRegion(const ISynRegion*) override { return true; }
    std::wstring GetHandlerName() override { return L"CRaisingConsumer"; }

    int m_nRaiseAt;
    ERaise m_raise;
    int m_nBegins = 0, m_nEnds = 0, m_nDones = 0, m_nCalls = 0;
};

// A consumer that raises the library's error or a standard one hears no more of that pass (its
// end neither) and the others hear all of it; it takes the next pass again. Anything else raised
// goes on up to the parser, as from a consumer of the parser's own.
TEST(RegionDispatcher, AConsumerThatRaisesHearsNoMoreOfThePassAndTheOthersHearAllOfIt)
{
    for (const CRaisingConsumer::ERaise raise : {CRaisingConsumer::Library, CRaisingConsumer::Standard})
    {
        CTestDispatcher dispatcher;
        CRaisingConsumer raising(3, raise);
        CStatementConsumer after;
        ASSERT_TRUE(dispatcher.Add(&raising));
        ASSERT_TRUE(dispatcher.Add(&after));
        for (int nPass = 1; nPass <= 2; ++nPass)
        {
            SChangedRange full;
            full.m_nMode = SChangedRange::Full;
            ASSERT_TRUE(dispatcher.OnParseBegin(full, nullptr));
            std::vector<SStateRegion> aRegions(10);
            for (int x = 0; x < 10; ++x)
            {
                SStateRegion& region = aRegions[static_cast<std::size_t>(x)];
                region.m_ptStart = QM::Base::CTextPoint(x, 0);
                region.m_ptEnd = QM::Base::CTextPoint(x + 1, 0);
                region.m_pRegion = const_cast<ISynRegion*>(Kind(Name));
            }
            // One by one, then in one run as a parse made once hands them over.
            if (nPass == 1)
                for (const SStateRegion& region : aRegions)
                    EXPECT_FALSE(dispatcher.OnRegion(region));
            else
                dispatcher.OnRegionRun(aRegions.data(), aRegions.size());
            dispatcher.OnParseEnd();
            dispatcher.OnParseDone();
            EXPECT_EQ(raising.m_nBegins, nPass) << raise;
            EXPECT_EQ(raising.m_nCalls, 4 * nPass) << raise;
            EXPECT_EQ(raising.m_nEnds, 0) << raise;
            EXPECT_EQ(raising.m_nDones, 0) << raise;
            EXPECT_EQ(after.m_nCalls, 10 * nPass) << raise;
        }
    }

    CTestDispatcher dispatcher;
    CRaisingConsumer raising(0, CRaisingConsumer::Other);
    ASSERT_TRUE(dispatcher.Add(&raising));
    SChangedRange full;
    full.m_nMode = SChangedRange::Full;
    ASSERT_TRUE(dispatcher.OnParseBegin(full, nullptr));
    SStateRegion region;
    region.m_ptEnd = QM::Base::CTextPoint(1, 0);
    region.m_pRegion = const_cast<ISynRegion*>(Kind(Name));
    EXPECT_THROW(dispatcher.OnRegion(region), int);
}

namespace
{

// A statement consumer that rests, names its kinds and its rest word, and raises at its first call
// at or past a column (-1: never); it may keep the last region it passes over (and never look at
// it), as a block parser does.
class CRestingRaiser final : public CStatementConsumer, public QM::PluginKit::IRestingRegionConsumer
{
public:
    bool OnParseBegin(const SChangedRange& range, std::shared_ptr<QM::SyntaxParser::IReader> pReader) override
    {
        m_bRaised = false;
        m_nCallsAfter = 0;
        return CStatementConsumer::OnParseBegin(range, pReader);
    }
    bool OnRegion(const SStateRegion& region) override
    {
        if (m_bRaised)
            ++m_nCallsAfter;
        if (m_nRaiseFrom >= 0 && region.m_ptStart.x >= m_nRaiseFrom && !m_bRaised)
        {
            m_bRaised = true;
            // (In a state that is not at rest: the dispatcher must not go on hearing it as busy.)
            m_nState = 2;
            throw std::runtime_error("raised");
        }
        return CStatementConsumer::OnRegion(region);
    }
    bool IsAtRest() const override { return m_nState == 0; }
    bool ReadsAtRest(const ISynRegion* pKind) override { return pKind == Kind(Name); }
    std::span<const ISynRegion* const> ListedKinds() const override
    {
        static const std::array<const ISynRegion*, 4> aKinds = {Kind(Name), Kind(Assign), Kind(Call), Kind(Comma)};
        return aKinds;
    }
    const int* RestWord() const override { return &m_nState; }
    std::span<const std::int8_t> RestStatesOfWord() const override { return QM::PluginKit::kRestAtZero; }
    SStateRegion* PassedOver() override { return m_bKeepsPassed ? &m_passed : nullptr; }

    int m_nRaiseFrom = -1;
    bool m_bRaised = false;
    int m_nCallsAfter = 0;
    bool m_bKeepsPassed = false;

private:
    SStateRegion m_passed;
};

} // namespace

// In runs of regions passed over while all rest, a consumer that raises hears no more of the pass
// whatever state it raised in, and the one beside it finds what its twin finds; the next pass
// hears both again. Also where the raiser keeps what it passes over (the runs are heard as a
// template's are).
TEST(RegionDispatcher, AConsumerRaisingInARunOfRestingConsumersHearsNoMoreOfIt)
{
    for (const bool bKeepsPassed : {false, true})
    {
        SCOPED_TRACE(bKeepsPassed ? "keeping what it passes over" : "keeping nothing");
        std::mt19937 random(215);
        std::discrete_distribution<int> kinds({4, 3, 2, 1, 6, 1});
        CTestDispatcher dispatcher;
        CRestingRaiser raiser;
        raiser.m_bKeepsPassed = bKeepsPassed;
        CListingStatementConsumer beside(true);
        CStatementConsumer twin, raiserTwin;
        ASSERT_TRUE(dispatcher.Add(&raiser));
        ASSERT_TRUE(dispatcher.Add(&beside));
        std::size_t nRaised = 0, nFound = 0;
        for (int nPass = 0; nPass < 60; ++nPass)
        {
            raiser.m_nRaiseFrom = nPass % 3 == 2 ? -1 : static_cast<int>(random() % 150);
            SChangedRange full;
            full.m_nMode = SChangedRange::Full;
            ASSERT_TRUE(dispatcher.OnParseBegin(full, nullptr));
            const std::vector<SStateRegion> aRegions = RandomPass(random, kinds);
            // The raiser finds what its twin finds before the column (what it passes over at rest
            // from there up to the region it raises at moves neither of them).
            twin.OnParseBegin(full, nullptr);
            raiserTwin.OnParseBegin(full, nullptr);
            for (const SStateRegion& region : aRegions)
            {
                if (twin.ReadsRegion(region.m_pRegion))
                    twin.OnRegion(region);
                if (raiserTwin.ReadsRegion(region.m_pRegion) &&
                    (raiser.m_nRaiseFrom < 0 || region.m_ptStart.x < raiser.m_nRaiseFrom))
                    raiserTwin.OnRegion(region);
            }
            HandOver(dispatcher, aRegions, true, random);
            dispatcher.OnParseEnd();
            dispatcher.OnParseDone();
            ASSERT_EQ(beside.m_aFound, twin.m_aFound) << "pass " << nPass;
            ASSERT_EQ(raiser.m_aFound, raiserTwin.m_aFound) << "pass " << nPass;
            ASSERT_EQ(raiser.m_nCallsAfter, 0) << "pass " << nPass;
            nRaised += raiser.m_bRaised ? 1 : 0;
            nFound += twin.m_aFound.size();
        }
        EXPECT_GT(nRaised, 20u);
        EXPECT_GT(nFound, 40u);
    }
}

// Consumers that name the kinds they read are never asked about a kind, and runs of regions
// (as a parse made once hands them over, split anywhere) reach them as single regions do: each
// pass ends with what a twin hearing every region one by one finds. Regions without a kind are
// among them (the consumers read those, but not at rest).
TEST(RegionDispatcher, ListedKindsAndRunsOfRegionsFindWhatTheTwinsFindRegionByRegion)
{
    struct SCase
    {
        bool bListed;
        bool bRuns;
    };
    for (const SCase c : {SCase{false, false}, SCase{false, true}, SCase{true, false}, SCase{true, true}})
    {
        SCOPED_TRACE(testing::Message() << (c.bListed ? "listed" : "asked") << (c.bRuns ? ", runs" : ", one by one"));
        CTestDispatcher dispatcher;
        CListingStatementConsumer first(c.bListed), second(c.bListed);
        CStatementConsumer firstTwin, secondTwin;
        ASSERT_TRUE(dispatcher.Add(&first));
        ASSERT_TRUE(dispatcher.Add(&second));
        std::mt19937 random(215);
        std::discrete_distribution<int> kinds({2, 1, 1, 1, 6, 1});
        std::vector<SStateRegion> aRegions;
        std::size_t nFound = 0;
        for (int nPass = 0; nPass < 300; ++nPass)
        {
            SChangedRange full;
            full.m_nMode = SChangedRange::Full;
            ASSERT_TRUE(dispatcher.OnParseBegin(full, nullptr));
            for (CStatementConsumer* pTwin : {&firstTwin, &secondTwin})
                pTwin->OnParseBegin(full, nullptr);
            aRegions = RandomPass(random, kinds);
            for (const SStateRegion& region : aRegions)
                for (CStatementConsumer* pTwin : {&firstTwin, &secondTwin})
                    if (pTwin->ReadsRegion(region.m_pRegion))
                        pTwin->OnRegion(region);
            HandOver(dispatcher, aRegions, c.bRuns, random);
            dispatcher.OnParseEnd();
            dispatcher.OnParseDone();
            ASSERT_EQ(first.m_aFound, firstTwin.m_aFound) << "pass " << nPass;
            ASSERT_EQ(second.m_aFound, secondTwin.m_aFound) << "pass " << nPass;
            nFound += firstTwin.m_aFound.size();
        }
        EXPECT_GT(nFound, 100u);
        EXPECT_LT(first.m_nCalls, firstTwin.m_nCalls);
        // What the lists are for: in listed mode a kind is asked of no consumer (regions
        // without a kind aside, asked once).
        if (c.bListed)
        {
            EXPECT_LE(first.m_nAsked + second.m_nAsked, 2);
        }
        else
        {
            EXPECT_GT(first.m_nAsked, 2);
        }
    }
}

// A consumer with two resting states, as a block parser has: between statements it waits for a
// Name and only notes how far the text has come (the end of every other region it reads there);
// inside a call's arguments (after "Name Call") it counts Commas until an Assign closes them.
// Heard one by one it is the model; resting, it is handed only Names between statements and
// Commas and Assigns in the arguments, and takes the end of what it passed over at its next call
// and at the pass's end.
class CArgumentsConsumer : public QM::SyntaxParser::IStateRegionHandler
{
public:
    bool OnParseBegin(const SChangedRange&, std::shared_ptr<QM::SyntaxParser::IReader>) override
    {
        m_nState = 0;
        m_nArguments = 0;
        m_nLastStart = m_nLastEnd = -1;
        m_pLastKind = nullptr;
        m_passed.m_pRegion = nullptr;
        m_aFound.clear();
        return true;
    }
    void OnParseEnd() override
    {
        TakePassed();
        m_aFound.push_back("end at " + std::to_string(m_nLastStart) + "-" + std::to_string(m_nLastEnd) + " of kind " +
                           std::to_string(reinterpret_cast<std::uintptr_t>(m_pLastKind)));
    }
    void OnParseDone() override {}
    bool OnRegion(const SStateRegion& region) override
    {
        ++m_nCalls;
        TakePassed();
        const ISynRegion* pKind = region.m_pRegion;
        switch (m_nState)
        {
        case 0:
            if (pKind == Kind(Name))
            {
                m_aFound.push_back("name at " + std::to_string(region.m_ptStart.x) + " after " +
                                   std::to_string(m_nLastStart) + "-" + std::to_string(m_nLastEnd) + " of kind " +
                                   std::to_string(reinterpret_cast<std::uintptr_t>(m_pLastKind)));
                m_nState = 1;
            }
            else
                Note(region);
            break;
        case 1:
            m_nState = pKind == Kind(Call) ? 2 : 0;
            m_nArguments = 0;
            break;
        case 2:
            if (pKind == Kind(Comma))
                ++m_nArguments;
            else if (pKind == Kind(Assign))
            {
                m_aFound.push_back(std::to_string(m_nArguments) + " commas to " +
                                   std::to_string(region.m_ptEnd.x));
                m_nState = 0;
            }
            break;
        }
        return false;
    }
    bool ReadsRegion(const ISynRegion* pKind) override { return pKind && pKind != Kind(Other); }
    std::wstring GetHandlerName() override { return L"CArgumentsConsumer"; }

    std::vector<std::string> m_aFound;
    int m_nCalls = 0;

protected:
    void TakePassed()
    {
        if (!m_passed.m_pRegion)
            return;
        // Between statements a region passed over tells how far the text has come; in the
        // arguments it changes nothing.
        if (m_nState == 0)
            Note(m_passed);
        m_passed.m_pRegion = nullptr;
    }

    // The last region between statements, whole (the dispatcher copies what was passed over).
    void Note(const SStateRegion& region)
    {
        m_nLastStart = region.m_ptStart.x;
        m_nLastEnd = region.m_ptEnd.x;
        m_pLastKind = region.m_pRegion;
    }

    int m_nState = 0;
    int m_nArguments = 0;
    int m_nLastStart = -1;
    int m_nLastEnd = -1;
    const ISynRegion* m_pLastKind = nullptr;
    SStateRegion m_passed;
};

class CRestingArgumentsConsumer final : public CArgumentsConsumer,
                                        public QM::PluginKit::IRestingRegionConsumer
{
public:
    // bOnlyBetween: what it passes over is kept only between statements (the only place it
    // uses it), as the block parser's is.
    CRestingArgumentsConsumer(bool bWord, bool bOnlyBetween) : m_bWord(bWord), m_bOnlyBetween(bOnlyBetween) {}
    bool IsAtRest() const override { return RestState() >= 0; }
    bool ReadsAtRest(const ISynRegion* pKind) override { return ReadsInRestState(pKind, 0); }
    int RestStates() const override { return 2; }
    int RestState() const override { return m_nState == 0 ? 0 : m_nState == 2 ? 1 : -1; }
    bool ReadsInRestState(const ISynRegion* pKind, int nState) override
    {
        return nState == 0 ? pKind == Kind(Name) : pKind == Kind(Comma) || pKind == Kind(Assign);
    }
    SStateRegion* PassedOver() override { return &m_passed; }
    bool KeepsPassedInRestState(int nState) const override { return !m_bOnlyBetween || nState == 0; }
    const int* RestWord() const override { return m_bWord ? &m_nState : nullptr; }
    std::span<const std::int8_t> RestStatesOfWord() const override
    {
        static constexpr std::int8_t kStates[] = {0, -1, 1};
        return kStates;
    }

private:
    bool m_bWord;
    bool m_bOnlyBetween;
};

// Consumers resting in several states and keeping the last region they pass over (the second
// only between statements), beside one resting in one state and one that never rests, end every
// pass as their twins hearing every region one by one; their rest told by their word or asked,
// regions one by one or in runs.
TEST(RegionDispatcher, ConsumersRestingInSeveralStatesFindWhatTheirTwinsFindHearingEveryRegion)
{
    struct SCase
    {
        bool bWord;
        bool bRuns;
        // Without the second resting consumer: one alone keeps the ends of what it passes over.
        bool bOnePasser;
    };
    for (const SCase c : {SCase{false, false, false}, SCase{true, false, false}, SCase{false, true, false},
                          SCase{true, true, false}, SCase{false, false, true}, SCase{true, true, true}})
    {
        SCOPED_TRACE(testing::Message() << (c.bWord ? "word" : "asked") << (c.bRuns ? ", runs" : ", one by one")
                                        << (c.bOnePasser ? ", one passer" : ""));
        CTestDispatcher dispatcher;
        CRestingArgumentsConsumer first(c.bWord, false), second(!c.bWord, true);
        CRestingStatementConsumer statements;
        CStatementConsumer plain;
        CArgumentsConsumer firstTwin, secondTwin;
        CStatementConsumer statementsTwin, plainTwin;
        ASSERT_TRUE(dispatcher.Add(&first));
        ASSERT_TRUE(dispatcher.Add(&statements));
        if (!c.bOnePasser)
        {
            ASSERT_TRUE(dispatcher.Add(&second));
        }
        ASSERT_TRUE(dispatcher.Add(&plain));
        std::vector<std::pair<QM::SyntaxParser::IStateRegionHandler*, QM::SyntaxParser::IStateRegionHandler*>>
            aPairs = {{&first, &firstTwin}, {&statements, &statementsTwin}, {&plain, &plainTwin}};
        if (!c.bOnePasser)
            aPairs.emplace_back(&second, &secondTwin);
        std::mt19937 random(215);
        std::discrete_distribution<int> kinds({2, 1, 2, 2, 5, 1});
        std::vector<SStateRegion> aRegions;
        for (int nPass = 0; nPass < 300; ++nPass)
        {
            SChangedRange full;
            full.m_nMode = SChangedRange::Full;
            ASSERT_TRUE(dispatcher.OnParseBegin(full, nullptr));
            for (const auto& pair : aPairs)
                pair.second->OnParseBegin(full, nullptr);
            aRegions = RandomPass(random, kinds);
            for (const SStateRegion& region : aRegions)
                for (const auto& pair : aPairs)
                    if (pair.second->ReadsRegion(region.m_pRegion))
                        pair.second->OnRegion(region);
            HandOver(dispatcher, aRegions, c.bRuns, random);
            dispatcher.OnParseEnd();
            dispatcher.OnParseDone();
            for (const auto& pair : aPairs)
                pair.second->OnParseEnd();
            ASSERT_EQ(first.m_aFound, firstTwin.m_aFound) << "pass " << nPass;
            ASSERT_EQ(second.m_aFound, secondTwin.m_aFound) << "pass " << nPass;
            ASSERT_EQ(statements.m_aFound, statementsTwin.m_aFound) << "pass " << nPass;
            ASSERT_EQ(plain.m_aFound, plainTwin.m_aFound) << "pass " << nPass;
        }
        EXPECT_GT(firstTwin.m_aFound.size(), 3u);
        // Most regions it reads reached it only as an end to take.
        EXPECT_LT(first.m_nCalls, firstTwin.m_nCalls / 2);
        EXPECT_EQ(plain.m_nCalls, plainTwin.m_nCalls);
    }
}

// The same statements started by a kind of its own, listing that kind first and then the others
// it reads (regions without a kind aside).
class CStartListingConsumer final : public CStatementConsumer, public QM::PluginKit::IRestingRegionConsumer
{
public:
    explicit CStartListingConsumer(int nStart) : CStatementConsumer(nStart)
    {
        std::size_t n = 0;
        m_aKinds[n++] = Kind(nStart);
        for (const int nKind : {Name, Assign, Call, Comma})
            if (nKind != nStart)
                m_aKinds[n++] = Kind(nKind);
    }
    bool IsAtRest() const override { return m_nState == 0; }
    bool ReadsAtRest(const ISynRegion* pKind) override
    {
        ++m_nAsked;
        return pKind == m_pStart;
    }
    bool ReadsRegion(const ISynRegion* pKind) override
    {
        ++m_nAsked;
        return CStatementConsumer::ReadsRegion(pKind);
    }
    std::span<const ISynRegion* const> ListedKinds() const override { return m_aKinds; }
    const int* RestWord() const override { return &m_nState; }
    std::span<const std::int8_t> RestStatesOfWord() const override { return QM::PluginKit::kRestAtZero; }

    int m_nAsked = 0;

private:
    std::array<const ISynRegion*, 4> m_aKinds{};
};

// A project's run makes a dispatcher for each file with the same consumers: the table of the
// kinds they read is made for the first and serves the others, and only those. Dispatchers one
// after the other, with consumers of one type that differ in the kind starting their statements
// and in their order, each end every pass as twins hearing every region; one made again with an
// earlier set of consumers asks none of them about a kind.
TEST(RegionDispatcher, OnlyConsumersOfTheSameTypesListingTheSameKindsShareTheirTable)
{
    const std::vector<std::vector<int>> aSets = {{Name, Call}, {Call, Name}, {Name, Name}, {Assign}, {Name, Call}};
    std::mt19937 random(215);
    std::discrete_distribution<int> kinds({2, 1, 2, 1, 5, 1});
    for (std::size_t nSet = 0; nSet < aSets.size(); ++nSet)
    {
        SCOPED_TRACE(testing::Message() << "set " << nSet);
        CTestDispatcher dispatcher;
        std::vector<std::unique_ptr<CStartListingConsumer>> aConsumers;
        std::vector<std::unique_ptr<CStatementConsumer>> aTwins;
        for (const int nStart : aSets[nSet])
        {
            aConsumers.push_back(std::make_unique<CStartListingConsumer>(nStart));
            aTwins.push_back(std::make_unique<CStatementConsumer>(nStart));
            ASSERT_TRUE(dispatcher.Add(aConsumers.back().get()));
        }
        std::vector<CStatementConsumer*> aHeard, aModels;
        for (std::size_t i = 0; i < aTwins.size(); ++i)
        {
            aHeard.push_back(aConsumers[i].get());
            aModels.push_back(aTwins[i].get());
        }
        std::size_t nFound = 0;
        for (int nPass = 0; nPass < 100; ++nPass)
        {
            PassBesideTwins(dispatcher, aHeard, aModels, random, kinds, nPass, nFound);
            ASSERT_FALSE(HasFatalFailure());
        }
        EXPECT_GT(nFound, 20u);
        if (nSet == aSets.size() - 1)
        {
            for (const auto& pConsumer : aConsumers)
                EXPECT_EQ(pConsumer->m_nAsked, 0);
        }
    }
}

// The workers of a project's run, each making dispatchers for its files with consumers of one of
// a few sets in an order of its own: whichever worker found or made the table of a set first,
// every dispatcher's consumers end each pass as their twins hearing every region do.
// Four workers, each parsing nFiles files one after another as a project's run does: file(nWorker,
// nFile, random, nFound) parses one (false: it failed). Every worker stops at the first failure of
// any; what they found in all.
template <class F> std::size_t OnFourWorkers(int nFiles, unsigned nSeed, F file)
{
    std::atomic<std::size_t> nFoundAll{0};
    std::atomic<int> nFailed{0};
    std::vector<std::thread> aWorkers;
    for (unsigned nWorker = 0; nWorker < 4; ++nWorker)
        aWorkers.emplace_back(
            [&, nWorker]
            {
                std::mt19937 random(nSeed + nWorker);
                std::size_t nFound = 0;
                for (int nFile = 0; nFile < nFiles && nFailed == 0; ++nFile)
                    if (!file(nWorker, nFile, random, nFound))
                    {
                        ADD_FAILURE() << "worker " << nWorker << ", file " << nFile;
                        ++nFailed;
                        return;
                    }
                nFoundAll += nFound;
            });
    for (std::thread& worker : aWorkers)
        worker.join();
    EXPECT_EQ(nFailed, 0);
    return nFoundAll;
}

TEST(RegionDispatcher, WorkersMakingDispatchersForTheSameSetsEachHearTheirOwnKinds)
{
    const std::vector<std::vector<int>> aSets = {{Call, Name}, {Name, Call}, {Assign}, {Name, Name}, {Call}};
    const std::size_t nFoundAll = OnFourWorkers(
        60, 215,
        [&](unsigned, int, std::mt19937& random, std::size_t& nFound)
        {
            std::discrete_distribution<int> kinds({2, 1, 2, 1, 5, 1});
            const std::vector<int>& aSet = aSets[random() % aSets.size()];
            CTestDispatcher dispatcher;
            std::vector<std::unique_ptr<CStartListingConsumer>> aConsumers;
            std::vector<std::unique_ptr<CStatementConsumer>> aTwins;
            std::vector<CStatementConsumer*> aHeard, aModels;
            for (const int nStart : aSet)
            {
                aConsumers.push_back(std::make_unique<CStartListingConsumer>(nStart));
                aTwins.push_back(std::make_unique<CStatementConsumer>(nStart));
                dispatcher.Add(aConsumers.back().get());
                aHeard.push_back(aConsumers.back().get());
                aModels.push_back(aTwins.back().get());
            }
            for (int nPass = 0; nPass < 4; ++nPass)
            {
                PassBesideTwins(dispatcher, aHeard, aModels, random, kinds, nPass, nFound);
                if (testing::Test::HasFailure())
                    return false;
            }
            return true;
        });
    EXPECT_GT(nFoundAll, 200u);
}

// Consumers of a type answering about kinds by their type and a region set (AnswersOver), each
// resting at zero until its statement's start; what it was asked about is noted.
template <int nStart> class CAnsweringConsumer final : public CStatementConsumer, public QM::PluginKit::IRestingRegionConsumer
{
public:
    explicit CAnsweringConsumer(const std::vector<ISynRegion*>& aSet) : CStatementConsumer(nStart), m_aSet(aSet) {}
    bool IsAtRest() const override { return m_nState == 0; }
    bool ReadsAtRest(const ISynRegion* pKind) override { return pKind == m_pStart; }
    bool ReadsRegion(const ISynRegion* pKind) override
    {
        m_asked.insert(pKind);
        return CStatementConsumer::ReadsRegion(pKind);
    }
    const int* RestWord() const override { return &m_nState; }
    std::span<const std::int8_t> RestStatesOfWord() const override { return QM::PluginKit::kRestAtZero; }
    std::span<ISynRegion* const> AnswersOver() const override { return m_aSet; }

    std::set<const ISynRegion*> m_asked;

private:
    const std::vector<ISynRegion*>& m_aSet;
};

// Dispatchers one after another, as a project's run makes one for each file, with consumers of
// two types answering over one region set: the first is asked about the kinds its passes meet, a
// later one only about kinds no earlier one met, and consumers over another set are asked anew.
// Each ends every pass as twins hearing every region do (the answers kept are the bits of their
// own consumers).
TEST(RegionDispatcher, AnswersOverOneRegionSetAreKeptForTheNextDispatchers)
{
    // Each set lists the kinds and a place of its own for this run of the test, so that a run
    // repeated in one process starts afresh.
    static const std::vector<std::unique_ptr<QM::SyntaxParser::CSynRegion>> s_aPlaces = MakeKinds(64);
    static std::size_t s_nRun = 0;
    const auto SetOf = [](std::size_t nPlace)
    {
        std::vector<ISynRegion*> aSet;
        for (int n = 0; n < Kinds; ++n)
            aSet.push_back(const_cast<ISynRegion*>(Kind(n)));
        aSet.push_back(s_aPlaces[nPlace % s_aPlaces.size()].get());
        return aSet;
    };
    const std::vector<ISynRegion*> aSetA = SetOf(2 * s_nRun), aSetB = SetOf(2 * s_nRun + 1);
    ++s_nRun;
    struct SCase
    {
        const std::vector<ISynRegion*>* pSet;
        // The weights of Name, Assign, Call, Comma and Other in its passes.
        std::vector<double> aWeights;
        std::set<int> expectAsked;
    };
    const SCase aCases[] = {
        {&aSetA, {2, 1, 0, 0, 5}, {Name, Assign, Other}},
        {&aSetA, {2, 1, 2, 1, 5}, {Call, Comma}},
        {&aSetB, {2, 1, 2, 1, 5}, {Name, Assign, Call, Comma, Other}},
    };
    std::mt19937 random(215);
    for (std::size_t nCase = 0; nCase < std::size(aCases); ++nCase)
    {
        SCOPED_TRACE(testing::Message() << "dispatcher " << nCase);
        const SCase& c = aCases[nCase];
        CTestDispatcher dispatcher;
        CAnsweringConsumer<Name> atName(*c.pSet);
        CAnsweringConsumer<Call> atCall(*c.pSet);
        CStatementConsumer twinAtName(Name), twinAtCall(Call);
        ASSERT_TRUE(dispatcher.Add(&atName));
        ASSERT_TRUE(dispatcher.Add(&atCall));
        std::discrete_distribution<int> kinds(c.aWeights.begin(), c.aWeights.end());
        std::size_t nFound = 0;
        for (int nPass = 0; nPass < 60; ++nPass)
        {
            PassBesideTwins(dispatcher, {&atName, &atCall}, {&twinAtName, &twinAtCall}, random, kinds, nPass, nFound);
            ASSERT_FALSE(HasFatalFailure());
        }
        if (nCase > 0)
        {
            EXPECT_GT(nFound, 10u);
        }
        std::set<const ISynRegion*> expected;
        for (const int nKind : c.expectAsked)
            expected.insert(Kind(nKind));
        EXPECT_EQ(atName.m_asked, expected);
        EXPECT_EQ(atCall.m_asked, expected);
    }
}

// Region sets for the tests of kept answers: each run of a test makes its own, kept up to the
// program's end as a parser component's are (the answers kept hold their kinds), so that a run
// repeated in one process starts afresh.
std::vector<ISynRegion*> FreshAnswerSet(std::size_t nOwnKinds, std::vector<const ISynRegion*>* pOwn = nullptr)
{
    static std::vector<std::vector<std::unique_ptr<QM::SyntaxParser::CSynRegion>>> s_aMade;
    s_aMade.push_back(MakeKinds(nOwnKinds));
    std::vector<ISynRegion*> aSet;
    for (int n = 0; n < Kinds; ++n)
        aSet.push_back(const_cast<ISynRegion*>(Kind(n)));
    for (const auto& pKind : s_aMade.back())
    {
        aSet.push_back(pKind.get());
        if (pOwn)
            pOwn->push_back(pKind.get());
    }
    return aSet;
}

// Regions of the kinds given, one a column (null: a region without a kind).
std::vector<SStateRegion> PassOfKinds(const std::vector<const ISynRegion*>& aKinds)
{
    std::vector<SStateRegion> aRegions;
    for (const ISynRegion* pKind : aKinds)
    {
        SStateRegion region;
        region.m_ptStart = QM::Base::CTextPoint(static_cast<int>(aRegions.size()), 0);
        region.m_ptEnd = QM::Base::CTextPoint(static_cast<int>(aRegions.size()) + 1, 0);
        region.m_pRegion = const_cast<ISynRegion*>(pKind);
        aRegions.push_back(region);
    }
    return aRegions;
}

// Dispatchers whose passes overlap, as the workers of a project's run parse files side by side:
// what each learnt is kept together for the later ones (one that began before another kept its
// answers adds its own to them), and a dispatcher reading the kept answers while another learns
// a kind they lack is still asked about it (the answers it reads never change under it). Each
// ends every pass as twins hearing every region do.
TEST(RegionDispatcher, AnswersLearntSideBySideAreKeptTogetherAndNeverChangeUnderAReader)
{
    struct SDispatcher
    {
        explicit SDispatcher(const std::vector<ISynRegion*>& aSet) : atName(aSet), atCall(aSet)
        {
            EXPECT_TRUE(dispatcher.Add(&atName));
            EXPECT_TRUE(dispatcher.Add(&atCall));
        }
        void Begin()
        {
            SChangedRange full;
            full.m_nMode = SChangedRange::Full;
            ASSERT_TRUE(dispatcher.OnParseBegin(full, nullptr));
        }
        // Its pass over the kinds; what its consumers were asked about in it.
        std::set<const ISynRegion*> End(const std::vector<const ISynRegion*>& aKinds, bool bRuns)
        {
            atName.m_asked.clear();
            atCall.m_asked.clear();
            std::mt19937 random(185);
            std::size_t nFound = 0;
            EndBesideTwins(dispatcher, {&atName, &atCall}, {&twinAtName, &twinAtCall}, PassOfKinds(aKinds), bRuns,
                           random, 0, nFound);
            EXPECT_EQ(atName.m_asked, atCall.m_asked);
            return atName.m_asked;
        }
        CTestDispatcher dispatcher;
        CAnsweringConsumer<Name> atName;
        CAnsweringConsumer<Call> atCall;
        CStatementConsumer twinAtName{Name}, twinAtCall{Call};
    };
    using TKinds = std::set<const ISynRegion*>;
    const ISynRegion* const pName = Kind(Name);
    const ISynRegion* const pAssign = Kind(Assign);
    const ISynRegion* const pCall = Kind(Call);
    const ISynRegion* const pComma = Kind(Comma);
    const ISynRegion* const pOther = Kind(Other);
    for (const bool bRuns : {false, true})
    {
        SCOPED_TRACE(bRuns ? "in runs" : "one by one");
        std::vector<const ISynRegion*> aOwn;
        const std::vector<ISynRegion*> aSet = FreshAnswerSet(1, &aOwn);
        const ISynRegion* const pNew = aOwn[0];
        // Two begin before either has kept anything; each learns kinds of its own.
        SDispatcher first(aSet), second(aSet);
        first.Begin();
        second.Begin();
        EXPECT_EQ(first.End({pName, pAssign, pCall, pName, pAssign}, bRuns), (TKinds{pName, pAssign, pCall}));
        EXPECT_EQ(second.End({pComma, pOther, pComma, pName}, bRuns), (TKinds{pComma, pOther, pName}));
        // A later one is asked about none of them.
        SDispatcher third(aSet);
        third.Begin();
        EXPECT_EQ(third.End({pName, pAssign, pCall, pComma, pOther, pName, pAssign, pCall}, bRuns), TKinds{});
        // Two read the kept answers; one learns a kind and a region without a kind, the other is
        // asked about both after that, and a later one about neither.
        SDispatcher reader(aSet), learner(aSet);
        reader.Begin();
        learner.Begin();
        EXPECT_EQ(learner.End({pName, pNew, nullptr, pAssign, pCall, pNew}, bRuns), (TKinds{pNew, nullptr}));
        EXPECT_EQ(reader.End({pNew, pName, nullptr, pAssign, pCall, pComma}, bRuns), (TKinds{pNew, nullptr}));
        SDispatcher last(aSet);
        last.Begin();
        EXPECT_EQ(last.End({nullptr, pName, pAssign, pNew, pCall}, bRuns), TKinds{});
        // A second pass asks nothing either (each keeps what it was told).
        reader.Begin();
        EXPECT_EQ(reader.End({pNew, nullptr, pOther}, bRuns), TKinds{});
    }
}

// The workers of a project's run, each making dispatchers for its files with consumers answering
// over one region set of a few dozen kinds, met in an order of each worker's own: kinds are learnt
// and kept while other workers read the answers kept before (a thread checker sees any write to
// answers being read), and every dispatcher's consumers end each pass as their twins do.
TEST(RegionDispatcher, WorkersLearningAndReadingKeptAnswersEachHearTheirOwnKinds)
{
    std::vector<const ISynRegion*> aOwn;
    const std::vector<ISynRegion*> aSet = FreshAnswerSet(40, &aOwn);
    const std::size_t nFoundAll = OnFourWorkers(
        50, 185,
        [&](unsigned, int nFile, std::mt19937& random, std::size_t& nFound)
        {
            std::discrete_distribution<int> kinds({3, 2, 2, 1, 4, 1});
            CTestDispatcher dispatcher;
            CAnsweringConsumer<Name> atName(aSet);
            CAnsweringConsumer<Call> atCall(aSet);
            CStatementConsumer twinAtName(Name), twinAtCall(Call);
            dispatcher.Add(&atName);
            dispatcher.Add(&atCall);
            for (int nPass = 0; nPass < 3; ++nPass)
            {
                // The set's own kinds come in as the files go on, each worker's at its own pace:
                // kinds are learnt in every part of the run.
                const std::size_t nMet = 1 + (aOwn.size() - 1) * static_cast<std::size_t>(nFile) / 49;
                std::vector<const ISynRegion*> aKinds;
                const std::size_t nLength = random() % 120;
                for (std::size_t n = 0; n < nLength; ++n)
                {
                    const int nKind = kinds(random);
                    if (random() % 8 == 0)
                        aKinds.push_back(aOwn[random() % nMet]);
                    else
                        aKinds.push_back(nKind == Kinds ? nullptr : Kind(nKind));
                }
                SChangedRange full;
                full.m_nMode = SChangedRange::Full;
                if (!dispatcher.OnParseBegin(full, nullptr))
                    return false;
                EndBesideTwins(dispatcher, {&atName, &atCall}, {&twinAtName, &twinAtCall}, PassOfKinds(aKinds),
                               nPass % 2 == 1, random, nPass, nFound);
                if (testing::Test::HasFailure())
                    return false;
            }
            return true;
        });
    EXPECT_GT(nFoundAll, 100u);
    // Everything was learnt and kept by the end: a dispatcher after them is asked about nothing.
    CTestDispatcher after;
    CAnsweringConsumer<Name> atName(aSet);
    CAnsweringConsumer<Call> atCall(aSet);
    after.Add(&atName);
    after.Add(&atCall);
    SChangedRange full;
    full.m_nMode = SChangedRange::Full;
    ASSERT_TRUE(after.OnParseBegin(full, nullptr));
    std::vector<const ISynRegion*> aAll(aOwn);
    for (int n = 0; n < Kinds; ++n)
        aAll.push_back(Kind(n));
    const std::vector<SStateRegion> aRegions = PassOfKinds(aAll);
    after.OnRegionRun(aRegions.data(), aRegions.size());
    after.OnParseEnd();
    after.OnParseDone();
    EXPECT_EQ(atName.m_asked, std::set<const ISynRegion*>{});
}

// A consumer that never rests and notes the column of every region it hears, for kinds told by
// the type made of it.
class CColumnsConsumer : public QM::SyntaxParser::IStateRegionHandler, public QM::PluginKit::IRestingRegionConsumer
{
public:
    bool OnParseBegin(const SChangedRange&, std::shared_ptr<QM::SyntaxParser::IReader>) override
    {
        m_aHeard.clear();
        return true;
    }
    void OnParseEnd() override {}
    void OnParseDone() override {}
    bool OnRegion(const SStateRegion& region) override
    {
        m_aHeard.push_back(region.m_ptStart.x);
        return false;
    }
    bool IsAtRest() const override { return false; }
    bool ReadsAtRest(const ISynRegion*) override { return false; }

    std::vector<int> m_aHeard;
};

// Answering over a region set (AnswersOver), it reads the set's kinds at even places among its
// first nFirst and at odd places after them; it notes what it is asked about.
class CAlternateKindConsumer final : public CColumnsConsumer
{
public:
    CAlternateKindConsumer(const std::vector<ISynRegion*>& aSet, std::size_t nFirst) : m_aSet(aSet), m_nFirst(nFirst) {}
    bool ReadsRegion(const ISynRegion* pKind) override
    {
        m_asked.insert(pKind);
        const auto it = std::find(m_aSet.begin(), m_aSet.end(), pKind);
        if (it == m_aSet.end())
            return false;
        const auto nPlace = static_cast<std::size_t>(it - m_aSet.begin());
        return nPlace % 2 == (nPlace < m_nFirst ? 0u : 1u);
    }
    std::wstring GetHandlerName() override { return L"CAlternateKindConsumer"; }
    std::span<ISynRegion* const> AnswersOver() const override { return m_aSet; }

    std::set<const ISynRegion*> m_asked;

private:
    const std::vector<ISynRegion*>& m_aSet;
    const std::size_t m_nFirst;
};

// Kinds whose numbers differ by a multiple of the table's size share a first slot (1,024 apart:
// in a table of any size up to that). Two dispatchers begun side by side each learn one of two
// such groups (each kind in the first slot of its own table); the
// second keeps its answers beside the first's, where a look for each of its kinds ends, and a
// kind of one group and the kind of the other sharing its slot are read differently: a later
// dispatcher, asked about none of them, hears exactly the regions of the kinds read, in runs and
// one by one.
TEST(RegionDispatcher, KindsSharingAFirstSlotLearntSideBySideKeepTheirOwnAnswers)
{
    static std::vector<std::vector<std::unique_ptr<QM::SyntaxParser::CSynRegion>>> s_aMade;
    std::mt19937 random(185);
    for (const bool bRuns : {false, true})
    {
        SCOPED_TRACE(bRuns ? "in runs" : "one by one");
        constexpr std::size_t kFirst = 30, kSecond = 22, kApart = 1024;
        s_aMade.push_back(MakeKinds(kApart + kSecond));
        const auto& aMade = s_aMade.back();
        ASSERT_EQ(aMade[kApart]->KindNumber() - aMade[0]->KindNumber(), kApart) << "kinds made one after another";
        std::vector<ISynRegion*> aSet;
        std::vector<const ISynRegion*> aFirst, aSecond;
        for (std::size_t n = 0; n < kFirst; ++n)
        {
            aSet.push_back(aMade[n].get());
            aFirst.push_back(aMade[n].get());
        }
        for (std::size_t n = kApart; n < kApart + kSecond; ++n)
        {
            aSet.push_back(aMade[n].get());
            aSecond.push_back(aMade[n].get());
        }
        CAlternateKindConsumer model(aSet, kFirst);
        // A pass over the kinds in a random order, each several times, through the dispatcher
        // (begun already): its consumer hears what the model reads.
        const auto End = [&](CTestDispatcher& dispatcher, CAlternateKindConsumer& consumer,
                             const std::vector<const ISynRegion*>& aKinds)
        {
            std::vector<const ISynRegion*> aPass;
            for (int nTimes = 0; nTimes < 3; ++nTimes)
                aPass.insert(aPass.end(), aKinds.begin(), aKinds.end());
            std::shuffle(aPass.begin(), aPass.end(), random);
            const std::vector<SStateRegion> aRegions = PassOfKinds(aPass);
            std::vector<int> expected;
            for (const SStateRegion& region : aRegions)
                if (model.ReadsRegion(region.m_pRegion))
                    expected.push_back(region.m_ptStart.x);
            HandOver(dispatcher, aRegions, bRuns, random);
            dispatcher.OnParseEnd();
            dispatcher.OnParseDone();
            EXPECT_EQ(consumer.m_aHeard, expected);
            EXPECT_GT(expected.size(), aKinds.size());
        };
        SChangedRange full;
        full.m_nMode = SChangedRange::Full;
        CTestDispatcher first, second;
        CAlternateKindConsumer atFirst(aSet, kFirst), atSecond(aSet, kFirst);
        ASSERT_TRUE(first.Add(&atFirst));
        ASSERT_TRUE(second.Add(&atSecond));
        ASSERT_TRUE(first.OnParseBegin(full, nullptr));
        ASSERT_TRUE(second.OnParseBegin(full, nullptr));
        End(first, atFirst, aFirst);
        End(second, atSecond, aSecond);
        EXPECT_EQ(atSecond.m_asked.size(), kSecond);
        std::vector<const ISynRegion*> aAll(aFirst);
        aAll.insert(aAll.end(), aSecond.begin(), aSecond.end());
        CTestDispatcher later;
        CAlternateKindConsumer atLater(aSet, kFirst);
        ASSERT_TRUE(later.Add(&atLater));
        ASSERT_TRUE(later.OnParseBegin(full, nullptr));
        End(later, atLater, aAll);
        EXPECT_EQ(atLater.m_asked, std::set<const ISynRegion*>{});
    }
}

// More kinds than the table has room for (a region set of a few hundred kinds): those whose
// numbers differ by the table's size share a first slot, and past the room a kind is asked at
// each of its regions. Whether a consumer lists
// its kinds (past a quarter of the room they are asked one by one after all) or not, each hears
// exactly the regions of the kinds it reads, in their order.
const std::vector<std::unique_ptr<QM::SyntaxParser::CSynRegion>> g_aManyKinds = MakeKinds(300);
class CEveryThirdKindConsumer final : public CColumnsConsumer
{
public:
    explicit CEveryThirdKindConsumer(bool bLists) : m_bLists(bLists)
    {
        for (std::size_t n = 0; n < g_aManyKinds.size(); n += 3)
            m_aRead.push_back(g_aManyKinds[n].get());
    }
    bool ReadsRegion(const ISynRegion* pKind) override
    {
        return std::find(m_aRead.begin(), m_aRead.end(), pKind) != m_aRead.end();
    }
    std::wstring GetHandlerName() override { return L"CEveryThirdKindConsumer"; }
    std::span<const ISynRegion* const> ListedKinds() const override
    {
        return m_bLists ? std::span<const ISynRegion* const>(m_aRead) : std::span<const ISynRegion* const>();
    }

private:
    bool m_bLists;
    std::vector<const ISynRegion*> m_aRead;
};

TEST(RegionDispatcher, EachConsumerHearsTheRegionsOfItsKindsAmongMoreKindsThanTheTableHolds)
{
    std::mt19937 random(215);
    for (const bool bLists : {false, true})
    {
        SCOPED_TRACE(bLists ? "listing its kinds" : "asked kind by kind");
        CTestDispatcher dispatcher;
        CEveryThirdKindConsumer consumer(bLists);
        ASSERT_TRUE(dispatcher.Add(&consumer));
        for (int nPass = 0; nPass < 6; ++nPass)
        {
            std::vector<SStateRegion> aRegions(3000);
            std::vector<int> expected;
            for (int x = 0; x < static_cast<int>(aRegions.size()); ++x)
            {
                SStateRegion& region = aRegions[static_cast<std::size_t>(x)];
                region.m_ptStart = QM::Base::CTextPoint(x, 0);
                region.m_ptEnd = QM::Base::CTextPoint(x + 1, 0);
                const std::size_t nKind = random() % g_aManyKinds.size();
                region.m_pRegion = g_aManyKinds[nKind].get();
                if (nKind % 3 == 0)
                    expected.push_back(x);
            }
            SChangedRange full;
            full.m_nMode = SChangedRange::Full;
            ASSERT_TRUE(dispatcher.OnParseBegin(full, nullptr));
            HandOver(dispatcher, aRegions, nPass % 2 == 1, random);
            dispatcher.OnParseEnd();
            dispatcher.OnParseDone();
            ASSERT_EQ(consumer.m_aHeard, expected) << "pass " << nPass;
        }
    }
}

// A statement "Name Assign Call" whose Name region ends with "o" in the pass's line (a Name ending
// otherwise starts none and breaks one under way), recorded with the last region it passed over
// at rest before it. The twin hears every region it reads; the resting one reads only Name at rest,
// names it as read there by its last character, and may keep the last region passed over.
class CEndingStatementConsumer : public QM::SyntaxParser::IStateRegionHandler
{
public:
    explicit CEndingStatementConsumer(const std::wstring& sLine) : m_sLine(sLine) {}
    bool OnParseBegin(const SChangedRange&, std::shared_ptr<QM::SyntaxParser::IReader>) override
    {
        m_nState = 0;
        m_nLast = -1;
        m_passed.m_pRegion = nullptr;
        m_aFound.clear();
        return true;
    }
    void OnParseEnd() override {}
    void OnParseDone() override {}
    bool OnRegion(const SStateRegion& region) override
    {
        if (m_passed.m_pRegion)
        {
            m_nLast = m_passed.m_ptStart.x;
            m_passed.m_pRegion = nullptr;
        }
        const ISynRegion* pKind = region.m_pRegion;
        const int x = region.m_ptStart.x;
        const bool bStart = pKind == Kind(Name) && m_sLine[static_cast<std::size_t>(x)] == L'o';
        if (m_nState == 0 && pKind == Kind(Name) && !bStart)
            ++m_nLetGoCalls;
        switch (m_nState)
        {
        case 0:
            if (bStart)
            {
                m_nStart = x;
                m_nState = 1;
            }
            else if (pKind != Kind(Name))
                m_nLast = x;
            break;
        case 1:
            m_nState = pKind == Kind(Assign) ? 2 : bStart ? (m_nStart = x, 1) : 0;
            break;
        case 2:
            if (pKind == Kind(Call))
                m_aFound.push_back(std::to_string(m_nStart) + ".." + std::to_string(x) +
                                   (m_bWithLast ? " after " + std::to_string(m_nLast) : std::string()));
            m_nState = bStart ? (m_nStart = x, 1) : 0;
            break;
        }
        return false;
    }
    bool ReadsRegion(const ISynRegion* pKind) override
    {
        return pKind == Kind(Name) || pKind == Kind(Assign) || pKind == Kind(Call) || pKind == Kind(Comma);
    }
    std::wstring GetHandlerName() override { return L"CEndingStatementConsumer"; }

    std::vector<std::string> m_aFound;
    int m_nLetGoCalls = 0;
    bool m_bWithLast = true;

protected:
    const std::wstring& m_sLine;
    int m_nState = 0;
    int m_nStart = 0;
    int m_nLast = -1;
    SStateRegion m_passed;
};

class CRestingEndingConsumer final : public CEndingStatementConsumer, public QM::PluginKit::IRestingRegionConsumer
{
public:
    CRestingEndingConsumer(const std::wstring& sLine, bool bKeepsPassed, bool bLines)
        : CEndingStatementConsumer(sLine), m_bKeepsPassed(bKeepsPassed), m_aLines{sLine}, m_bLines(bLines)
    {
    }
    bool IsAtRest() const override { return m_nState == 0; }
    bool ReadsAtRest(const ISynRegion* pKind) override { return pKind == Kind(Name); }
    SStateRegion* PassedOver() override { return m_bKeepsPassed ? &m_passed : nullptr; }
    SEndingWith ReadAtRestEndingWith() const override { return {Kind(Name), L'o', m_bLines ? &m_aLines : nullptr}; }

private:
    const bool m_bKeepsPassed;
    const std::vector<std::wstring_view> m_aLines;
    const bool m_bLines;
};

// A consumer that reads a kind at rest only where its region ends with one character is called
// there for no other region of it, in single regions and in runs, keeping or not the region it
// passed over; busy, it hears every one (a Name ending otherwise breaks its statement). It finds
// what its twin hearing every region finds, the last region passed over before each statement
// included. Where the pass's lines are not given, it is called for all of them and finds the same.
TEST(RegionDispatcher, AKindReadAtRestByItsLastCharacterReachesTheConsumerThereOnlyWhenItEndsSo)
{
    struct SCase
    {
        bool bKeepsPassed;
        bool bLines;
    };
    for (const SCase& c : {SCase{true, true}, SCase{false, true}, SCase{true, false}})
    {
        std::mt19937 random(185);
        std::wstring sLine(200, L'x');
        CTestDispatcher dispatcher;
        CRestingEndingConsumer resting(sLine, c.bKeepsPassed, c.bLines);
        CEndingStatementConsumer twin(sLine);
        resting.m_bWithLast = twin.m_bWithLast = c.bKeepsPassed;
        ASSERT_TRUE(dispatcher.Add(&resting));
        // Names and the kinds passed over at rest, with others none reads.
        std::discrete_distribution<int> kinds({4, 2, 2, 1, 3});
        std::size_t nFound = 0;
        for (int nPass = 0; nPass < 300; ++nPass)
        {
            for (wchar_t& ch : sLine)
                ch = random() % 3 == 0 ? L'o' : L'x';
            SChangedRange full;
            full.m_nMode = SChangedRange::Full;
            ASSERT_TRUE(dispatcher.OnParseBegin(full, nullptr));
            const std::vector<SStateRegion> aRegions = RandomPass(random, kinds);
            twin.OnParseBegin(full, nullptr);
            for (const SStateRegion& region : aRegions)
                if (twin.ReadsRegion(region.m_pRegion))
                    twin.OnRegion(region);
            HandOver(dispatcher, aRegions, nPass % 2 == 1, random);
            dispatcher.OnParseEnd();
            dispatcher.OnParseDone();
            ASSERT_EQ(resting.m_aFound, twin.m_aFound) << "pass " << nPass << (c.bKeepsPassed ? ", keeping" : "")
                                                       << (c.bLines ? ", lines" : "");
            nFound += twin.m_aFound.size();
        }
        EXPECT_GT(nFound, 100u);
        EXPECT_GT(twin.m_nLetGoCalls, 1000);
        if (c.bLines)
            EXPECT_EQ(resting.m_nLetGoCalls, 0) << "called at rest for a Name ending otherwise";
        else
            EXPECT_EQ(resting.m_nLetGoCalls, twin.m_nLetGoCalls);
    }
}

} // namespace
