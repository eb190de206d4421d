// The news reader: the feed format, the unseen marks and the stored date over several starts,
// the "Show on Startup" setting, a manual read without feeds, and two reads started together.
#include "Quillmere/News/RSSDlg.h"
#include "Quillmere/News/tests/NewsTestSupport.h"
#include "Interface/SDK/IMenu.h"
#include "Win/Gui/Responder.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

#include <gtest/gtest.h>

#include <cstdlib>
#include <algorithm>
#include <cstdio>
#include <random>
#include <sstream>

using namespace NewsTest;
using QM::News::CRSSReader;
using QM::News::DateValue;
using QM::SDK::SRSSFeed;

namespace
{

std::wstring W(const std::string& s)
{
    return Win::FromUtf8(s);
}

// What a dialog showed: its tabs and the rows of its list, and the answer it was given.
struct SShown
{
    std::vector<std::wstring> aTabs;
    std::vector<std::wstring> aRows;
    int nSelectedTab = -1;
};

// Answers the next news dialog: reads it, sets "Show on Startup" when asked, then OK or Escape.
void AnswerDialog(Win::CScriptedResponder& responder, SShown& shown, int nShow = -1, bool bOk = true)
{
    responder.PushHandler(
        [&shown, nShow, bOk](const Win::SDialogRequest& request) -> std::optional<Win::SDialogAnswer>
        {
            auto* pDlg = dynamic_cast<QM::News::CRSSDlg*>(request.pDialog);
            if (!pDlg)
                return Win::SDialogAnswer{Win::IDCANCEL, {}};
            for (int i = 0; i < pDlg->GetTabs()->GetItemCount(); ++i)
                shown.aTabs.push_back(pDlg->GetTabs()->GetItemText(i));
            shown.nSelectedTab = pDlg->GetTabs()->GetCurSel();
            for (const QM::SDK::SRSS& item : pDlg->GetTree())
                shown.aRows.push_back(item.m_strTitle + (item.m_bSeen ? L"" : L" *"));
            if (nShow >= 0)
                pDlg->CheckDlgButton(QM::News::CRSSDlg::kShowId, nShow);
            pDlg->ClickButton(bOk ? Win::IDOK : Win::IDCANCEL);
            return Win::SDialogAnswer{bOk ? Win::IDOK : Win::IDCANCEL, {}};
        });
}

std::vector<std::wstring> Marks(const SRSSFeed& feed)
{
    std::vector<std::wstring> a;
    for (const QM::SDK::SRSS& item : feed.m_aItems)
        a.push_back(item.m_strTitle + (item.m_bSeen ? L"" : L" *"));
    return a;
}

} // namespace

