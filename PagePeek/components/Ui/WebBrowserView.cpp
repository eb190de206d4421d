#include "PagePeek/components/Ui/WebBrowserView.h"

#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IChildFrame.h"
#include "Interface/SDK/IMainFrame.h"
#include "Interface/SDK/IStatusBar.h"
#include "Logger/Logger.h"
#include "PagePeek/components/Inspector/DOMElements/HtmlDomDocumentWrap.h"
#include "PagePeek/components/Inspector/DOMElements/HtmlElementWraped.h"
#include "PagePeek/components/Ui/FrameStorage.h"
#include "PagePeek/components/Ui/FrameToolBar.h"
#include "Win/Gui/Keys.h"

#include <boost/bind/bind.hpp>

#include <cmath>
#include <cwchar>

namespace QM::PagePeek
{

namespace
{

// The page's name for an address: the text after the last separator, the whole address when it
// has none.
std::wstring PageNameOf(const std::wstring& sUrl)
{
    const std::size_t nSep = sUrl.find_last_of(L"/\\");
    return nSep == std::wstring::npos ? sUrl : sUrl.substr(nSep + 1);
}

// Reads n numbers after "key":[ into a.
bool ReadNumbers(const std::wstring& sData, const wchar_t* pszKey, int* a, int n)
{
    const std::size_t nAt = sData.find(pszKey);
    if (nAt == std::wstring::npos)
        return false;
    const wchar_t* p = sData.c_str() + nAt + std::wcslen(pszKey);
    for (int i = 0; i < n; ++i)
    {
        while (*p == L' ' || *p == L',')
            ++p;
        wchar_t* pEnd = nullptr;
        const double d = std::wcstod(p, &pEnd);
        if (pEnd == p)
            return false;
        a[i] = int(std::lround(d));
        p = pEnd;
    }
    return true;
}

// Keys the page consumes while it has the focus: editing, selection, caret movement and
// scrolling. Other keys reach the frame's accelerators.
bool IsPageKey(Win::UINT nKey)
{
    const bool bCtrl = (Win::GetKeyState(Win::VK_CONTROL) & 0x8000) != 0;
    switch (nKey)
    {
    case Win::VK_LEFT:
    case Win::VK_RIGHT:
    case Win::VK_UP:
    case Win::VK_DOWN:
    case Win::VK_PRIOR:
    case Win::VK_NEXT:
    case Win::VK_HOME:
    case Win::VK_END:
    case Win::VK_SPACE:
    case Win::VK_BACK:
    case Win::VK_DELETE:
        return true;
    default:
        break;
    }
    if (bCtrl)
        switch (nKey)
        {
        case 'A':
        case 'C':
        case 'X':
        case 'V':
        case 'Z':
        case 'Y':
            return true;
        default:
            break;
        }
    return false;
}

} // namespace

bool ParsePageGeometry(const std::wstring& sData, SPageGeometry& geometry)
{
    SPageGeometry read;
    if (!ReadNumbers(sData, L"\"body\":[", read.aBody, 6) || !ReadNumbers(sData, L"\"root\":[", read.aRoot, 6) ||
        !ReadNumbers(sData, L"\"extent\":[", read.aExtent, 4))
        return false;
    read.bKnown = true;
    geometry = read;
    return true;
}

} // namespace QM::PagePeek

void CHTMLScroolSaver::SaveScroll(const QM::PagePeek::SPageGeometry* pGeometry, const std::wstring& sUrl)
{
    m_sUrl = sUrl;
    m_nLeft = m_nTop = 0;
    if (!pGeometry || !pGeometry->bKnown)
        return;
    const int* b = pGeometry->aBody;
    m_nTop = b[0];
    m_nLeft = b[1];
    m_nScrollWidth = b[2];
    m_nScrollHeight = b[3];
    m_nClientHeight = b[4];
    m_nClientWidth = b[5];
    m_bAtBottom = m_nTop == m_nScrollHeight - m_nClientHeight;
    const int* r = pGeometry->aRoot;
    int* apStored[6] = {&m_nTop, &m_nLeft, &m_nScrollWidth, &m_nScrollHeight, &m_nClientHeight, &m_nClientWidth};
    for (int i = 0; i < 6; ++i)
        if (r[i] != 0)
            *apStored[i] = r[i];
    if (r[0] != 0)
        m_bAtBottom = m_nTop == m_nScrollHeight - m_nClientHeight;
}

