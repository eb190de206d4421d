#pragma once
// The view storages of a browser: the inspector's (CViewStorageBrowserIE, owned by the frame
// storage) and the preview's (CViewStorageBrowserPreviewIE, a child of the preview group). The
// IE variants make the browser view object in Init; its window comes with the first show.
// User-interface thread only.

#include "PagePeek/components/Ui/ViewStorage/ViewsStorage.h"

namespace QM::PagePeek
{

class CBrowserBase;

class CViewStorageBrowser : public CViewStorageBase
{
public:
    static constexpr const char* kSource = "components\\Ui\\ViewStorage\\ViewStorageBrowser";

    CViewStorageBrowser(CUIManager* pUIManager, CFrameStorage* pFrameStorage);
    // A browser view object whose window was never made is deleted here; a made one goes with
    // its window, and stops reaching this storage.
    ~CViewStorageBrowser() override;

    // The window, then the browser's start: the empty page, no status texts, a place among the
    // document's views, and the lock while the inspector is the current mode.
    void CreateView() override;
    bool IsAvailable() override { return true; }
    // Attaches the browser to this storage, then shows it; answers whether it is attached.
    bool Activate(IViewStorage* pPrevious, bool bSetActiveView) override;
    void OnFillToolBar(IFrameToolBar*) override {}

    CBrowserBase* GetBrowser() const { return m_pBrowser; }
    // The inspector's page stands for the frame's file: only a page of the file's origin may read
    // the rules of the style sheets it links from files. Points the page at the file's address
    // (it may have been saved elsewhere since) and starts loading its empty page unless the page
    // is that already, so that the next fill finds it loaded or loading.
    void PointPageAtSource();
    // While the inspector's empty page is starting (the first show of a frame's inspector), runs
    // the engine's steps that wait for this thread, so that the page goes on between the pieces
    // of the inspector's own start; nothing else runs. Does nothing otherwise.
    void RunPageStartSteps();

protected:
    // Makes the browser view object (no window yet).
    bool MakeBrowser();

    CBrowserBase* m_pBrowser = nullptr;
};

class CViewStorageBrowserIE : public CViewStorageBrowser
{
public:
    using CViewStorageBrowser::CViewStorageBrowser;
    bool Init() override { return MakeBrowser(); }
};

class CViewStorageBrowserPreview : public CViewStorageBrowser
{
public:
    CViewStorageBrowserPreview(CUIManager* pUIManager, CFrameStorage* pFrameStorage);

    // The browser's start, then its status texts on: only the preview shows them in the frame.
    void CreateView() override;
    bool IsAvailable() override { return CViewStorageBase::IsAvailable(); }
    // Shows the browser as the URL box's target and previews the saved document.
    bool Activate(IViewStorage* pPrevious, bool bSetActiveView) override;
    // Keeps the reader's place, stops loading and hides the URL box.
    bool Deactivate(IViewStorage* pNext) override;
};

class CViewStorageBrowserPreviewIE : public CViewStorageBrowserPreview
{
public:
    using CViewStorageBrowserPreview::CViewStorageBrowserPreview;
    bool Init() override { return MakeBrowser(); }
};

} // namespace QM::PagePeek
