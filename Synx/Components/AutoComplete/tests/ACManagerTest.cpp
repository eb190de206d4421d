// The completion manager: which handlers a list query asks (priority order and the threshold
// of the first one in context), the trigger filter of typed characters, the order of the list
// and the duplicates it drops, and the handler list itself.
#include "Synx/Components/AutoComplete/ACManager.h"
#include "Synx/Components/AutoComplete/tests/ACTestItems.h"

#include "Interface/Base/Exception.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <utility>

using namespace ACTest;
using TNames = std::vector<std::wstring>;

namespace
{

struct SHandlerSpec
{
    const wchar_t* szName;
    int nPriority;
    bool bInContext;
    bool bOffers = true;
};

std::vector<std::shared_ptr<CRecordingHandler>> AddAll(CACManager& manager, const std::vector<SHandlerSpec>& aSpecs,
                                                       TNames* pLog)
{
    std::vector<std::shared_ptr<CRecordingHandler>> aHandlers;
    for (const SHandlerSpec& spec : aSpecs)
    {
        auto p = std::make_shared<CRecordingHandler>(spec.szName, spec.nPriority, spec.bInContext, pLog);
        p->m_bOffers = spec.bOffers;
        manager.AddHandler(p);
        aHandlers.push_back(p);
    }
    return aHandlers;
}

} // namespace

TEST(ACManager, TheFirstHandlerInContextSetsTheThresholdBelowWhichNoneIsAsked)
{
    struct SCase
    {
        const char* szWhat;
        std::vector<SHandlerSpec> aHandlers;
        TNames result;
        // The handlers asked whether they are in context, in order.
        TNames asked;
    };
    const SCase aCases[] = {
        {"the higher priority hides the lower", {{L"low", 0, true}, {L"high", 10, true}}, {L"high"}, {L"high"}},
        {"out of context it hides nothing", {{L"low", 0, true}, {L"high", 10, false}}, {L"low"}, {L"high", L"low"}},
        {"in context with nothing to offer it still hides",
         {{L"low", 0, true}, {L"high", 10, true, false}},
         {},
         {L"high"}},
        {"equal priorities merge and sort together", {{L"beta", 0, true}, {L"alpha", 0, true}}, {L"alpha", L"beta"},
         {L"beta", L"alpha"}},
        {"a negative priority is never asked", {{L"minus", -1, true}}, {}, {}},
        {"a middle priority hides the one below even after an idle higher one",
         {{L"zero", 0, true}, {L"ten", 10, false}, {L"five", 5, true}},
         {L"five"},
         {L"ten", L"five"}},
        {"no handler, no entry", {}, {}, {}},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.szWhat);
        for (int nQuery = 0; nQuery < 3; ++nQuery)
        {
            TNames aLog;
            CACManager manager;
            auto aHandlers = AddAll(manager, c.aHandlers, &aLog);
            for (auto& p : aHandlers)
                p->m_bAccepts = true;
            wchar_t ch = L'a';
            TACItems& aItems = nQuery == 0   ? manager.GetItems({3, 1})
                               : nQuery == 1 ? manager.GetItemsOnChar(ch, {3, 1})
                                             : manager.GetItemsAfterItem(Item(L"x"), {3, 1});
            EXPECT_EQ(Texts(aItems), c.result) << "query " << nQuery;
            TNames aContext;
            for (const std::wstring& s : aLog)
                if (s.ends_with(L" context"))
                    aContext.push_back(s.substr(0, s.size() - 8));
            EXPECT_EQ(aContext, c.asked) << "query " << nQuery;
        }
    }
}

TEST(ACManager, ATypedCharacterOutsideWordsAsksOnlyTheHandlersThatDeclareItATrigger)
{
    struct SCase
    {
        wchar_t ch;
        TNames result;
    };
    // Letters, digits and "_" need no trigger; "$", ">", "." and the placeholder character 1 do.
    const SCase aCases[] = {
        {L'a', {L"plain", L"triggered"}}, {L'7', {L"plain", L"triggered"}}, {L'_', {L"plain", L"triggered"}},
        {L'\u00e9', {L"plain", L"triggered"}}, {L'$', {L"triggered"}}, {L'>', {L"triggered"}},
        {L'.', {L"triggered"}}, {wchar_t(1), {L"triggered"}}, {L' ', {}}, {L'-', {}},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(int(c.ch));
        CACManager manager;
        manager.AddHandler(std::make_shared<CRecordingHandler>(L"plain", 0, true, nullptr));
        manager.AddHandler(std::make_shared<CRecordingHandler>(L"triggered", 0, true, nullptr,
                                                               std::wstring(L"$>.") + wchar_t(1)));
        wchar_t ch = c.ch;
        EXPECT_EQ(Texts(manager.GetItemsOnChar(ch, {1, 0})), c.result);
        EXPECT_EQ(manager.IsTriggerChar(ch), c.ch == L'$' || c.ch == L'>' || c.ch == L'.' || c.ch == 1);
    }
}

