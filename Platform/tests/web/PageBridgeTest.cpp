// The page bridge over the real engine: batches, reads, the wait, time-outs, generations and
// the agent's separation from the page's own scripts.

#include "Web/PageBridge.h"
#include "Web/WebView.h"
#include "Win/Gui/BoundedWait.h"
#include "Win/QtString.h"
#include "tests/web/WaitFor.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QTimer>
#include <QtNetwork/QHostAddress>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>
#include <QtGui/QKeyEvent>
#include <QtGui/QWindow>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>
#include <QtWidgets/QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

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
    void OnAgentReport(const std::wstring& sKind, const std::wstring&) override
    {
        if (sKind == L"scroll")
            ++nScrollReports;
    }
    int nFinished = 0;
    int nScrollReports = 0;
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
        Bridge().SetSourceUrl({});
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
    // A written document, held for nHoldMs (0: not held), its root, head and body under handles
    // of this side.
    static std::array<CPageBridge::Handle, 3> WritePage(int nHoldMs)
    {
        Bridge().Write(L"<html><head></head><body></body></html>");
        if (nHoldMs)
            Bridge().Queue(L"holdRender", {(long long)nHoldMs});
        return Bridge().BindRoots();
    }
    // A LINK to the style sheet at the address queued into the head.
    static void LinkSheet(CPageBridge::Handle hHead, const std::wstring& sUrl)
    {
        const CPageBridge::Handle hLink = Bridge().Create(L"link");
        Bridge().Queue(L"attr", {hLink, std::wstring(L"rel"), std::wstring(L"stylesheet")});
        Bridge().Queue(L"attr", {hLink, std::wstring(L"href"), sUrl});
        Bridge().Queue(L"append", {hHead, hLink});
    }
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

// An element or a text made straight into its parent is what create, its attributes, its style
// and adopt one after the other make, in one command each: the same tree, the same refusals
// passed up and told, and an attribute the element refuses told without losing the rest.
TEST_F(PageBridge, AnElementOrTextMadeIntoItsParentInOneCommandIsWhatTheSeparateCommandsMake)
{
    ASSERT_TRUE(LoadHtml("<html><body><div id='a'></div><div id='b'></div></body></html>"));
    CPageBridge& bridge = Bridge();
    const CPageBridge::Handle hA = bridge.Read(L"byId", {std::wstring(L"a")}).AsInt();
    const CPageBridge::Handle hB = bridge.Read(L"byId", {std::wstring(L"b")}).AsInt();
    bridge.Read(L"built", {std::wstring(L"[]"), std::wstring(), 0LL}); // no refusals from before
    const std::wstring sStyle = L"color: red; margin-left: 2px;";
    const CPageBridge::Attributes attributes = {
        {L"class", L"x y"}, {L"ID", L"made"}, {L"data-q", L"a\"b&c"}, {L"title", L"first"}, {L"title", L"last"}};
    const auto nCommands = bridge.GetCommandsSent();
    // Into a: one command each.
    const auto hList = bridge.CreateIn(hA, L"ul", attributes, &sStyle);
    const auto hItem = bridge.CreateIn(hList, L"li", {});
    const auto hText = bridge.CreateTextIn(hItem, L"one < two");
    // Into a text node, which refuses children: passed on to the text's parent.
    const auto hUp = bridge.CreateIn(hText, L"em", {{L"title", L"up"}});
    const auto hTextUp = bridge.CreateTextIn(hText, L"tail");
    // Into b, one after the other.
    const auto hList2 = bridge.Create(L"ul");
    for (const auto& [sName, sValue] : attributes)
        bridge.Queue(L"attr", {hList2, sName, sValue});
    bridge.Queue(L"style", {hList2, sStyle});
    bridge.Queue(L"adopt", {hB, hList2});
    const auto hItem2 = bridge.Create(L"li");
    bridge.Queue(L"adopt", {hList2, hItem2});
    const auto hText2 = bridge.CreateTextNode(L"one < two");
    bridge.Queue(L"adopt", {hItem2, hText2});
    const auto hUp2 = bridge.Create(L"em");
    bridge.Queue(L"attr", {hUp2, std::wstring(L"title"), std::wstring(L"up")});
    bridge.Queue(L"adopt", {hText2, hUp2});
    const auto hTextUp2 = bridge.CreateTextNode(L"tail");
    bridge.Queue(L"adopt", {hText2, hTextUp2});
    const Web::SPageValue built = bridge.Read(L"built", {std::wstring(L"[]"), std::wstring(), 0LL});
    EXPECT_EQ(bridge.GetCommandsSent() - nCommands, 5u + 17u + 1u);

    const std::wstring sMade = InnerHtml(hA);
    EXPECT_EQ(sMade, L"<ul class=\"x y\" id=\"made\" data-q=\"a&quot;b&amp;c\" title=\"last\" "
                     L"style=\"color: red; margin-left: 2px;\"><li>one &lt; two<em title=\"up\"></em>tail</li></ul>");
    EXPECT_EQ(sMade, InnerHtml(hB));
    ASSERT_EQ(built[L"refused"].a.size(), 4u);
    EXPECT_EQ(built[L"refused"].a[0].AsInt(), hUp);
    EXPECT_EQ(built[L"refused"].a[1].AsInt(), hTextUp);
    EXPECT_EQ(built[L"refused"].a[2].AsInt(), hUp2);
    EXPECT_EQ(built[L"refused"].a[3].AsInt(), hTextUp2);
    EXPECT_EQ(bridge.Read(L"byId", {std::wstring(L"made")}).AsInt(), hList);
    EXPECT_EQ(bridge.Read(L"parent", {hText}).AsInt(), hItem);

    // What the bridge knows of them without asking.
    std::wstring s;
    CPageBridge::Handle hParent = 0;
    EXPECT_TRUE(bridge.KnowsTag(hList, s) && s == L"UL");
    EXPECT_TRUE(bridge.KnowsAttribute(hList, L"id", s) && s == L"made");
    EXPECT_TRUE(bridge.KnowsAttribute(hList, L"title", s) && s == L"last");
    EXPECT_TRUE(bridge.KnowsAttribute(hItem, L"title", s) && s.empty());
    EXPECT_FALSE(bridge.KnowsAttribute(hList, L"style", s)) << "the engine writes the style in its own form";
    EXPECT_FALSE(bridge.KnowsAttribute(hList, L"lang", s));
    EXPECT_TRUE(bridge.KnowsParent(hList, hParent) && hParent == hA);
    EXPECT_TRUE(bridge.KnowsParent(hText, hParent) && hParent == hItem);

    // A name no element takes: the others set, the element put in place, the batch's error told.
    const auto hBad = bridge.CreateIn(hB, L"p", {{L"title", L"kept"}, {L"@click", L"x"}, {L"lang", L"de"}});
    EXPECT_THROW(bridge.Read(L"echo", {1LL}), CPageBridgeError);
    EXPECT_EQ(bridge.Read(L"parent", {hBad}).AsInt(), hB);
    EXPECT_EQ(bridge.Read(L"getattr", {hBad, std::wstring(L"title")}).AsString(), L"kept");
    EXPECT_EQ(bridge.Read(L"getattr", {hBad, std::wstring(L"lang")}).AsString(), L"de");
}

