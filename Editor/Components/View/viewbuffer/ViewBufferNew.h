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
    // lines are laid out without wrapping.
    void LayOutUnwrappedUntilShown();
    // Before a paint: the lines wrapped as the settings say.
    void EnsureShownLayout();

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

    // Throws the lines away and lays the whole document out again.
    void FillAll();
    // Lays out document lines nFirst to nLast at nIndex; returns the count of
    // view lines inserted.
    int FillRange(IFiller* pFiller, int nFirst, int nLast, int nIndex);
    // Deleting and inserting lines keeps the widest line known without a
    // scan, unless the widest one itself went.
    void DeleteTracked(int nStart, int nEnd);
    void MarkChanged(int nFirst, int nLast);
    void InsertedTracked(int nIndex, int nCount);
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
    // fake lines of nLine at its end.
    void Renumber(int nIndex, int nDelta, int nLine);
    CViewLine* MakeFakeLine(const CTextIterator& docPos);
    bool IsFake(int nLine) const { return m_Text[nLine]->m_bPhantom; }

    QM::SDK::ICodeColapsingManager* m_pManager;
    int m_nWrapWidth = 0;
    IDocBuffer* m_pDoc;
    ITextSettings* m_pTextSettings;
    IViewEdit* m_pView;
    CWidestLine m_widest;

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
    int m_nChangedFirst = 0;
    int m_nChangedLast = 0x7FFFFFFF;
};

} // namespace QM::Editor
