// The preview's browser view in the running host with the real engine offscreen: navigation and
// the page's name, the lock, the busy timer, status texts, the reader's place across loads, and
// the keys of the page and of the URL box.

#include "Interface/SDK/IToolBar.h"
#include "Win/File.h"
#include "tests/integration/pagepeek/PagePeekHost.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <string>

namespace
{

using namespace PagePeekTest;
using QM::PagePeek::CWebBrowserView;

// Counts the pages the browser completes.
class CCompletions : public QM::PagePeek::INavigationListener
{
public:
    void OnReload(QM::PagePeek::CBrowserBase*) override {}
    void OnBeforeNavigate(QM::PagePeek::CBrowserBase*, const std::wstring&) override {}
    void OnDocumentComplete(QM::PagePeek::CBrowserBase*, const std::wstring&) override { ++n; }
    int n = 0;
};

class BrowserViewHost : public CPreviewFixture
{
protected:
    // The document's preview on show; its browser.
    CWebBrowserView* ShowPreview(const std::wstring& sName, const std::string& sHtml)
    {
        m_pStorage = OpenPage(sName, sHtml);
        if (!m_pStorage)
            return nullptr;
        m_pStorage->SwitchToGroup(1);
        CWebBrowserView* pBrowser = BrowserOf(m_pStorage);
        if (!pBrowser || !WaitForPage(pBrowser, sName))
            return nullptr;
        pBrowser->AddListener(&m_completions);
        return pBrowser;
    }
    // Waits for the agent's report of the document element's scroll top.
    static bool WaitForTop(CWebBrowserView* pBrowser, int nTop)
    {
        return DocTest::PumpUntil([&] { return pBrowser->GetLastGeometry().aRoot[0] == nTop; });
    }
    static int RootTop(CWebBrowserView* pBrowser)
    {
        return std::stoi(Agent(pBrowser, L"String(Math.round(document.documentElement.scrollTop))"));
    }
    void Rewrite(const std::wstring& sName, const std::string& sHtml)
    {
        std::ofstream out(Win::ToOsPath(File(sName)), std::ios::binary | std::ios::trunc);
        out << sHtml;
    }
    std::wstring UrlBoxText() { return m_pStorage->GetNavigateToolBar()->GetUrlBox()->GetText(); }