TEST(NewsFeedFormatTest, ItemsAndTheirDatesAreReadFromTheRssDocument)
{
    const std::string kDc = "xmlns:dc=\"http://purl.org/dc/elements/1.1/\"";
    const struct
    {
        const char* pszName;
        std::string text;
        std::vector<std::wstring> aExpected; // "title|date|link|description" per item
    } aCases[] = {
        {"pubDate", "<rss><channel><item><title>A</title><link>http://x/a</link><description>dA</description>"
                    "<pubDate>Mon, 22 Aug 2016 14:38:32 +0000</pubDate></item></channel></rss>",
         {L"A|22 Aug 2016|http://x/a|dA"}},
        {"Dublin Core date", "<rss " + kDc + "><channel><item><title>B</title><dc:date>2016-08-22T10:00:00Z</dc:date>"
                             "</item><item><title>C</title><dc:date>2016-13-01</dc:date></item></channel></rss>",
         {L"B|22 Aug 2016||", L"C|01 - 2016||"}},
        {"both, pubDate wins", "<rss " + kDc + "><channel><item><title>D</title><dc:date>2015-01-01</dc:date>"
                               "<pubDate>Tue, 23 Aug 2016 00:00:00 GMT</pubDate></item></channel></rss>",
         {L"D|23 Aug 2016||"}},
        {"neither", "<rss><channel><item><title>E</title></item></channel></rss>", {L"E|||"}},
        {"one-digit day", "<rss><channel><item><title>F</title><pubDate>Mon, 2 Aug 2016 14:00:00 GMT</pubDate>"
                          "</item></channel></rss>",
         {L"F|02 Aug 2016||"}},
        {"AUG", "<rss><channel><item><title>G</title><pubDate>Mon, 22 AUG 2016 14:00:00 GMT</pubDate></item>"
                "</channel></rss>",
         {L"G|22 AUG 2016||"}},
        {"dc:date in the texts", "<rss " + kDc + "><channel><item><title>About dc:date</title><description>"
                                 "&lt;dc:date&gt; is kept</description><dc:date>2016-08-22</dc:date></item></channel></rss>",
         {L"About dc:date|22 Aug 2016||<dc:date> is kept"}},
        {"UTF-8 title", "<?xml version=\"1.0\"?><rss><channel><item><title>Grüße – ☃</title></item></channel></rss>",
         {L"Grüße – ☃|||"}},
        {"Latin-1 declared", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><rss><channel><item><title>Gr\xFC\xDF"
                             "e</title></item></channel></rss>",
         {L"Grüße|||"}},
        {"Atom", "<feed xmlns=\"http://www.w3.org/2005/Atom\"><entry><title>H</title></entry></feed>", {}},
        {"error page", "<html><body><h1>500 Internal Server Error</h1></body></html>", {}},
        {"not XML", "Service unavailable <", {}},
    };
    // An 8-bit ANSI code page changes nothing: the bytes go to the XML reader.
    setenv("QM_ANSI_CODEPAGE", "1252", 1);
    for (const auto& c : aCases)
    {
        SRSSFeed feed;
        feed.m_aItems.resize(3); // a previous read's items go
        QM::News::ParseFeed(c.text, feed);
        std::vector<std::wstring> aSeen;
        for (const QM::SDK::SRSS& item : feed.m_aItems)
        {
            aSeen.push_back(item.m_strTitle + L"|" + item.m_strDate + L"|" + item.m_strLink + L"|" +
                            item.m_strDescription);
            EXPECT_EQ(item.m_bSeen, 1);
        }
        EXPECT_EQ(aSeen, c.aExpected) << c.pszName;
    }
    unsetenv("QM_ANSI_CODEPAGE");
}

TEST(NewsFeedFormatTest, DateValuesFollowTheFixedPlacesOfTheDateText)
{
    const struct
    {
        const wchar_t* pszDate;
        int nValue;
    } aCases[] = {
        {L"22 Aug 2016", 16 * 1000 + 30 * 8 + 22}, {L"02 Aug 2016", 16 * 1000 + 30 * 8 + 2},
        {L"22 AUG 2016", 16 * 1000 - 30 + 22},     {L"", -2000 * 1000 - 30},
        {L"01 Jan 2000", 31},                      {L"31 Dec 1999", -1000 + 360 + 31},
    };
    for (const auto& c : aCases)
        EXPECT_EQ(DateValue(c.pszDate), c.nValue) << Win::ToUtf8(c.pszDate);
}

TEST(NewsFeedFormatTest, ItemsNewerThanTheStoredDateAreUnseenUpToTheFirstOlderOne)
{
    SRSSFeed feed;
    for (const wchar_t* pszDate : {L"25 Aug 2016", L"24 Aug 2016", L"20 Aug 2016", L"26 Aug 2016", L""})
        feed.m_aItems.push_back({pszDate, L"", L"", pszDate, 1});
    const int nStored = DateValue(L"22 Aug 2016");
    QM::News::MarkUnseen(nStored, feed);
    EXPECT_EQ(Marks(feed), (std::vector<std::wstring>{L"25 Aug 2016 *", L"24 Aug 2016 *", L"20 Aug 2016",
                                                      L"26 Aug 2016", L""}));
    QM::News::MarkUnseen(-3000000, feed);
    EXPECT_EQ(Marks(feed)[4], L" *") << "even an empty date is newer than that";
}

