#pragma once
// The code-folding manager of one text view. It keeps the foldable blocks of the view's
// document (collected by the folding handlers from the parser document after a parse), which
// of them are collapsed, and from that a visibility value per document line: 0 hidden, 1 an
// ordinary line, 2 the first line of a collapsed block, 3 its last line. It moves blocks with
// edits, hands the view buffer the line builders that leave hidden text out, and owns the
// folding margin, the block tool tip and the handlers.

#include "Interface/SDK/ICodeColapsingManager.h"

#include <boost/signals2/trackable.hpp>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace QM::SDK
{
class IApplication;
class IStandartDocument;
} // namespace QM::SDK
namespace QM::SyntaxParser
{
class ISynxDocument;
}

class CCodeCollapsingHandler;
class CCCToolTipHandler;
class CccViewItem;

class CCodeColapsingManager : public QM::SDK::ICodeColapsingManager, public boost::signals2::trackable
{
public:
    CCodeColapsingManager();
    ~CCodeColapsingManager() override;
    CCodeColapsingManager(const CCodeColapsingManager&) = delete;
    CCodeColapsingManager& operator=(const CCodeColapsingManager&) = delete;

    // The view's window is made: the application and the document the view shows.
    void Init(QM::SDK::IApplication* pApp, QM::SDK::IStandartDocument* pDocument);

    QM::Editor::IViewEdit* GetViewEdit() override { return m_pView; }
    bool IsFoldingEnabled() override { return m_bFoldingEnabled != 0; }
    bool IsVisibilityReady() override { return m_bVisibilityReady != 0; }
    bool FindCollapsedBlockAt(int x, int y, QM::SDK::CccBlock& block) override;
    bool IsPositionVisible(int x, int y) override;
    bool GetCollapsedBlockAt(int x, int y, QM::SDK::CccBlock& block) override;
    int FindInnermostBlock(int x, int y) override;
    QM::SDK::CccBlock GetBlockOfViewLine(int nViewLine) override;
    std::wstring GetPlaceholderText(const QM::Editor::CTextIterator& pos) override;
    void Attach(QM::Editor::IViewEdit* pView) override;
    void Recompute() override;
    void ToggleBlockAt(int x, int y) override;
    void ExpandAround(QM::Editor::CTextIterator pos) override;
    void LinkRange(QM::Editor::CTextIterator docPos, const QM::Editor::CViewTextIterator& viewPos) override;
    void LinkChars(const QM::Editor::SDocRange& range) override;
    void ShiftLinks(QM::Editor::CTextIterator docPos, const QM::Editor::CViewTextIterator& viewPos) override;
    void OnTextInserted(QM::Editor::CTextIterator start, QM::Editor::CTextIterator end,
                        std::wstring sText) override;
    void OnTextDeleted(const QM::Editor::CTextIterator& from, const QM::Editor::CTextIterator& to) override;
    void RefreshVisibility(int nLine, int nCount) override;
    void CollapseStoredRanges(std::vector<QM::SDK::SFoldRange> aRanges) override;
    void SetRangesToRestore(std::vector<QM::SDK::SFoldRange> aRanges) override;
    void ExpandAll() override;
    void CollapseAll() override;
    std::vector<QM::SDK::SFoldRange> GetCollapsedRanges() override;
    QM::Editor::IFiller* CreateFiller(bool bWordWrap) override;
    std::vector<QM::SDK::CccBlock>& GetBlocks() override { return m_aBlocks; }
    bool IsLineShown(int nLine) override;
    bool IsLineWhole(int nLine) override;
    int MapLine(int nIndex, bool bToShown) override;
    // The first document line on the screen and the line after the last, counted over shown
    // lines (word wrap not counted).
    int GetFirstVisibleLine();
    int GetLastVisibleLine();
    void RebuildVisibility() override;
    void LinkToEnd(QM::Editor::CTextIterator docPos, const QM::Editor::CViewTextIterator& viewPos) override;
    int CountShownLines() override;
    int CountShownLinesOnScreen() override;

    // Collapses or expands one block of the list and announces it; a caret the block would
    // hide moves to the block's start first.
    void SetBlockCollapsed(size_t nIndex, bool bCollapsed);

    // The first handler of the "XML" language; CCriticalError when there is none.
    CCodeCollapsingHandler* GetXmlHandler();

    const std::vector<QM::SDK::SFoldRange>& GetRangesToRestore() const { return m_aRestore; }
    bool AreBlocksStale() const { return m_bBlocksStale != 0; }
    const std::vector<std::uint8_t>& GetVisibility() const { return m_aVisibility; }
    const std::shared_ptr<CCCToolTipHandler>& GetToolTipHandler() const { return m_pToolTip; }
    // The margin, once Attach made it (the view screen owns it).
    CccViewItem* GetMargin() const { return m_pMargin; }

