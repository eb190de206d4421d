#pragma once
// The inspector mode of a document frame: the page in the browser beside its source and the CSS
// code, in one of two splitter layouts the split buttons switch between. While the frame lives
// the browser shows no context menu of its own.
// User-interface thread only.

#include "PagePeek/components/Ui/BrowserBase.h"
#include "PagePeek/components/Ui/ViewStorage/GroupViewStorage.h"

namespace QM::PagePeek
{

class CToggleInspectorNavigatorButton;

// Keeps the browser's own context menu away from the inspector's page.
class CInspectorContextMenuHandler : public IBrowserHostUIHandler
{
public:
    int ShowContextMenu(std::shared_ptr<void>) override { return 0; }
    bool IsEnabled() override { return true; }
};

class CGroupViewStorageInspector : public CGroupViewStorage, public CInspectorContextMenuHandler
{
public:
    static constexpr const char* kSource = "components\\Ui\\ViewStorage\\GroupViewStorageInspector";

    // The two layouts are made here over the frame storage's views, the horizontal one current.
    CGroupViewStorageInspector(CUIManager* pUIManager, CFrameStorage* pFrameStorage, IViewStorage* pBrowserStorage,
                               IViewStorage* pCodeStorage, IViewStorage* pCSSStorage);
    // Takes the context-menu handler out of the browser's storage.
    ~CGroupViewStorageInspector() override;

    // The layouts' panes, the browser and its context-menu handler; CCriticalError
    // "pSplitterStorage != NULL" when the current child is no inspector layout.
    bool Init() override;
    // Not for a database document nor for the refused endings, ".xml" and ".xml*" among them.
    bool IsAvailable() override;
    bool Activate(IViewStorage* pPrevious, bool bSetActiveView) override;
    bool Deactivate(IViewStorage* pNext) override;
    void OnFillToolBar(IFrameToolBar* pBar) override;
    void RegisterModeViewHandlers() override;
    // Once per group: the page's HTML parser builds the tree the inspector's page is made from
    // (attributes as nodes) and parses again.
    void OnFirstShow() override;

    CToggleInspectorNavigatorButton* GetNavigatorButton() const { return m_pNavigatorButton; }
    bool IsFirstShowPending() const { return m_nFirstShow != 0; }

private:
    // The browser whose context menu this frame keeps away; null while it has none.
    CBrowserBase* GetBrowser() const;

    CToggleInspectorNavigatorButton* m_pNavigatorButton = nullptr;
    IViewStorage* m_pBrowserStorage;
    IViewStorage* m_pCodeStorage;
    IViewStorage* m_pCSSStorage;
    int m_nFirstShow = 1;
    // The browser the handler went to, so that it is taken out of that one.
    CBrowserBase* m_pHandlerBrowser = nullptr;
};

} // namespace QM::PagePeek
