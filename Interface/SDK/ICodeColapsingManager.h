#pragma once
// The code-folding manager of a host view: the foldable blocks of its document, which of them
// are collapsed, which document lines and positions that hides, and what stands in their place.

#include "Interface/SDK/CccBlock.h"
#include "Interface/SDK/FoldRange.h"
#include "Lib/buffer/DocText.h"

#include <boost/signals2/signal.hpp>

#include <string>
#include <vector>

namespace QM::Editor
{
class CViewTextIterator;
class IFiller;
class IViewEdit;
struct SDocRange;
} // namespace QM::Editor

namespace QM::SDK
{

class ICodeColapsingManager
{
public:
    // After a block was collapsed or expanded; the view buffer lays out its
    // lines again.
    boost::signals2::signal<void(CccBlock&)> sigBlockChanged;

    // The text shown in place of the collapsed block that starts at pos (the
    // document position of the block's placeholder cell).
    virtual std::wstring GetPlaceholderText(const QM::Editor::CTextIterator& pos) = 0;
    // The ranges of the collapsed blocks, in block order (kept with a file's
    // view state when its view closes).
    virtual std::vector<SFoldRange> GetCollapsedRanges() = 0;
    // Ranges to collapse again when the blocks are next known (a view that has
    // just opened has none yet); replaces the ranges kept before.
    virtual void SetRangesToRestore(std::vector<SFoldRange> aRanges) = 0;

    // What the edit view and its view buffer tell the manager. A manager
    // that folds nothing needs none of them: the defaults do nothing, and
    // without a filler of the manager's the view buffer lays lines out by
    // itself.
    virtual void Attach(QM::Editor::IViewEdit* /*pView*/) {}
    virtual void Recompute() {}
    // A new filler the caller deletes, or null.
    virtual QM::Editor::IFiller* CreateFiller(bool /*bWordWrap*/) { return nullptr; }
    // An edit of more lines than this is not read for the characters that start or end blocks:
    // a text that long holds some (a whole file replaced), and the blocks are computed anew.
    static constexpr int kLongEditLines = 10000;
    // sText is the inserted text, empty for an insertion of more than kLongEditLines lines.
    virtual void OnTextInserted(QM::Editor::CTextIterator /*start*/, QM::Editor::CTextIterator /*end*/,
                                std::wstring /*sText*/)
    {
    }
    // While the text is still there.
    virtual void OnTextDeleted(const QM::Editor::CTextIterator& /*from*/, const QM::Editor::CTextIterator& /*to*/)
    {
    }
    virtual void RefreshVisibility(int /*nLine*/, int /*nCount*/) {}

    // What the margin, the commands, the tool tip and the fillers ask. The
    // defaults answer as a manager without blocks would: everything shown.
    virtual QM::Editor::IViewEdit* GetViewEdit() { return nullptr; }
    virtual bool IsFoldingEnabled() { return false; }
    virtual bool IsVisibilityReady() { return false; }
    // The collapsed block whose hidden part starts exactly at (x, y).
    virtual bool FindCollapsedBlockAt(int /*x*/, int /*y*/, CccBlock& /*block*/) { return false; }
    virtual bool IsPositionVisible(int /*x*/, int /*y*/) { return true; }
    // The first collapsed block whose hidden lines hold (x, y).
    virtual bool GetCollapsedBlockAt(int /*x*/, int /*y*/, CccBlock& /*block*/) { return false; }
    // The index of the innermost multi-line block around (x, y), -1 for none.
    virtual int FindInnermostBlock(int /*x*/, int /*y*/) { return -1; }
    // The multi-line block starting on the document line the view line shows;
    // a record with nRemoved 1 when there is none.
    virtual CccBlock GetBlockOfViewLine(int /*nViewLine*/)
    {
        CccBlock none;
        none.nRemoved = 1;
        return none;
    }
    // A click at client (x, y) of the folding margin.
    virtual void ToggleBlockAt(int /*x*/, int /*y*/) {}
    // Expands every collapsed block around the position.
    virtual void ExpandAround(QM::Editor::CTextIterator /*pos*/) {}
    // Cross references between document characters and view cells.
    virtual void LinkRange(QM::Editor::CTextIterator /*docPos*/, const QM::Editor::CViewTextIterator& /*viewPos*/) {}
    virtual void LinkChars(const QM::Editor::SDocRange& /*range*/) {}
    virtual void ShiftLinks(QM::Editor::CTextIterator /*docPos*/, const QM::Editor::CViewTextIterator& /*viewPos*/) {}
    virtual void CollapseStoredRanges(std::vector<SFoldRange> /*aRanges*/) {}
    virtual void ExpandAll() {}
    virtual void CollapseAll() {}
    virtual std::vector<CccBlock>& GetBlocks()
    {
        static thread_local std::vector<CccBlock> s_aNone;
        s_aNone.clear();
        return s_aNone;
    }
    virtual bool IsLineShown(int /*nLine*/) { return true; }
    virtual bool IsLineWhole(int /*nLine*/) { return true; }
    // Document line to its index among the shown lines (bToShown) or back.
    virtual int MapLine(int nIndex, bool /*bToShown*/) { return nIndex; }
    virtual void RebuildVisibility() {}
    virtual void LinkToEnd(QM::Editor::CTextIterator /*docPos*/, const QM::Editor::CViewTextIterator& /*viewPos*/) {}
    virtual int CountShownLines() { return 0; }
    virtual int CountShownLinesOnScreen() { return 0; }

    // Ends a manager that its caller owns (one the control service made); the manager of a
    // host view ends with its view and ignores it.
    virtual void Release() {}

protected:
    virtual ~ICodeColapsingManager() = default;
};

} // namespace QM::SDK