// The unseen marks and the stored date over a first start, a manual read, later starts and a
// manual read of an older feed: the stored date is the largest first-item date, never moving back.
TEST(NewsReaderTest, TheStoredDateIsTheLargestAndItemsSeenStaySeen)
{
    ControlsTest::CPhpTestServer server(kFeedRouter);
    ASSERT_TRUE(server.IsUp());
    server.Serve("new.xml", Rss({{"n2", "Wed, 24 Aug 2016 10:00:00 GMT"}, {"n1", "Mon, 22 Aug 2016 10:00:00 GMT"}}));
    server.Serve("old.xml", Rss({{"o2", "Sat, 10 Jan 2015 10:00:00 GMT"}, {"o1", "Fri, 9 Jan 2015 10:00:00 GMT"}}));
    CNewsApp app;
    const auto start = [&](CRSSReader& reader)
    {
        reader.AddFeed(HostOf(server), L"New", L"/new.xml");
        reader.AddFeed(HostOf(server), L"Old", L"/old.xml");
    };
    const std::wstring sNewest = std::to_wstring(DateValue(L"24 Aug 2016"));

    // First start: read and marked, nothing written, no dialog.
    {
        Win::CScriptedResponder responder;
        CRSSReader reader(&app);
        start(reader);
        reader.StartNewsThread();
        PumpUntil([&] { return reader.JoinNewsThread(0); });
        EXPECT_EQ(Marks(*reader.GetFeeds()[0]), (std::vector<std::wstring>{L"n2 *", L"n1 *"}));
        EXPECT_EQ(Marks(*reader.GetFeeds()[1]), (std::vector<std::wstring>{L"o2 *", L"o1 *"}));
        EXPECT_TRUE(responder.GetRequests().empty());
        EXPECT_EQ(app.Setting(L"Date"), L"");
        EXPECT_EQ(app.Setting(L"Show"), L"");

        // A manual read: every item dated since 2000 is new; the largest date is stored.
        SShown shown;
        AnswerDialog(responder, shown, Win::BST_CHECKED);
        reader.ShowNews(L"All");
        EXPECT_EQ(shown.aRows, (std::vector<std::wstring>{L"n2 *", L"n1 *", L"o2 *", L"o1 *"}));
        EXPECT_EQ(app.Setting(L"Date"), sNewest) << "the Old feed, read last, does not set it";
        EXPECT_EQ(app.Setting(L"Show"), L"TRUE");
    }
    // A later start, "Show on Startup" on: the dialog shows, nothing is new.
    server.Serve("new.xml", Rss({{"n3", "Thu, 25 Aug 2016 10:00:00 GMT"},
                                 {"n2", "Wed, 24 Aug 2016 10:00:00 GMT"},
                                 {"n1", "Mon, 22 Aug 2016 10:00:00 GMT"}}));
    {
        Win::CScriptedResponder responder;
        SShown shown;
        AnswerDialog(responder, shown);
        CRSSReader reader(&app);
        start(reader);
        reader.StartNewsThread();
        PumpUntil([&] { return reader.JoinNewsThread(0); });
        EXPECT_EQ(shown.aRows, (std::vector<std::wstring>{L"n3 *", L"n2", L"n1", L"o2", L"o1"}))
            << "the Old feed's first item is older than the stored date: left as read";
        EXPECT_EQ(app.Setting(L"Date"), std::to_wstring(DateValue(L"25 Aug 2016")));

        // A manual read of the older feed marks it, and the stored date stays.
        SShown shownOld;
        AnswerDialog(responder, shownOld);
        reader.ShowNews(L"Old");
        EXPECT_EQ(shownOld.aTabs, (std::vector<std::wstring>{L"All", L"New", L"Old"}));
        EXPECT_EQ(shownOld.nSelectedTab, 2);
        EXPECT_EQ(shownOld.aRows, (std::vector<std::wstring>{L"o2", L"o1"}));
        EXPECT_EQ(app.Setting(L"Date"), std::to_wstring(DateValue(L"25 Aug 2016")));
    }
    // The next start sees nothing new.
    {
        Win::CScriptedResponder responder;
        SShown shown;
        AnswerDialog(responder, shown, Win::BST_UNCHECKED);
        CRSSReader reader(&app);
        start(reader);
        reader.StartNewsThread();
        PumpUntil([&] { return reader.JoinNewsThread(0); });
        EXPECT_EQ(shown.aRows, (std::vector<std::wstring>{L"n3", L"n2", L"n1", L"o2", L"o1"}));
        EXPECT_EQ(app.Setting(L"Show"), L"FALSE");
    }
    EXPECT_NE(server.Log().find("RSS Read /new.xml\n"), std::string::npos);
}