// The page scrolls one element, the document's scrolling element (the document element in
// standards mode, the body in quirks mode); scrolling the other does nothing. A page kept at
// its bottom is scrolled through the element that scrolls.
void CHTMLScroolSaver::RestoreScroll(Web::CWebView* pView, const std::wstring& sUrl)
{
    if (!pView || m_sUrl.empty() || m_sUrl != sUrl)
        return;
    const std::wstring sScript =
        L"(function(s){var els=[document.body,document.documentElement];"
        L"for(var i=0;i<2;i++){var e=els[i];if(!e)continue;"
        L"if(s.bottom){if(s.left)e.scrollLeft=s.left;var h=e.scrollHeight,c=e.clientHeight;"
        L"if(h+c!==0&&e===document.scrollingElement){e.scrollTop=h-c;return 'bottom';}}"
        L"else if(i===0){if(s.top)e.scrollTop=s.top;if(s.left)e.scrollLeft=s.left;}"
        L"else{if(s.top)e.scrollTop=s.top+10;if(s.left)e.scrollLeft=s.left;}}"
        L"return 'kept';})({top:" +
        std::to_wstring(m_nTop) + L",left:" + std::to_wstring(m_nLeft) + L",bottom:" +
        (m_bAtBottom ? L"true" : L"false") + L"})";
    pView->RunAgentScript(sScript);
    // The place just set is the one to save next, even when the frame leaves the preview before
    // the agent's own report of it came.
    pView->RequestAgentReport();
}

void CHTMLScroolSaver::KeepAtBottom(Web::CWebView* pView, const std::wstring& sUrl)
{
    if (!pView || m_sUrl.empty() || m_sUrl != sUrl || !m_bAtBottom)
        return;
    pView->RunAgentScript(L"(function(){var els=[document.body,document.documentElement];"
                          L"for(var i=0;i<2;i++){var e=els[i];if(!e)continue;var h=e.scrollHeight,c=e.clientHeight;"
                          L"if(h+c!==0&&e===document.scrollingElement){e.scrollTop=h-c;return 'bottom';}}"
                          L"return '';})()");
    pView->RequestAgentReport();
}