TEST_F(PageBridge, ReadsAskedTogetherGoInOneRoundTripAfterTheQueuedCommandsAndAnswerInOrder)
{
    ASSERT_TRUE(LoadHtml("<!DOCTYPE html><html><body style='margin:0'><div id='tall' style='height:5000px'></div></body></html>"));
    CPageBridge& bridge = Bridge();
    const CPageBridge::Handle hBody = Body();
    const CPageBridge::Handle hTall = bridge.Read(L"byId", {std::wstring(L"tall")}).AsInt();
    const CPageBridge::Handle hRoot = bridge.Read(L"root", {std::wstring(L"html")}).AsInt();
    const auto hMade = bridge.Create(L"p");
    bridge.Queue(L"attr", {hMade, std::wstring(L"title"), std::wstring(L"made")});
    bridge.Queue(L"append", {hBody, hMade});
    bridge.Queue(L"scroll", {0LL, 300LL});
    const auto nTrips = bridge.GetRoundTrips();
    const std::vector<Web::SPageValue> aValues =
        bridge.ReadEach({{L"getattr", {hMade, std::wstring(L"title")}},
                         {L"echo", {std::wstring(L"second")}},
                         {L"get", {hRoot, std::wstring(L"scrollTop")}},
                         {L"rect", {hTall}},
                         {L"echo", {nullptr}}});
    EXPECT_EQ(bridge.GetRoundTrips(), nTrips + 1);
    ASSERT_EQ(aValues.size(), 5u);
    EXPECT_EQ(aValues[0].AsString(), L"made");
    EXPECT_EQ(aValues[1].AsString(), L"second");
    EXPECT_EQ(aValues[2].AsInt(), 300);
    ASSERT_EQ(aValues[3].a.size(), 4u);
    EXPECT_EQ(aValues[3].a[1].AsInt(), -300); // read after the scroll queued before it
    EXPECT_TRUE(aValues[4].IsNull());
    EXPECT_TRUE(bridge.ReadEach({}).empty());
    EXPECT_EQ(bridge.GetRoundTrips(), nTrips + 1);
    // One read that fails fails them all; the next works.
    EXPECT_THROW(bridge.ReadEach({{L"echo", {1LL}}, {L"no such read", {}}, {L"echo", {2LL}}}), CPageBridgeError);
    EXPECT_EQ(bridge.ReadEach({{L"echo", {3LL}}}).front().AsInt(), 3);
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

// The allocator hands a gone bridge's address to the next one it makes (the next page's frame):
// a document is known by its bridge's address and its generation, so the new bridge's
// documents must take generations neither bridge had. With generations counted per bridge, the
// next page's document was taken for the gone page's and its clicks were never listened for.
TEST_F(PageBridge, ABridgeMadeWhereAGoneOneStoodGivesItsDocumentsGenerationsNeitherHad)
{
    alignas(CPageBridge) unsigned char place[sizeof(CPageBridge)];
    std::vector<unsigned> aSeen;
    const auto seenBefore = [&](unsigned n) { return std::find(aSeen.begin(), aSeen.end(), n) != aSeen.end(); };
    for (int nBridge = 0; nBridge < 2; ++nBridge)
    {
        auto* pBridge = new (place) CPageBridge(*s_pView);
        for (int nDocument = 0; nDocument < 3; ++nDocument)
        {
            if (nDocument > 0)
                pBridge->OnNewDocument();
            EXPECT_FALSE(seenBefore(pBridge->GetGeneration()))
                << "bridge " << nBridge << ", document " << nDocument << ": " << pBridge->GetGeneration();
            aSeen.push_back(pBridge->GetGeneration());
        }
        pBridge->~CPageBridge();
    }
    // The view's own bridge, made first, gave none of them either.
    EXPECT_FALSE(seenBefore(Bridge().GetGeneration()));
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

// The source document's empty page gives the written page the document's own origin: the rules
// of a sheet linked from a file are readable only then.
TEST_F(PageBridge, BeforeTheFirstWriteForASourceDocumentItsEmptyPageIsLoadedAndItsFileSheetsAreReadable)
{
    const std::wstring sSheet = Web::WriteUniqueTempFile(L"site-", L".css", "p { color: red } div { margin: 2px }");
    const std::wstring sSource = Web::WriteUniqueTempFile(L"site-", L".html", "<p>the source</p>");
    const std::wstring sSheetName = sSheet.substr(sSheet.rfind(L'/') + 1);
    const std::wstring sPage = L"<html><head><link rel='stylesheet' href='" + sSheetName + L"'></head><body></body></html>";
    CPageBridge& bridge = Bridge();
    auto rules = [&]
    {
        EXPECT_TRUE(bridge.SettleSheets());
        const auto aSheets = bridge.Read(L"sheets", {}).a;
        return aSheets.empty() ? std::size_t(0) : bridge.Read(L"rules", {aSheets[0].AsInt()}).a.size();
    };

    // Written into a page of another origin, the sheet's rules are refused.
    const int nLoads = s_pView->nFinished;
    s_pView->LoadHtml(L"<html></html>", L"about:blank");
    ASSERT_TRUE(WaitFor([&] { return s_pView->nFinished > nLoads; }));
    bridge.Write(L"<html><head><link rel='stylesheet' href='file://" + sSheet + L"'></head></html>");
    EXPECT_THROW(rules(), CPageBridgeError);

    bridge.SetSourceUrl(sSource);
    const int nBefore = s_pView->nFinished;
    bridge.Write(sPage);
    EXPECT_EQ(s_pView->nFinished, nBefore + 1) << "the empty page was loaded and waited for";
    EXPECT_EQ(s_pView->GetLocationUrl(), L"file://" + sSource);
    EXPECT_EQ(rules(), 2u);
    // The page is the document's already: the next write goes straight in.
    bridge.Write(sPage + L"<p id='again'></p>");
    EXPECT_EQ(bridge.Read(L"byTag", {0LL, std::wstring(L"p")}).a.size(), 1u);
    EXPECT_EQ(s_pView->nFinished, nBefore + 1);
    // Another document's page in between: its empty page again, waited for longer than a read
    // (the first of a view starts the engine's page process, slow on a busy machine).
    ASSERT_TRUE(LoadHtml("<html><body></body></html>"));
    const int nAfterLoad = s_pView->nFinished;
    bridge.SetTimeout(1);
    EXPECT_NO_THROW(bridge.Write(sPage));
    bridge.SetTimeout(CPageBridge::kDefaultTimeoutMs);
    EXPECT_EQ(s_pView->nFinished, nAfterLoad + 1);
    EXPECT_EQ(rules(), 2u);

    // A wait already running refuses it, and nothing is written.
    ASSERT_TRUE(LoadHtml("<html><body><p id='kept'>kept</p></body></html>"));
    bool bRefused = false;
    QTimer::singleShot(30,
                       [&]
                       {
                           try
                           {
                               bridge.Write(L"<p>lost</p>");
                           }
                           catch (const CPageBridgeError&)
                           {
                               bRefused = true;
                           }
                       });
    bridge.Queue(L"hold", {200LL});
    bridge.Read(L"echo", {0LL});
    EXPECT_TRUE(bRefused);
    EXPECT_EQ(InnerHtml(bridge.Read(L"byId", {std::wstring(L"kept")}).AsInt()), L"kept");
}

// The empty page loaded ahead of the first write: the write waits for what is left of that load
// (or for nothing once it is done), and a page that came in between, or another source
// document, has the write load the right empty page after all.
TEST_F(PageBridge, AnEmptyPageLoadedAheadServesTheNextWriteUnlessAnotherPageOrDocumentCameBetween)
{
    const std::wstring sSheet = Web::WriteUniqueTempFile(L"ahead-", L".css", "p { color: red } div { margin: 2px }");
    const std::wstring sSheetName = sSheet.substr(sSheet.rfind(L'/') + 1);
    const std::wstring sSource = Web::WriteUniqueTempFile(L"ahead-", L".html", "<p>the source</p>");
    const std::wstring sOther = Web::WriteUniqueTempFile(L"ahead-", L".html", "<p>another source</p>");
    const std::wstring sPage = L"<html><head><link rel='stylesheet' href='" + sSheetName + L"'></head><body><p id='w'>"
                               L"written</p></body></html>";
    CPageBridge& bridge = Bridge();
    // What a write left: the page's address, its paragraph and the linked sheet's rules (readable
    // only from a page of the file's origin).
    auto expectWritten = [&](const std::wstring& sUrl, const char* szStep)
    {
        SCOPED_TRACE(szStep);
        EXPECT_EQ(s_pView->GetLocationUrl(), L"file://" + sUrl);
        EXPECT_EQ(InnerHtml(bridge.Read(L"byId", {std::wstring(L"w")}).AsInt()), L"written");
        EXPECT_TRUE(bridge.SettleSheets());
        const auto aSheets = bridge.Read(L"sheets", {}).a;
        ASSERT_EQ(aSheets.size(), 1u);
        EXPECT_EQ(bridge.Read(L"rules", {aSheets[0].AsInt()}).a.size(), 2u);
    };

    // Without a source address, or with the page already the source's, nothing is loaded.
    bridge.PrepareBase();
    EXPECT_FALSE(bridge.IsLoadingBase());

    // Written at once: the write waits for the load begun ahead, which is the only one.
    ASSERT_TRUE(LoadHtml("<html><body></body></html>"));
    bridge.SetSourceUrl(sSource);
    int nBefore = s_pView->nFinished;
    bridge.PrepareBase();
    EXPECT_TRUE(bridge.IsLoadingBase());
    bridge.PrepareBase();
    bridge.Write(sPage);
    EXPECT_FALSE(bridge.IsLoadingBase());
    EXPECT_EQ(s_pView->nFinished, nBefore + 1) << "one empty page, loaded once";
    expectWritten(sSource, "written at once");
    bridge.PrepareBase();
    EXPECT_FALSE(bridge.IsLoadingBase()) << "the page is the source's already";

    // The load done before the write: the write loads nothing more.
    ASSERT_TRUE(LoadHtml("<html><body></body></html>"));
    nBefore = s_pView->nFinished;
    bridge.PrepareBase();
    ASSERT_TRUE(WaitFor([&] { return s_pView->nFinished > nBefore; }));
    EXPECT_FALSE(bridge.IsLoadingBase());
    bridge.Write(sPage);
    EXPECT_EQ(s_pView->nFinished, nBefore + 1);
    expectWritten(sSource, "loaded before the write");

    // Another page loaded after the load began: the write loads the empty page anew.
    ASSERT_TRUE(LoadHtml("<html><body></body></html>"));
    bridge.PrepareBase();
    ASSERT_TRUE(LoadHtml("<html><body><p>in between</p></body></html>"));
    nBefore = s_pView->nFinished;
    bridge.Write(sPage);
    EXPECT_EQ(s_pView->nFinished, nBefore + 1);
    expectWritten(sSource, "another page in between");

    // Another source document named after the load began: its own empty page.
    ASSERT_TRUE(LoadHtml("<html><body></body></html>"));
    bridge.PrepareBase();
    bridge.SetSourceUrl(sOther);
    bridge.Write(sPage);
    expectWritten(sOther, "another source document");
}

// Replacing the document drops its listeners: the bridge's listen binds once again, and the
// agent's own scroll reports go on.
TEST_F(PageBridge, AfterAWriteTheDocumentIsListenedToAgainOnceAndTheScrollReportsGoOn)
{
    ASSERT_TRUE(LoadHtml("<html><body><button id='b'>press</button></body></html>"));
    CPageBridge& bridge = Bridge();
    std::vector<std::wstring> aEvents;
    bridge.SetEventHandler([&](const std::wstring& sType, CPageBridge::Handle) { aEvents.push_back(sType); });
    bridge.Listen(L"click");
    bridge.Write(L"<html><body style='height:5000px'><button id='b'>press</button></body></html>");
    bridge.Listen(L"load", true); // sent with the write, before the written document's load
    bridge.Listen(L"click");
    bridge.Listen(L"click"); // once per type and document
    s_pView->RunAgentScript(L"document.getElementById('b').click(); 0");
    ASSERT_TRUE(WaitFor([&] { return std::count(aEvents.begin(), aEvents.end(), L"click") > 0; }, 3000));
    WaitFor([] { return false; }, 200);
    EXPECT_EQ(std::count(aEvents.begin(), aEvents.end(), L"click"), 1);
    EXPECT_EQ(std::count(aEvents.begin(), aEvents.end(), L"load"), 1) << "the written document's own load";

    const int nReports = s_pView->nScrollReports;
    bridge.Queue(L"scroll", {0LL, 300LL});
    bridge.Flush();
    EXPECT_TRUE(WaitFor([&] { return s_pView->nScrollReports > nReports; }, 3000));
    bridge.SetEventHandler({});
}

// A loopback server of style sheets: "/slow.css…" is answered after a while, "/never.css…" not
// at all (the socket stays open); both with "#d { height: 77px }".
class CSheetServer
{
public:
    static constexpr int kSlowMs = 400;

    CSheetServer()
    {
        m_server.listen(QHostAddress::LocalHost);
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server,
                         [this]
                         {
                             while (QTcpSocket* pSocket = m_server.nextPendingConnection())
                                 QObject::connect(pSocket, &QTcpSocket::readyRead, pSocket,
                                                  [pSocket] { Answer(pSocket); });
                         });
    }
    std::wstring Url(const char* szName, int nCase) const
    {
        return L"http://127.0.0.1:" + std::to_wstring(m_server.serverPort()) + L"/" +
               Win::FromQString(QString::fromLatin1(szName)) + L".css?case=" + std::to_wstring(nCase);
    }

private:
    static void Answer(QTcpSocket* pSocket)
    {
        const QByteArray request = pSocket->readAll();
        if (request.contains("GET /never.css"))
            return;
        QTimer::singleShot(kSlowMs, pSocket,
                           [pSocket]
                           {
                               const QByteArray body("#d { height: 77px }");
                               pSocket->write("HTTP/1.1 200 OK\r\nContent-Type: text/css\r\nCache-Control: no-store\r\n"
                                              "Connection: close\r\nContent-Length: " +
                                              QByteArray::number(body.size()) + "\r\n\r\n" + body);
                               pSocket->disconnectFromHost();
                           });
    }

    QTcpServer m_server;
};

// A page built command by command links its sheets by script, and the engine lays such a page
// out before they come, then again with them. A held written document is laid out once its
// sheets are done, and no later than a read of its layout, the built read of a page that links
// none, or the time given.
TEST_F(PageBridge, AHeldWrittenDocumentIsFirstLaidOutWithItsLinkedSheetsOrWhenItsLayoutIsAskedFor)
{
    ASSERT_TRUE(LoadHtml("<html><body></body></html>"));
    CSheetServer server;
    enum class ERead
    {
        Echo,
        Built,
        Rect
    };
    struct SCase
    {
        const char* szName;
        int nHoldMs;         // 0: not held
        const char* szSheet; // nullptr: no LINK
        ERead eRead;
        bool bUnstyledLayout; // the element is laid out without the sheet's height
    };
    const SCase aCases[] = {
        {"not held: laid out before the sheet and again with it", 0, "slow", ERead::Echo, true},
        {"held: laid out once, with the sheet", 5000, "slow", ERead::Echo, false},
        {"held, the sheet never comes: laid out when the time is up", 300, "never", ERead::Echo, true},
        {"held, no sheet linked: laid out after the built read", 5000, nullptr, ERead::Built, true},
        {"held, a read of the layout: laid out for it", 5000, "never", ERead::Rect, true},
    };
    CPageBridge& bridge = Bridge();
    int nCase = 0;
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.szName);
        // The write done before the watch below begins.
        const std::array<CPageBridge::Handle, 3> aRoots = WritePage(c.nHoldMs);
        ASSERT_EQ(bridge.Read(L"echo", {1LL}).AsInt(), 1);
        // Every size the element is laid out at, from its first layout on (the observer is
        // made in the task that adds the element, before any frame could show it).
        bool bWatching = false;
        s_pView->RunAgentScript(
            L"window.seenHeights = []; new MutationObserver(function () { var d = document.getElementById('d');"
            L" if (!d || d.watched) return; d.watched = true; new ResizeObserver(function (list) { list.forEach("
            L"function (e) { seenHeights.push(Math.round(e.contentRect.height)); }); }).observe(d); })"
            L".observe(document, { childList: true, subtree: true }); 0",
            [&](const std::wstring&) { bWatching = true; });
        ASSERT_TRUE(WaitFor([&] { return bWatching; }));
        if (c.szSheet)
            LinkSheet(aRoots[1], server.Url(c.szSheet, nCase++));
        const CPageBridge::Handle hDiv = bridge.Create(L"div");
        bridge.Queue(L"attr", {hDiv, std::wstring(L"id"), std::wstring(L"d")});
        bridge.Queue(L"text", {hDiv, std::wstring(L"some words")});
        bridge.Queue(L"append", {aRoots[2], hDiv});
        QElapsedTimer sent;
        sent.start();
        if (c.eRead == ERead::Built)
            EXPECT_EQ(bridge.Read(L"built", {std::wstring(L"[]"), std::wstring(), 0LL})[L"pending"].AsInt(), 0);
        else if (c.eRead == ERead::Rect)
        {
            const Web::SPageValue rect = bridge.Read(L"rect", {hDiv});
            ASSERT_EQ(rect.a.size(), 4u);
            EXPECT_GT(rect.a[3].n - rect.a[1].n, 0) << "the read had the element laid out";
        }
        else
            bridge.Read(L"echo", {0LL});

        std::vector<long long> aHeights;
        auto heights = [&]
        {
            bool bDone = false;
            aHeights.clear();
            s_pView->RunAgentScript(L"JSON.stringify(window.seenHeights || [])",
                                    [&](const std::wstring& s)
                                    {
                                        QString sList = Win::ToQString(s);
                                        sList.remove(QLatin1Char('[')).remove(QLatin1Char(']'));
                                        for (const QString& v : sList.split(QLatin1Char(','), Qt::SkipEmptyParts))
                                            aHeights.push_back(v.toLongLong());
                                        bDone = true;
                                    });
            WaitFor([&] { return bDone; });
        };
        const long long nFinal = c.szSheet && std::string(c.szSheet) == "slow" ? 77 : 0;
        ASSERT_TRUE(WaitFor(
            [&]
            {
                heights();
                return std::any_of(aHeights.begin(), aHeights.end(),
                                   [&](long long n) { return nFinal ? n == nFinal : n > 0; });
            },
            4000));
        if (c.nHoldMs > 1000)
        {
            EXPECT_LT(sent.elapsed(), c.nHoldMs / 2) << "shown long before the time given was up";
        }
        const bool bUnstyled =
            std::any_of(aHeights.begin(), aHeights.end(), [](long long n) { return n != 0 && n != 77; });
        EXPECT_EQ(bUnstyled, c.bUnstyledLayout) << "heights seen: " << ::testing::PrintToString(aHeights);
    }
}

