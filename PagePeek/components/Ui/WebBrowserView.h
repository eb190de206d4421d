#pragma once
// The window that shows a page in a document frame: a web view of the layer with the preview's
// navigation (CBrowserBase), the busy timer and the status-bar message while a page loads, the
// reader's place kept when a page is loaded again, the page's keys given to the page while the
// frame's own keys stay in force, and a host document whose name follows the page.
// User-interface thread only.

#include "Interface/SDK/IDocument.h"
#include "Interface/SDK/IView.h"
#include "PagePeek/components/Ui/BrowserBase.h"
#include "Web/WebView.h"

#include <boost/signals2/connection.hpp>
#include <boost/signals2/trackable.hpp>

#include <string>

namespace QM::SDK
{
class IApplication;
class IStatusBarLayer;
} // namespace QM::SDK

namespace QM::PagePeek
{

// The scroll and client sizes the page's agent reported last: scroll top, scroll left, scroll
// width, scroll height, client height, client width of the body and of the document element;
// and the page's extent as the inspector's frame is kept in it (left, top, right, bottom).
struct SPageGeometry
{
    int aBody[6] = {};
    int aRoot[6] = {};
    int aExtent[4] = {};
    bool bKnown = false;
};
// Reads the agent's "scroll" report; false for a text that is not one.
bool ParsePageGeometry(const std::wstring& sData, SPageGeometry& geometry);

} // namespace QM::PagePeek

// Keeps the reader's place in a page across loads of the same address. The page is read
// through the agent's last report; the scrolling is done by commands to the agent.
class CHTMLScroolSaver
{
public:
    // Records the page's scroll state under the address (nothing known: all zero).
    void SaveScroll(const QM::PagePeek::SPageGeometry* pGeometry, const std::wstring& sUrl);
    // Puts the recorded state back when it belongs to the address.
    void RestoreScroll(Web::CWebView* pView, const std::wstring& sUrl);
    // Keeps a page that was at its bottom at its bottom after a resize.
    void KeepAtBottom(Web::CWebView* pView, const std::wstring& sUrl);

    const std::wstring& GetSavedUrl() const { return m_sUrl; }
    int GetSavedTop() const { return m_nTop; }
    int GetSavedLeft() const { return m_nLeft; }
    bool IsAtBottom() const { return m_bAtBottom != 0; }

private:
    std::wstring m_sUrl;
    int m_nLeft = 0;
    int m_nTop = 0;
    int m_bAtBottom = 0;
    int m_nScrollHeight = 0;
    int m_nScrollWidth = 0;
    int m_nClientHeight = 0;
    int m_nClientWidth = 0;
};

namespace QM::PagePeek
{

class CWebBrowserView;

// The document the host sees for a browser view: its title is the address, its name the page's
// file name.
class CBrowserDocument : public QM::SDK::IDocument
{
public:
    explicit CBrowserDocument(QM::SDK::IView* pView) : m_pView(pView) {}

    void Release() override { delete this; }
    // The browser view is no text view: it is reached as the frame's active view instead.
    QM::SDK::IStandartView* GetActiveView() override { return nullptr; }
    void Activate() override;
    std::wstring GetTitle() override { return m_sUrl; }
    std::wstring GetPathName() override { return m_sPageName; }
    void UpdateAllViews() override {}
    bool Close() override { return true; }
    bool IsModified() override { return false; }
    void Reserved9() override {}
    void Save() override {}
    bool WriteToFile(const std::wstring&) override { return false; }
    bool Rename(const std::wstring&) override { return false; }
    void Reserved13(int) override {}
    bool IsHiddenClosed() override { return false; }
    void HoldDocument(QM::SDK::IStandartDocument*) override {}
    bool IsDirty(int) override { return true; }
    void SetDirty(int, bool) override {}
    bool IsDelegatedSave() override { return false; }
    bool IsDirtyInHeld(int) override { return true; }
    void Reserved20(int) override {}
    void NotifyFrameCreating(QM::SDK::IChildFrame*) override {}
    bool IsAuxiliary() override { return false; }
    bool IsSpecialDocument() override { return false; }
    std::wstring GetTabToolTip() override { return {}; }
    void SetBackground(int) override {}