namespace QM::PagePeek
{

void CBrowserDocument::Activate()
{
    if (m_pView)
        m_pView->Activate(false);
}

void CBrowserDocument::SetUrl(const std::wstring& sUrl, const std::wstring& sPageName)
{
    m_sUrl = sUrl;
    const std::wstring sOld = m_sPageName;
    m_sPageName = sPageName;
    sigPathChanged(this, sOld);
}

CWebBrowserView::CWebBrowserView(QM::SDK::IApplication* pApp) : m_pApp(pApp)
{
    m_pDocument = new CBrowserDocument(this);
}

CWebBrowserView::~CWebBrowserView()
{
    m_keyConnection.disconnect();
    ReleaseStatusLayer();
    ShowNote({});
    delete m_pDocument;
    m_pDocument = nullptr;
}

bool CWebBrowserView::Create(Win::CWnd* pParent, Win::UINT nID, const Win::RECT& rect, Win::DWORD dwStyle,
                             const std::wstring& sText, Win::DWORD dwExStyle)
{
    if (!Web::CWebView::Create(pParent, nID, rect, dwStyle, sText, dwExStyle))
        return false;
    static bool s_bNoted = false;
    if (!s_bNoted)
    {
        s_bNoted = true;
        if (!GetEngineStartNote().empty())
            QM::Log::CMessageWriter(__FILE__, __LINE__, GetEngineStartNote());
        if (!GetEngineError().empty())
            QM::Log::CMessageWriter(__FILE__, __LINE__, GetEngineError());
    }
    if (QM::SDK::IChildFrame* pFrame = GetChildFrame())
        m_keyConnection = pFrame->sigKeyDown.connect(
            boost::bind(&CWebBrowserView::OnFrameKey, this, boost::placeholders::_1, boost::placeholders::_2));
    return true;
}

QM::SDK::IChildFrame* CWebBrowserView::GetChildFrame()
{
    for (Win::CWnd* p = GetParent(); p; p = p->GetParent())
        if (auto* pFrame = dynamic_cast<QM::SDK::IChildFrame*>(p))
            return pFrame;
    return nullptr;
}

void CWebBrowserView::Close()
{
    if (auto* pFrame = dynamic_cast<Win::CWnd*>(GetChildFrame()))
        pFrame->SendMessage(Win::WM_CLOSE);
}

void CWebBrowserView::RestartBusyTimer()
{
    if (!IsWindow())
        return;
    KillTimer(m_nBusyTimer);
    SetTimer(m_nBusyTimer, kBusyTimeoutMs);
}

void CWebBrowserView::ReleaseStatusLayer()
{
    if (m_pStatusLayer)
    {
        m_pStatusLayer->Release();
        m_pStatusLayer = nullptr;
    }
    m_sStatusText.clear();
}

QM::SDK::IStatusBarLayer* CWebBrowserView::AddStatusLayer(const std::wstring& sText)
{
    QM::SDK::IMainFrame* pMainFrame = m_pApp ? m_pApp->GetMainFrame() : nullptr;
    QM::SDK::IStatusBarHandler* pHandler = pMainFrame ? pMainFrame->GetStatusBarHandler() : nullptr;
    return pHandler ? pHandler->AddLayer(0, sText) : nullptr;
}

void CWebBrowserView::ShowStatusLayer(const std::wstring& sText)
{
    m_pStatusLayer = AddStatusLayer(sText);
    m_sStatusText = m_pStatusLayer ? sText : std::wstring();
}

void CWebBrowserView::ShowNote(const std::wstring& sText)
{
    if (m_pNoteLayer)
        m_pNoteLayer->Release();
    m_pNoteLayer = sText.empty() ? nullptr : AddStatusLayer(sText);
    m_sNoteText = m_pNoteLayer ? sText : std::wstring();
    m_bStatusNote = false;
}

void CWebBrowserView::NavigateTo(const std::wstring& sText, bool bForce)
{
    const std::wstring sUrl = Web::NormalizeUrl(sText);
    if (sUrl != m_strPageUrl || bForce)
    {
        SaveScroll(&m_geometry, sUrl);
        m_bNavigating = 0;
        m_pDocument->SetUrl(sUrl, PageNameOf(sUrl));
        Navigate(sUrl, true);
    }
    m_strPageUrl = sUrl;
    ShowUrl(sUrl);
}

void CWebBrowserView::NavigateBack()
{
    m_bNavigating = 0;
    RestartBusyTimer();
    GoBack();
}

void CWebBrowserView::NavigateForward()
{
    m_bNavigating = 0;
    RestartBusyTimer();
    GoForward();
}

void CWebBrowserView::RefreshPage()
{
    m_bNavigating = 0;
    RestartBusyTimer();
    Reload(false);
}

void CWebBrowserView::NavigateHome()
{
    // The engine has no home page of its own: the empty page stands for it.
    m_bNavigating = 0;
    Navigate(L"about:blank", false);
}

CHtmlDomDocumentWrap* CWebBrowserView::GetDomDocument()
{
    return HasEngine() ? new CHtmlDomDocumentWrapIE(GetPageBridgeRef()) : nullptr;
}

void CWebBrowserView::SaveScrollPosition()
{
    if (!m_strPageUrl.empty())
        SaveScroll(&m_geometry, m_strPageUrl);
    // The page is about to be hidden, where the agent's paced reports stop: the place the reader
    // left comes now, before the next load saves it again.
    if (HasEngine())
        RequestAgentReport();
}

void CWebBrowserView::SetBrowserFocus()
{
    if (HasEngine())
        FocusPage();
    else
        SetFocus();
}

void CWebBrowserView::GetPageScrollInfo(Win::POINT& position, Win::RECT& content, Win::RECT& visible)
{
    const int* r = m_geometry.aRoot;
    const int* b = m_geometry.aBody;
    position.x = r[1] != 0 ? r[1] : b[1];
    position.y = r[0] != 0 ? r[0] : b[0];
    const int* e = m_geometry.aExtent;
    content = Win::RECT{e[0], e[1], e[2], e[3]};
    visible = Win::RECT{0, 0, r[5], r[4]};
}

bool CWebBrowserView::OnNavigationRequest(const std::wstring& sUrl, bool bMainFrame, bool /*bUser*/)
{
    RestartBusyTimer();
    if (m_bLockNavigation)
        // The empty page passes, which the storage shows first; the page bridge's own page
        // for a source document passes before the view is asked.
        return sUrl == L"about:blank";
    if (!bMainFrame)
        return true;
    if (!m_bNavigating)
    {
        ShowUrl(sUrl);
        ReleaseStatusLayer();
        m_strPageUrl = sUrl;
        m_strPendingUrl = sUrl;
        m_bNavigating = 1;
        ShowStatusLayer(L"Connecting...");
    }
    m_strLastUrl = sUrl;
    NotifyBeforeNavigate(sUrl);
    return true;
}

void CWebBrowserView::OnLoadStarted()
{
    RestartBusyTimer();
}

void CWebBrowserView::OnLoadProgress(int)
{
    RestartBusyTimer();
}

void CWebBrowserView::OnUrlChanged(const std::wstring&)
{
    RestartBusyTimer();
}

void CWebBrowserView::OnLoadFinished(bool bOk)
{
    if (!bOk)
    {
        // The engine shows its own error page; the busy timer ends the loading state.
        RestartBusyTimer();
        return;
    }
    OnDocumentComplete(GetLocationUrl());
}

void CWebBrowserView::OnHttpStatus(int nStatus)
{
    // A page that failed on the server shows little or nothing: what the server answered is
    // said on the status bar (PHP's own messages are in the "Output" bar).
    if (nStatus != 0 && nStatus != 200)
    {
        ShowNote(L"HTTP status " + std::to_wstring(nStatus) + L": " + PageNameOf(m_strPageUrl));
        m_bStatusNote = true;
    }
    else if (m_bStatusNote)
        ShowNote({});
}

void CWebBrowserView::OnDocumentComplete(const std::wstring& sUrl)
{
    m_strLastUrl = sUrl;
    RestartBusyTimer();
    NotifyDocumentComplete(sUrl);
    if (sUrl != m_strPendingUrl)
        return;
    m_bNavigating = 0;
    m_strPendingUrl.clear();
    KillTimer(m_nBusyTimer);
    RestoreScroll(this, sUrl);
    ReleaseStatusLayer();
}

void CWebBrowserView::OnLinkHovered(const std::wstring& sText)
{
    ReleaseStatusLayer();
    if (!sText.empty() && sText.find(L"about:blank") == std::wstring::npos && m_bShowStatusText)
        ShowStatusLayer(sText);
}

void CWebBrowserView::OnHistoryChanged(bool bCanGoBack, bool bCanGoForward)
{
    m_bCanGoBack = bCanGoBack ? 1 : 0;
    m_bCanGoForward = bCanGoForward ? 1 : 0;
}

bool CWebBrowserView::OnContextMenuRequest(Win::POINT)
{
    int nShow = 1;
    try
    {
        m_hostUIHandlers.InvokeHandler([&nShow](IBrowserHostUIHandler* pHandler)
                                       { nShow = pHandler->ShowContextMenu(std::shared_ptr<void>()); });
    }
    catch (const CMissingHandlersException&)
    {
        nShow = 1;
    }
    return nShow != 0;
}

void CWebBrowserView::OnAgentReport(const std::wstring& sKind, const std::wstring& sData)
{
    if (sKind == L"scroll")
        ParsePageGeometry(sData, m_geometry);
}

void CWebBrowserView::OnTimer(Win::UINT_PTR)
{
    KillTimer(m_nBusyTimer);
    m_bNavigating = 0;
    ReleaseStatusLayer();
}

void CWebBrowserView::OnSize(Win::UINT nType, int cx, int cy)
{
    Web::CWebView::OnSize(nType, cx, cy);
    ResizeToolBars(nType, cx, cy);
    if (HasEngine())
        KeepAtBottom(this, m_strPageUrl);
}

void CWebBrowserView::OnDestroy()
{
    ReleaseStatusLayer();
    ShowNote({});
    m_keyConnection.disconnect();
    if (QM::SDK::IChildFrame* pFrame = GetChildFrame(); pFrame && pFrame->GetActiveView() == this)
        pFrame->SetActiveView(nullptr);
    Web::CWebView::OnDestroy();
}

bool CWebBrowserView::PreTranslateMessage(Win::MSG* pMsg)
{
    if (pMsg->message == Win::WM_KEYDOWN && pMsg->wParam == Win::VK_F5)
    {
        // A locked browser is filled through its document; F5 would load it again.
        if (!m_bLockNavigation)
            RefreshPage();
        return true;
    }
    return Web::CWebView::PreTranslateMessage(pMsg);
}

void CWebBrowserView::OnFrameKey(Win::MSG* pMsg, int& nHandled)
{
    if (!HasEngine() || !pMsg)
        return;
    try
    {
        if (!m_pApp || m_pApp->GetActiveView() != static_cast<QM::SDK::IView*>(this))
            return;
    }
    catch (...)
    {
        return;
    }
    CFrameStorage* pStorage = GetFrameStorage();
    CNavigateToolBar* pBar = pStorage ? pStorage->GetNavigateToolBar() : nullptr;
    if (CUrlComboBox* pBox = pBar ? pBar->GetUrlBox() : nullptr; pBox && pBox->IsEditFocused())
        return;
    if (HasPageFocus() && IsPageKey(Win::UINT(pMsg->wParam)))
        nHandled = 1;
}

} // namespace QM::PagePeek
