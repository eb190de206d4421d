// The page bridge over the real engine: batches, reads, the wait, time-outs, generations and
// the agent's separation from the page's own scripts.

#include "Web/PageBridge.h"
#include "Web/WebView.h"
#include "tests/web/WaitFor.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QTimer>
#include <QtGui/QKeyEvent>
#include <QtGui/QWindow>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>
#include <QtWidgets/QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <string>

// Qt's window-system input queue (exported by QtGui, its header private): input queued there is
// what a real keyboard produces, and what a wait excluding user input must hold back.
class QWindowSystemInterface
{
public:
    class AsynchronousDelivery;
    template <typename Delivery>
    static bool handleKeyEvent(QWindow* pWindow, QEvent::Type type, int nKey, Qt::KeyboardModifiers modifiers,
                               const QString& sText = QString(), bool bAutoRepeat = false, ushort nCount = 1);
};

namespace
{

using Web::CPageBridge;
using Web::CPageBridgeError;

using QmTest::WaitFor;

class CLoadingView : public Web::CWebView
{
public:
    void OnLoadFinished(bool) override { ++nFinished; }
    int nFinished = 0;
};

class CPaintCounter : public QWidget
{
public:
    int nPaints = 0;

protected:
    void paintEvent(QPaintEvent*) override { ++nPaints; }
};

class PageBridge : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_pView = new CLoadingView;
        ASSERT_TRUE(s_pView->Create(nullptr, 0, Win::RECT{0, 0, 400, 300}, Win::WS_POPUP | Win::WS_VISIBLE));
        ASSERT_TRUE(s_pView->HasEngine()) << CLoadingView::GetEngineError();
    }
    static void TearDownTestSuite()
    {
        if (s_pView && s_pView->IsWindow())
            s_pView->DestroyWindow();
        s_pView = nullptr;
    }
    void SetUp() override
    {
        Bridge().SetTimeout(CPageBridge::kDefaultTimeoutMs);
        s_pView->SetScriptsEnabled(true);
    }

    static CPageBridge& Bridge() { return s_pView->GetPageBridge(); }
    static bool LoadHtml(const std::string& sHtml)
    {
        const std::wstring sPath = Web::WriteUniqueTempFile(L"bridge-", L".html", sHtml);
        const int nBefore = s_pView->nFinished;
        s_pView->Navigate(L"file://" + sPath, true);
        return WaitFor([&] { return s_pView->nFinished > nBefore; });
    }
    static std::wstring RunPage(const std::wstring& sScript)
    {
        std::wstring sResult;
        bool bDone = false;
        s_pView->RunPageScript(sScript,
                               [&](const std::wstring& s)
                               {
                                   sResult = s;
                                   bDone = true;
                               });
        EXPECT_TRUE(WaitFor([&] { return bDone; }));
        return sResult;
    }
    static CPageBridge::Handle Body() { return Bridge().Read(L"root", {std::wstring(L"body")}).AsInt(); }
    static std::wstring InnerHtml(CPageBridge::Handle h)
    {
        return Bridge().Read(L"get", {h, std::wstring(L"innerHTML")}).AsString();
    }

    static CLoadingView* s_pView;
};
CLoadingView* PageBridge::s_pView = nullptr;

TEST_F(PageBridge, QueuedWritesAreAppliedInOrderInOneRoundTripAndAReadSeesThem)
{
    ASSERT_TRUE(LoadHtml("<html><body></body></html>"));
    CPageBridge& bridge = Bridge();
    const CPageBridge::Handle hBody = Body();
    ASSERT_NE(hBody, 0);
    const auto nTripsBefore = bridge.GetRoundTrips();

    // Order matters: the insert refers to an element appended before it, the removal to one
    // inserted, the text to one not yet in the page.
    const auto hList = bridge.Create(L"ul");
    bridge.Queue(L"attr", {hList, std::wstring(L"id"), std::wstring(L"list")});
    bridge.Queue(L"append", {hBody, hList});
    const auto hSecond = bridge.Create(L"li");
    bridge.Queue(L"text", {hSecond, std::wstring(L"second \"quoted\" \\ \x2028 <b>")});
    bridge.Queue(L"append", {hList, hSecond});
    const auto hFirst = bridge.Create(L"li");
    bridge.Queue(L"text", {hFirst, std::wstring(L"first")});
    bridge.Queue(L"insert", {hList, hFirst, hSecond});
    const auto hGone = bridge.Create(L"li");
    bridge.Queue(L"append", {hList, hGone});
    bridge.Queue(L"remove", {hGone});
    for (int i = 0; i < 500; ++i)
    {
        const auto h = bridge.Create(L"span");
        bridge.Queue(L"attr", {h, std::wstring(L"class"), std::wstring(L"s") + std::to_wstring(i)});
        bridge.Queue(L"append", {hBody, h});
    }
    EXPECT_EQ(bridge.GetRoundTrips(), nTripsBefore); // nothing sent yet

    EXPECT_EQ(InnerHtml(hList), L"<li>first</li><li>second \"quoted\" \\ \x2028 &lt;b&gt;</li>");
    EXPECT_EQ(bridge.GetRoundTrips(), nTripsBefore + 1);
    EXPECT_EQ(bridge.Read(L"byTag", {hBody, std::wstring(L"span")}).a.size(), 500u);
    EXPECT_EQ(bridge.Read(L"getattr", {hList, std::wstring(L"id")}).AsString(), L"list");
    EXPECT_EQ(bridge.Read(L"byId", {std::wstring(L"list")}).AsInt(), hList);
}