TEST(NewsReaderTest, ShowSpelledInAnotherCaseCountsAsUnset)
{
    CNewsApp app;
    for (const wchar_t* pszShow : {L"true", L"True", L"TRUE "})
    {
        app.m_settings.WriteString(L"RSSReader", L"Show", pszShow);
        app.m_settings.WriteString(L"RSSReader", L"Date", L"16262");
        Win::CScriptedResponder responder;
        CRSSReader reader(&app);
        reader.StartNewsThread();
        PumpUntil([&] { return reader.JoinNewsThread(0); });
        EXPECT_FALSE(reader.GetShow()) << Win::ToUtf8(pszShow);
        EXPECT_EQ(reader.GetStoredDate(), 16262);
        EXPECT_TRUE(responder.GetRequests().empty());
    }
}

TEST(NewsReaderTest, AManualReadWithoutFeedsShowsReadingWritesTheDateBackAndOpensOnlyAll)
{
    CNewsFrame frame;
    ASSERT_TRUE(frame.LoadFrame(Win::RECT{0, 0, 800, 500}));
    CNewsApp app;
    app.m_pFrame = &frame;
    app.m_settings.WriteString(L"RSSReader", L"Date", L"12345");
    Win::CScriptedResponder responder;
    SShown shown;
    AnswerDialog(responder, shown);
    CRSSReader reader(&app);
    reader.ShowNews(L"All");
    EXPECT_EQ(frame.status.aEvents, (std::vector<std::wstring>{L"push 1 Reading...", L"release"}));
    EXPECT_EQ(app.Setting(L"Date"), L"12345");
    EXPECT_EQ(shown.aTabs, std::vector<std::wstring>{L"All"});
    EXPECT_EQ(shown.nSelectedTab, 0);
    EXPECT_TRUE(shown.aRows.empty());
    ASSERT_EQ(responder.GetRequests().size(), 1u);
    EXPECT_EQ(responder.GetRequests()[0].sCaption, L"Latest News");
    frame.DestroyWindow();
    Win::CApp::PumpMessages();
}

// The automatic read and a command's read started together: the feed is fetched by one, then
// by the other, never by both at once.
TEST(NewsReaderTest, TwoReadsStartedTogetherRunOneAfterTheOther)
{
    ControlsTest::CPhpTestServer server(kFeedRouter);
    ASSERT_TRUE(server.IsUp());
    server.Serve("slow.xml", Rss({{"s1", "Wed, 24 Aug 2016 10:00:00 GMT"}}));
    CNewsApp app;
    app.m_settings.WriteString(L"RSSReader", L"Show", L"TRUE");
    Win::CScriptedResponder responder;
    SShown shownAuto;
    SShown shownManual;
    AnswerDialog(responder, shownAuto);
    AnswerDialog(responder, shownManual);
    CRSSReader reader(&app);
    reader.AddFeed(HostOf(server), L"Slow", L"/slow.xml");
    reader.StartNewsThread();
    reader.ShowNews(L"All");
    PumpUntil([&] { return reader.JoinNewsThread(0); });
    EXPECT_EQ(responder.GetRequests().size(), 2u);
    // The server's times: two requests whose intervals do not overlap.
    std::vector<std::pair<long long, long long>> aSpans;
    const std::string sTimes = server.ReadFile("times.log");
    std::istringstream lines(sTimes);
    for (std::string sPath; lines >> sPath;)
    {
        long long nStart = 0;
        long long nEnd = 0;
        lines >> nStart >> nEnd;
        aSpans.emplace_back(nStart, nEnd);
    }
    ASSERT_EQ(aSpans.size(), 2u) << sTimes;
    std::sort(aSpans.begin(), aSpans.end());
    EXPECT_LE(aSpans[0].second, aSpans[1].first) << sTimes;
    EXPECT_EQ(shownAuto.aRows.size() + shownManual.aRows.size(), 2u);
}

