#pragma once
// The view buffer of an edit view: the document laid out in view lines (word
// wrap, collapsed folds through the folding manager's filler, the fake lines
// of a file comparison). It follows every insertion and deletion by
// rebuilding only the view lines of the document lines the edit touched and
// renumbering the lines after them, and every fold or settings change by
// rebuilding between its own before- and after-change signals.

#include "Editor/Components/View/viewbuffer/Filler.h"
#include "Interface/Editor/ITextSettings.h"
#include "Interface/Editor/IViewBuffer.h"

#include <boost/signals2/trackable.hpp>

#include <chrono>
#include <functional>
#include <memory>

namespace QM::SDK
{
class ICodeColapsingManager;
struct CccBlock;
} // namespace QM::SDK

namespace QM::Editor
{

class IDocBuffer;
class IViewEdit;

class CViewBufferNew : public CViewTextBuffer,
                       public IViewBuffer,
                       public ITextSettingsUser,
                       public boost::signals2::trackable
{
public:
    // pView (may be null) gives the selection that decides which fake lines
    // the caret stands on, and takes the selection back after RemoveFakeLines.
    CViewBufferNew(IDocBuffer* pDoc, ITextSettings* pTextSettings, QM::SDK::ICodeColapsingManager* pManager,
                   IViewEdit* pView = nullptr);
    ~CViewBufferNew() override;

    // IViewBuffer
    CViewTextIterator Begin() override { return CViewTextBuffer::Begin(); }
    CViewTextIterator End() override { return CViewTextBuffer::End(); }
    CViewLineIterator LineBegin() override { return CViewTextBuffer::LineBegin(); }
    CViewLineIterator LineEnd() override { return CViewTextBuffer::LineEnd(); }
    Win::SIZE GetTextSize() override;
    int GetLinesCount() override { return CViewTextBuffer::GetLinesCount(); }
    void RebuildAll() override;
    void RebuildLines(int nFirst, int nLast) override;

    // ITextSettingsUser
    void OnTextSettingsChanged() override;
    void OnTextWidthChanged() override;

    // A window that is not shown yet has no width of its own (a child window starts a few
    // characters wide): wrapping at it would make millions of view lines of a large file, only to
    // throw them away when the window gets its size. Until the first width change or paint the
    // lines stand in for their document lines unmeasured (MakeStandInLine), and are laid out once,
    // at the width the window then has.
    void LayOutUnwrappedUntilShown();
    // Before a paint: the lines wrapped as the settings say, those on screen laid out.
    void EnsureShownLayout();
    // Lines still stand in for their document lines, or the widest line is still searched for: a
    // large document is being laid out, a part at a time between the window's events.
    bool IsLayingOut() const { return m_bStandInsLeft || m_bWidestScan; }
    // Whether the widest line named is the widest of all lines: false while a search of a large
    // document for it goes on between the window's events.
    bool IsWidestSettled() const { return !m_bWidestScan; }
    // Whether view line nLine stands in for its document line, not laid out yet.
    bool IsStandIn(int nLine) const;

    // Registers with the text settings and caches the wrap width.
    void RegisterSettingsUser();
    void SetCodeColapsingManager(QM::SDK::ICodeColapsingManager* pManager) { m_pManager = pManager; }

    // A fake line anchored at docPos: at the top, or after the view line
    // that shows docPos.
    void InsertFakeLine(const CTextIterator& docPos, bool bAtTop);
    void RemoveFakeLines();

    int GetMaxLineNum() const { return m_widest.m_nMaxLineNum; }
    // The view lines that changed since the last call (nLast INT_MAX: every line from nFirst
    // on, as when the count of lines changed): what the window must paint again. False when
    // none did.
    bool TakeChangedLines(int* pnFirst, int* pnLast);
    // View lines laid out since the buffer was made: what the changes so far cost in layout.
    long long GetLinesLaidOut() const { return m_nLinesLaidOut; }
    // A change of the document or of our own lines is under way: relayouts
    // asked for meanwhile are queued until it is complete.
    bool IsChanging() const;

    int m_nValid2 = QM::Base::kValidAlive;

private:
    class CStandInSizes;

    struct SFakeRun
    {
        int nFirstFake = -1;
        int nFirstRealAfter = -1;
        int nCaretLine = -1;
    };

    void OnBlockChanged(QM::SDK::CccBlock& block);
    void RebuildBlock(const QM::SDK::CccBlock& block);
    void BetweenChangeSignals(const std::function<void()>& fnRebuild);
    void OnBeforeTextInsert(const CTextIterator& pos, int nLength);
    void OnAfterTextInsert(const CTextIterator& from, const CTextIterator& to);
    void OnBeforeTextDelete(const CTextIterator& from, const CTextIterator& to);
    void OnAfterTextDelete(const CTextIterator& pos, int nCount);
    void OnTextReset();
    void RunQueuedRelayout();

    // Throws the lines away and lays the whole document out again; a large one (or any while the
    // window is not shown and wraps) gets stand-in lines, laid out later.
    void FillAll();
    // Whether FillAll makes stand-in lines.
    bool StandsIn();
    // Hidden and wrapping: the stand-in lines wait for the window's width.
    bool WaitsForWidth();
    // The window got its size or paints for the first time: the stand-in lines are laid out at
    // its width (a large document's from the event loop), or the lines laid out unwrapped wrapped.
    void LayOutOnceShown();
    // Whether view lines nFirstView to nLastView are laid out as the text and its colours are
    // now: stand-ins, and plain lines whose breaks and widths the colours did not change.
    bool KeepsLayout(int nFirstView, int nLastView);
    // One stand-in line per shown document line; a line a collapsed block touches is laid out.
    void FillStandIns(IFiller* pFiller);
    // Lays out the stand-in lines among view lines nFrom to nEnd - 1, until the deadline (none:
    // all of them); returns the view line it got to.
    int LayOutStandIns(int nFrom, int nEnd, const std::chrono::steady_clock::time_point* pDeadline);
    // The stand-in lines on screen laid out now, the rest a slice at a time from the event loop.
    void LayOutShownStandIns();
    void ScheduleLayoutSlice();
    void RunLayoutSlice();
    // No stand-in line is left (or none will be laid out): the slots the layout's growth left
    // unused are given up and the widest line is looked for.
    void StandInsDone();
    // Lays out document lines nFirst to nLast at nIndex; returns the count of
    // view lines inserted.
    int FillRange(IFiller* pFiller, int nFirst, int nLast, int nIndex);
    // Deleting and inserting lines keeps the widest line known without a
    // scan, unless the widest one itself went.
    void DeleteTracked(int nStart, int nEnd);
    void MarkChanged(int nFirst, int nLast);
    void InsertedTracked(int nIndex, int nCount);
    // The widest line went and no new line is as wide: every line must be compared again. A large
    // document's are compared a slice at a time from the event loop (a scan of millions of lines
    // holds the window for hundreds of milliseconds); meanwhile the widest line known stands in,
    // and an edit moves what the scan has found so far with the lines.
    bool DefersWidestScan();
    void StartWidestScan();
    void ScanDeleted(int nStart, int nEnd);
    void ScanInserted(int nIndex, int nCount);
    void ScheduleWidestSlice();
    void RunWidestSlice();
    // Many line objects were made from the store's records: the plain ones are turned back into
    // records from the event loop, where nothing holds them.
    void ScheduleTurnBack();
    // Runs pRun once from the event loop, unless bQueued says it is queued already (bQueued is
    // cleared when it runs); false when there is no event loop to post to.
    bool PostOnce(bool& bQueued, void (CViewBufferNew::*pRun)());
    void RunTurnBack();
    std::unique_ptr<IFiller, void (*)(IFiller*)> CreateFiller();

    CTextIterator DocAt(int x, int nLine);
    CTextIterator DocLineEnd(int nLine);
    // The view line that shows a document position.
    int ViewLineOf(const CTextIterator& docPos);
    // The document position at the start or end of a view line.
    QM::Base::CTextPoint DocStartOf(int nViewLine);
    QM::Base::CTextPoint DocEndOf(int nViewLine);
    // The first view line of the document line where nViewLine starts,
    // mapped twice; the last view line of the document line where it ends.
    int FirstOfRegion(int nDocLine);
    int LastOfRegion(int nDocLine);
    // Moves every line from nIndex by nDelta document lines (fake lines are
    // anchored at the end of their moved line); with nDelta 0, re-anchors the
    // fake lines of nLine at its end. The lines after the edit take the move
    // when they are next read (m_moves); the lines from nNewFirst up to nIndex,
    // laid out for the edit, stand where it takes them already.
    void Renumber(int nIndex, int nDelta, int nLine, int nNewFirst);
    // Every line takes the moves noted for it, which are then forgotten.
    void TakeAllMoves();
    CViewLine* MakeFakeLine(const CTextIterator& docPos);
    bool IsFake(int nLine) const { return m_Text.IsPhantomAt(static_cast<std::size_t>(nLine)); }

    QM::SDK::ICodeColapsingManager* m_pManager;
    int m_nWrapWidth = 0;
    IDocBuffer* m_pDoc;
    ITextSettings* m_pTextSettings;
    IViewEdit* m_pView;
    CWidestLine m_widest;
    // The moves of the view lines that an edit's lines after it have still to take.
    CViewLineMoves m_moves;

    // Written by the before-handlers, read by the after-handler of one edit.
    int m_nFirstView = -1;
    int m_nLastView = -1;
    int m_nRemovedBreaks = 0;
    int m_nFirstDocLine = -1;
    int m_nLastDocLine = -1;
    SFakeRun m_fakeRun;
    // Edits in progress; a second one inside the first, or a before-handler
    // that failed, leaves the bookkeeping unusable, so the after-handlers
    // lay everything out again.
    int m_nChangeDepth = 0;
    bool m_bRebuildAllAfter = false;
    // Between our own before- and after-change signals.
    int m_nOwnChangeDepth = 0;
    // A width or settings change came while a change was under way.
    bool m_bRelayoutQueued = false;
    bool m_bRunningQueued = false;
    bool m_bWidestLost = false;
    int m_nLostWidth = 0;
    long long m_nLinesLaidOut = 0;
    bool m_bUnwrappedUntilShown = false;
    // Stand-in lines may be left; the slices go on from view line m_nSliceScan, and are done once
    // a pass from the first line to the last finds none.
    bool m_bStandInsLeft = false;
    bool m_bSliceQueued = false;
    bool m_bSliceWaitsForChange = false;
    bool m_bFoundInPass = false;
    int m_nSliceScan = 0;
    // The search for the widest line: lines before m_nScanNext are compared, m_nScanBest is the
    // widest of them (-1: none yet).
    bool m_bWidestScan = false;
    bool m_bWidestSliceQueued = false;
    bool m_bWidestWaitsForChange = false;
    int m_nScanNext = 0;
    int m_nScanBest = -1;
    bool m_bTurnBackQueued = false;
    bool m_bTurnBackWaitsForChange = false;
    // The character sizes that stand-in lines hold (and only they).
    std::unique_ptr<ICharSizeInfo> m_pStandInSizes;
    // Lives as long as the buffer: a slice queued after it went does nothing.
    std::shared_ptr<char> m_pAlive = std::make_shared<char>();
    int m_nChangedFirst = 0;
    int m_nChangedLast = 0x7FFFFFFF;
};

} // namespace QM::Editor
