#pragma once
// The windows of the inspector mode side by side: a splitter storage is a view storage whose
// window is a static splitter, its cells filled with the windows of other view storages, which
// it borrows while it is shown and hands back to the frame window, hidden, when it is not.
// Splitters nest: a cell may hold another splitter storage.
// User-interface thread only.

#include "PagePeek/components/Ui/ViewStorage/ViewsStorage.h"

#include <memory>
#include <vector>

namespace Win
{
class CSplitterWnd;
}

namespace QM::PagePeek
{

class CSplittersStorage;

// One cell of a splitter and the view storage whose window fills it.
struct PaneInfo
{
    PaneInfo(IViewStorage* pViewStorage, int nRow, int nColumn, int nWidth, int nHeight);

    // The pane window's identifier when it was last shown.
    int m_nSavedId = 0;
    int m_nRow;
    int m_nColumn;
    int m_nRequestedWidth;
    int m_nRequestedHeight;
    // The splitter whose cell the pane fills; null until AddPane.
    CSplittersStorage* m_pParent = nullptr;
    // Not owned; a pane without one is never shown.
    IViewStorage* m_pViewStorage;
    int m_nMinHeight = 50;
    int m_nHeight;
    int m_nHeightCopy;
    int m_nMinWidth = 50;
    int m_nWidth;
    int m_nWidthCopy;
};

class CSplittersStorage : public CViewStorageBase
{
public:
    static constexpr const char* kSource = "components\\Ui\\ViewStorage\\SplittersStorage";

    CSplittersStorage(CUIManager* pUIManager, CFrameStorage* pFrameStorage);
    // Deletes the pane records it made and the splitter with its window.
    ~CSplittersStorage() override;

    // Makes the splitter window in the frame window, with a row and a column for every cell of
    // its own panes. CCriticalError for no pane or more than 255, and for a pane of another
    // frame storage.
    void CreateView() override;
    // Makes the splitter object (no window yet).
    bool Init() override;
    // Shows the splitter with the pane windows in their cells, sized as when last hidden.
    bool Activate(IViewStorage* pPrevious, bool bSetActiveView) override;
    // Keeps the sizes and gives the pane windows back to the frame window, hidden.
    bool Deactivate(IViewStorage* pNext) override;
    void OnFillToolBar(IFrameToolBar*) override {}

    // Puts the pane in parent's cells (and, for a nested parent, in this storage's list too);
    // a pane without a view storage is ignored.
    virtual void AddPane(CSplittersStorage* pParent, PaneInfo* pPane);
    // Every pane shown here or in a splitter nested here, in the order they were added.
    virtual const std::vector<PaneInfo*>& GetPanes() const { return m_vPanes; }

    // Gives the keyboard to the cell that shows the storage's window; nothing when none does.
    bool FocusPane(IViewStorage* pStorage);

    // The splitter while its window lives; null before it is made and after it went.
    Win::CSplitterWnd* GetSplitter() const;
    int GetRowCount() const { return m_nRows; }
    int GetColumnCount() const { return m_nColumns; }

protected:
    // Gives every pane window still in the splitter back to the frame window, hidden, so that
    // the splitter's end takes no window of another storage with it.
    void ReleasePaneWindows();
    // Takes the record over: deleted with the storage.
    PaneInfo* OwnPane(std::unique_ptr<PaneInfo> pPane);
    void SaveSizes(PaneInfo* pPane);
    void RestoreSizes(PaneInfo* pPane);

    int m_nRows = 0;
    int m_nColumns = 0;
    Win::CWnd* m_pParentWnd = nullptr;
    std::vector<PaneInfo*> m_vPanes;
    std::vector<std::unique_ptr<PaneInfo>> m_vOwnedPanes;
    // Made by Init; once its window is made it goes with that window (the frame's end takes it),
    // else with the storage.
    Win::CSplitterWnd* m_pSplitter = nullptr;
};

// The inspector's layout of the page, its source and its CSS: the browser in one cell, a nested
// splitter with the code and the CSS in the other.
class CSplitterInspectorStorage : public CSplittersStorage
{
public:
    // nOrientation: 1 horizontal (the browser above), 0 vertical (the browser at the left).
    CSplitterInspectorStorage(IViewStorage* pBrowserStorage, IViewStorage* pCodeStorage, IViewStorage* pCSSStorage,
                              CUIManager* pUIManager, CFrameStorage* pFrameStorage, int nOrientation);
    ~CSplitterInspectorStorage() override;

    // Places the panes, makes the splitter objects of this storage and of those nested in it.
    bool Init() override;
    bool IsAvailable() override { return true; }

    virtual void CreatePanes(IViewStorage* /*pBrowserStorage*/, IViewStorage* /*pCodeStorage*/,
                             IViewStorage* /*pCSSStorage*/, int /*nOrientation*/)
    {
    }
    IViewStorage* GetCodeStorage() const { return m_pCodeStorage; }
    CSplittersStorage* GetNestedStorage() const { return m_pNested.get(); }
    int GetOrientation() const { return m_nOrientation; }

protected:
    int m_nOrientation;
    IViewStorage* m_pCodeStorage;
    IViewStorage* m_pBrowserStorage;
    IViewStorage* m_pCSSStorage;
    std::unique_ptr<CSplittersStorage> m_pNested;
};

class CSplitterInspectorStorageWithCSS : public CSplitterInspectorStorage
{
public:
    using CSplitterInspectorStorage::CSplitterInspectorStorage;

    // Horizontal: the browser above the nested splitter with the code and the CSS side by side;
    // vertical: the browser at the left of the code above the CSS.
    void CreatePanes(IViewStorage* pBrowserStorage, IViewStorage* pCodeStorage, IViewStorage* pCSSStorage,
                     int nOrientation) override;
    // The first show sizes panes nobody sized yet by the frame as it is then: a frame is made
    // before its window has its size (its first layout comes later, a document handed over
    // gets its frame before the window is laid out), so sizes taken when the panes were made
    // would be a fraction of the frame's.
    bool Activate(IViewStorage* pPrevious, bool bSetActiveView) override;

private:
    // Each pane's default share of a frame of w by h pixels.
    void SizePanes(int w, int h);

    PaneInfo* m_pCodePane = nullptr;
    PaneInfo* m_pCSSPane = nullptr;
    PaneInfo* m_pBrowserPane = nullptr;
    PaneInfo* m_pNestedPane = nullptr;
    bool m_bShown = false;
};

// "Split horizontal": adds its hidden split button to the mode toolbar.
class CSplitterStorageHoriz : public CSplitterInspectorStorageWithCSS
{
public:
    CSplitterStorageHoriz(IViewStorage* pBrowserStorage, IViewStorage* pCodeStorage, IViewStorage* pCSSStorage,
                          CUIManager* pUIManager, CFrameStorage* pFrameStorage);
    void OnFillToolBar(IFrameToolBar* pBar) override;
};

// "Split vertical".
class CSplitterStorageVert : public CSplitterInspectorStorageWithCSS
{
public:
    CSplitterStorageVert(IViewStorage* pBrowserStorage, IViewStorage* pCodeStorage, IViewStorage* pCSSStorage,
                         CUIManager* pUIManager, CFrameStorage* pFrameStorage);
    void OnFillToolBar(IFrameToolBar* pBar) override;
};

} // namespace QM::PagePeek