namespace
{

// Notes whether the main window had been put on the screen when a thread was started.
class CPictureNotingThreads : public QM::SDK::CThreadManager
{
public:
    std::shared_ptr<QM::SDK::IThreadCtrl> StartThread(QM::SDK::IThread* pTask, int bOwnsTask) override
    {
        const Win::CWnd* pMain = Win::CApp::Get()->GetMainWnd();
        aMappedAtStart.push_back(pMain && pMain->GetWidget()->testAttribute(Qt::WA_Mapped));
        return CThreadManager::StartThread(pTask, bOwnsTask);
    }
    std::vector<bool> aMappedAtStart;
};

class CPictureNotingApp : public CNewsApp
{
public:
    QM::SDK::IThreadManager* GetThreadManager() override { return &m_noting; }
    CPictureNotingThreads m_noting;
};

} // namespace

// The start's read waits for the main window's first picture: its thread and the HTTP client's
// process would otherwise compete with that picture. A reader that goes before it leaves no
// waiting work behind.
TEST(NewsReaderTest, TheStartsReadBeginsOnlyOnceTheMainWindowIsPainted)
{
    ControlsTest::CPhpTestServer server(kFeedRouter);
    ASSERT_TRUE(server.IsUp());
    server.Serve("start.xml", Rss({{"s1", "Wed, 24 Aug 2016 10:00:00 GMT"}}));
    CPictureNotingApp app;
    CNewsFrame frame;
    ASSERT_TRUE(frame.LoadFrame(Win::RECT{0, 0, 800, 500}));
    Win::CApp* pApp = Win::CApp::Get();
    pApp->SetMainWnd(&frame);
    {
        // Hidden, the frame has no picture to wait for: the first idle pass would start a read.
        CRSSReader gone(&app);
        gone.AddFeed(HostOf(server), L"Gone", L"/start.xml");
        gone.StartNewsThreadAfterFirstPicture();
    }
    Win::CApp::PumpMessages(50);
    EXPECT_TRUE(app.m_noting.aMappedAtStart.empty()) << "a reader gone before the loop turned read";

    frame.ShowWindow(Win::SW_SHOW);
    CRSSReader reader(&app);
    reader.AddFeed(HostOf(server), L"Start", L"/start.xml");
    reader.StartNewsThreadAfterFirstPicture();
    EXPECT_EQ(reader.GetNewsThread(), nullptr) << "started before the loop turned";
    // Idle work runs where the loop waits, as in the program's own loop.
    QElapsedTimer waited;
    waited.start();
    while (!reader.GetNewsThread() && waited.elapsed() < 30000)
        Win::CApp::PumpMessages(10);
    ASSERT_NE(reader.GetNewsThread(), nullptr) << "the read never started after the first picture";
    EXPECT_EQ(app.m_noting.aMappedAtStart, std::vector<bool>{true}) << "the read started before the first picture";
    PumpUntil([&] { return reader.JoinNewsThread(0); }, 30000);
    ASSERT_TRUE(reader.JoinNewsThread(0));
    EXPECT_EQ(Marks(*reader.GetFeeds()[0]), std::vector<std::wstring>{L"s1 *"});
    // The same call again reads nothing more.
    reader.StartNewsThreadAfterFirstPicture();
    Win::CApp::PumpMessages(50);
    EXPECT_EQ(app.m_noting.aMappedAtStart.size(), 1u);
    const std::string sLog = server.Log();
    EXPECT_EQ(std::count(sLog.begin(), sLog.end(), '\n'), 1) << sLog;
    pApp->SetMainWnd(nullptr);
    frame.DestroyWindow();
    Win::CApp::PumpMessages();
}

