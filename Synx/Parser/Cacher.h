#pragma once
// The re-parse cache of a language parser. It keeps every region of the last
// parse with the state that made it (the region store), prepares full and range
// parses, and delivers regions to the parser's three consumer lists: live
// consumers as each region is made, end consumers from the store after a parse,
// and background consumers (the semantic parsers) on a worker thread that works
// on copies of the text and the regions while the user keeps typing.
//
// Everything but the worker's delivery runs on the user-interface thread. The
// worker never blocks on that thread: it posts its completion and ends. It is
// stopped cooperatively (between two consumers) and joined, never killed.

#include "Interface/SyntaxParser/IStateRegionHandler.h"
#include "Interface/SyntaxParser/StateRegion.h"
#include "Lib/SynxBase/OnceRegions.h"
#include "Synx/Parser/SendersKeeper.h"
#include "Synx/Parser/VectorSenders.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Win
{
class CStopFlag;
class CThread;
} // namespace Win

namespace QM::SyntaxParser
{

class CState;
class CStatesSystemBase;
class IReader;
class IRegionRunConsumer;
class IStateRegionHandler;
class ISynxDocument;

using ConsumerList = std::vector<IStateRegionHandler*>;

class CCacher
{
public:
    // Queues a call for the user-interface thread (the platform's RunOnUIThread in
    // the program). Without one, a finished worker is only collected by the next run.
    using FPost = std::function<void(std::function<void()>)>;
    // Told on the user-interface thread when a background delivery has completed
    // for a document that is still open.
    using FParsed = std::function<void(ISynxDocument*)>;
    // Queues a call for the user-interface thread's next turn, even when called there; false
    // when it cannot be queued (the call is then dropped).
    using FSchedule = std::function<bool(std::function<void()>)>;

    explicit CCacher(FPost fnPost = {});
    CCacher(const CCacher&) = delete;
    CCacher& operator=(const CCacher&) = delete;

    // Background delivery (on the worker, or on this thread when switched off).
    virtual void Run();
    // Stops and joins a running worker.
    virtual ~CCacher();
    virtual CState* PrepareFull(IReader& reader);
    virtual CState* PrepareRange(IReader& reader, const std::wstring& sText, const QM::Base::CTextPoint& from,
                                 const QM::Base::CTextPoint& to, bool bInserted);
    virtual void SetLists(CStatesSystemBase* pSystem, ConsumerList* pLive, ConsumerList* pEnd,
                          ConsumerList* pBackground);
    // Stores a new region and shows it to the live consumers; false stops the parse. (In line:
    // it runs for every region the lexer makes, and a parse for the code model has one live
    // consumer, told without a copy of the list.)
    [[gnu::always_inline]] bool StoreRegion(CState* pState, const SStateRegion& region)
    {
        if (m_pLive && !m_pLive->empty())
        {
            if (m_pLive->size() == 1)
            {
                IStateRegionHandler* pOnly = m_pLive->front();
                const ISynRegion* pKind = region.m_pRegion;
                if (pOnly != m_pFewKindsOf || pKind == m_aFewKinds[0] || pKind == m_aFewKinds[1] ||
                    pKind == m_aFewKinds[2] || pKind == m_aFewKinds[3])
                    pOnly->OnRegion(region);
            }
            else
                TellLive(region);
        }
        if (m_pBeside)
            PassBeside(region);
        if (m_bOnce)
        {
            m_aOnce.Keep(region.m_ptStart, region.m_ptEnd, region.m_nContext, region.m_pRegion);
            // A full parse runs to the end of the text.
            return true;
        }
        return m_keeper.Add(pState, region);
    }
    // While a full parse made once lexes (SetParseOnce), the list its regions go to: the parser
    // has the region maker keep them there itself (CRegionMaker::KeepIn), as StoreRegion would,
    // instead of handing each through the parser to this. Null at any other time.
    COnceRegions* OnceListOfRun() { return m_bOnce && m_bRunOpen && !m_pBeside ? &m_aOnce : nullptr; }
    // Who is to hear each region of such a run live, as StoreRegion tells them (null: no one):
    // with bEvery, of every region; else of those of the kinds aKinds only.
    IStateRegionHandler* LiveOfOnceRun(bool& bEvery, const ISynRegion* (&aKinds)[IStateRegionHandler::kFewKinds]);
    // The parse ended: at the end of the text, or stopped (bStopped) once the new
    // regions met the stored ones.
    virtual void OnEnd(bool bStopped = false);
    virtual void BeginChange();
    // QM::SyntaxParser::CCriticalError "m_bStartChanging" without BeginChange.
    virtual void EndChange();