TEST(ACManager, TheQuestionsAskEveryHandlerWhateverItsPriority)
{
    TNames aLog;
    CACManager manager;
    EXPECT_EQ(manager.FindHandler(L"minus"), nullptr);
    wchar_t ch = L'$';
    EXPECT_FALSE(manager.IsTriggerChar(ch));
    EXPECT_FALSE(manager.AcceptsItem(Item(L"x")));

    auto pMinus = std::make_shared<CRecordingHandler>(L"minus", -1, true, &aLog, L"$");
    pMinus->m_bAccepts = true;
    manager.AddHandler(std::make_shared<CRecordingHandler>(L"ten", 10, true, &aLog));
    manager.AddHandler(pMinus);
    EXPECT_TRUE(manager.IsTriggerChar(ch));
    EXPECT_TRUE(manager.AcceptsItem(Item(L"x")));
    EXPECT_EQ(aLog, (TNames{L"ten trigger", L"minus trigger", L"ten accepts", L"minus accepts"}));
    EXPECT_EQ(manager.FindHandler(L"minus"), pMinus);
    // Names compare exactly.
    EXPECT_EQ(manager.FindHandler(L"Minus"), nullptr);
    // Asked for a list, the walk stops at the negative handler before anything is asked of it.
    aLog.clear();
    EXPECT_EQ(Texts(manager.GetItemsAfterItem(Item(L"x"), {0, 0})), TNames{});
    EXPECT_EQ(aLog, TNames{L"ten accepts"});
}

TEST(ACManager, EntriesSortByWeightThenOrdinalKeyAndARunOfEqualOnesLeavesItsLast)
{
    struct SCase
    {
        const char* szWhat;
        TACItems aIn;
        TNames out;
    };
    const SCase aCases[] = {
        {"weight first, then the key by code unit",
         {Item(L"alpha"), Item(L"Zeta"), Item(L"zz", 10), Item(L"a"), Item(L"ab")},
         {L"zz", L"Zeta", L"a", L"ab", L"alpha"}},
        {"three equal neighbours leave the last",
         {Item(L"x", 0, 1, L"1"), Item(L"x", 0, 1, L"2"), Item(L"x", 0, 1, L"3")},
         {L"x#3"}},
        {"an equal key of another identity stays",
         {Item(L"x", 0, 1, L"1"), Item(L"x", 0, 2, L"2"), Item(L"x", 0, 1, L"3")},
         {L"x#1", L"x#2", L"x#3"}},
        {"equal entries apart in the list are both kept", {Item(L"b", 0, 1, L"1"), Item(L"a"), Item(L"b", 10, 1, L"2")},
         {L"b#2", L"a", L"b#1"}},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.szWhat);
        TACItems aItems = c.aIn;
        CACManager::SortAndCompact(aItems);
        EXPECT_EQ(Texts(aItems), c.out);
    }
}

// The list is compacted in one pass; the result must be that of dropping, neighbour by
// neighbour, the earlier of two equal entries and comparing again at the same place.
TEST(ACManager, CompactingInOnePassMatchesDroppingOneDuplicateAtATime)
{
    // Keys that agree in their first eight characters or differ only after them, prefixes of one
    // another, and characters beyond U+FFFF next to those just below: the sort settles most
    // comparisons on the keys' first characters and must still give the order of the whole keys.
    const std::wstring aKeys[] = {
        L"", L"a", L"b", L"c", L"Z", L"ab", L"abcdefgh", L"abcdefghi", L"abcdefghj", L"abcdefgi",
        L"abcdefg", L"array_key_exists", L"array_key_first", L"\U00010000b", L"\U00010001a", L"\uFFFFa",
        L"\uFFFFb", L"\uFFFEz", L"a\U00010000", L"a\uFFFF\U00010000", L"abcdefgh\U00010000"};
    std::mt19937 random(65);
    for (int nRound = 0; nRound < 300; ++nRound)
    {
        const int nCount = int(random() % 60);
        // A third of the rounds on three keys, so runs of equal neighbours are common; a third
        // with every key behind one shared beginning, as in a list narrowed by typing.
        const bool bFew = nRound % 3 == 0;
        const std::wstring sShared = nRound % 3 == 2 ? L"array_" : L"";
        TACItems aIn;
        for (int i = 0; i < nCount; ++i)
            aIn.push_back(Item(sShared + aKeys[bFew ? 1 + random() % 3 : random() % std::size(aKeys)],
                               random() % 4 == 0 ? 10 : 0, int(random() % 2), std::to_wstring(i)));
        TACItems aModel = aIn;
        SortAndEraseOneByOne(aModel);
        TACItems aOut = aIn;
        CACManager::SortAndCompact(aOut);
        ASSERT_EQ(Texts(aOut), Texts(aModel)) << "round " << nRound;
    }
}