namespace
{

// The captions of "Plug&ins" (and of its submenu sSub) as the frame's menu bar shows them.
std::vector<std::wstring> PluginsMenu(CMainFrame& frame, const QString& sSub = QString())
{
    std::vector<std::wstring> aTexts;
    QMenuBar* pBar = frame.GetMainWindow()->findChild<QMenuBar*>();
    QMenu* pMenu = nullptr;
    for (QAction* pAction : pBar->actions())
        if (pAction->text() == QStringLiteral("Plug&ins"))
            pMenu = pAction->menu();
    if (pMenu && !sSub.isEmpty())
    {
        Q_EMIT pMenu->aboutToShow();
        QMenu* pSub = nullptr;
        for (QAction* pAction : pMenu->actions())
            if (pAction->text() == sSub)
                pSub = pAction->menu();
        pMenu = pSub;
    }
    if (!pMenu)
        return {L"(missing)"};
    Q_EMIT pMenu->aboutToShow();
    for (QAction* pAction : pMenu->actions())
        aTexts.push_back(pAction->isSeparator() ? L"-" : pAction->text().toStdWString());
    return aTexts;
}

} // namespace

// The news commands join the menu in the second filling pass: "All Latest News" before the last
// two entries of "Plug&ins" (at its end when it has fewer), each feed's command in its plug-in's
// submenu, at 5 for "Drupal" and 1 otherwise, and at the end of "Plug&ins" without a submenu.
TEST(NewsMenuTest, TheNewsCommandsGoWhereTheirPlugInsMenusAre)
{
    for (int nEntries : {1, 4})
    {
        SCOPED_TRACE(nEntries);
        CMainFrame frame(nullptr);
        CNewsApp app;
        app.m_pFrame = &frame;
        CRSSReader reader(&app);
        reader.AddFeed(L"127.0.0.1:9", L"Drupal", L"/node/feed/");
        reader.AddFeed(L"127.0.0.1:9", L"Blogstead", L"/news/feed/");
        reader.AddFeed(L"127.0.0.1:9", L"Blogstead", L"/other/feed/");
        reader.AddFeed(L"127.0.0.1:9", L"Orphan", L"/feed/");
        // The plug-ins fill their menus in the first pass.
        frame.sigFillMenu.connect(
            [nEntries](QM::SDK::IMenu* pMenu)
            {
                auto pPlugins = pMenu->GetItem({L"Plug&ins"});
                for (const wchar_t* pszSub : {L"Drupal", L"Blogstead"})
                {
                    // With one entry only Drupal's plug-in made its submenu.
                    if (nEntries == 1 && pszSub == std::wstring(L"Blogstead"))
                        continue;
                    auto pSub = pPlugins->AddSubMenu(new QM::SDK::CEmptyCmd(pszSub), -1);
                    for (int i = 0; i < 6; ++i)
                        pSub->AddCommand(new QM::SDK::CEmptyCmd(std::wstring(pszSub) + L" " + std::to_wstring(i)), -1, 0);
                }
                for (int i = 2; i < nEntries; ++i)
                    pPlugins->AddCommand(new QM::SDK::CEmptyCmd(L"Entry " + std::to_wstring(i)), -1, 0);
            });
        reader.ConnectMenu();
        ASSERT_TRUE(frame.LoadFrame(Win::RECT{0, 0, 800, 500}));
        const std::vector<std::wstring> aExpected =
            nEntries == 1 ? std::vector<std::wstring>{L"Drupal", L"All Latest News", L"Blogstead Latest News",
                                                      L"Blogstead Latest News", L"Orphan Latest News"}
                          : std::vector<std::wstring>{L"Drupal", L"Blogstead", L"All Latest News", L"Entry 2",
                                                      L"Entry 3", L"Orphan Latest News"};
        EXPECT_EQ(PluginsMenu(frame), aExpected);
        EXPECT_EQ(PluginsMenu(frame, QStringLiteral("Drupal")),
                  (std::vector<std::wstring>{L"Drupal 0", L"Drupal 1", L"Drupal 2", L"Drupal 3", L"Drupal 4",
                                             L"Drupal Latest News", L"Drupal 5"}));
        if (nEntries == 4)
        {
            EXPECT_EQ(PluginsMenu(frame, QStringLiteral("Blogstead")),
                      (std::vector<std::wstring>{L"Blogstead 0", L"Blogstead Latest News", L"Blogstead Latest News",
                                                 L"Blogstead 1", L"Blogstead 2", L"Blogstead 3", L"Blogstead 4",
                                                 L"Blogstead 5"}));
        }
        frame.DestroyWindow();
        Win::CApp::PumpMessages();
    }
}