    QM::PagePeek::CFrameStorage* m_pStorage = nullptr;
    CCompletions m_completions;
};

std::string LongPage(int nParagraphs)
{
    std::string s = "<!DOCTYPE html><html><body>";
    for (int i = 0; i < nParagraphs; ++i)
        s += "<p style='height:40px;margin:0'>line " + std::to_string(i) + "</p>";
    return s + "</body></html>";
}

TEST_F(BrowserViewHost, TheSameAddressIsShownWithoutALoadAndAForcedLoadKeepsTheReadersPlace)
{
    CWebBrowserView* pBrowser = ShowPreview(L"long.html", LongPage(200));
    ASSERT_NE(pBrowser, nullptr);
    const std::wstring sUrl = pBrowser->GetPageUrl();
    EXPECT_EQ(sUrl, Web::NormalizeUrl(File(L"long.html")));
    m_pStorage->GetNavigateToolBar()->GetUrlBox()->ShowUrl(L"http://elsewhere.test/");
    pBrowser->NavigateTo(sUrl, false);
    DocTest::Pump(300);
    EXPECT_EQ(m_completions.n, 0) << "not loaded again";
    EXPECT_EQ(UrlBoxText(), sUrl);

    // Half-way down, then loaded again by force: the same place, the document element 10
    // pixels further.
    Agent(pBrowser, L"window.scrollTo(0, 1500); 'ok'");
    ASSERT_TRUE(WaitForTop(pBrowser, 1500));
    pBrowser->NavigateTo(sUrl, true);
    ASSERT_TRUE(DocTest::PumpUntil([&] { return m_completions.n == 1 && !pBrowser->IsNavigating(); }));
    EXPECT_TRUE(DocTest::PumpUntil([&] { return RootTop(pBrowser) == 1510; })) << RootTop(pBrowser);

    // At the very bottom, then a fresh rendering with more content: the new bottom.
    Agent(pBrowser, L"window.scrollTo(0, 1e6); 'ok'");
    ASSERT_TRUE(DocTest::PumpUntil([&] { return pBrowser->GetLastGeometry().aRoot[0] > 7000; }));
    Rewrite(L"long.html", LongPage(300));
    pBrowser->NavigateTo(sUrl, true);
    ASSERT_TRUE(DocTest::PumpUntil([&] { return m_completions.n == 2 && !pBrowser->IsNavigating(); }));
    const int nBottom = std::stoi(Agent(
        pBrowser, L"String(document.documentElement.scrollHeight - document.documentElement.clientHeight)"));
    EXPECT_GT(nBottom, 11000);
    EXPECT_TRUE(DocTest::PumpUntil([&] { return RootTop(pBrowser) == nBottom; })) << RootTop(pBrowser);
}

// Back to the code as soon as the preview has put the reader's place back, an edit, and the
// preview again: the place is the one put back (10 pixels further each time), not the older one
// the agent had reported before the page was hidden.
TEST_F(BrowserViewHost, AQuickReturnToTheCodeKeepsThePlaceThePreviewPutBack)
{
    CWebBrowserView* pBrowser = ShowPreview(L"quick.html", LongPage(200));
    ASSERT_NE(pBrowser, nullptr);
    Agent(pBrowser, L"window.scrollTo(0, 1500); 'ok'");
    ASSERT_TRUE(WaitForTop(pBrowser, 1500));
    for (int i = 1; i <= 3; ++i)
    {
        m_pStorage->SwitchToGroup(0);
        DocTest::Type(DocTest::ViewOf(DocTest::Doc(m_pDocument)), " ");
        const int nLoaded = m_completions.n;
        m_pStorage->SwitchToGroup(1);
        ASSERT_TRUE(DocTest::PumpUntil([&] { return m_completions.n > nLoaded && !pBrowser->IsNavigating(); }));
        EXPECT_TRUE(DocTest::PumpUntil([&] { return RootTop(pBrowser) == 1500 + 10 * i; }))
            << "round " << i << ": " << RootTop(pBrowser);
    }
}

TEST_F(BrowserViewHost, ThePageIsNamedAfterTheAddresssFileName)
{
    CWebBrowserView* pBrowser = ShowPreview(L"named.html", "<p>x</p>");
    ASSERT_NE(pBrowser, nullptr);
    QM::PagePeek::CBrowserDocument* pDocument = pBrowser->GetBrowserDocument();
    std::wstring sOldName;
    int nChanged = 0;
    boost::signals2::scoped_connection c = pDocument->sigPathChanged.connect(
        [&](QM::SDK::IDocument*, const std::wstring& sOld)
        {
            sOldName = sOld;
            ++nChanged;
        });
    pBrowser->NavigateTo(L"/site/index.html", false);
    EXPECT_EQ(pDocument->GetPathName(), L"index.html");
    EXPECT_EQ(pDocument->GetTitle(), L"file:///site/index.html");
    EXPECT_EQ(sOldName, L"named.html");
    pBrowser->NavigateTo(L"about:blank", false);
    EXPECT_EQ(pDocument->GetPathName(), L"about:blank");
    EXPECT_EQ(nChanged, 2);
    EXPECT_FALSE(pDocument->IsSpecialDocument());
    EXPECT_EQ(pDocument->GetActiveView(), nullptr) << "no text view";
}

TEST_F(BrowserViewHost, ALockedViewRefusesALinkF5AndNavigateTo)
{
    CWebBrowserView* pBrowser = ShowPreview(
        L"locked.html", "<html><body><a id='a' href='other.html'>go</a><p id='p'>kept</p></body></html>");
    ASSERT_NE(pBrowser, nullptr);
    const std::wstring sUrl = pBrowser->GetLocationUrl();
    pBrowser->SetLockNavigation(true);
    Agent(pBrowser, L"document.getElementById('a').click(); 'ok'");
    Win::MSG msg{};
    msg.message = Win::WM_KEYDOWN;
    msg.wParam = Win::VK_F5;
    EXPECT_TRUE(pBrowser->PreTranslateMessage(&msg)) << "F5 is swallowed";
    pBrowser->NavigateTo(Web::NormalizeUrl(File(L"other.html")), true);
    DocTest::Pump(500);
    EXPECT_EQ(pBrowser->GetLocationUrl(), sUrl);
    EXPECT_EQ(m_completions.n, 0);
    EXPECT_EQ(Agent(pBrowser, L"document.getElementById('p').textContent"), L"kept");
    EXPECT_FALSE(pBrowser->IsNavigating());
    // Unlocked, F5 loads the page again.
    pBrowser->SetLockNavigation(false);
    pBrowser->NavigateTo(sUrl, true);
    ASSERT_TRUE(DocTest::PumpUntil([&] { return m_completions.n == 1; }));
    EXPECT_TRUE(pBrowser->PreTranslateMessage(&msg));
    EXPECT_TRUE(DocTest::PumpUntil([&] { return m_completions.n == 2; }));
}

TEST_F(BrowserViewHost, APageThatNeverCompletesLeavesItsLoadingStateFiveSecondsAfterItsLastEvent)
{
    CWebBrowserView* pBrowser = ShowPreview(L"start.html", "<p>x</p>");
    ASSERT_NE(pBrowser, nullptr);
    // A loopback server that takes the connection and never answers.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(::listen(fd, 4), 0);
    socklen_t nLen = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &nLen);
    const std::wstring sUrl = L"http://127.0.0.1:" + std::to_wstring(ntohs(addr.sin_port)) + L"/held";

    pBrowser->NavigateTo(sUrl, true);
    ASSERT_TRUE(DocTest::PumpUntil([&] { return pBrowser->IsNavigating(); }));
    EXPECT_TRUE(pBrowser->HasStatusLayer());
    EXPECT_EQ(pBrowser->GetStatusText(), L"Connecting...");
    QElapsedTimer timer;
    timer.start();
    ASSERT_TRUE(DocTest::PumpUntil([&] { return !pBrowser->IsNavigating(); }, 9000));
    EXPECT_GE(timer.elapsed(), 4000);
    EXPECT_FALSE(pBrowser->HasStatusLayer());
    ::close(fd);
}

