#pragma once
// What every preview browser shares: the navigation operations the browser view implements,
// and the reports of navigation to the frame's navigate toolbar, which this base does.

#include "Lib/handlers/HandlerStorage.h"
#include "PagePeek/components/Ui/ViewStorage/ViewsStorage.h"
#include "Win/Types.h"

#include <memory>

#include <string>
#include <vector>

namespace QM::SDK
{
class IStandartView;
}

namespace QM::PagePeek
{

class CBrowserBase;
class CHtmlDomDocumentWrap;
class CFrameStorage;

// Hears the navigation of a browser.
class INavigationListener
{
public:
    virtual void OnReload(CBrowserBase* pBrowser) = 0;
    virtual void OnBeforeNavigate(CBrowserBase* pBrowser, const std::wstring& sUrl) = 0;
    virtual void OnDocumentComplete(CBrowserBase* pBrowser, const std::wstring& sUrl) = 0;

protected:
    virtual ~INavigationListener() = default;
};

// The browser's hooks for its host's user interface (its context menu, its keys).
class IBrowserHostUIHandler
{
public:
    // Non-zero: the browser shows its own context menu; zero: none.
    virtual int ShowContextMenu(std::shared_ptr<void> pArgs) = 0;
    virtual bool IsEnabled() = 0;
    virtual ~IBrowserHostUIHandler() = default;
};

class CBrowserBase
{
public:
    static constexpr const char* kSource = "components\\Ui\\FrameToolBar";

    virtual ~CBrowserBase() = default;

    virtual void NavigateTo(const std::wstring& sUrl, bool bForce) = 0;
    virtual bool CanGoBack() = 0;
    virtual bool CanGoForward() = 0;
    virtual void NavigateBack() = 0;
    virtual void NavigateForward() = 0;
    virtual void RefreshPage() = 0;
    virtual void StopLoading() = 0;
    virtual void NavigateHome() = 0;
    virtual void SetViewStorage(IViewStorage* pStorage) { m_pViewStorage = pStorage; }
    // Lays both frame toolbars out again (creating them when missing) and tells the inspector.
    virtual void ResizeToolBars(unsigned nType, int cx, int cy);
    virtual void NotifyDocumentComplete(const std::wstring& sUrl);
    // Shows the address in the navigate toolbar's URL box.
    virtual void ShowUrl(const std::wstring& sUrl);
    virtual bool IsAttached() { return true; }
    virtual void NotifyReload(const std::wstring& sUrl);
    virtual void NotifyBeforeNavigate(const std::wstring& sUrl);
    // The page's document as the inspector reads it (a new wrapper, the caller's); null without a page.
    virtual CHtmlDomDocumentWrap* GetDomDocument() { return nullptr; }
    // Saves the frame's document when it is modified (or has no file yet) and previews the saved
    // file, forced when it changed since the preview last looked.
    virtual void UpdateFromDocument();
    // A word about the page on the status bar (the save before the preview, the server's
    // answer), on show until the next one; empty takes it away.
    virtual void ShowNote(const std::wstring&) {}
    virtual void SaveScrollPosition() {}
    virtual Win::RECT GetBrowserRect();
    virtual void SetBrowserFocus() {}
    // The page's scroll position, its whole size and its visible part; zeros while unknown.
    virtual void GetPageScrollInfo(Win::POINT& position, Win::RECT& content, Win::RECT& visible);

    void SetLockNavigation(bool bLock) { m_bLockNavigation = bLock ? 1 : 0; }
    bool IsNavigationLocked() const { return m_bLockNavigation != 0; }
    void SetShowStatusText(bool bShow) { m_bShowStatusText = bShow ? 1 : 0; }
    bool IsShowingStatusText() const { return m_bShowStatusText != 0; }
    void SetLinkedView(QM::SDK::IStandartView* pView) { m_pLinkedView = pView; }
    QM::SDK::IStandartView* GetLinkedView() const { return m_pLinkedView; }
    IViewStorage* GetViewStorage() const { return m_pViewStorage; }

    void AddListener(INavigationListener* pListener) { m_vListeners.push_back(pListener); }
    CHandlerStorage<IBrowserHostUIHandler>& GetHostUIHandlers() { return m_hostUIHandlers; }

protected:
    // The frame storage of the owning view storage; null without one.
    CFrameStorage* GetFrameStorage() const;

    int m_bLockNavigation = 0;
    int m_bShowStatusText = 1;
    IViewStorage* m_pViewStorage = nullptr;
    std::vector<INavigationListener*> m_vListeners;
    CHandlerStorage<IBrowserHostUIHandler> m_hostUIHandlers;
    QM::SDK::IStandartView* m_pLinkedView = nullptr;
};

} // namespace QM::PagePeek
