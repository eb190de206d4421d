#pragma once
// The code-folding manager of a host view: which blocks are collapsed and what
// stands in their place.

#include "Interface/SDK/CccBlock.h"
#include "Interface/SDK/FoldRange.h"
#include "Lib/buffer/DocText.h"

#include <boost/signals2/signal.hpp>

#include <string>
#include <vector>

namespace QM::Editor
{
class IFiller;
class IViewEdit;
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
    virtual void OnTextInserted(QM::Editor::CTextIterator /*start*/, QM::Editor::CTextIterator /*end*/,
                                std::wstring /*sText*/)
    {
    }
    // While the text is still there.
    virtual void OnTextDeleted(const QM::Editor::CTextIterator& /*from*/, const QM::Editor::CTextIterator& /*to*/)
    {
    }
    virtual void RefreshVisibility(int /*nLine*/, int /*nCount*/) {}

protected:
    virtual ~ICodeColapsingManager() = default;
};

} // namespace QM::SDK