// Work the loop runs during a wait for the sheets may ask for a wait of its own (a parse's notice
// refilling a pane): refused, it must leave the running wait its report. Before, the serial it
// took made the report of the running wait look like an older one's: that wait then ran out its
// whole time although the sheet had come.
TEST_F(PageBridge, AWaitRefusedDuringAWaitForTheSheetsLeavesThatWaitItsReport)
{
    ASSERT_TRUE(LoadHtml("<html><body></body></html>"));
    CSheetServer server;
    CPageBridge& bridge = Bridge();
    constexpr int kTimeoutMs = 8000;
    bridge.SetTimeout(kTimeoutMs);
    struct SCase
    {
        const char* szName;
        std::function<void(CPageBridge&)> fnNested; // throws CPageBridgeError when refused
    };
    const SCase aCases[] = {
        {"a wait for the sheets", [](CPageBridge& b) { b.SettleSheets(); }},
        {"a read that takes a serial of its own first, as the page's build does",
         [](CPageBridge& b)
         {
             const long long nSerial = b.NextSettleSerial();
             b.Read(L"built", {std::wstring(L"[]"), std::wstring(L"[]"), nSerial});
         }},
    };
    int nCase = 1000;
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.szName);
        const std::array<CPageBridge::Handle, 3> aRoots = WritePage(0);
        LinkSheet(aRoots[1], server.Url("slow", nCase++));
        int nRefused = 0;
        // While the sheet is on its way (it comes kSlowMs after it was asked for).
        QTimer::singleShot(CSheetServer::kSlowMs / 4,
                           [&]
                           {
                               try
                               {
                                   c.fnNested(bridge);
                               }
                               catch (const CPageBridgeError&)
                               {
                                   ++nRefused;
                               }
                           });
        QElapsedTimer clock;
        clock.start();
        EXPECT_TRUE(bridge.SettleSheets());
        EXPECT_LT(clock.elapsed(), kTimeoutMs / 2) << "the wait ended when the sheet came, not at its time-out";
        EXPECT_EQ(nRefused, 1);
        EXPECT_EQ(bridge.Read(L"sheets", {}).a.size(), 1u);
        // The next wait has its report too.
        EXPECT_TRUE(bridge.SettleSheets());
    }
}