TEST_F(BrowserViewHost, KeysTypedInTheUrlBoxStayOutOfThePageAndCtrlASelectsThePage)
{
    CWebBrowserView* pBrowser = ShowPreview(
        L"keys.html", "<html><body><p>Some words</p><script>window.keys = 0;"
                      "document.addEventListener('keydown', function () { window.keys++; });</script></body></html>");
    ASSERT_NE(pBrowser, nullptr);
    auto* pBarWnd = dynamic_cast<Win::CWnd*>(m_pStorage->GetNavigateToolBar()->GetToolBar());
    ASSERT_NE(pBarWnd, nullptr);
    QLineEdit* pEdit = pBarWnd->GetWidget()->findChild<QLineEdit*>();
    ASSERT_NE(pEdit, nullptr);
    pEdit->setFocus();
    QTest::keyClicks(pEdit, QStringLiteral("abc"));
    QTest::keyClick(pEdit, Qt::Key_Left);
    DocTest::Pump(200);
    EXPECT_EQ(Agent(pBrowser, L"String(window.keys)", false), L"0");

    pBrowser->FocusPage();
    DocTest::Pump(100);
    QWidget* pPage = QApplication::focusWidget();
    ASSERT_NE(pPage, nullptr);
    QTest::keyClick(pPage, Qt::Key_A, Qt::ControlModifier);
    EXPECT_TRUE(DocTest::PumpUntil([&] { return Agent(pBrowser, L"String(window.getSelection())").find(L"Some words") != std::wstring::npos; }))
        << Win::ToOsPath(Agent(pBrowser, L"String(window.getSelection())"));
}

// The mouse over a link puts its address on the status bar; over a link to "about:blank" the
// message goes instead of showing, and so it does when the mouse leaves the links.
TEST_F(BrowserViewHost, AHoveredLinkShowsOnTheStatusBarAndAboutBlankRemovesTheMessage)
{
    CWebBrowserView* pBrowser = ShowPreview(
        L"hover.html", "<html><body style='margin:0'>"
                       "<a href='other.html' style='display:block;height:100px'>other</a>"
                       "<a href='about:blank' style='display:block;height:100px'>blank</a>"
                       "<p style='height:100px'>plain</p></body></html>");
    ASSERT_NE(pBrowser, nullptr);
    ASSERT_TRUE(pBrowser->IsShowingStatusText());
    pBrowser->FocusPage();
    DocTest::Pump(100);
    QWidget* pPage = QApplication::focusWidget();
    ASSERT_NE(pPage, nullptr);
    const std::wstring sOther = Web::NormalizeUrl(File(L"other.html"));
    const struct
    {
        int y;
        bool bLayer;
        const wchar_t* pszText;
    } steps[] = {{50, true, sOther.c_str()}, {150, false, L""}, {50, true, sOther.c_str()}, {250, false, L""}};
    for (const auto& step : steps)
    {
        // The mouse keeps moving a pixel to and fro over the spot until the page reports it: on a
        // busy machine the page's renderer may not yet take the first move.
        int nMoves = 0;
        EXPECT_TRUE(DocTest::PumpUntil(
            [&]
            {
                QTest::mouseMove(pPage, QPoint(20 + (nMoves++ % 2), step.y));
                DocTest::Pump(20);
                return pBrowser->HasStatusLayer() == step.bLayer;
            },
            10000))
            << "at y " << step.y;
        EXPECT_EQ(pBrowser->GetStatusText(), step.pszText) << "at y " << step.y;
    }
}

} // namespace

namespace
{

using namespace PagePeekTest;

TEST_F(BrowserViewHost, BackAndForwardFollowTheHistoryOfALinkFollowed)
{
    Rewrite(L"second.html", "<p id='s'>second</p>");
    CWebBrowserView* pBrowser = ShowPreview(L"first.html", "<a id='a' href='second.html'>go</a>");
    ASSERT_NE(pBrowser, nullptr);
    Agent(pBrowser, L"document.getElementById('a').click(); 'ok'");
    ASSERT_TRUE(WaitForPage(pBrowser, L"second.html"));
    EXPECT_TRUE(DocTest::PumpUntil([&] { return pBrowser->CanGoBack(); }));
    EXPECT_EQ(pBrowser->GetPageUrl(), Web::NormalizeUrl(File(L"second.html")));
    pBrowser->NavigateBack();
    ASSERT_TRUE(WaitForPage(pBrowser, L"first.html")) << Win::ToOsPath(pBrowser->GetLocationUrl());
    EXPECT_TRUE(DocTest::PumpUntil([&] { return pBrowser->CanGoForward(); }));
    pBrowser->NavigateForward();
    ASSERT_TRUE(WaitForPage(pBrowser, L"second.html"));
    EXPECT_EQ(PageText(pBrowser), L"second");
}

} // namespace