TEST_F(PageBridge, AnAgentErrorIsReportedByTheReadAndTheNextReadWorks)
{
    ASSERT_TRUE(LoadHtml("<html><body></body></html>"));
    Bridge().Queue(L"no such command");
    EXPECT_THROW(Bridge().Read(L"echo", {7LL}), CPageBridgeError);
    // An error of a batch flushed without a wait is told by the next read.
    Bridge().Queue(L"no such command");
    Bridge().Flush();
    EXPECT_THROW(Bridge().Read(L"echo", {7LL}), CPageBridgeError);
    EXPECT_EQ(Bridge().Read(L"echo", {7LL}).AsInt(), 7);
}

TEST_F(PageBridge, DuringAWaitPaintRunsAndInputTypedMeanwhileArrivesAfterwardsInOrder)
{
    ASSERT_TRUE(LoadHtml("<html><body></body></html>"));
    QWidget window;
    auto* pLayout = new QVBoxLayout(&window);
    auto* pEdit = new QLineEdit;
    auto* pCanvas = new CPaintCounter;
    pCanvas->setMinimumSize(50, 50);
    pLayout->addWidget(pEdit);
    pLayout->addWidget(pCanvas);
    window.show();
    window.activateWindow();
    pEdit->setFocus();
    ASSERT_TRUE(WaitFor([&] { return pEdit->hasFocus() && pCanvas->nPaints > 0; }));

    int nPaintsInWait = -1;
    QString sTextInWait = QStringLiteral("unset");
    QTimer::singleShot(30,
                       [&]
                       {
                           QWindow* pWindow = window.windowHandle();
                           for (const char c : {'a', 'b', 'c'})
                           {
                               const QString sKey(QChar::fromLatin1(c));
                               const int nKey = Qt::Key_A + (c - 'a');
                               QWindowSystemInterface::handleKeyEvent<QWindowSystemInterface::AsynchronousDelivery>(
                                   pWindow, QEvent::KeyPress, nKey, Qt::NoModifier, sKey);
                               QWindowSystemInterface::handleKeyEvent<QWindowSystemInterface::AsynchronousDelivery>(
                                   pWindow, QEvent::KeyRelease, nKey, Qt::NoModifier, sKey);
                           }
                           nPaintsInWait = pCanvas->nPaints;
                           pCanvas->update();
                       });
    QTimer::singleShot(300,
                       [&]
                       {
                           nPaintsInWait = pCanvas->nPaints - nPaintsInWait;
                           sTextInWait = pEdit->text();
                       });
    Bridge().Queue(L"hold", {500LL}); // the agent is busy for half a second
    EXPECT_EQ(Bridge().Read(L"echo", {1LL}).AsInt(), 1);
    EXPECT_GT(nPaintsInWait, 0);
    EXPECT_EQ(sTextInWait, QString());
    ASSERT_TRUE(WaitFor([&] { return pEdit->text().size() == 3; }, 3000)) << pEdit->text().toStdString();
    EXPECT_EQ(pEdit->text(), QStringLiteral("abc"));
}

TEST_F(PageBridge, ATimeOutRaisesTheErrorAndTheNextCallWorks)
{
    ASSERT_TRUE(LoadHtml("<html><body></body></html>"));
    Bridge().SetTimeout(200);
    Bridge().Queue(L"hold", {800LL});
    EXPECT_THROW(Bridge().Read(L"echo", {1LL}), CPageBridgeError);
    EXPECT_FALSE(Bridge().IsWaiting());
    Bridge().SetTimeout(CPageBridge::kDefaultTimeoutMs);
    // The late answer of the timed-out read is not taken for this one.
    EXPECT_EQ(Bridge().Read(L"echo", {2LL}).AsInt(), 2);
}