// Work may wait for a built page to have been shown (its held document let go and a frame made
// of it): it runs then, once, from the loop and outside any wait; no later than the time given;
// and at once when the document goes first.
TEST_F(PageBridge, WorkAskedToWaitForThePagesShowingRunsOnceAfterItOutsideAnyWait)
{
    ASSERT_TRUE(LoadHtml("<html><body></body></html>"));
    CSheetServer server;
    CPageBridge& bridge = Bridge();
    enum class EThen
    {
        Nothing,
        SettleSheets, // a wait runs when the report comes
        Write         // the document goes before any report
    };
    struct SCase
    {
        const char* szName;
        int nHoldMs;         // 0: not held
        const char* szSheet; // nullptr: no LINK
        int nAtMostMs;
        EThen eThen;
        int nEarliestMs; // the work runs no sooner than this after the ask
        int nLatestMs;   // and no later
    };
    const int kSlow = CSheetServer::kSlowMs;
    const SCase aCases[] = {
        {"not held: after the next frame", 0, nullptr, 3000, EThen::Nothing, 0, 1500},
        {"held for a slow sheet: once the sheet has come", 5000, "slow", 3000, EThen::Nothing, kSlow * 3 / 4, 2500},
        {"held, the sheet never comes: once the hold is over", 600, "never", 3000, EThen::Nothing, 500, 2500},
        {"no report in the time given: at its end", 5000, "never", 300, EThen::Nothing, 250, 2000},
        {"the report comes during a wait for the sheets: after it", 0, "slow", 3000, EThen::SettleSheets,
         kSlow * 3 / 4, 2500},
        {"the document goes first: at once", 5000, "never", 3000, EThen::Write, 0, 1000},
    };
    int nCase = 2000;
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.szName);
        const std::array<CPageBridge::Handle, 3> aRoots = WritePage(c.nHoldMs);
        if (c.szSheet)
            LinkSheet(aRoots[1], server.Url(c.szSheet, nCase++));
        const CPageBridge::Handle hDiv = bridge.Create(L"div");
        bridge.Queue(L"text", {hDiv, std::wstring(L"some words")});
        bridge.Queue(L"append", {aRoots[2], hDiv});
        int nRuns = 0;
        bool bInWait = false;
        qint64 nRanAfterMs = -1;
        QElapsedTimer asked;
        asked.start();
        bridge.WhenShown(
            [&]
            {
                ++nRuns;
                bInWait = bridge.IsWaiting() || Win::CBoundedWait::IsWaiting();
                nRanAfterMs = asked.elapsed();
            },
            c.nAtMostMs);
        EXPECT_TRUE(bridge.IsShownAwaited());
        // The ask goes with the page's batch.
        bridge.Read(L"echo", {1LL});
        if (c.eThen == EThen::SettleSheets)
            EXPECT_TRUE(bridge.SettleSheets());
        else if (c.eThen == EThen::Write)
        {
            bridge.Write(L"<html><body>next</body></html>");
            bridge.Flush();
        }
        EXPECT_EQ(nRuns, 0) << "the work ran before the loop turned";
        ASSERT_TRUE(WaitFor([&] { return nRuns > 0; }, 5000));
        EXPECT_FALSE(bInWait);
        EXPECT_FALSE(bridge.IsShownAwaited());
        EXPECT_GE(nRanAfterMs, c.nEarliestMs);
        EXPECT_LE(nRanAfterMs, c.nLatestMs);
        // Once: neither a later report nor the time-out runs it again.
        WaitFor([] { return false; }, c.nAtMostMs < 1000 ? c.nAtMostMs + 200 : 200);
        EXPECT_EQ(nRuns, 1);
    }
}