    void Attach(std::shared_ptr<IReader> pReader) { m_pReader = std::move(pReader); }
    void SetDocument(const std::shared_ptr<ISynxDocument>& pDocument) { m_pDocument = pDocument; }
    void SetBackgroundDelivery(bool bBackground) { m_bBackground = bBackground; }
    // The owner's side of completion (the parser document): where a finished
    // worker queues its completion, and whom that completion tells. Both are
    // read on the user-interface thread when a run starts or completes, so they
    // may be set at any time between runs.
    void SetPoster(FPost fnPost) { m_fnPost = std::move(fnPost); }
    void SetOnParsed(FParsed fnParsed) { m_fnParsed = std::move(fnParsed); }
    // Where a worker run that an edit asks for starts. Without a scheduler it starts at once,
    // inside the edit. With one (the program's documents) it starts on the user-interface
    // thread after the keystroke's repaint: the copies of the text and the regions it takes are
    // made neither inside the keystroke nor before its picture, and an edit made before it
    // starts (the auto-fill's change after the typed character) runs again after it, as an edit
    // made while the worker is busy does.
    void SetStartScheduler(FSchedule fnSchedule) { m_fnSchedule = std::move(fnSchedule); }
    // Queues a call for the user-interface thread once nMs milliseconds have passed; false when
    // it cannot be queued (the call is then dropped).
    using FScheduleIn = std::function<bool(unsigned nMs, std::function<void()>)>;
    using FNow = std::function<std::chrono::steady_clock::time_point()>;
    // For a text of more than nFromLines lines, the run that edits made while a run was under
    // way ask for (the rerun) starts only once no edit has come for nQuietMs. A run over a large
    // text costs tens of milliseconds of a processor, and runs back to back while keys come take
    // the processor the keys' pictures wait for; the first edit after a pause (the worker idle)
    // still starts its run at once, and the rerun is told of every edit it waited for. fnNow is
    // the clock (the steady clock without one).
    void SetRerunPause(int nFromLines, unsigned nQuietMs, FScheduleIn fnScheduleIn, FNow fnNow = {});
    // How many stored records a scheduled start copies a turn (a large file holds millions).
    void SetCopyStep(std::size_t nRecords) { m_nCopyStep = std::max<std::size_t>(nRecords, 1); }
    // With a start scheduler, a full parse's regions reach the end consumers a slice of lines a
    // turn once the store holds more than nFromLines lines: at most nLinesPerTurn a turn, and no
    // more than a few milliseconds' worth.
    void SetDeliverySlices(int nFromLines, int nLinesPerTurn)
    {
        m_nSlicedFrom = nFromLines;
        m_nSliceLines = std::max(nLinesPerTurn, 1);
    }
    // A sliced delivery has lines left to hand over.
    bool IsDeliveringInSlices() const { return m_pSliced != nullptr; }
    // For a text whose regions are read once, by the consumers of one full parse, and never
    // again (a file parsed for the code model, whose parser is let go of at once): its full
    // parses keep the regions in a plain list in the order they come, put in the store's order
    // (by start) at the end and handed out from there, instead of merging each into the store,
    // which a re-parse needs and no such text ever has. The consumers hear the same regions in
    // the same order. A range parse turns it off again (and parses in full). Only for a cache
    // without a worker.
    void SetParseOnce(bool bOnce);
    // For a cache without a worker (CNonThreadCacher) over a reader that keeps its text whole
    // (a document's check): a full parse's background consumers hear its regions on a thread of
    // their own while the lexer goes on, instead of from the store once lexing has ended. They
    // hear the same regions in the same order, each kind they read, and their ends and dones
    // come where the store's delivery gives them. A region that starts before the one made ahead
    // of it (the store puts it before regions they have heard) ends their pass there, and they
    // hear the store afterwards, begun afresh. Set between runs.
    void SetBackgroundBesideLexer(bool bBeside) { m_bBesideLexer = bBeside; }
    // The flag a run looks at between tokens (the language parser asks, every few hundred) and
    // between the regions it replays to its end and background consumers (IParser::SetStopFlag).
    void SetStopFlag(const std::atomic<bool>* pStop) { m_pStop = pStop; }
    bool IsStopAsked() const { return m_pStop && m_pStop->load(std::memory_order_acquire); }
    // Throws CParseStopped once the flag is set.
    void LookAtStop() const;
    // The stored regions again to the end and background consumers.
    void Refresh();
    // The stored regions again to one background consumer alone, on this thread, as a full
    // pass's (begin, regions, end, done): for a consumer that now reads the text another way (the
    // HTML parser set to keep attributes) while the other consumers' results stand. False,
    // telling it nothing, when it is no background consumer, inside an edit bracket, or while a
    // background pass runs, waits to start or to run again (that pass tells it).
    bool DeliverStoredTo(IStateRegionHandler& consumer);
    // The stored regions to one consumer; its answer to OnParseBegin. A consumer that reads only
    // a few kinds (IStateRegionHandler::ReadsOnlyKinds, asked after its begin) hears those alone.
    bool ReplayCache(IStateRegionHandler& consumer);
    // Every stored region to the consumer, line by line (true from OnRegion skips the rest of
    // that line only), without OnParseBegin or OnParseEnd.
    void ReplayStored(IStateRegionHandler& consumer);
    // Every stored region of a kind the consumer reads (ReadsRegion), from line nFirst (0 when
    // before) on, up to the first OnRegion that answers true.
    void ReplayStoredFrom(int nFirst, IStateRegionHandler& consumer);
    // A lexing run left by an exception (the front calls it before passing the
    // error on): live consumers whose run began get their end, and, when the
    // run had begun changing the store, the next range re-parse is a full parse
    // (the store may hold part of the run). Never throws.
    void AbortRun() noexcept;
    // Asks a running worker to stop after its current consumer and waits for it; a run
    // scheduled to start does not start, nor do the edits that waited behind it.
    void StopWorker();
    // Stops the workers of every cacher: the region definitions they read go with the parser
    // component, and a document kept open by its own running worker would otherwise outlive it.
    static void StopAllWorkers();
    bool IsWorkerBusy() const;
    // Whether the owner's parse-done hook is still to hear of a background pass: one runs, waits
    // to start or to run again, or has ended (or was declined by every consumer) and its
    // completion waits on the user-interface thread. A pass the hook has heard of may not be the
    // last an edit makes: a second edit in the same turn runs again after it.
    bool IsPassPending() const;
    // Forgets the text, its regions, the document and the owner's hooks, as a new cache
    // without a worker has none, for a language parser kept for another text (the region
    // store keeps its memory for the next one, unless a large text grew it). False, changing nothing, while a worker, an
    // edit bracket or a lexing run is open.
    bool ResetForReuse();