TEST_F(PageBridge, ASecondWaitIsRefusedAndAFlushAskedForDuringAWaitFollowsIt)
{
    ASSERT_TRUE(LoadHtml("<html><body></body></html>"));
    const auto hBody = Body();
    bool bRefused = false;
    CPageBridge::Handle hLate = 0;
    QTimer::singleShot(50,
                       [&]
                       {
                           try
                           {
                               Bridge().Read(L"echo", {3LL});
                           }
                           catch (const CPageBridgeError&)
                           {
                               bRefused = true;
                           }
                           hLate = Bridge().Create(L"p");
                           Bridge().Queue(L"append", {hBody, hLate});
                           Bridge().Flush();
                       });
    Bridge().Queue(L"hold", {300LL});
    EXPECT_EQ(Bridge().Read(L"echo", {1LL}).AsInt(), 1);
    EXPECT_TRUE(bRefused);
    ASSERT_NE(hLate, 0);
    ASSERT_TRUE(WaitFor([&] { return Bridge().GetQueuedCount() == 0; }, 3000));
    EXPECT_EQ(Bridge().Read(L"parent", {hLate}).AsInt(), hBody);
}

TEST_F(PageBridge, AfterNavigationOrWriteOlderHandlesNameNothing)
{
    ASSERT_TRUE(LoadHtml("<html><body><div id='a'>one</div></body></html>"));
    CPageBridge& bridge = Bridge();
    const unsigned nFirst = bridge.GetGeneration();
    const auto hFound = bridge.Read(L"byId", {std::wstring(L"a")}).AsInt();
    ASSERT_NE(hFound, 0);
    EXPECT_EQ(InnerHtml(hFound), L"one");

    bridge.Write(L"<html><body><div id='a'>two</div></body></html>");
    EXPECT_FALSE(bridge.IsCurrent(nFirst));
    const unsigned nSecond = bridge.GetGeneration();
    EXPECT_TRUE(InnerHtml(hFound).empty());
    const auto hWritten = bridge.Read(L"byId", {std::wstring(L"a")}).AsInt();
    EXPECT_EQ(InnerHtml(hWritten), L"two");

    const auto hMade = bridge.Create(L"b");
    bridge.Queue(L"append", {Body(), hMade});
    ASSERT_TRUE(LoadHtml("<html><body><div id='a'>three</div></body></html>"));
    EXPECT_FALSE(bridge.IsCurrent(nSecond));
    EXPECT_TRUE(InnerHtml(hWritten).empty());
    EXPECT_EQ(bridge.Read(L"get", {hMade, std::wstring(L"tagName")}).AsString(), L"");
    EXPECT_EQ(InnerHtml(bridge.Read(L"byId", {std::wstring(L"a")}).AsInt()), L"three");
}

TEST_F(PageBridge, TheMainWorldSeesNoChannelAndNoAgent)
{
    ASSERT_TRUE(LoadHtml("<html><body></body></html>"));
    EXPECT_EQ(RunPage(L"[typeof qt, typeof QWebChannel, typeof window.__qmDom, typeof window.__qmAgent].join()"),
              L"undefined,undefined,undefined,undefined");
}

TEST_F(PageBridge, WithTheMainWorldsScriptsOffTheAgentStillWorks)
{
    s_pView->SetScriptsEnabled(false);
    ASSERT_TRUE(LoadHtml("<html><body><p id='p'>static</p>"
                         "<script>document.getElementById('p').textContent = 'changed';</script></body></html>"));
    const auto hPara = Bridge().Read(L"byId", {std::wstring(L"p")}).AsInt();
    EXPECT_EQ(InnerHtml(hPara), L"static");
    Bridge().Queue(L"text", {hPara, std::wstring(L"by the agent")});
    EXPECT_EQ(InnerHtml(hPara), L"by the agent");
    s_pView->SetScriptsEnabled(true);
}

TEST_F(PageBridge, DomEventsComeFromTheEventLoopWithTheirTarget)
{
    ASSERT_TRUE(LoadHtml("<html><body><button id='b'>press</button></body></html>"));
    std::vector<std::pair<std::wstring, CPageBridge::Handle>> aEvents;
    Bridge().SetEventHandler(
        [&](const std::wstring& sType, CPageBridge::Handle h)
        {
            EXPECT_FALSE(Bridge().IsWaiting());
            aEvents.emplace_back(sType, h);
        });
    Bridge().Listen(L"click");
    const auto hButton = Bridge().Read(L"byId", {std::wstring(L"b")}).AsInt();
    // The click is dispatched inside the agent's batch, so its report arrives during the wait.
    Bridge().Queue(L"hold", {50LL});
    s_pView->RunAgentScript(L"setTimeout(function(){document.getElementById('b').click();}, 0); 0");
    Bridge().Queue(L"hold", {200LL});
    Bridge().Read(L"echo", {0LL});
    ASSERT_TRUE(WaitFor([&] { return !aEvents.empty(); }, 3000));
    EXPECT_EQ(aEvents[0].first, L"click");
    EXPECT_EQ(aEvents[0].second, hButton);
    Bridge().SetEventHandler({});
}

} // namespace