// Random runs of automatic and manual reads over feeds that change between reads, against the
// rules written plainly: a feed is marked when the read is manual or its first item is not older
// than the stored date; items newer than that date are unseen up to the first that is not; the
// dialog shows for manual reads and, with "Show on Startup", for automatic ones; it stores the
// largest first-item date of the marked feeds (never less than before) and its check box.
TEST(NewsReaderTest, RandomReadsMarkAndStoreAsTheRulesSay)
{
    ControlsTest::CPhpTestServer server(kFeedRouter);
    ASSERT_TRUE(server.IsUp());
    CNewsApp app;
    CRSSReader reader(&app);
    const std::vector<std::wstring> aNames = {L"A", L"B", L"C"};
    for (const std::wstring& sName : aNames)
        reader.AddFeed(HostOf(server), sName, L"/" + sName + L".xml");
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::mt19937 rng(79);
    int nModelDate = 0;
    bool bModelShow = false;
    for (int nStep = 0; nStep < 24; ++nStep)
    {
        SCOPED_TRACE("step " + std::to_string(nStep));
        // The feeds of this read: up to three items each, dated 2015 to 2017, in any order.
        std::vector<std::vector<std::wstring>> aDates(aNames.size());
        for (std::size_t f = 0; f < aNames.size(); ++f)
        {
            std::vector<std::pair<std::string, std::string>> aItems;
            const int nItems = int(rng() % 4);
            for (int i = 0; i < nItems; ++i)
            {
                const int nDay = 1 + int(rng() % 28);
                const char* pszMonth = kMonths[rng() % 12];
                const int nYear = 2015 + int(rng() % 3);
                aItems.emplace_back(Win::ToUtf8(aNames[f]) + std::to_string(i),
                                    "Tue, " + std::to_string(nDay) + " " + pszMonth + " " + std::to_string(nYear) +
                                        " 10:00:00 GMT");
                char szDate[16];
                std::snprintf(szDate, sizeof szDate, "%02d %s %d", nDay, pszMonth, nYear);
                aDates[f].push_back(W(szDate));
            }
            server.Serve(Win::ToUtf8(aNames[f]) + ".xml", Rss(aItems));
        }
        const bool bManual = rng() % 2 == 0;
        const int nAnswer = rng() % 2 == 0 ? Win::BST_CHECKED : Win::BST_UNCHECKED;

        // What the rules give.
        int nNewest = nModelDate;
        std::vector<std::vector<std::wstring>> aExpected(aNames.size());
        for (std::size_t f = 0; f < aNames.size(); ++f)
        {
            if (aDates[f].empty())
                continue;
            const int nFirst = DateValue(aDates[f].front());
            const bool bMarked = bManual || nFirst >= nModelDate;
            bool bNew = bMarked;
            for (std::size_t i = 0; i < aDates[f].size(); ++i)
            {
                bNew = bNew && DateValue(aDates[f][i]) > nModelDate;
                aExpected[f].push_back(aNames[f] + std::to_wstring(i) + (bNew ? L" *" : L""));
            }
            if (bMarked)
                nNewest = std::max(nNewest, nFirst);
        }
        const bool bDialog = bManual || bModelShow;

        Win::CScriptedResponder responder;
        SShown shown;
        AnswerDialog(responder, shown, nAnswer);
        if (bManual)
            reader.ShowNews(L"All");
        else
        {
            reader.StartNewsThread();
            PumpUntil([&] { return reader.JoinNewsThread(0); });
        }
        for (std::size_t f = 0; f < aNames.size(); ++f)
            EXPECT_EQ(Marks(*reader.GetFeeds()[f]), aExpected[f]) << Win::ToUtf8(aNames[f]);
        EXPECT_EQ(responder.GetRequests().size(), bDialog ? 1u : 0u);
        if (bDialog)
        {
            nModelDate = nNewest;
            bModelShow = nAnswer == Win::BST_CHECKED;
        }
        // Nothing is stored before the first dialog.
        if (bDialog || !app.Setting(L"Date").empty())
        {
            EXPECT_EQ(app.Setting(L"Date"), std::to_wstring(nModelDate));
        }
        EXPECT_EQ(reader.GetShow(), bModelShow);
    }
}