    const SChangedRange& GetChangedRange() const { return m_range; }
    CVectorSenders& GetStore() { return m_store; }
    bool IsChanging() const { return m_bChanging; }

protected:
    // A full parse about to lex: the background consumers begin their pass and the thread they
    // hear it on starts (SetBackgroundBesideLexer), when that is set and a thread is to be had.
    void StartBeside(IReader& reader);
    // The lexing run has ended: the background consumers' thread has heard every region and
    // ends, and the consumers get their ends and dones, as DeliverStored gives them. False when
    // no such thread ran for the run (the store's delivery is still to come).
    bool FinishBeside();
    void EndDelivery();
    // The background consumers' pass for the edit bracket just ended.
    virtual void DeliverStep();
    // Whether the consumer reads each kind the store numbers (IStateRegionHandler::ReadsRegion),
    // for the replays that leave the others out: a background consumer is handed only what it
    // reads, on this thread as on the worker (a large file holds millions of regions, and one
    // that reads brackets a few kinds of them).
    std::vector<char> KindsReadBy(IStateRegionHandler& consumer) const;
    // The kinds a consumer says it alone reads (ReadsOnlyKinds), as KindsReadBy numbers them;
    // empty (every kind) when it may read any.
    std::vector<char> FewKindsReadBy(IStateRegionHandler& consumer) const;
    // ReplayStoredFrom's delivery of a parse made once to a consumer that takes runs of regions.
    void ReplayOnceInRuns(int nFirst, IRegionRunConsumer& consumer);
    // ReplayStored for the records of the kinds aKinds (from KindsReadBy; empty: every kind) accepts,
    // from line nFirst (0 when before; a parse made once replays from its start).
    void ReplayStored(IStateRegionHandler& consumer, const std::vector<char>& aKinds, int nFirst = 0);
    // The stored regions, line by line, to each consumer of the list that accepts
    // (true from OnRegion skips the rest of a line); then OnParseDone to those. The end
    // consumers of a full parse of a large text, with a scheduler, get them a slice of lines a
    // turn (see SSlicedDelivery).
    void DeliverStored(const ConsumerList* pList);
    // Ends the delivery with CParseStopped once the stop flag is set.
    void EndIfStopped();
    void SyncBackgroundDelivery(const SChangedRange& range);
    // What one background consumer hears of a delivery on this thread: its begin, the stored
    // regions it reads from where it needs them, its end. Whether it accepted and heard it whole.
    bool DeliverWholeTo(IStateRegionHandler& consumer, const SChangedRange& range);

