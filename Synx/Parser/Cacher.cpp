#include "Synx/Parser/Cacher.h"

#include "Interface/SyntaxParser/IReader.h"
#include "Interface/SyntaxParser/IRegionRunConsumer.h"
#include "Interface/SyntaxParser/IStateRegionHandler.h"
#include "Interface/SyntaxParser/IStatesSystem.h"
#include "Interface/SyntaxParser/IStepEditFollower.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Interface/SyntaxParser/ISynxStructuresKeeper.h"
#include "Interface/SyntaxParser/SynxErrors.h"
#include "Lib/SynxBase/Reader.h"
#include "Lib/SynxBase/RegionRelay.h"
#include "Lib/SynxBase/SharedText.h"
#include "Logger/Logger.h"
#include "Win/Reaper.h"
#include "Win/Sync.h"
#include "Win/Thread.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <chrono>
#include <cstdlib>
#include <new>
#include <set>
#include <type_traits>
#include <utility>

namespace QM::SyntaxParser
{

using QM::Base::CTextPoint;

namespace
{

// Where a live consumer's few kinds leave places: the address of a kind no region can have (never
// read as a region).
const ISynRegion* NoKind()
{
    static const char chNoKind = 0;
    return reinterpret_cast<const ISynRegion*>(&chNoKind);
}

// The regions a cache reused for another text keeps room for in its list of a parse made once
// (SetParseOnce): those of a file of a few thousand lines.
constexpr std::size_t kOnceKept = 1 << 16;
// A pooled parser's store keeps this much room for its next text, the records of a file of a
// few hundred kilobytes; the room a large file took goes with its text.
constexpr std::size_t kStoreKept = std::size_t(1) << 20;
// A store given a text of far fewer lines than the last keeps no more room than this (a chunk of
// its arena): every open file has a private document for its checks, emptied after each, and a
// project's files of a few thousand lines each kept half a megabyte of records' room apiece.
constexpr std::size_t kStoreKeptShorter = std::size_t(1) << 16;
// A semantic pass over a text of this many characters or more has the heap trimmed after it: a
// few of the larger files of a project, or one long file.
constexpr std::size_t kTrimAfterChars = std::size_t(1) << 16;

// The cachers whose worker has been started and not yet collected. Touched on the
// user-interface thread only, where workers are started and joined. Never destroyed: a cacher
// may end during the process's exit, after function statics have gone.
std::set<CCacher*>& RunningCachers()
{
    static auto* s_pRunning = new std::set<CCacher*>;
    return *s_pRunning;
}

// Runs a consumer's part of a background pass. An error raised inside abandons that consumer's
// pass: it is logged, the consumer hears no "done" (so it stores nothing half built), and the
// next pass starts it afresh with OnParseBegin. The other consumers, and the worker, go on.
template <class F> bool Guarded(IStateRegionHandler& consumer, F&& fn) noexcept
{
    try
    {
        fn();
        return true;
    }
    catch (const QM::Base::CException& e)
    {
        QM::Log::CMessageWriter(e.GetFile(), e.GetLine(), consumer.GetHandlerName() + L": " + e.GetMessage());
    }
    catch (const std::exception& e)
    {
        QM::Log::CExceptionWriter(__FILE__, __LINE__, std::string("Semantic pass: ") + e.what());
    }
    catch (...)
    {
        QM::Log::CExceptionWriter(__FILE__, __LINE__, "Semantic pass: unknown exception");
    }
    return false;
}

void TellDone(const std::vector<IStateRegionHandler*>& aAccepted) noexcept
{
    for (IStateRegionHandler* pConsumer : aAccepted)
        Guarded(*pConsumer, [&] { pConsumer->OnParseDone(); });
}

} // namespace

// What a worker run works on: copies made on the user-interface thread.
struct CCacher::SJob
{
    std::weak_ptr<ISynxDocument> pDocument;
    std::shared_ptr<CSimpleReader> pReader;
    // The text as the run began, split into the reader's lines on the worker: a snapshot that
    // shares its lines with the document where the document's reader gives one, a copy else.
    std::optional<CSharedText::CSnapshot> snapshot;
    std::wstring sText;
    SChangedRange range;
    CVectorSenders::CRegionCopy regions;
    // The store's change count when the copy of its regions began.
    std::uint64_t nStoreChanges = 0;
    ConsumerList aConsumers;
    std::weak_ptr<SLink> pLink;
    FPost fnPost;
};

// Lets a posted completion find its cache, or learn that it is gone. Read and
// cleared on the user-interface thread only.
struct CCacher::SLink
{
    CCacher* pCacher = nullptr;
};

// A full delivery of the stored regions to the end consumers, a slice of lines a turn: a large
// file holds millions of regions, and handing them all over at the end of its parse would hold
// the window for hundreds of milliseconds. The consumers that accepted the full change are given
// lines from nLine on; a change of the store meanwhile ends their part (OnParseEnd, no
// OnParseDone), and once the store is whole again they begin afresh (OnParseBegin of a full
// change) from the first line, so what they end up with is a delivery of the store as it is then.
struct CCacher::SSlicedDelivery
{
    ConsumerList aConsumers;
    int nLine = 0;
    bool bRestart = false;
    bool bScheduled = false;
};

namespace
{

// A slice of a delivery lasts about this long (it looks at the clock every few hundred lines).
constexpr auto kDeliverySlice = std::chrono::milliseconds(20);
constexpr int kDeliveryClockLines = 256;

} // namespace

// The background consumers of a full parse hearing it beside the lexer (SetBackgroundBesideLexer).
struct CCacher::SBeside
{
    struct SConsumer
    {
        IStateRegionHandler* pConsumer = nullptr;
        // Its OnRegion answered true for a region of this line: the rest of the line passes it
        // by, as the store's line-by-line delivery skips it.
        int nSkipLine = -1;
        // It raised: it hears nothing more and gets no end.
        bool bFailed = false;
        // Its answers to ReadsRegion, by kind, a few at a time (a kind that finds its slot taken
        // asks again): a pass makes millions of regions of some hundred kinds.
        static constexpr std::size_t kSlots = 64;
        std::array<const ISynRegion*, kSlots> aKinds{};
        std::array<bool, kSlots> aReads{};

        bool Reads(const ISynRegion* pKind)
        {
            const std::size_t n = (reinterpret_cast<std::uintptr_t>(pKind) >> 4) % kSlots;
            if (aKinds[n] != pKind || !pKind)
            {
                aKinds[n] = pKind;
                aReads[n] = pConsumer->ReadsRegion(pKind);
            }
            return aReads[n];
        }
    };