// What the bridge answers from its own commands, checked against the page over random command
// sequences. The test keeps a model of the parents it made only to avoid commands the page
// refuses (a node into its own subtree).
TEST_F(PageBridge, WhatTheBridgeKnowsWithoutAskingAgreesWithThePageOverRandomCommands)
{
    const std::vector<std::wstring> aNames = {L"title", L"Title", L"data-x", L"class", L"id", L"style"};
    const std::vector<std::wstring> aTags = {L"div", L"span", L"o:p", L"LI"};
    CPageBridge& bridge = Bridge();
    for (const unsigned nSeed : {7u, 19u, 2026u})
    {
        ASSERT_TRUE(LoadHtml("<html><body><div id='host' title='page'><i>x</i></div><p id='other'></p></body></html>"));
        std::mt19937 random(nSeed);
        auto pick = [&](std::size_t n) { return std::size_t(random() % n); };
        std::vector<CPageBridge::Handle> aPage = {Body(), bridge.Read(L"byId", {std::wstring(L"host")}).AsInt(),
                                                  bridge.Read(L"byId", {std::wstring(L"other")}).AsInt()};
        std::vector<CPageBridge::Handle> aMade;
        std::map<CPageBridge::Handle, CPageBridge::Handle> parentOf; // of the made ones; 0: out of the page
        auto inSubtree = [&](CPageBridge::Handle h, CPageBridge::Handle hRoot)
        {
            for (; h; h = parentOf.count(h) ? parentOf[h] : 0)
                if (h == hRoot)
                    return true;
            return false;
        };
        std::size_t nKnown = 0;
        auto check = [&](int nStep)
        {
            std::vector<CPageBridge::Handle> aAll = aPage;
            aAll.insert(aAll.end(), aMade.begin(), aMade.end());
            const auto nTrips = bridge.GetRoundTrips();
            struct SAnswer
            {
                CPageBridge::Handle h;
                int nWhat; // 0 tag, 1 parent, 2 + i attribute i
                std::wstring s;
                CPageBridge::Handle hParent;
            };
            std::vector<SAnswer> aAnswers;
            for (const auto h : aAll)
            {
                std::wstring s;
                CPageBridge::Handle hParent = 0;
                if (bridge.KnowsTag(h, s))
                    aAnswers.push_back({h, 0, s, 0});
                if (bridge.KnowsParent(h, hParent))
                    aAnswers.push_back({h, 1, {}, hParent});
                for (std::size_t i = 0; i < aNames.size(); ++i)
                    if (bridge.KnowsAttribute(h, aNames[i], s))
                        aAnswers.push_back({h, int(2 + i), s, 0});
            }
            ASSERT_EQ(bridge.GetRoundTrips(), nTrips) << "answered without asking the page";
            for (const SAnswer& answer : aAnswers)
            {
                SCOPED_TRACE("seed " + std::to_string(nSeed) + ", step " + std::to_string(nStep) + ", handle " +
                             std::to_string(answer.h) + ", fact " + std::to_string(answer.nWhat));
                if (answer.nWhat == 0)
                    EXPECT_EQ(answer.s, bridge.Read(L"get", {answer.h, std::wstring(L"tagName")}).AsString());
                else if (answer.nWhat == 1)
                    EXPECT_EQ(answer.hParent, bridge.Read(L"parent", {answer.h}).AsInt());
                else
                    EXPECT_EQ(answer.s, bridge.Read(L"getattr", {answer.h, aNames[std::size_t(answer.nWhat - 2)]}).AsString());
            }
            nKnown += aAnswers.size();
        };
        for (int nStep = 0; nStep < 80; ++nStep)
        {
            std::vector<CPageBridge::Handle> aAll = aPage;
            aAll.insert(aAll.end(), aMade.begin(), aMade.end());
            const CPageBridge::Handle hAny = aAll[pick(aAll.size())];
            const std::wstring& sName = aNames[pick(aNames.size())];
            switch (aMade.empty() ? 0 : pick(13))
            {
            case 0:
            case 9:
                aMade.push_back(bridge.Create(aTags[pick(aTags.size())]));
                parentOf[aMade.back()] = 0;
                break;
            case 1:
            case 2:
            {
                const CPageBridge::Handle hChild = aMade[pick(aMade.size())];
                if (inSubtree(hAny, hChild))
                    break;
                // Before a child the model knows under that parent, when there is one.
                CPageBridge::Handle hBefore = 0;
                for (const auto& [h, hParent] : parentOf)
                    if (hParent == hAny && h != hChild && pick(2))
                        hBefore = h;
                if (hBefore)
                    bridge.Queue(L"insert", {hAny, hChild, hBefore});
                else
                    bridge.Queue(L"append", {hAny, hChild});
                parentOf[hChild] = hAny;
                break;
            }
            case 3:
            {
                const CPageBridge::Handle h = aMade[pick(aMade.size())];
                bridge.Queue(L"remove", {h});
                parentOf[h] = 0;
                break;
            }
            case 4:
            case 5:
                bridge.Queue(L"attr", {hAny, sName, L"v" + std::to_wstring(nStep)});
                break;
            case 6:
                bridge.Queue(L"unattr", {hAny, sName});
                break;
            case 7:
            {
                static const wchar_t* const s_apProperties[] = {L"className", L"id", L"title"};
                bridge.Queue(L"setprop", {hAny, std::wstring(s_apProperties[pick(3)]), L"p" + std::to_wstring(nStep)});
                break;
            }
            case 10:
            {
                // A read whose answer the bridge keeps: also of the elements the page made.
                static const wchar_t* const s_apTaught[] = {L"tagName", L"className", L"id"};
                if (pick(4) == 0)
                    bridge.Read(L"rel", {hAny, std::wstring(L"parentElement")});
                else
                    bridge.Read(L"get", {hAny, std::wstring(s_apTaught[pick(3)])});
                break;
            }
            case 8:
                bridge.Queue(pick(2) ? L"html" : L"text", {hAny, std::wstring(pick(2) ? L"<b>new</b>" : L"")});
                for (auto& [h, hParent] : parentOf)
                    if (hParent == hAny)
                        hParent = 0;
                break;
            case 11:
            {
                // Made straight into an element of the page or one made before, in one command.
                const std::wstring sStyle = L"color: blue";
                CPageBridge::Attributes attributes;
                for (std::size_t n = pick(3); n > 0; --n)
                    attributes.emplace_back(aNames[pick(aNames.size())], L"m" + std::to_wstring(nStep));
                aMade.push_back(bridge.CreateIn(hAny, aTags[pick(aTags.size())], attributes, pick(2) ? &sStyle : nullptr));
                parentOf[aMade.back()] = hAny;
                break;
            }
            default:
                bridge.Queue(pick(2) ? L"style" : L"setstyle",
                             {hAny, std::wstring(L"color"), std::wstring(L"red")});
                break;
            }
            if (nStep % 10 == 9)
                check(nStep);
        }
        EXPECT_GT(nKnown, 100u) << "seed " << nSeed;
    }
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
