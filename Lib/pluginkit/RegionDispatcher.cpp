#include "Lib/pluginkit/RegionDispatcher.h"

#include "Interface/Base/Exception.h"
#include "Interface/SyntaxParser/IParser.h"
#include "Interface/SyntaxParser/IReader.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Lib/SynxBase/RegionText.h"
#include "Logger/Logger.h"
#include "Win/CodePage.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>
#include <exception>
#include <typeinfo>

using QM::Base::CTextPoint;
using QM::SyntaxParser::IStateRegionHandler;
using QM::SyntaxParser::SChangedRange;
using QM::SyntaxParser::SStateRegion;

namespace QM::PluginKit
{

const CRegionDispatcher::SHeard CRegionDispatcher::s_nobody{};

namespace
{

// The table of a dispatcher before its first pass: nobody reads anything.
template <class TTable> TTable* EmptyTable()
{
    static TTable table = []
    {
        TTable t;
        t.bListed = true;
        t.bNoKindAsked = true;
        return t;
    }();
    return &table;
}

} // namespace

// What makes a consumer's answers about kinds those of another: its type, its listed kinds and
// how it rests.
struct CRegionDispatcher::SConsumerKey
{
    const std::type_info* pType = nullptr;
    std::vector<const QM::SyntaxParser::ISynRegion*> aKinds;
    int nStates = 0;
    bool bOneState = true;
    bool bPasses = false;
};

namespace
{

// The tables made for the sets of consumers met so far, each under the key of its set. A program
// meets a few such sets (a plug-in's consumers of a document); past a few dozen a table is no
// longer kept. Never freed: a dispatcher may hold one up to the program's end.
template <class TKey, class TTable> struct SKindTables
{
    std::mutex lock;
    std::vector<std::pair<std::vector<TKey>, std::unique_ptr<const TTable>>> aTables;
    static constexpr std::size_t kMax = 32;

    static SKindTables& Of()
    {
        static auto* pTables = new SKindTables;
        return *pTables;
    }
};

// The answers given to consumers that answer by their type and region set alone
// (IRestingRegionConsumer::AnswersOver), each under the key of its consumers and the set's regions
// as they were listed: a set freed and another made in its place (as a test process does) lists
// other regions, or the same ones in another order, and is asked anew. A program meets a few such
// sets; past a few dozen no more are kept. Never freed.
// An entry's table, once published, is only read, by any parse thread without the lock (each
// file of a project's run reads it instead of copying its two kilobytes): answers learnt later go
// into a new table published in its place. The tables it replaced stay, since a dispatcher may
// read one up to the program's end; each published holds more kinds than the one before, and a
// table fewer than its room, so an entry keeps at most that many.
template <class TKey, class TTable> struct SKeptAnswers
{
    struct SEntry
    {
        std::vector<TKey> aKey;
        std::vector<QM::SyntaxParser::ISynRegion*> aRegions;
        // The last published (never null in a listed entry); all of them, under the lock.
        std::atomic<const TTable*> pTable{nullptr};
        std::vector<std::unique_ptr<const TTable>> aTables;
    };
    std::mutex lock;
    // (Entries stay where they are: each thread keeps the places of those it found.)
    std::vector<std::unique_ptr<SEntry>> aEntries;
    static constexpr std::size_t kMax = 32;

    static SKeptAnswers& Of()
    {
        static auto* pAnswers = new SKeptAnswers;
        return *pAnswers;
    }
};

} // namespace

CRegionDispatcher::CRegionDispatcher(const wchar_t* szName, const char* szWho,
                                     const std::shared_ptr<QM::SyntaxParser::IParser>& pParser,
                                     std::shared_ptr<QM::SyntaxParser::IReader> pReader)
    : m_szName(szName), m_szWho(szWho), m_pParser(pParser), m_pReader(std::move(pReader)),
      m_pTable(EmptyTable<STable>())
{
    if (pParser)
        pParser->AddBackgroundConsumer(this);
}

CRegionDispatcher::~CRegionDispatcher()
{
    if (auto pParser = m_pParser.lock())
        pParser->RemoveBackgroundConsumer(this);
}

bool CRegionDispatcher::Add(IStateRegionHandler* pConsumer)
{
    std::lock_guard lock(m_lock);
    if (!pConsumer || std::find(m_aConsumers.begin(), m_aConsumers.end(), pConsumer) != m_aConsumers.end())
        return pConsumer != nullptr;
    if (m_aConsumers.size() >= kMaxConsumers)
    {
        QM::Log::CMessageWriter(__FILE__, __LINE__,
                                pConsumer->GetHandlerName() + L": too many " + Win::FromUtf8(m_szWho) +
                                    L"s in one document");
        return false;
    }
    m_aConsumers.push_back(pConsumer);
    return true;
}

void CRegionDispatcher::Remove(IStateRegionHandler* pConsumer)
{
    {
        std::lock_guard lock(m_lock);
        const auto it = std::find(m_aConsumers.begin(), m_aConsumers.end(), pConsumer);
        if (it == m_aConsumers.end())
            return;
        m_aConsumers.erase(it);
    }
    // A pass under way may still be calling it.
    if (auto pParser = m_pParser.lock())
        pParser->StopBackground();
    // The next pass starts from the list as it stands, and its kinds afresh.
    m_aPass.clear();
    m_aInfo.clear();
    m_taking = 0;
    m_cur = 0;
    m_busyBits = 0;
    m_bPasses = false;
    m_pTable = EmptyTable<STable>();
}

std::vector<IStateRegionHandler*> CRegionDispatcher::GetConsumers() const
{
    std::lock_guard lock(m_lock);
    return {m_aConsumers.begin(), m_aConsumers.end()};
}

CRegionDispatcher::STable& CRegionDispatcher::OwnTable()
{
    if (!m_pOwn)
        m_pOwn = std::make_unique<STable>();
    else
        *m_pOwn = STable{};
    m_pTable = m_pOwn.get();
    return *m_pOwn;
}

CRegionDispatcher::STable& CRegionDispatcher::Writable()
{
    if (m_pTable != m_pOwn.get())
    {
        // (The copy holds the kept kinds at their places: a look for one that ended at a free
        // slot of the kept table ends at the same one here.)
        if (!m_pOwn)
            m_pOwn = std::make_unique<STable>(*m_pTable);
        else
            *m_pOwn = *m_pTable;
        m_pTable = m_pOwn.get();
    }
    return *m_pOwn;
}

CRegionDispatcher::SHeard CRegionDispatcher::NoKind()
{
    // (A listed table has asked already.)
    if (!m_pTable->bNoKindAsked)
    {
        const SHeard heard = Ask(nullptr);
        STable& table = Writable();
        table.noKind = heard;
        table.bNoKindAsked = true;
    }
    return m_pTable->noKind;
}

[[gnu::always_inline]] inline void CRegionDispatcher::AddReader(SHeard& slot, std::size_t i,
                                                                const QM::SyntaxParser::ISynRegion* pKind)
{
    const SConsumer& c = m_aInfo[i];
    slot.hear |= c.aBits[0];
    if (c.bOneState && c.nStates == 1)
    {
        if (c.pResting->ReadsAtRest(pKind))
            slot.hear |= c.aBits[1];
        else
            slot.pass |= c.aBits[1] & c.passing;
        return;
    }
    for (int n = 0; n < c.nStates; ++n)
    {
        const TBits bit = c.aBits[static_cast<std::size_t>(n) + 1];
        if (c.bOneState ? c.pResting->ReadsAtRest(pKind) : c.pResting->ReadsInRestState(pKind, n))
            slot.hear |= bit;
        else
            slot.pass |= bit & c.passing;
    }
}

void CRegionDispatcher::ListKinds(STable& table)
{
    // (Kinds passed over by four comparisons would reach no consumer that keeps their ends or
    // rests in more than one state.)
    bool bPassOver = !m_bPasses;
    for (const SConsumer& c : m_aInfo)
        bPassOver = bPassOver && c.bOneState && c.nStates == 1;
    // The few kinds any of them reads at rest, when they are few.
    std::size_t nRest = 0;
    bool bFew = true;
    const auto NoteRestKind = [&](const QM::SyntaxParser::ISynRegion* pKind)
    {
        if (std::find(table.aRestKinds.begin(), table.aRestKinds.begin() + static_cast<std::ptrdiff_t>(nRest),
                      pKind) != table.aRestKinds.begin() + static_cast<std::ptrdiff_t>(nRest))
            return;
        if (nRest == kRestKinds)
            bFew = false;
        else
            table.aRestKinds[nRest++] = pKind;
    };
    const TBits restBits = ~m_busyBits;
    for (std::size_t i = 0; i < m_aPass.size(); ++i)
        for (const QM::SyntaxParser::ISynRegion* pKind : m_aInfo[i].pResting->ListedKinds())
        {
            if (!pKind)
                continue;
            std::size_t n = SlotOf(pKind);
            while (table.aKinds[n] && table.aKinds[n] != pKind)
                n = (n + 1) & (kSlots - 1);
            if (!table.aKinds[n])
            {
                // Past a quarter of the room the kinds are asked one by one after all.
                if (++table.nKinds > kSlots / 4)
                {
                    table = STable{};
                    return;
                }
                table.aKinds[n] = pKind;
                table.aHeard[n] = SHeard{};
            }
            SHeard& slot = table.aHeard[n];
            AddReader(slot, i, pKind);
            if (slot.hear & m_aInfo[i].all & restBits)
                NoteRestKind(pKind);
        }
    table.bListed = true;
    if (NoKind().hear & restBits)
        NoteRestKind(nullptr);
    if (!bFew || !bPassOver)
        return;
    table.nRestKinds = nRest;
    // The rest of the room holds a kind no region has.
    for (; nRest < kRestKinds; ++nRest)
        table.aRestKinds[nRest] = reinterpret_cast<const QM::SyntaxParser::ISynRegion*>(&s_nobody);
    table.bRestKinds = true;
}

bool CRegionDispatcher::IsKeyOfPass(const std::vector<SConsumerKey>& aKey) const
{
    if (aKey.size() != m_aPass.size())
        return false;
    for (std::size_t i = 0; i < aKey.size(); ++i)
    {
        const SConsumerKey& key = aKey[i];
        const SConsumer& c = m_aInfo[i];
        const std::span<const QM::SyntaxParser::ISynRegion* const> aKinds = c.pResting->ListedKinds();
        if (key.pType != &typeid(*m_aPass[i]) || key.nStates != c.nStates || key.bOneState != c.bOneState ||
            key.bPasses != (c.pPassed != nullptr) ||
            !std::equal(key.aKinds.begin(), key.aKinds.end(), aKinds.begin(), aKinds.end()))
            return false;
    }
    return true;
}

std::vector<CRegionDispatcher::SConsumerKey> CRegionDispatcher::KeyOfPass() const
{
    std::vector<SConsumerKey> aKey;
    for (std::size_t i = 0; i < m_aPass.size(); ++i)
    {
        const SConsumer& c = m_aInfo[i];
        const std::span<const QM::SyntaxParser::ISynRegion* const> aKinds = c.pResting->ListedKinds();
        aKey.push_back(SConsumerKey{&typeid(*m_aPass[i]), {aKinds.begin(), aKinds.end()}, c.nStates, c.bOneState,
                                    c.pPassed != nullptr});
    }
    return aKey;
}

void CRegionDispatcher::TakeKinds()
{
    bool bListing = !m_aPass.empty();
    for (const SConsumer& c : m_aInfo)
        bListing = bListing && c.pResting && !c.pResting->ListedKinds().empty();
    if (!bListing)
    {
        m_aAnswersOver = AnswersOfPass();
        TakeKeptAnswers();
        return;
    }
    m_aAnswersOver = {};
    using TTables = SKindTables<SConsumerKey, STable>;
    TTables& tables = TTables::Of();
    // Each thread keeps the tables it found or made, under a copy of their keys: a kept table is
    // never freed nor changed, and the workers of a project's run, each making a dispatcher for
    // thousands of files, would otherwise pass the list's lock and lines from core to core.
    thread_local std::vector<std::pair<std::vector<SConsumerKey>, const STable*>> t_aFound;
    for (const auto& [aKey, pTable] : t_aFound)
        if (IsKeyOfPass(aKey))
        {
            m_pTable = pTable;
            return;
        }
    {
        std::lock_guard lock(tables.lock);
        for (const auto& [aKey, pTable] : tables.aTables)
            if (IsKeyOfPass(aKey))
            {
                m_pTable = pTable.get();
                if (t_aFound.size() < TTables::kMax)
                    t_aFound.emplace_back(aKey, pTable.get());
                return;
            }
    }
    STable& table = OwnTable();
    ListKinds(table);
    if (!table.bListed)
        return;
    std::vector<SConsumerKey> aKey = KeyOfPass();
    std::lock_guard lock(tables.lock);
    if (tables.aTables.size() < TTables::kMax)
    {
        tables.aTables.emplace_back(aKey, std::make_unique<const STable>(table));
        if (t_aFound.size() < TTables::kMax)
            t_aFound.emplace_back(std::move(aKey), tables.aTables.back().second.get());
    }
}

std::span<QM::SyntaxParser::ISynRegion* const> CRegionDispatcher::AnswersOfPass() const
{
    std::span<QM::SyntaxParser::ISynRegion* const> aSet;
    for (std::size_t i = 0; i < m_aPass.size(); ++i)
    {
        const SConsumer& c = m_aInfo[i];
        if (!c.pResting)
            return {};
        const std::span<QM::SyntaxParser::ISynRegion* const> aOver = c.pResting->AnswersOver();
        // (All of them over the one list of the one set.)
        if (aOver.empty() || (i > 0 && (aOver.data() != aSet.data() || aOver.size() != aSet.size())))
            return {};
        aSet = aOver;
    }
    return aSet;
}

void CRegionDispatcher::TakeKeptAnswers()
{
    using TAnswers = SKeptAnswers<SConsumerKey, STable>;
    using SEntry = TAnswers::SEntry;
    const auto IsOfPass = [&](const SEntry& entry)
    {
        return std::equal(entry.aRegions.begin(), entry.aRegions.end(), m_aAnswersOver.begin(),
                          m_aAnswersOver.end()) &&
               IsKeyOfPass(entry.aKey);
    };
    // Each thread keeps the entries it found (never freed; only their tables change), as it keeps
    // the listed tables.
    thread_local std::vector<const SEntry*> t_aFound;
    const SEntry* pFound = nullptr;
    if (!m_aAnswersOver.empty())
    {
        for (const SEntry* pEntry : t_aFound)
            if (IsOfPass(*pEntry))
            {
                pFound = pEntry;
                break;
            }
        if (!pFound)
        {
            TAnswers& answers = TAnswers::Of();
            std::lock_guard lock(answers.lock);
            for (const std::unique_ptr<SEntry>& pEntry : answers.aEntries)
                if (IsOfPass(*pEntry))
                {
                    pFound = pEntry.get();
                    if (t_aFound.size() < TAnswers::kMax)
                        t_aFound.push_back(pFound);
                    break;
                }
        }
    }
    if (!pFound)
    {
        OwnTable();
        m_nKeptKinds = 0;
        return;
    }
    // (Published whole before its place was.)
    m_pTable = pFound->pTable.load(std::memory_order_acquire);
    m_nKeptKinds = m_pTable->nKinds;
}

void CRegionDispatcher::KeepAnswers()
{
    // Only its own table's, asked of every consumer of a whole pass (a consumer that dropped out
    // left its bits out of the kinds asked after), and only when it learnt kinds.
    if (m_aAnswersOver.empty() || !m_pOwn || m_pTable != m_pOwn.get() || m_pOwn->nKinds <= m_nKeptKinds)
        return;
    const TMask all = m_aPass.size() >= kMaxConsumers ? ~TMask(0) : (TMask(1) << m_aPass.size()) - 1;
    if (m_taking != all)
        return;
    using TAnswers = SKeptAnswers<SConsumerKey, STable>;
    TAnswers& answers = TAnswers::Of();
    const STable& own = *m_pOwn;
    std::lock_guard lock(answers.lock);
    m_nKeptKinds = own.nKinds;
    for (const std::unique_ptr<TAnswers::SEntry>& pEntry : answers.aEntries)
        if (std::equal(pEntry->aRegions.begin(), pEntry->aRegions.end(), m_aAnswersOver.begin(),
                       m_aAnswersOver.end()) &&
            IsKeyOfPass(pEntry->aKey))
        {
            // The kinds kept and those it learnt besides (other dispatchers may have learnt
            // others since it took the table): consumers of these types give each kind the same
            // bits, and a kind is put where a look for it ends.
            auto pTable = std::make_unique<STable>(*pEntry->pTable.load(std::memory_order_relaxed));
            bool bAdded = false;
            for (std::size_t nOwn = 0; nOwn < kSlots; ++nOwn)
            {
                const QM::SyntaxParser::ISynRegion* const pKind = own.aKinds[nOwn];
                if (!pKind)
                    continue;
                std::size_t n = SlotOf(pKind);
                while (pTable->aKinds[n] && pTable->aKinds[n] != pKind)
                    n = (n + 1) & (kSlots - 1);
                if (pTable->aKinds[n] || pTable->nKinds + 1 >= kSlots)
                    continue;
                pTable->aKinds[n] = pKind;
                pTable->aHeard[n] = own.aHeard[nOwn];
                ++pTable->nKinds;
                bAdded = true;
            }
            if (own.bNoKindAsked && !pTable->bNoKindAsked)
            {
                pTable->noKind = own.noKind;
                pTable->bNoKindAsked = true;
                bAdded = true;
            }
            if (!bAdded)
                return;
            pEntry->pTable.store(pTable.get(), std::memory_order_release);
            pEntry->aTables.push_back(std::move(pTable));
            return;
        }
    if (answers.aEntries.size() >= TAnswers::kMax)
        return;
    auto pEntry = std::make_unique<TAnswers::SEntry>();
    pEntry->aKey = KeyOfPass();
    pEntry->aRegions.assign(m_aAnswersOver.begin(), m_aAnswersOver.end());
    pEntry->aTables.push_back(std::make_unique<const STable>(own));
    pEntry->pTable.store(pEntry->aTables.back().get(), std::memory_order_release);
    answers.aEntries.push_back(std::move(pEntry));
}

CRegionDispatcher::SHeard CRegionDispatcher::Ask(const QM::SyntaxParser::ISynRegion* pKind)
{
    SHeard slot;
    for (std::size_t i = 0; i < m_aPass.size(); ++i)
        if (m_aPass[i]->ReadsRegion(pKind))
            AddReader(slot, i, pKind);
    return slot;
}

CRegionDispatcher::SHeard CRegionDispatcher::KindPastFirst(const QM::SyntaxParser::ISynRegion* pKind)
{
    const STable& table = *m_pTable;
    for (std::size_t n = SlotOf(pKind);; n = (n + 1) & (kSlots - 1))
    {
        if (table.aKinds[n] == pKind)
            return table.aHeard[n];
        if (!table.aKinds[n])
            return table.bListed ? SHeard{} : AskReaders(pKind, n);
    }
}

CRegionDispatcher::SHeard CRegionDispatcher::AskReaders(const QM::SyntaxParser::ISynRegion* pKind, std::size_t n)
{
    const SHeard heard = Ask(pKind);
    // A free slot is always left, so that a look for a kind not kept ends; past the room a
    // kind is asked at each of its regions. (A kept table read until now is copied first.)
    STable& table = Writable();
    if (table.nKinds + 1 < kSlots)
    {
        ++table.nKinds;
        table.aKinds[n] = pKind;
        table.aHeard[n] = heard;
    }
    return heard;
}

void CRegionDispatcher::TakeConsumers()
{
    m_aInfo.assign(m_aPass.size(), SConsumer{});
    m_busyBits = 0;
    m_bPasses = false;
    // Every consumer has its busy state's bit; resting states take what is left of the 32, in
    // order (beyond them a consumer's other states hear as its busy one).
    std::size_t nBit = 0;
    std::size_t nSpare = 32 - std::min<std::size_t>(m_aPass.size(), 32);
    const auto TakeBit = [&](std::size_t i)
    {
        m_aOwner[nBit] = &m_aInfo[i];
        return TBits(1) << nBit++;
    };
    for (std::size_t i = 0; i < m_aPass.size(); ++i)
    {
        SConsumer& c = m_aInfo[i];
        c.pConsumer = m_aPass[i];
        c.aBits[0] = TakeBit(i);
        m_busyBits |= c.aBits[0];
        // (Each of thousands of files of a project's run joins consumers of the same few types.)
        c.pResting = CrossCast<IRestingRegionConsumer>(m_aPass[i]);
        if (c.pResting)
        {
            const int nStates = std::clamp(c.pResting->RestStates(), 1, kRestStates);
            c.bOneState = c.pResting->RestStates() <= 1;
            c.nStates = std::min(nStates, static_cast<int>(nSpare));
            nSpare -= static_cast<std::size_t>(c.nStates);
            c.pPassed = c.pResting->PassedOver();
            for (int n = 0; n < c.nStates; ++n)
                c.aBits[static_cast<std::size_t>(n) + 1] = TakeBit(i);
            c.pRestWord = c.pResting->RestWord();
            c.aWordStates = c.pResting->RestStatesOfWord();
            // The state each value of a short word means, as NoteRest would reckon it.
            if (c.pRestWord && c.nStates > 0 && !c.aWordStates.empty() && c.aWordStates.size() <= SConsumer::kWordBits)
            {
                c.nWordBits = c.aWordStates.size();
                for (std::size_t nWord = 0; nWord < c.nWordBits; ++nWord)
                {
                    const int nState = c.aWordStates[nWord];
                    c.aWordBits[nWord] = c.aBits[nState >= 0 && nState < c.nStates ? static_cast<std::size_t>(nState) + 1 : 0];
                }
            }
            if (c.pPassed)
                for (int n = 0; n < c.nStates; ++n)
                    if (c.pResting->KeepsPassedInRestState(n))
                        c.passing |= c.aBits[static_cast<std::size_t>(n) + 1];
            if (c.passing == 0)
                c.pPassed = nullptr;
            m_bPasses = m_bPasses || c.pPassed;
        }
        for (const TBits bit : c.aBits)
            c.all |= bit;
    }
}

template <class F> void CRegionDispatcher::Guard(std::size_t nConsumer, F&& fn)
{
    try
    {
        fn(*m_aPass[nConsumer]);
    }
    catch (...)
    {
        Failed(nConsumer);
    }
}

void CRegionDispatcher::Failed(std::size_t nConsumer)
{
    IStateRegionHandler& consumer = *m_aPass[nConsumer];
    try
    {
        throw;
    }
    catch (const QM::Base::CException& e)
    {
        QM::Log::CMessageWriter(e.GetFile(), e.GetLine(), consumer.GetHandlerName() + L": " + e.GetMessage());
    }
    catch (const std::exception& e)
    {
        QM::Log::CExceptionWriter(__FILE__, __LINE__, std::string(m_szWho) + ": " + e.what());
    }
    Drop(nConsumer);
}

template <class F> void CRegionDispatcher::ForEachTaking(F&& fn)
{
    for (std::size_t i = 0; i < m_aPass.size(); ++i)
        if (m_taking & (TMask(1) << i))
        {
            Guard(i, [&](IStateRegionHandler& consumer) { fn(consumer, TMask(1) << i); });
            NoteRest(i);
        }
}

void CRegionDispatcher::Attach(std::shared_ptr<QM::SyntaxParser::IReader> pReader)
{
    for (IStateRegionHandler* pConsumer : GetConsumers())
        pConsumer->Attach(pReader);
}

bool CRegionDispatcher::MayAccept(const SChangedRange& range)
{
    const std::vector<IStateRegionHandler*> aConsumers = GetConsumers();
    return std::any_of(aConsumers.begin(), aConsumers.end(),
                       [&](IStateRegionHandler* pConsumer) { return pConsumer->MayAccept(range); });
}

bool CRegionDispatcher::OnParseBegin(const SChangedRange& range, std::shared_ptr<QM::SyntaxParser::IReader> pReader)
{
    {
        std::lock_guard lock(m_lock);
        if (m_aPass != m_aConsumers)
        {
            m_aPass = m_aConsumers;
            TakeConsumers();
            TakeKinds();
        }
    }
    m_taking = m_aPass.size() >= kMaxConsumers ? ~TMask(0) : (TMask(1) << m_aPass.size()) - 1;
    // Until a consumer that may rest has begun, it counts as busy; NoteRest tells after its begin.
    m_cur = m_busyBits;
    m_live = ~TBits(0);
    for (SConsumer& c : m_aInfo)
    {
        c.pLiveWord = c.nWordBits != 0 ? c.pRestWord : nullptr;
        c.others = ~c.all;
    }
    ForEachTaking(
        [&](IStateRegionHandler& consumer, TMask bit)
        {
            const auto i = static_cast<std::size_t>(std::countr_zero(bit));
            if (!consumer.OnParseBegin(range, pReader))
            {
                Drop(i);
                return;
            }
            // (Its lines are those of the pass now begun.)
            SConsumer& c = m_aInfo[i];
            const IRestingRegionConsumer::SEndingWith ending =
                c.pResting ? c.pResting->ReadAtRestEndingWith() : IRestingRegionConsumer::SEndingWith{};
            c.pEndKind = ending.pKind;
            c.chEnd = ending.ch;
            c.pEndLines = ending.pLines;
            c.endBits = ending.pKind && ending.pLines ? c.all & ~c.aBits[0] : 0;
        });
    return m_taking != 0;
}

[[gnu::always_inline]] inline CRegionDispatcher::TBits CRegionDispatcher::Hear(const STable& table,
                                                                               const SStateRegion& region, TBits cur)
{
    // The kind once for all of them; many regions are of a kind none of them reads.
    TBits heard = KindIn(table, region.m_pRegion).hear & cur;
    while (heard != 0)
    {
        const SConsumer& c = *m_aOwner[static_cast<unsigned>(std::countr_zero(heard))];
        heard &= heard - 1;
        if (LetsGo(c, region, cur))
            continue;
        // Guarded here rather than through Guard, which the compiler would not put in line.
        try
        {
            c.pConsumer->OnRegion(region);
        }
        catch (...)
        {
            // (Taking it off the pass changes the states' bits.)
            m_cur = cur;
            Failed(IndexOf(c));
            cur = m_cur;
        }
        cur = StateAfter(c, cur);
    }
    return cur;
}

bool CRegionDispatcher::EndsOtherwise(const SConsumer& c, const SStateRegion& region)
{
    wchar_t ch = 0;
    if (!(region.m_ptStart < region.m_ptEnd))
        ch = 0;
    else if (region.m_ptEnd.x < 1)
        // A region that ends at a line's start ends with the line's break.
        ch = L'\n';
    else if (!QM::SyntaxParser::CRegionText::CharInLines(*c.pEndLines, region.m_ptEnd, ch))
        return false;
    return ch != c.chEnd;
}

void CRegionDispatcher::TakePassed(SConsumer& c, const SStateRegion* pAt, TBits state)
{
    const STable& table = *m_pTable;
    for (const SStateRegion* pRegion = pAt; pRegion != c.pSince;)
    {
        --pRegion;
        if (KindIn(table, pRegion->m_pRegion).pass & state)
        {
            *c.pPassed = *pRegion;
            return;
        }
    }
}

void CRegionDispatcher::HearPassing(const SStateRegion* pFirst, const SStateRegion* pEnd)
{
    for (SConsumer& c : m_aInfo)
        c.pSince = pFirst;
    // (Only the consumers' calls change the states, and a kind first met the table's kinds: both
    // are kept at hand between calls. A kind asked may make the pass's table its own copy of a
    // kept one; the one at hand still finds at its first look what both hold, and a look past it
    // is made in the pass's table.)
    const STable& table = *m_pTable;
    TBits cur = m_cur;
    for (const SStateRegion* pRegion = pFirst; pRegion != pEnd; ++pRegion)
    {
        // (Nothing of a region passed over is kept here: most regions cost this look alone.)
        TBits heard = KindIn(table, pRegion->m_pRegion).hear & cur;
        if (heard == 0) [[likely]]
            continue;
        do
        {
            SConsumer& c = *m_aOwner[static_cast<unsigned>(std::countr_zero(heard))];
            heard &= heard - 1;
            // (Neither heard nor passed over: what it passed over before stays to be looked for.)
            if (LetsGo(c, *pRegion, cur))
                continue;
            // It stood in one state since it was last called (only its own calls move it): the
            // regions since are looked at back from here for one it passed over in that state,
            // nearly always the one just before. (Busy, it heard every kind it reads; in some
            // resting states it keeps nothing.)
            if (const TBits state = cur & c.passing; state != 0 && c.pSince != pRegion)
            {
                if (KindIn(table, pRegion[-1].m_pRegion).pass & state)
                    *c.pPassed = pRegion[-1];
                else
                    TakePassed(c, pRegion - 1, state);
            }
            try
            {
                c.pConsumer->OnRegion(*pRegion);
            }
            catch (...)
            {
                Failed(IndexOf(c));
            }
            NoteRest(c);
            c.pSince = pRegion + 1;
            cur = m_cur;
        } while (heard != 0);
    }
    // (The run's regions go with it: what was passed over since each one's last call is copied now.)
    for (SConsumer& c : m_aInfo)
        if (const TBits state = m_cur & c.passing; state != 0 && c.pSince != pEnd)
            TakePassed(c, pEnd, state);
}

bool CRegionDispatcher::OnRegion(const SStateRegion& region)
{
    // A run of one: the calls to the consumers stand in one place, in line with their guard.
    OnRegionRun(&region, 1);
    return false;
}

void CRegionDispatcher::OnRegionRun(const SStateRegion* pFirst, std::size_t nCount)
{
    const SStateRegion* const pEnd = pFirst + nCount;
    if (m_bPasses)
    {
        HearPassing(pFirst, pEnd);
        return;
    }
    if (!m_pTable->bRestKinds)
    {
        // (Only the consumers' calls change the states: kept at hand, as the table is in
        // HearPassing.)
        const STable& table = *m_pTable;
        TBits cur = m_cur;
        for (; pFirst != pEnd; ++pFirst)
            cur = Hear(table, *pFirst, cur);
        m_cur = cur;
        return;
    }
    if (m_pTable->nRestKinds <= 3)
        HearResting<3>(pFirst, pEnd);
    else
        HearResting<4>(pFirst, pEnd);
}

namespace
{

// The first region from pFirst of one of the kinds (pEnd: none). Out of line, so that the kinds
// stay in registers of its own: the loop that calls the consumers needs all of its caller's, and
// in it each region passed over cost half as much again, reading the kinds from the stack.
template <std::size_t N>
[[gnu::noinline]] const SStateRegion*
FirstOfKinds(const SStateRegion* pFirst, const SStateRegion* pEnd,
             const std::array<const QM::SyntaxParser::ISynRegion*, N> aKinds)
{
    for (; pFirst != pEnd; ++pFirst)
    {
        const QM::SyntaxParser::ISynRegion* const pKind = pFirst->m_pRegion;
        if (pKind == aKinds[0] || pKind == aKinds[1] || pKind == aKinds[2] ||
            (N > 3 && pKind == aKinds[N - 1]))
            break;
    }
    return pFirst;
}

} // namespace

template <std::size_t N>
void CRegionDispatcher::HearResting(const SStateRegion* pFirst, const SStateRegion* pEnd)
{
    // While every consumer rests, a region of a kind none reads at rest reaches none of them:
    // passed over by N comparisons, without a look in the table.
    std::array<const QM::SyntaxParser::ISynRegion*, N> aKinds;
    std::copy_n(m_pTable->aRestKinds.begin(), N, aKinds.begin());
    // (The states, the busy ones and the table kept at hand as in OnRegionRun.)
    const STable& table = *m_pTable;
    const TBits busy = m_busyBits;
    TBits cur = m_cur;
    while (pFirst != pEnd)
    {
        // Nothing is called there, so every consumer stays at rest.
        if ((cur & busy) == 0 && (pFirst = FirstOfKinds<N>(pFirst, pEnd, aKinds)) == pEnd)
            break;
        cur = Hear(table, *pFirst, cur);
        ++pFirst;
    }
    m_cur = cur;
}

void CRegionDispatcher::OnParseEnd()
{
    ForEachTaking([](IStateRegionHandler& consumer, TMask) { consumer.OnParseEnd(); });
}

void CRegionDispatcher::OnParseDone()
{
    ForEachTaking([](IStateRegionHandler& consumer, TMask) { consumer.OnParseDone(); });
    KeepAnswers();
}

CTextPoint CRegionDispatcher::GetNeededStart()
{
    CTextPoint start(INT_MAX, INT_MAX);
    for (IStateRegionHandler* pConsumer : m_aPass)
        start = std::min(start, pConsumer->GetNeededStart());
    return m_aPass.empty() ? CTextPoint(-1, -1) : start;
}

CTextPoint CRegionDispatcher::GetNeededEnd()
{
    CTextPoint end(-1, -1);
    for (IStateRegionHandler* pConsumer : m_aPass)
        end = std::max(end, pConsumer->GetNeededEnd());
    return m_aPass.empty() ? CTextPoint(INT_MAX, INT_MAX) : end;
}

} // namespace QM::PluginKit