TEST(ACManager, HandlersKeepTheirOrderOfAdditionWithinAPriorityAndGoByIdentity)
{
    TNames aLog;
    CACManager manager;
    // Forty handlers of three priorities, added mixed: higher first, equal ones as added.
    std::vector<std::shared_ptr<IACHandler>> aExpected[3];
    for (int i = 0; i < 40; ++i)
    {
        const int nPriority = (i * 7) % 3 * 5;
        auto p = std::make_shared<CRecordingHandler>(std::to_wstring(i), nPriority, false, nullptr);
        manager.AddHandler(p);
        aExpected[2 - nPriority / 5].push_back(p);
    }
    std::vector<std::shared_ptr<IACHandler>> aOrder;
    for (const auto& a : aExpected)
        aOrder.insert(aOrder.end(), a.begin(), a.end());
    EXPECT_EQ(manager.GetHandlers(), aOrder);

    // One handler added twice is asked twice, and one removal takes both.
    CACManager twice;
    auto pTwice = std::make_shared<CRecordingHandler>(L"twice", 0, true, &aLog);
    auto pOther = std::make_shared<CRecordingHandler>(L"other", 0, true, &aLog);
    twice.AddHandler(pTwice);
    twice.AddHandler(pOther);
    twice.AddHandler(pTwice);
    twice.GetItems({0, 0});
    EXPECT_EQ(aLog, (TNames{L"twice context", L"twice items", L"other context", L"other items", L"twice context",
                            L"twice items"}));
    twice.RemoveHandler(pTwice);
    twice.RemoveHandler(std::make_shared<CRecordingHandler>(L"stranger", 0, true, nullptr));
    EXPECT_EQ(twice.GetHandlers(), (std::vector<std::shared_ptr<IACHandler>>{pOther}));
}

TEST(ACManager, OneResultListServesEveryQueryAndAFailingHandlerLeavesWhatWasCollected)
{
    CACManager manager;
    auto pFirst = std::make_shared<CRecordingHandler>(L"first", 0, true, nullptr);
    manager.AddHandler(pFirst);
    TACItems& aKept = manager.GetItems({0, 0});
    EXPECT_EQ(Texts(aKept), TNames{L"first"});
    pFirst->m_sName = L"second";
    manager.GetItems({0, 0});
    EXPECT_EQ(Texts(aKept), TNames{L"second"});

    class CThrowing : public CRecordingHandler
    {
    public:
        CThrowing() : CRecordingHandler(L"throwing", 0, true, nullptr) {}
        void CollectItems(TACItems&, int, int) override
        {
            throw QM::Base::CWorkError(L"Could not create AC Item", __LINE__, __FILE__);
        }
    };
    manager.AddHandler(std::make_shared<CThrowing>());
    EXPECT_THROW(manager.GetItems({0, 0}), QM::Base::CWorkError);
    EXPECT_EQ(Texts(aKept), TNames{L"second"});
}

// A handler that waits for a server runs the window's messages meanwhile, and the list a typed
// character opens may be asked for inside that wait: each query lists what its own handlers
// offered, neither the other's entries nor fewer.
TEST(ACManager, AListAskedForWhileAHandlerCollectsLeavesEachQueryItsOwnEntries)
{
    class CWaiting : public CRecordingHandler
    {
    public:
        CWaiting() : CRecordingHandler(L"waiting", 0, true, nullptr) {}
        void CollectItems(TACItems& aOut, int, int) override
        {
            aOut.push_back(Item(L"id"));
            if (m_fnWhileWaiting)
                std::exchange(m_fnWhileWaiting, {})();
            aOut.push_back(Item(L"total"));
        }
        void CollectItemsOnChar(TACItems& aOut, int, int, wchar_t) override { aOut.push_back(Item(L"SELECT")); }
        std::function<void()> m_fnWhileWaiting;
    };
    CACManager manager;
    auto pWaiting = std::make_shared<CWaiting>();
    manager.AddHandler(pWaiting);
    manager.AddHandler(std::make_shared<CRecordingHandler>(L"other", 0, true, nullptr));
    TNames aNested;
    pWaiting->m_fnWhileWaiting = [&]
    {
        wchar_t ch = L't';
        aNested = Texts(manager.GetItemsOnChar(ch, {3, 0}));
    };
    EXPECT_EQ(Texts(manager.GetItems({3, 0})), (TNames{L"id", L"other", L"total"}));
    EXPECT_EQ(aNested, (TNames{L"SELECT", L"other"}));
}