    // Parser notifications.
    void OnSynxDocumentCreated(std::shared_ptr<QM::SyntaxParser::ISynxDocument> pSynx);
    void OnParsed(QM::SyntaxParser::ISynxDocument* pSynx);
    void OnSynxTextReset();

    // Every handler's blocks read afresh from the parser document now, in the order of their
    // starts, none collapsed: what the blocks a parse leaves are once a collection has ended.
    std::vector<QM::SDK::CccBlock> CollectAllBlocks();
    // A collection begun after a parse is still to end (a large file's takes turns).
    bool IsCollecting() const { return m_pCollection != nullptr; }

private:
    struct SCollection;

    void ConnectSynxDocument(QM::SyntaxParser::ISynxDocument& synx);
    void OnBufferReset();
    void OnCodeFoldingChanged(bool bOn);
    void RecollectBlocks();
    // Reads the handlers' blocks into the collection, about nNodes tree nodes of a handler at a
    // time; true once every handler is read.
    bool CollectStep(SCollection& collection, std::size_t nNodes);
    // A slice of the collection begun after a parse; the next slice goes to the next turn, and
    // the last puts the blocks in place.
    void ContinueCollection();
    // The new blocks in place of the old, those still there collapsed as they were.
    void TakeBlocks(std::vector<QM::SDK::CccBlock> aBlocks);
    void RecountCollapsed();
    // As RebuildVisibility, told whether any block is collapsed by an edit's pass that has just
    // read every block: each pass over a large file's blocks streams all of them through the cache.
    void RebuildVisibility(bool bAnyCollapsed);
    void RebuildLineMap();
    // Line height and the shown lines of a screen, from the edit view.
    void RefreshMetrics();
    void UpdateScrollBars();
    void InvalidateView();
    void ScrollCaretIntoView();
    // The document line where the view line begins.
    int DocLineOfViewLine(int nViewLine);
    // The index of a block whose start is (x, y), -1 for none (binary search).
    int FindBlockStartingAt(int x, int y);
    // Moves a selection end that the collapsed block hides to the block's start.
    void KeepSelectionVisible(const QM::SDK::CccBlock& block);
    // Announces a block to the view buffer.
    void FireBlockChanged(const QM::SDK::CccBlock& block);
    // Sets and fires one block.
    void SetCollapsed(QM::SDK::CccBlock& block, int nCollapsed);
    // Walks document characters and view cells in step; see LinkRange.
    void Link(const QM::Editor::CTextIterator& docFrom, int nCharCount, int nViewX, int nViewLine,
              bool bToEnd, bool bAllVisible);

    QM::Editor::IViewEdit* m_pView = nullptr;
    QM::SDK::IStandartDocument* m_pDocument = nullptr;
    QM::SDK::IApplication* m_pApp = nullptr;
    int m_nLineHeight = 0;
    int m_nScreenLines = 0;
    int m_nCollapsed = 0;
    int m_bVisibilityReady = 0;
    int m_bBlocksStale = 1;
    int m_bAttached = 0;
    int m_bFoldingEnabled = 1;
    // The line delta ShiftLinks adds; nothing sets it but the view buffer's caller.
    int m_nLineDelta = 0;
    // Each document line's state (0 hidden, 1 shown, 2 first and 3 last line of a collapsed
    // block): a byte a line, not an int, 0.9 MB less for a 300,000-line file.
    std::vector<std::uint8_t> m_aVisibility;
    // Each shown line's place among the shown ones; kept only while some block is collapsed.
    std::vector<int> m_aLineMap;
    // The tables show every line as itself (no block was folded when they were built): the line
    // map is then every line's own number and is not kept (1.2 MB for a 300,000-line file).
    bool m_bAllShown = false;
    std::vector<std::unique_ptr<CCodeCollapsingHandler>> m_aHandlers;
    std::vector<QM::SDK::CccBlock> m_aBlocks;
    std::vector<QM::SDK::SFoldRange> m_aRestore;
    std::shared_ptr<CCCToolTipHandler> m_pToolTip;
    CccViewItem* m_pMargin = nullptr;
    // The collection under way after a parse, and whether its next slice is queued.
    std::unique_ptr<SCollection> m_pCollection;
    bool m_bSlicePosted = false;
    // What a queued slice finds gone once this manager is.
    std::shared_ptr<CCodeColapsingManager*> m_pSelf = std::make_shared<CCodeColapsingManager*>(this);
};