    // In the list's order; read and changed by the consumers' thread while it runs.
    std::vector<SConsumer> aConsumers;
    // The start of the last region passed on (the lexer's thread).
    CTextPoint ptLast;
    CRegionRelay relay;
};

CCacher::CCacher(FPost fnPost) : m_fnPost(std::move(fnPost)), m_pLink(std::make_shared<SLink>())
{
    m_pLink->pCacher = this;
}

CCacher::~CCacher()
{
    m_pLink->pCacher = nullptr;
    // Only a cacher with a worker (or a start waiting for its turn) is listed. One never listed
    // may end on any thread (the parse threads' file documents and the project check's
    // documents end on theirs) and must not touch the list.
    Unlist();
    try
    {
        StopWorker();
    }
    catch (...)
    {
    }
}

void CCacher::SetLists(CStatesSystemBase* pSystem, ConsumerList* pLive, ConsumerList* pEnd,
                       ConsumerList* pBackground)
{
    m_pSystem = pSystem;
    m_pLive = pLive;
    m_pEnd = pEnd;
    m_pBackground = pBackground;
}

void CCacher::ResetFull(IReader& reader)
{
    reader.Reset();
    if (m_pSystem)
        m_pSystem->OnRegionChange(nullptr, nullptr);
    m_keeper.Reset();
    // A text of far fewer lines than the last lets the room the last one's records took go: a
    // store keeps it for a text of that size to come, and a document emptied between passes (the
    // code check's, which parses no text after each check) would hold a large file's records
    // for good.
    const int nLines = reader.GetEndPos().y + 1;
    if (m_store.GetLineCount() > 4 * nLines && m_store.GetHeldBytes() > kStoreKeptShorter)
        m_store.ClearAndLetGoOfRoom();
    else
        m_store.Clear();
    if (m_bOnce)
    {
        m_aOnce.clear();
    }
    else
        m_store.ReserveLines(nLines);
    m_range = SChangedRange();
}

void CCacher::SetParseOnce(bool bOnce)
{
    m_bOnce = bOnce;
    if (!bOnce)
        m_aOnce.Release();
}

void CCacher::BeginLiveRun()
{
    if (!m_pLive)
        return;
    // Inside an edit bracket the live consumers had their begin at BeginChange; those that
    // follow the step's edits themselves hear of each run's.
    if (m_bChanging)
    {
        for (IStateRegionHandler* pConsumer : ConsumerList(*m_pLive))
            if (auto* pFollower = dynamic_cast<IStepEditFollower*>(pConsumer))
                pFollower->OnStepEdit(m_range);
        return;
    }
    m_bLiveOpen = true;
    for (IStateRegionHandler* pConsumer : ConsumerList(*m_pLive))
        pConsumer->OnParseBegin(m_range, m_pReader);
    LearnLiveKinds();
}

void CCacher::LearnLiveKinds()
{
    m_pFewKindsOf = nullptr;
    if (!m_pLive || m_pLive->size() != 1)
        return;
    const ISynRegion* aKinds[IStateRegionHandler::kFewKinds] = {};
    const int nKinds = m_pLive->front()->ReadsOnlyKinds(aKinds);
    if (nKinds < 0 || nKinds > IStateRegionHandler::kFewKinds)
        return;
    std::fill(std::begin(m_aFewKinds), std::end(m_aFewKinds), NoKind());
    std::copy(aKinds, aKinds + nKinds, m_aFewKinds);
    m_pFewKindsOf = m_pLive->front();
}

void CCacher::EndLiveRun()
{
    ForgetLiveKinds();
    m_bLiveOpen = false;
    if (m_pLive)
        for (IStateRegionHandler* pConsumer : ConsumerList(*m_pLive))
            pConsumer->OnParseEnd();
}

void CCacher::AbortRun() noexcept
{
    AbandonBeside();
    if (m_bRunOpen)
    {
        m_bFullPending = true;
        // The step's background pass reads the whole text again, as the next run lexes it.
        if (m_bChanging)
        {
            m_stepRange = SChangedRange();
            m_bStepLexed = true;
        }
    }
    m_bRunOpen = false;
    if (!m_bLiveOpen || m_bChanging)
        return;
    ForgetLiveKinds();
    // Every consumer gets its end, whatever another one does with its own.
    m_bLiveOpen = false;
    if (m_pLive)
        for (IStateRegionHandler* pConsumer : ConsumerList(*m_pLive))
            try
            {
                pConsumer->OnParseEnd();
            }
            catch (...)
            {
            }
}

CState* CCacher::PrepareFull(IReader& reader)
{
    InterruptSlicedDelivery();
    m_bRunOpen = true;
    ResetFull(reader);
    BeginLiveRun();
    return m_pSystem ? m_pSystem->GetStartState() : nullptr;
}

CState* CCacher::PrepareRange(IReader& reader, const std::wstring& sText, const CTextPoint& from,
                              const CTextPoint& to, bool bInserted)
{
    // A text parsed once has no store to restart in.
    if (m_bFullPending || m_bOnce)
    {
        m_bFullPending = false;
        SetParseOnce(false);
        return PrepareFull(reader);
    }
    InterruptSlicedDelivery();
    m_bRunOpen = true;
    m_range.m_ptFrom = from;
    m_range.m_ptTo = to;
    m_range.m_sText = sText;
    m_range.m_nMode = bInserted ? SChangedRange::Inserted : SChangedRange::Deleted;
    m_range.m_aRelexedKinds.clear();

    SRestart restart;
    m_keeper.BeginNoting();
    const bool bRestart = m_store.FindRestart(from, to, bInserted, restart);
    m_keeper.Init(from, bRestart ? restart.m_ptKeeper : CVectorSenders::None());
    if (bRestart)
        reader.SetPos(restart.m_region.m_ptStart.x, restart.m_region.m_ptStart.y);
    else
        reader.SetPos(0, 0);
    CState* pState = bRestart ? restart.m_pState : (m_pSystem ? m_pSystem->GetStartState() : nullptr);
    if (m_pSystem)
        m_pSystem->OnRegionChange(bRestart ? pState : nullptr, bRestart ? &restart.m_region : nullptr);

    // Stored areas follow every single edit, bracketed or not.
    if (auto pDocument = m_pDocument.lock())
        if (ISynxStructuresKeeper* pKeeper = pDocument->GetStructuresKeeper())
            pKeeper->OnTextChanged(m_range);
    BeginLiveRun();
    return pState;
}

void CCacher::TellLive(const SStateRegion& region)
{
    // A copy of the list: a consumer may leave it while told. The list is short and this runs
    // for every region, so the copy stays off the heap.
    constexpr std::size_t kInPlace = 8;
    // (One consumer, the usual case, is told by StoreRegion itself.)
    const std::size_t nConsumers = m_pLive->size();
    if (nConsumers > kInPlace)
    {
        for (IStateRegionHandler* pConsumer : ConsumerList(*m_pLive))
            pConsumer->OnRegion(region);
        return;
    }
    std::array<IStateRegionHandler*, kInPlace> aConsumers;
    std::copy(m_pLive->begin(), m_pLive->end(), aConsumers.begin());
    for (std::size_t i = 0; i < nConsumers; ++i)
        aConsumers[i]->OnRegion(region);
}

IStateRegionHandler* CCacher::LiveOfOnceRun(bool& bEvery,
                                            const ISynRegion* (&aKinds)[IStateRegionHandler::kFewKinds])
{
    bEvery = true;
    if (!m_pLive || m_pLive->empty())
        return nullptr;
    if (m_pLive->size() > 1)
        return &m_liveRelay;
    IStateRegionHandler* pOnly = m_pLive->front();
    if (pOnly == m_pFewKindsOf)
    {
        bEvery = false;
        // (The region maker reads the kinds it is given: null stands for none there.)
        std::transform(std::begin(m_aFewKinds), std::end(m_aFewKinds), aKinds,
                       [](const ISynRegion* pKind) { return pKind == NoKind() ? nullptr : pKind; });
    }
    return pOnly;
}

void CCacher::OnEnd(bool bStopped)
{
    if (m_bOnce)
    {
        // The store's order: by start, a region that came later after one of the same start
        // (an enclosing region goes back before those inside it, after those it follows).
        if (m_aOnce.TakeUnsorted())
            std::stable_sort(m_aOnce.begin(), m_aOnce.end(), [](const SStateRegion& a, const SStateRegion& b)
                             { return a.m_ptStart < b.m_ptStart; });
    }
    // Lexing ran to the end of the text: stored regions past the last new one are gone.
    else if (!bStopped)
        m_keeper.DropRest();
    if (m_range.m_nMode != SChangedRange::Full)
        m_range.m_aRelexedKinds = m_keeper.TakeKinds();
    m_bRunOpen = false;
    if (m_bChanging)
    {
        NoteStepRun(m_range);
        return;
    }
    EndLiveRun();
    EndDelivery();
    Run();
}

void CCacher::BeginChange()
{
    InterruptSlicedDelivery();
    if (m_pThread)
        m_pThread->RequestStop();
    if (m_bChanging)
        m_bFullPending = true;
    else
        m_bStepLexed = false;
    m_bChanging = true;
    if (!m_pLive)
        return;
    // The step's edits are not known yet, and m_range still names the last run: after the
    // pause's refresh that is a full one, which would have the consumers start their records
    // afresh and then hear only the stretches the step re-lexes. They hear of an edit.
    SChangedRange step;
    step.m_nMode = SChangedRange::Inserted;
    for (IStateRegionHandler* pConsumer : ConsumerList(*m_pLive))
        pConsumer->OnParseBegin(step, m_pReader);
    LearnLiveKinds();
}

void CCacher::EndChange()
{
    if (!m_bChanging)
        throw CCriticalError(L"m_bStartChanging", __LINE__, __FILE__);
    m_bChanging = false;
    EndLiveRun();
    EndDelivery();
    // The step's edits count for the pause a waiting rerun keeps.
    NoteEdit();
    DeliverStep();
}

void CCacher::DeliverStep()
{
    // The background pass for the step's edits, all of them, goes where an edit's goes (the
    // worker, or the rerun it joins): a pass over a large file on this thread would hold the
    // window for as long as the pass takes at each Ctrl+Z. A step none of whose edits was lexed
    // still has its pass: the step's begin stopped a worker under way.
    RunFor(std::exchange(m_bStepLexed, false) ? std::exchange(m_stepRange, SChangedRange()) : m_range);
}

void CCacher::NoteStepRun(const SChangedRange& range)
{
    if (m_bStepLexed)
        FoldChange(m_stepRange, range);
    else
        m_stepRange = range;
    m_bStepLexed = true;
}

void CCacher::Refresh()
{
    m_range = SChangedRange();
    EndDelivery();
    Run();
}

bool CCacher::ReplayCache(IStateRegionHandler& consumer)
{
    const SChangedRange none;
    if (!consumer.OnParseBegin(none, m_pReader))
        return false;
    ReplayStored(consumer, FewKindsReadBy(consumer));
    consumer.OnParseEnd();
    return true;
}

std::vector<char> CCacher::FewKindsReadBy(IStateRegionHandler& consumer) const
{
    // A consumer that reads a handful of kinds (a task list, comments) is handed those alone, as
    // a live run hands them: the replay of a large file (the task list's, when typing pauses)
    // would otherwise call it for millions of regions it lets go, on the window's thread.
    const ISynRegion* aKinds[IStateRegionHandler::kFewKinds] = {};
    const int nKinds = consumer.ReadsOnlyKinds(aKinds);
    if (nKinds < 0 || nKinds > IStateRegionHandler::kFewKinds)
        return {};
    return m_store.KindsWhere([&](const ISynRegion* pKind)
                              { return pKind && std::find(aKinds, aKinds + nKinds, pKind) != aKinds + nKinds; });
}

void CCacher::LookAtStop() const
{
    if (IsStopAsked())
        throw CParseStopped(__LINE__, __FILE__);
}

void CCacher::EndIfStopped()
{
    if (!IsStopAsked())
        return;
    // The consumers did not all hear the run: the next one tells them everything again.
    m_bFullPending = true;
    throw CParseStopped(__LINE__, __FILE__);
}

void CCacher::ReplayStoredFrom(int nFirst, IStateRegionHandler& consumer)
{
    if (!m_bOnce)
    {
        // Up to the first region the consumer answers true to, with a look at the stop between
        // lines.
        m_store.ReplayFrom(nFirst, KindsReadBy(consumer), consumer, m_pStop);
        return;
    }
    if (auto* pRuns = dynamic_cast<IRegionRunConsumer*>(&consumer))
    {
        ReplayOnceInRuns(nFirst, *pRuns);
        return;
    }
    for (std::size_t i = 0; i < m_aOnce.size() && !IsStopAsked(); ++i)
    {
        const SStateRegion region = m_aOnce[i];
        if (region.m_ptStart.y >= nFirst && consumer.OnRegion(region))
            return;
    }
}

void CCacher::ReplayOnceInRuns(int nFirst, IRegionRunConsumer& consumer)
{
    // A look at the stop between runs, as between lines of a stored parse.
    constexpr std::size_t kRun = 4096;
    std::size_t i = 0;
    while (i < m_aOnce.size() && !IsStopAsked())
    {
        if (m_aOnce[i].m_ptStart.y < nFirst)
        {
            ++i;
            continue;
        }
        const std::size_t nEnd = std::min(m_aOnce.size(), i + kRun);
        std::size_t j = nFirst <= 0 ? nEnd : i + 1;
        while (j < nEnd && m_aOnce[j].m_ptStart.y >= nFirst)
            ++j;
        consumer.OnRegionRun(m_aOnce.data() + i, j - i);
        i = j;
    }
}

std::vector<char> CCacher::KindsReadBy(IStateRegionHandler& consumer) const
{
    return m_store.KindsWhere([&](const ISynRegion* pRegion) { return consumer.ReadsRegion(pRegion); });
}

void CCacher::ReplayStored(IStateRegionHandler& consumer)
{
    ReplayStored(consumer, {});
}

void CCacher::ReplayStored(IStateRegionHandler& consumer, const std::vector<char>& aKinds, int nFirst)
{
    if (!m_bOnce)
    {
        // True skips the rest of that line only.
        m_store.ReplayLines(nFirst, aKinds, consumer, m_pStop, true);
        return;
    }
    if (auto* pRuns = dynamic_cast<IRegionRunConsumer*>(&consumer))
    {
        ReplayOnceInRuns(0, *pRuns);
        return;
    }
    // A copy each, as the store hands out: the list is read again after every call.
    for (std::size_t i = 0; i < m_aOnce.size() && !IsStopAsked(); ++i)
    {
        const SStateRegion region = m_aOnce[i];
        if (!consumer.OnRegion(region))
            continue;
        while (i + 1 < m_aOnce.size() && m_aOnce[i + 1].m_ptStart.y == region.m_ptStart.y)
            ++i;
    }
}

void CCacher::EndDelivery()
{
    DeliverStored(m_pEnd);
}

void CCacher::DeliverStored(const ConsumerList* pList)
{
    if (!pList)
        return;
    const bool bSliced = DeliversInSlices(pList);
    ConsumerList aAccepted;
    aAccepted.reserve(pList->size());
    for (IStateRegionHandler* pConsumer : ConsumerList(*pList))
    {
        EndIfStopped();
        bool bAccepted = false;
        const bool bDone = Guarded(*pConsumer,
                                   [&]
                                   {
                                       bAccepted = pConsumer->OnParseBegin(m_range, m_pReader);
                                       if (!bAccepted || bSliced)
                                           return;
                                       // The consumers hear the kinds they read alone, as the
                                       // worker hands them over, and an end consumer from the
                                       // line it needs on (one that keeps what lies before an
                                       // edit). (A parse made once replays its plain list
                                       // whole: no kinds to ask.)
                                       ReplayStored(*pConsumer,
                                                    !m_bOnce ? KindsReadBy(*pConsumer) : std::vector<char>(),
                                                    pList == m_pEnd ? pConsumer->GetNeededStart().y : 0);
                                       // Cut short: its end would build on part of the text.
                                       if (IsStopAsked())
                                           return;
                                       pConsumer->OnParseEnd();
                                   });
        if (!bDone || !bAccepted)
            continue;
        if (!bSliced)
        {
            aAccepted.push_back(pConsumer);
            // It has the whole store now: a sliced delivery to it is over. (An end consumer that
            // heard from a later line on still lacks what the slices had not reached before it:
            // the delivery, started over, brings it everything.)
            if (m_pSliced && !(pList == m_pEnd && pConsumer->GetNeededStart().y > 0))
                std::erase(m_pSliced->aConsumers, pConsumer);
            continue;
        }
        // Begun afresh just now: from the first line, with the others that did.
        if (!m_pSliced)
            m_pSliced = std::make_unique<SSlicedDelivery>();
        ConsumerList& aSliced = m_pSliced->aConsumers;
        if (std::find(aSliced.begin(), aSliced.end(), pConsumer) == aSliced.end())
            aSliced.push_back(pConsumer);
        m_pSliced->nLine = 0;
        m_pSliced->bRestart = false;
    }
    EndIfStopped();
    TellDone(aAccepted);
    if (m_pSliced && m_pSliced->aConsumers.empty())
        m_pSliced.reset();
    if (m_pSliced)
        ScheduleDeliverySlice();
}

void CCacher::StartBeside(IReader& reader)
{
    AbandonBeside();
    const auto* pLines = dynamic_cast<const CSimpleReader*>(&reader);
    if (!m_bBesideLexer || m_bOnce || m_bChanging || !m_pBackground || m_pBackground->empty() || !pLines ||
        &reader != m_pReader.get())
        return;
    auto pBeside = std::make_unique<SBeside>();
    for (IStateRegionHandler* pConsumer : ConsumerList(*m_pBackground))
    {
        bool bAccepted = false;
        if (Guarded(*pConsumer, [&] { bAccepted = pConsumer->OnParseBegin(m_range, m_pReader); }) && bAccepted)
            pBeside->aConsumers.push_back({pConsumer});
    }
    SBeside& beside = *pBeside;
    m_pBeside = std::move(pBeside);
    const bool bStarted = beside.relay.Start(
        [this, &beside](const std::vector<SStateRegion>& aBatch)
        {
            if (IsStopAsked())
                return;
            for (SBeside::SConsumer& consumer : beside.aConsumers)
            {
                if (consumer.bFailed)
                    continue;
                IStateRegionHandler& handler = *consumer.pConsumer;
                consumer.bFailed = !Guarded(handler,
                                            [&]
                                            {
                                                for (const SStateRegion& region : aBatch)
                                                    if (region.m_ptStart.y != consumer.nSkipLine &&
                                                        consumer.Reads(region.m_pRegion) &&
                                                        handler.OnRegion(region))
                                                        consumer.nSkipLine = region.m_ptStart.y;
                                            });
            }
        },
        "Regions beside");
    // Without a thread they hear the store at the end, as without this; their begun pass ends.
    if (!bStarted)
        AbandonBeside();
}

void CCacher::PassBeside(const SStateRegion& region)
{
    // The store keeps a region that starts before the last one ahead of it.
    if (region.m_ptStart < m_pBeside->ptLast)
    {
        AbandonBeside();
        return;
    }
    m_pBeside->ptLast = region.m_ptStart;
    m_pBeside->relay.Push(region);
}

void CCacher::AbandonBeside() noexcept
{
    if (!m_pBeside)
        return;
    std::unique_ptr<SBeside> pBeside = std::move(m_pBeside);
    pBeside->relay.Drop();
    for (SBeside::SConsumer& consumer : pBeside->aConsumers)
        if (!consumer.bFailed)
            Guarded(*consumer.pConsumer, [&] { consumer.pConsumer->OnParseEnd(); });
}

bool CCacher::FinishBeside()
{
    if (!m_pBeside)
        return false;
    std::unique_ptr<SBeside> pBeside = std::move(m_pBeside);
    pBeside->relay.Finish();
    ConsumerList aAccepted;
    for (SBeside::SConsumer& consumer : pBeside->aConsumers)
    {
        EndIfStopped();
        if (consumer.bFailed)
            continue;
        IStateRegionHandler& handler = *consumer.pConsumer;
        if (Guarded(handler, [&] { handler.OnParseEnd(); }))
            aAccepted.push_back(&handler);
    }
    EndIfStopped();
    TellDone(aAccepted);
    return true;
}

bool CCacher::DeliversInSlices(const ConsumerList* pList) const
{
    return !m_bOnce && pList == m_pEnd && m_fnSchedule && m_range.m_nMode == SChangedRange::Full &&
           m_store.GetLineCount() > m_nSlicedFrom;
}

void CCacher::InterruptSlicedDelivery()
{
    if (!m_pSliced || m_pSliced->bRestart)
        return;
    m_pSliced->bRestart = true;
    for (IStateRegionHandler* pConsumer : ConsumerList(m_pSliced->aConsumers))
        if (m_pEnd && std::find(m_pEnd->begin(), m_pEnd->end(), pConsumer) != m_pEnd->end())
            Guarded(*pConsumer, [&] { pConsumer->OnParseEnd(); });
}

void CCacher::ScheduleDeliverySlice()
{
    if (!m_pSliced || m_pSliced->bScheduled || !m_fnSchedule)
        return;
    m_pSliced->bScheduled = m_fnSchedule(
        [pLink = std::weak_ptr<SLink>(m_pLink)]
        {
            if (auto pAlive = pLink.lock(); pAlive && pAlive->pCacher)
                pAlive->pCacher->RunDeliverySlice();
        });
    // No next turn to be had (the program ending): the consumers keep what they have.
    if (!m_pSliced->bScheduled)
        m_pSliced.reset();
}

void CCacher::RunDeliverySlice()
{
    if (!m_pSliced)
        return;
    m_pSliced->bScheduled = false;
    // The store changes under an edit bracket or a lexing run: the run's end delivers again.
    if (m_bChanging || m_bRunOpen)
        return;
    SSlicedDelivery& sliced = *m_pSliced;
    // A consumer may have left the list since (its document part went).
    std::erase_if(sliced.aConsumers, [&](IStateRegionHandler* pConsumer)
                  { return !m_pEnd || std::find(m_pEnd->begin(), m_pEnd->end(), pConsumer) == m_pEnd->end(); });
    if (sliced.bRestart)
    {
        sliced.bRestart = false;
        sliced.nLine = 0;
        const SChangedRange full;
        std::erase_if(sliced.aConsumers,
                      [&](IStateRegionHandler* pConsumer)
                      {
                          bool bAccepted = false;
                          return !Guarded(*pConsumer, [&] { bAccepted = pConsumer->OnParseBegin(full, m_pReader); }) ||
                                 !bAccepted;
                      });
    }
    const auto deadline = std::chrono::steady_clock::now() + kDeliverySlice;
    const int nLines = m_store.GetLineCount();
    const int nTurnEnd = sliced.nLine + std::min(m_nSliceLines, nLines - sliced.nLine);
    while (sliced.nLine < nTurnEnd && !sliced.aConsumers.empty())
    {
        const int nStop = std::min(nTurnEnd, sliced.nLine + kDeliveryClockLines);
        // A consumer that fails is left out from there on, and hears no end.
        std::erase_if(sliced.aConsumers,
                      [&](IStateRegionHandler* pConsumer)
                      {
                          return !Guarded(*pConsumer,
                                          [&]
                                          {
                                              for (int y = sliced.nLine; y < nStop; ++y)
                                                  m_store.Replay(y, *pConsumer);
                                          });
                      });
        sliced.nLine = nStop;
        if (std::chrono::steady_clock::now() >= deadline)
            break;
    }
    if (sliced.nLine < nLines && !sliced.aConsumers.empty())
    {
        ScheduleDeliverySlice();
        return;
    }
    ConsumerList aAccepted;
    for (IStateRegionHandler* pConsumer : std::exchange(sliced.aConsumers, {}))
        if (Guarded(*pConsumer, [&] { pConsumer->OnParseEnd(); }))
            aAccepted.push_back(pConsumer);
    m_pSliced.reset();
    TellDone(aAccepted);
}

void CCacher::SyncBackgroundDelivery(const SChangedRange& range)
{
    if (!m_pBackground)
        return;
    // An edit bracket's end (an undo step) while a rerun waits for the pause joins it, as it
    // joins a run under way: a large file's pass here would hold the window for as long as a
    // pass takes.
    if (IsWorkerBusy() || (m_bPauseArmed && m_bBackground))
    {
        AwaitRerun(range);
        return;
    }
    // The synchronous parse's delivery, here and now, is told of the edits a rerun waited for.
    if (m_bPauseArmed)
    {
        DisarmPause();
        SChangedRange held = std::exchange(m_rerunRange, SChangedRange());
        m_bRerun = false;
        FoldChange(held, range);
        SyncBackgroundDelivery(held);
        return;
    }
    ConsumerList aAccepted;
    for (IStateRegionHandler* pConsumer : ConsumerList(*m_pBackground))
    {
        EndIfStopped();
        if (DeliverWholeTo(*pConsumer, range))
            aAccepted.push_back(pConsumer);
    }
    EndIfStopped();
    TellDone(aAccepted);
}

bool CCacher::DeliverWholeTo(IStateRegionHandler& consumer, const SChangedRange& range)
{
    bool bAccepted = false;
    const bool bDone = Guarded(consumer,
                               [&]
                               {
                                   bAccepted = consumer.OnParseBegin(range, m_pReader);
                                   if (!bAccepted)
                                       return;
                                   ReplayStoredFrom(consumer.GetNeededStart().y, consumer);
                                   if (IsStopAsked())
                                       return;
                                   consumer.OnParseEnd();
                               });
    return bDone && bAccepted;
}

bool CCacher::DeliverStoredTo(IStateRegionHandler& consumer)
{
    if (!m_pBackground || std::find(m_pBackground->begin(), m_pBackground->end(), &consumer) == m_pBackground->end())
        return false;
    // The store is the text's only between passes: a pass under way or to come brings the
    // consumer what it reads then.
    if (m_bChanging || IsWorkerBusy() || m_bStartScheduled || m_bPauseArmed || m_bRerun)
        return false;
    if (DeliverWholeTo(consumer, SChangedRange()) && !IsStopAsked())
        TellDone({&consumer});
    return true;
}

bool CCacher::IsWorkerBusy() const
{
    return m_pThread && m_pThread->IsRunning();
}

bool CCacher::IsPassPending() const
{
    // The worker is let go when its completion runs (or by the next run, without a poster). A run
    // an edit asked for while the worker was busy starts from that completion: it is pending too,
    // or the pass told just before it would pass for the text's last.
    return m_pThread || m_bStartScheduled || m_bRerun || m_nPostedParsed > 0;
}

void CCacher::StopWorker()
{
    // Edits made while a start waited for its turn wait behind it for a rerun, which a worker's
    // end runs: with no worker, none would, and the pass would stay pending for good (a whole
    // parse asked for right after an element and a letter were typed left every wait for the
    // parse's notice waiting). They go with the start.
    if (m_bStartScheduled && !m_pThread)
    {
        m_bRerun = false;
        m_rerunRange = SChangedRange();
    }
    m_bStartScheduled = false;
    m_pStarting.reset();
    // A rerun waiting for a pause is called off as a scheduled start is.
    if (m_bPauseArmed)
    {
        DisarmPause();
        m_bRerun = false;
        m_rerunRange = SChangedRange();
    }
    if (!m_pThread)
    {
        Unlist();
        return;
    }
    CollectWorker();
}

void CCacher::CollectWorker()
{
    if (!m_pThread)
        return;
    m_pThread->RequestStop();
    m_pThread->Join(Win::INFINITE);
    m_pThread.reset();
    // A start that waits for its turn keeps the cacher listed, so that the workers' stop still
    // calls it off.
    if (!m_bStartScheduled && !m_bPauseArmed)
        Unlist();
    // The document may have been kept open by this run alone, and this cacher goes with it:
    // it is let go after the last use of this object.
    const std::shared_ptr<ISynxDocument> pKept = std::move(m_pRunDocument);
}

void CCacher::List()
{
    RunningCachers().insert(this);
    m_bListed = true;
}

void CCacher::Unlist()
{
    if (!m_bListed)
        return;
    RunningCachers().erase(this);
    m_bListed = false;
}

void CCacher::StopAllWorkers()
{
    // Stopping one may close its document and end other cachers with it: each is looked up again.
    const std::set<CCacher*> running = RunningCachers();
    for (CCacher* pCacher : running)
        if (RunningCachers().count(pCacher) != 0)
            pCacher->StopWorker();
}

void CCacher::Run()
{
    NoteEdit();
    RunFor(m_range);
}

void CCacher::NoteEdit()
{
    if (m_fnScheduleIn)
        m_tLastAsked = Now();
}

void CCacher::SetRerunPause(int nFromLines, unsigned nQuietMs, FScheduleIn fnScheduleIn, FNow fnNow)
{
    m_nPauseFromLines = nFromLines;
    m_nQuietMs = nQuietMs;
    m_fnScheduleIn = std::move(fnScheduleIn);
    m_fnNow = std::move(fnNow);
}

std::chrono::steady_clock::time_point CCacher::Now() const
{
    return m_fnNow ? m_fnNow() : std::chrono::steady_clock::now();
}

unsigned CCacher::QuietLeftMs() const
{
    if (!m_fnScheduleIn || m_store.GetLineCount() <= m_nPauseFromLines)
        return 0;
    const auto quiet = std::chrono::milliseconds(m_nQuietMs);
    const auto passed = Now() - m_tLastAsked;
    if (passed >= quiet)
        return 0;
    // Rounded up: a wait that ends a little early would only wait again.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(quiet - passed);
    return static_cast<unsigned>(std::max<std::chrono::milliseconds::rep>(left.count(), 1));
}

bool CCacher::ArmPause(unsigned nMs)
{
    const unsigned nArm = ++m_nPauseArm;
    m_bPauseArmed = m_fnScheduleIn(nMs,
                                   [pLink = std::weak_ptr<SLink>(m_pLink), nArm]
                                   {
                                       if (auto pAlive = pLink.lock(); pAlive && pAlive->pCacher)
                                           pAlive->pCacher->OnPauseEnd(nArm);
                                   });
    // Listed as a scheduled start is: the workers' stop at the parser component's end calls the
    // wait off, and no run starts over the region definitions gone with it.
    if (m_bPauseArmed)
        List();
    return m_bPauseArmed;
}

void CCacher::DisarmPause()
{
    m_bPauseArmed = false;
    ++m_nPauseArm;
    if (!m_pThread && !m_bStartScheduled)
        Unlist();
}

void CCacher::OnPauseEnd(unsigned nArm)
{
    if (!m_bPauseArmed || nArm != m_nPauseArm)
        return;
    m_bPauseArmed = false;
    if (const unsigned nLeft = QuietLeftMs(); nLeft > 0 && ArmPause(nLeft))
        return;
    DisarmPause();
    RunAwaitedRerun();
}

void CCacher::RunAwaitedRerun()
{
    if (!m_bRerun)
        return;
    m_bRerun = false;
    // Every edit it waited for, as one change: the consumers judge by all of them whether to
    // read again (a burst of keys ends with a letter more often than not).
    RunFor(std::exchange(m_rerunRange, SChangedRange()));
}

void CCacher::RunFor(const SChangedRange& range)
{
    if (!m_bBackground)
    {
        SyncBackgroundDelivery(range);
        return;
    }
    // A worker that has ended and whose completion is still to come: a long text's edit waits
    // for that completion, and then for the pause, as an edit made while it ran does.
    // Read once: a worker ending between two reads would be neither busy nor ended untold, and a
    // run would start at once with the pass still pending.
    const bool bBusy = IsWorkerBusy();
    const bool bEndedUntold = m_pThread && m_fnPost && !bBusy && QuietLeftMs() > 0;
    if (bBusy || m_bStartScheduled || m_bPauseArmed || bEndedUntold)
    {
        // A scheduled run copies the text when it starts, edits made meanwhile included: it
        // is told of them too.
        if (m_bStartScheduled)
            FoldChange(m_scheduledRange, range);
        AwaitRerun(range);
        return;
    }
    if (!AnyMayAccept(range))
    {
        // Told as the pass would have told it, once the key's picture is on the screen: its
        // listeners follow each edit's parse.
        PostParsed();
        return;
    }
    if (m_fnSchedule)
    {
        m_bStartScheduled = true;
        m_scheduledRange = range;
        // Listed as running: the workers' stop at the parser component's end calls it off.
        List();
        if (ScheduleStart())
            return;
        m_bStartScheduled = false;
    }
    StartWorker(range);
}

void CCacher::AwaitRerun(const SChangedRange& range)
{
    if (m_bRerun)
        FoldChange(m_rerunRange, range);
    else
        m_rerunRange = range;
    m_bRerun = true;
}

void CCacher::FoldChange(SChangedRange& into, const SChangedRange& next)
{
    // Enough text to judge the edits by; a larger burst (a paste) has the whole text read again.
    constexpr std::size_t kMaxFoldedText = std::size_t(1) << 16;
    if (into.m_nMode == SChangedRange::Full)
        return;
    if (next.m_nMode == SChangedRange::Full || into.m_sText.size() + next.m_sText.size() > kMaxFoldedText)
    {
        into = SChangedRange();
        return;
    }
    // The earlier edit's start lies before the later one, whose coordinates are the text's now,
    // or else the later start is the first place changed: either way the smaller one.
    into.m_ptFrom = std::min(into.m_ptFrom, next.m_ptFrom);
    into.m_ptTo = std::max(into.m_ptFrom, next.m_ptTo);
    into.m_sText += next.m_sText;
    into.m_nMode = next.m_nMode;
    into.m_nTextVersion = next.m_nTextVersion;
    for (const ISynRegion* pKind : next.m_aRelexedKinds)
        if (std::find(into.m_aRelexedKinds.begin(), into.m_aRelexedKinds.end(), pKind) == into.m_aRelexedKinds.end())
            into.m_aRelexedKinds.push_back(pKind);
}

bool CCacher::AnyMayAccept(const SChangedRange& range) const
{
    if (range.m_nMode == SChangedRange::Full || !m_pBackground)
        return true;
    const auto pDocument = m_pDocument.lock();
    if (!pDocument)
        return true;
    SChangedRange change = range;
    if (ISynxStructuresKeeper* pKeeper = pDocument->GetStructuresKeeper())
        change.m_nTextVersion = pKeeper->GetTextVersion();
    // Every consumer is asked: one that declines may note that it has seen the change.
    bool bAny = false;
    for (IStateRegionHandler* pConsumer : ConsumerList(*m_pBackground))
    {
        bool bMay = true;
        Guarded(*pConsumer, [&] { bMay = pConsumer->MayAccept(change); });
        bAny = bAny || bMay;
    }
    return bAny;
}

void CCacher::PostParsed()
{
    if (!m_fnPost)
        return;
    ++m_nPostedParsed;
    m_fnPost(
        [pLink = std::weak_ptr<SLink>(m_pLink), pDocument = m_pDocument]
        {
            auto pAlive = pLink.lock();
            if (!pAlive || !pAlive->pCacher)
                return;
            // A cache kept for another text has counted afresh.
            pAlive->pCacher->m_nPostedParsed = std::max(pAlive->pCacher->m_nPostedParsed - 1, 0);
            if (!pAlive->pCacher->m_fnParsed)
                return;
            if (auto pOpen = pDocument.lock())
                pAlive->pCacher->m_fnParsed(pOpen.get());
        });
}

bool CCacher::ScheduleStart()
{
    return m_fnSchedule([pLink = std::weak_ptr<SLink>(m_pLink)]
                        {
                            if (auto pAlive = pLink.lock(); pAlive && pAlive->pCacher)
                                pAlive->pCacher->OnScheduledStart();
                        });
}

void CCacher::OnScheduledStart()
{
    if (!m_bStartScheduled)
        return;
    // Background delivery switched off for a synchronous parse while the start waited: that
    // parse delivers on this thread what the run would have, and a worker must not beside it.
    if (!m_bBackground)
    {
        m_bStartScheduled = false;
        m_pStarting.reset();
        // An edit that waited behind the start goes with it: that parse reads the text it made,
        // and with no worker left whose end would run it, it kept the pass pending for good.
        if (!m_pThread)
        {
            m_bRerun = false;
            m_rerunRange = SChangedRange();
        }
        Unlist();
        return;
    }
    // The copy of a large file's regions takes milliseconds: it is made a step a turn, so that a
    // key pressed meanwhile waits for one step at most. An edit between two steps changes the
    // store, and the copy begins again over the text as it is then (the edit's own run follows,
    // as for an edit made before the start), whole this time: typing that never pauses would
    // otherwise never let a copy in steps end, and no run would start.
    const bool bInterrupted = m_pStarting && m_pStarting->nStoreChanges != m_store.GetChangeCount();
    // A large file's text is copied for the first run in slices as well, before its regions, and
    // an edit between two slices changes only what it reaches of the lines copied so far.
    if (!m_pStarting && !PrepareText() && ScheduleStart())
        return;
    if (!m_pStarting || bInterrupted)
    {
        CollectWorker(); // a worker that has already ended
        m_pStarting = MakeJob(m_scheduledRange);
        if (!m_pStarting)
        {
            m_bStartScheduled = false;
            Unlist();
            // Nothing to run (no background consumer, or the document gone): an edit that came
            // while the start waited has no run to follow, and would keep the pass pending for
            // good; it goes where it would have gone after the run.
            RunAwaitedRerun();
            return;
        }
    }
    if (!bInterrupted && !m_store.CopyMore(m_pStarting->regions, m_nCopyStep) && ScheduleStart())
        return;
    // Copied, begun again, or no next turn to be had (the program ending): the rest at once.
    m_store.CopyMore(m_pStarting->regions, SIZE_MAX);
    m_bStartScheduled = false;
    Launch(std::exchange(m_pStarting, nullptr));
}

namespace
{
// About a few milliseconds of copying a turn.
constexpr std::size_t kCharsPerTurn = std::size_t(1) << 19;
} // namespace

bool CCacher::PrepareText()
{
    // Without a background consumer there is no run, and no copy is made.
    if (!m_pBackground || m_pBackground->empty())
        return true;
    auto* pSource = dynamic_cast<ITextSnapshotSource*>(m_pReader.get());
    return !pSource || pSource->PrepareSnapshot(kCharsPerTurn);
}

std::shared_ptr<CCacher::SJob> CCacher::MakeJob(const SChangedRange& range)
{
    auto pDocument = m_pDocument.lock();
    if (!pDocument || !m_pBackground || m_pBackground->empty())
        return nullptr;
    auto pJob = std::make_shared<SJob>();
    pJob->pDocument = pDocument;
    pJob->pReader = std::make_shared<CSimpleReader>();
    ++m_nLetGoArm;
    if (auto* pSource = dynamic_cast<ITextSnapshotSource*>(m_pReader.get()))
        pJob->snapshot = pSource->TakeSnapshot();
    if (m_pReader && !pJob->snapshot)
        pJob->sText = m_pReader->GetText();
    pJob->range = range;
    if (ISynxStructuresKeeper* pKeeper = pDocument->GetStructuresKeeper())
        pJob->range.m_nTextVersion = pKeeper->GetTextVersion();
    pJob->nStoreChanges = m_store.GetChangeCount();
    m_store.BeginCopy(pJob->regions);
    return pJob;
}

void CCacher::StartWorker(const SChangedRange& range)
{
    CollectWorker(); // a worker that has already ended
    m_pStarting.reset();
    if (std::shared_ptr<SJob> pJob = MakeJob(range))
    {
        m_store.CopyMore(pJob->regions, SIZE_MAX);
        Launch(std::move(pJob));
    }
}

void CCacher::Launch(std::shared_ptr<SJob> pJob)
{
    // Kept open while the worker runs; a document closed while its regions were copied has
    // stopped this cacher, and its start with it.
    m_pRunDocument = pJob->pDocument.lock();
    if (!m_pRunDocument || !m_pBackground)
    {
        // Let go after the last use of this object, which may go with the document.
        const std::shared_ptr<ISynxDocument> pKept = std::move(m_pRunDocument);
        return;
    }
    pJob->aConsumers = *m_pBackground;
    pJob->pLink = m_pLink;
    pJob->fnPost = m_fnPost;

    m_pThread = std::make_unique<Win::CThread>(
        [pJob](const Win::CStopFlag& stop) -> unsigned
        {
            Work(*pJob, stop);
            return 0;
        },
        Win::EThreadPriority::BelowNormal, "Re-parse cache");
    List();
    m_pThread->Resume();
}

void CCacher::Work(SJob& job, const Win::CStopFlag& stop)
{
    ConsumerList aAccepted;
    bool bAborted = false;
    std::size_t nChars = 0;
    try
    {
        if (job.snapshot)
        {
            job.sText = job.snapshot->Text();
            job.snapshot.reset();
        }
        nChars = job.sText.size();
        job.pReader->SetText(std::move(job.sText));
    }
    catch (...)
    {
        // No memory for the lines: the run is dropped as a stopped one is, and the next edit's
        // run tries again.
        QM::Log::CExceptionWriter(__FILE__, __LINE__, "Semantic pass: the text could not be read");
        bAborted = true;
    }
    for (IStateRegionHandler* pConsumer : bAborted ? ConsumerList() : job.aConsumers)
    {
        bool bAccepted = false;
        const bool bDone = Guarded(*pConsumer,
                                   [&]
                                   {
                                       bAccepted = pConsumer->OnParseBegin(job.range, job.pReader);
                                       if (!bAccepted)
                                           return;
                                       // A stop request (the document or the program closing)
                                       // cuts the delivery short at the next line: a pass over a
                                       // large file can take longer than anyone should wait. The
                                       // consumer still ends its delivery, and the pass is not
                                       // stored.
                                       // Only the kinds the consumer reads, and from the line it
                                       // needs on (as the delivery on this thread does).
                                       const std::vector<char> aKinds = job.regions.KindsWhere(
                                           [&](const ISynRegion* pRegion) { return pConsumer->ReadsRegion(pRegion); });
                                       job.regions.ForEachRegionOf(
                                           aKinds, pConsumer->GetNeededStart().y, [&] { return !stop.IsSet(); },
                                           [&](const SStateRegion& region) { pConsumer->OnRegion(region); });
                                       pConsumer->OnParseEnd();
                                   });
        if (bDone && bAccepted)
            aAccepted.push_back(pConsumer);
        if (stop.IsSet())
        {
            bAborted = true;
            break;
        }
    }
    if (!bAborted)
        TellDone(aAccepted);
    // The copies go here, not with the job on the user-interface thread: freeing a large file's
    // text and regions takes milliseconds. (A consumer that still reads the text keeps it.)
    job.regions = CVectorSenders::CRegionCopy();
    job.pReader.reset();
    // A pass over a large text frees its copy and the trees its consumers replaced: blocks among
    // blocks still in use, which the heap keeps resident until it is trimmed.
    if (nChars >= kTrimAfterChars)
        Win::TrimAfterReaped();
    if (job.fnPost)
        job.fnPost(
            [pLink = job.pLink, bAborted, pDocument = job.pDocument]
            {
                if (auto pAlive = pLink.lock(); pAlive && pAlive->pCacher)
                    pAlive->pCacher->OnWorkerDone(bAborted, pDocument);
            });
}

void CCacher::OnWorkerDone(bool bAborted, const std::weak_ptr<ISynxDocument>& pDocument)
{
    // Letting the run's hold on the document go, or the parse-done hook, may close the document
    // and this cache with it: the link tells.
    const std::shared_ptr<SLink> pLink = m_pLink;
    // The worker has posted this as its last act: the join is short. A start that an edit
    // scheduled after the worker ended, and before this came, still runs.
    CollectWorker();
    if (!pLink->pCacher)
        return;
    if (!bAborted && m_fnParsed)
        if (auto pAlive = pDocument.lock())
            m_fnParsed(pAlive.get());
    if (!pLink->pCacher)
        return;
    if (m_bRerun)
    {
        // A large text's rerun waits while keys still come (a start an edit scheduled meanwhile
        // runs first, and the rerun after it).
        if (!m_bStartScheduled)
            if (const unsigned nLeft = QuietLeftMs(); nLeft > 0 && ArmPause(nLeft))
                return;
        RunAwaitedRerun();
        return;
    }
    ArmLetGo();
}

namespace
{
// How long a text's copy outlives its last run.
constexpr unsigned kLetGoAfterMs = 1500;
} // namespace

void CCacher::ArmLetGo()
{
    // The copy is made again for the next run once the document rests: kept, it would cost every
    // open document about a byte a character for as long as it stays open. A large text pays for
    // that with a copy in slices before the run after a rest (a 10 MB file: some twenty slices
    // of one to two milliseconds, a key waiting for one at most), which is little beside the
    // run itself and comes only when typing starts again.
    auto* pSource = dynamic_cast<ITextSnapshotSource*>(m_pReader.get());
    if (!m_fnScheduleIn || !pSource || pSource->GetPreparedChars() == 0)
        return;
    const unsigned nArm = ++m_nLetGoArm;
    m_fnScheduleIn(kLetGoAfterMs,
                   [pLink = std::weak_ptr<SLink>(m_pLink), nArm]
                   {
                       if (auto pAlive = pLink.lock(); pAlive && pAlive->pCacher)
                           pAlive->pCacher->OnLetGo(nArm);
                   });
}

void CCacher::OnLetGo(unsigned nArm)
{
    if (nArm != m_nLetGoArm || m_pThread || m_bStartScheduled || m_pStarting || m_bRerun || m_bPauseArmed)
        return;
    if (auto* pSource = dynamic_cast<ITextSnapshotSource*>(m_pReader.get()))
        pSource->DropPrepared();
}

bool CCacher::ResetForReuse()
{
    if (m_pThread || m_pRunDocument || m_bChanging || m_bRunOpen || m_bLiveOpen)
        return false;
    ForgetLiveKinds();
    m_pReader.reset();
    m_pDocument.reset();
    m_fnPost = {};
    m_fnParsed = {};
    m_bFullPending = false;
    if (m_bPauseArmed)
        DisarmPause();
    m_bRerun = false;
    ++m_nLetGoArm;
    m_rerunRange = SChangedRange();
    m_nPostedParsed = 0;
    m_bBackground = true;
    m_pStop = nullptr;
    m_pStarting.reset();
    m_pSliced.reset();
    m_keeper.Reset();
    if (m_store.GetHeldBytes() > kStoreKeptShorter)
        m_store.ClearAndLetGoOfRoom();
    else
        m_store.Clear();
    m_bOnce = false;
    m_bBesideLexer = false;
    // The list keeps its room for the next text, unless a large file grew it.
    m_aOnce.clear();
    if (m_aOnce.capacity() > kOnceKept)
        m_aOnce.Release();
    m_range = SChangedRange();
    return true;
}

void CNonThreadCacher::Run()
{
    if (!FinishBeside())
        DeliverStored(m_pBackground);
}

void CNonThreadCacher::DeliverStep()
{
    // Without a worker the consumers hear the step here and now, as they hear an edit.
    SyncBackgroundDelivery(m_range);
}

CState* CNonThreadCacher::PrepareFull(IReader& reader)
{
    CState* pState = CCacher::PrepareFull(reader);
    StartBeside(reader);
    return pState;
}

} // namespace QM::SyntaxParser