    ConsumerList* m_pLive = nullptr;
    ConsumerList* m_pEnd = nullptr;
    ConsumerList* m_pBackground = nullptr;
    std::shared_ptr<IReader> m_pReader;
    SChangedRange m_range;

private:
    struct SJob;
    struct SLink;
    struct SSlicedDelivery;

    // Whether the delivery of the stored regions to a consumer that accepted this change goes a
    // slice at a time.
    bool DeliversInSlices(const ConsumerList* pList) const;
    // The store is about to change: the consumers of a sliced delivery end the part they had,
    // and begin again from the first line once the store is whole again.
    void InterruptSlicedDelivery();
    void ScheduleDeliverySlice();
    void RunDeliverySlice();

    struct SBeside;

    void ResetFull(IReader& reader);
    // A region of a full parse to the background consumers' thread.
    void PassBeside(const SStateRegion& region);
    // Ends the consumers' pass and their thread (a region out of the store's order, or a run
    // ended early): each that had begun gets its end, no done. Never throws.
    void AbandonBeside() noexcept;
    // Tells the live consumers of a region (out of the way of storing it).
    void TellLive(const SStateRegion& region);
    // Asks the one live consumer, its run begun, which few kinds it reads (ReadsOnlyKinds).
    void LearnLiveKinds();
    void ForgetLiveKinds() { m_pFewKindsOf = nullptr; }
    void BeginLiveRun();
    void EndLiveRun();
    // A lexing run inside an edit bracket has ended (or was left: a full change): the step's
    // background pass is to be told of it.
    void NoteStepRun(const SChangedRange& range);
    void OnWorkerDone(bool bAborted, const std::weak_ptr<ISynxDocument>& pDocument);
    // Joins the worker (asking it to stop first) and lets its run go; a run scheduled to start
    // stays scheduled.
    void CollectWorker();
    // On and off the running list that the workers' stop goes through.
    void List();
    void Unlist();
    // Copies the text and the regions and starts the worker over them, told of the change.
    void StartWorker(const SChangedRange& range);
    // A background pass for the change, or a rerun after the one under way.
    void RunFor(const SChangedRange& range);
    // Whether a background consumer may accept the change (a full one always).
    bool AnyMayAccept(const SChangedRange& range) const;
    // The change joins those a pass still to run is to be told of.
    void AwaitRerun(const SChangedRange& range);
    // The run that edits asked for while another was under way or about to start, now.
    void RunAwaitedRerun();
    // Two edits as one change for the consumers' judgement: from the first place changed, with
    // the texts of both, the kinds either re-lexed; a full change stays one.
    static void FoldChange(SChangedRange& into, const SChangedRange& next);
    std::chrono::steady_clock::time_point Now() const;
    // An edit asked for a run now (the time a waiting rerun's pause counts from).
    void NoteEdit();
    // How long a rerun is still to wait for the pause in the edits (0: it need not wait).
    unsigned QuietLeftMs() const;
    // Queues the end of the rerun's wait in nMs; false when it cannot be queued.
    bool ArmPause(unsigned nMs);
    // The wait's end (unless a later wait or a stop replaced it): the rerun, or a longer wait
    // when an edit came meanwhile.
    void OnPauseEnd(unsigned nArm);
    // The queued end of the wait will do nothing.
    void DisarmPause();
    // After a run, the text's copy for the next one is let go once no run has started for a
    // while (OnLetGo): typing keeps it, a document at rest does not.
    void ArmLetGo();
    void OnLetGo(unsigned nArm);
    // Tells the owner's parse-done hook, as a finished pass does, for a pass not made.
    void PostParsed();
    // Queues OnScheduledStart for the next turn; false when it cannot be queued.
    bool ScheduleStart();
    // The scheduled start, unless it was called off meanwhile: a step of the copy, and the
    // worker once the copy is whole.
    void OnScheduledStart();
    // A slice of the reader's copy of the text for the next run's snapshot; true once the
    // snapshot is cheap (or the reader keeps no copy).
    bool PrepareText();
    // A run's job over the text as it is now, its copy of the regions begun; null when there is
    // nothing to run (no document or no background consumer).
    std::shared_ptr<SJob> MakeJob(const SChangedRange& range);
    void Launch(std::shared_ptr<SJob> pJob);
    static void Work(SJob& job, const Win::CStopFlag& stop);