    // The address and the page's name, with sigPathChanged for a new name.
    void SetUrl(const std::wstring& sUrl, const std::wstring& sPageName);

private:
    QM::SDK::IView* m_pView;
    std::wstring m_sUrl = L"about:blank";
    std::wstring m_sPageName;
};

class CWebBrowserView : public Web::CWebView,
                        public CBrowserBase,
                        public QM::SDK::IView,
                        public boost::signals2::trackable,
                        public CHTMLScroolSaver
{
public:
    // The busy timer ends a navigation that shows no sign of life for this long.
    static constexpr unsigned kBusyTimeoutMs = 5000;
    static constexpr Win::UINT_PTR kBusyTimer = 0;

    explicit CWebBrowserView(QM::SDK::IApplication* pApp);
    ~CWebBrowserView() override;

    bool Create(Win::CWnd* pParent, Win::UINT nID, const Win::RECT& rect,
                Win::DWORD dwStyle = Win::WS_CHILD | Win::WS_VISIBLE, const std::wstring& sText = {},
                Win::DWORD dwExStyle = 0) override;

    // CBrowserBase
    void NavigateTo(const std::wstring& sUrl, bool bForce) override;
    bool CanGoBack() override { return m_bCanGoBack != 0; }
    bool CanGoForward() override { return m_bCanGoForward != 0; }
    void NavigateBack() override;
    void NavigateForward() override;
    void RefreshPage() override;
    void StopLoading() override { Stop(); }
    void NavigateHome() override;
    bool IsAttached() override { return m_pViewStorage != nullptr; }
    CHtmlDomDocumentWrap* GetDomDocument() override;
    void SaveScrollPosition() override;
    Win::RECT GetBrowserRect() override { return GetClientRect(); }
    void SetBrowserFocus() override;
    void GetPageScrollInfo(Win::POINT& position, Win::RECT& content, Win::RECT& visible) override;
    void ShowNote(const std::wstring& sText) override;

    // IView
    void Release() override {}
    QM::SDK::IDocument* GetDocument() override { return m_pDocument; }
    void Activate(bool) override { SetBrowserFocus(); }
    void Close() override;
    QM::SDK::IChildFrame* GetChildFrame() override;

    // What tests and the preview read of the view's state.
    bool IsNavigating() const { return m_bNavigating != 0; }
    bool HasStatusLayer() const { return m_pStatusLayer != nullptr; }
    const std::wstring& GetPageUrl() const { return m_strPageUrl; }
    const std::wstring& GetPendingUrl() const { return m_strPendingUrl; }
    const SPageGeometry& GetLastGeometry() const { return m_geometry; }
    CBrowserDocument* GetBrowserDocument() const { return m_pDocument; }
    // The status text put up last (empty when none is on show).
    const std::wstring& GetStatusText() const { return m_sStatusText; }
    // The note on show (empty when none).
    const std::wstring& GetNoteText() const { return m_sNoteText; }

    bool PreTranslateMessage(Win::MSG* pMsg) override;

protected:
    bool OnNavigationRequest(const std::wstring& sUrl, bool bMainFrame, bool bUser) override;
    void OnLoadStarted() override;
    void OnLoadProgress(int nPercent) override;
    void OnLoadFinished(bool bOk) override;
    void OnHttpStatus(int nStatus) override;
    void OnUrlChanged(const std::wstring& sUrl) override;
    void OnLinkHovered(const std::wstring& sUrl) override;
    void OnHistoryChanged(bool bCanGoBack, bool bCanGoForward) override;
    bool OnContextMenuRequest(Win::POINT pt) override;
    void OnAgentReport(const std::wstring& sKind, const std::wstring& sData) override;

    void OnDestroy() override;
    void OnTimer(Win::UINT_PTR nIDEvent) override;
    void OnSize(Win::UINT nType, int cx, int cy) override;

private:
    void RestartBusyTimer();
    void ReleaseStatusLayer();
    void ShowStatusLayer(const std::wstring& sText);
    QM::SDK::IStatusBarLayer* AddStatusLayer(const std::wstring& sText);
    // The first sign of a navigation that the view did not start itself (a link, a redirect).
    void BeginNavigation(const std::wstring& sUrl);
    void OnFrameKey(Win::MSG* pMsg, int& nHandled);
    void OnDocumentComplete(const std::wstring& sUrl);

    QM::SDK::IApplication* m_pApp;
    int m_bCanGoBack = 0;
    int m_bCanGoForward = 0;
    int m_bNavigating = 0;
    std::wstring m_strPendingUrl;
    std::wstring m_strLastUrl;
    std::wstring m_strPageUrl;
    CBrowserDocument* m_pDocument = nullptr;
    QM::SDK::IStatusBarLayer* m_pStatusLayer = nullptr;
    std::wstring m_sStatusText;
    QM::SDK::IStatusBarLayer* m_pNoteLayer = nullptr;
    std::wstring m_sNoteText;
    // The note on show is the server's answer, which the next answer replaces.
    bool m_bStatusNote = false;
    Win::UINT_PTR m_nBusyTimer = kBusyTimer;
    boost::signals2::connection m_keyConnection;
    SPageGeometry m_geometry;
    // The page the engine loads now, as it reported it; a request the view made itself is
    // known by it.
    std::wstring m_sRequested;
};

} // namespace QM::PagePeek