    // Tells the live consumers of a region of a parse made once when more than one hears it
    // (LiveOfOnceRun).
    class CLiveRelay final : public IStateRegionHandler
    {
    public:
        explicit CLiveRelay(CCacher& cacher) : m_cacher(cacher) {}
        bool OnParseBegin(const SChangedRange&, std::shared_ptr<IReader>) override { return true; }
        void OnParseEnd() override {}
        void OnParseDone() override {}
        bool OnRegion(const SStateRegion& region) override
        {
            m_cacher.TellLive(region);
            return false;
        }
        std::wstring GetHandlerName() override { return L"CCacher::CLiveRelay"; }

    private:
        CCacher& m_cacher;
    };

    CStatesSystemBase* m_pSystem = nullptr;
    CVectorSenders m_store;
    // SetParseOnce: the regions of the last full parse, in their store order once it ended (in
    // the order they came while it runs).
    bool m_bOnce = false;
    COnceRegions m_aOnce;
    CSendersKeeper m_keeper{m_store};
    // The one live consumer of the run under way that reads only the kinds m_aFewKinds (null
    // when there is none, or it may read any). The slots it leaves free hold a kind no region
    // has, so that each region is told by four comparisons in line.
    IStateRegionHandler* m_pFewKindsOf = nullptr;
    const ISynRegion* m_aFewKinds[IStateRegionHandler::kFewKinds] = {};
    bool m_bChanging = false;
    // The edit bracket open has lexed runs, which m_stepRange folds together.
    bool m_bStepLexed = false;
    SChangedRange m_stepRange;
    bool m_bFullPending = false;
    const std::atomic<bool>* m_pStop = nullptr;
    bool m_bBackground = true;
    // A lexing run is merging into the store (from its preparation to its end).
    bool m_bRunOpen = false;
    // The live consumers had OnParseBegin for a run outside an edit bracket.
    bool m_bLiveOpen = false;
    // A run was refused while the worker was busy: run again when it is done, told of every edit
    // made since (m_rerunRange).
    bool m_bRerun = false;
    SChangedRange m_rerunRange;
    std::weak_ptr<ISynxDocument> m_pDocument;
    FPost m_fnPost;
    FParsed m_fnParsed;
    FSchedule m_fnSchedule;
    // A worker run is scheduled to start, told of this change.
    bool m_bStartScheduled = false;
    // Whether the running list holds this cacher: the list is the user-interface thread's, and
    // a cacher never put on it may end on any thread without touching it.
    bool m_bListed = false;
    // Completions of passes every consumer declined, posted and not yet run.
    int m_nPostedParsed = 0;
    SChangedRange m_scheduledRange;
    FScheduleIn m_fnScheduleIn;
    FNow m_fnNow;
    int m_nPauseFromLines = 0;
    unsigned m_nQuietMs = 0;
    // When the last edit asked for a run.
    std::chrono::steady_clock::time_point m_tLastAsked{};
    // A rerun waits for a pause in the edits; the queued end that is the latest one.
    bool m_bPauseArmed = false;
    unsigned m_nPauseArm = 0;
    // The latest queued let-go of the text's copy; a run's start makes any queued one do nothing.
    unsigned m_nLetGoArm = 0;
    // The job of a scheduled start whose copy of the regions is under way.
    std::shared_ptr<SJob> m_pStarting;
    std::size_t m_nCopyStep = 65536;
    std::unique_ptr<Win::CThread> m_pThread;
    std::shared_ptr<ISynxDocument> m_pRunDocument;
    std::shared_ptr<SLink> m_pLink;
    std::unique_ptr<SSlicedDelivery> m_pSliced;
    bool m_bBesideLexer = false;
    // The background consumers' thread of the full parse under way, and their state; null when
    // there is none.
    std::unique_ptr<SBeside> m_pBeside;
    CLiveRelay m_liveRelay{*this};
    int m_nSlicedFrom = 20000;
    int m_nSliceLines = 1 << 30;
};

// The cache without the worker: background consumers are served at once.
class CNonThreadCacher : public CCacher
{
public:
    CNonThreadCacher() = default;
    void Run() override;
    CState* PrepareFull(IReader& reader) override;

protected:
    void DeliverStep() override;
};

} // namespace QM::SyntaxParser
