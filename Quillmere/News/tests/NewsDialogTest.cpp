// The "Latest News" dialog: its tabs, the order and look of its list, the selected feed's tab,
// a press on a row opening the link in the default browser, and "Show on Startup".
#include "Quillmere/Browsers/tests/DesktopFixture.h"
#include "Quillmere/News/RSSDlg.h"
#include "Quillmere/News/tests/NewsTestSupport.h"
#include "Win/Gui/Messages.h"
#include "Win/Gui/Responder.h"

#include <QImage>
#include <QWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

using namespace NewsTest;
using QM::News::CRSSDlg;
using QM::SDK::SRSS;
using QM::SDK::SRSSFeed;
using VS = std::vector<std::wstring>;

namespace
{

SRSSFeed Feed(const std::wstring& sName, std::vector<SRSS> aItems)
{
    SRSSFeed feed;
    feed.m_strName = sName;
    feed.m_aItems = std::move(aItems);
    return feed;
}

SRSS Item(const std::wstring& sTitle, const std::wstring& sDate, int bSeen = 1, const std::wstring& sLink = L"")
{
    return SRSS{sTitle, L"", sLink.empty() ? L"http://127.0.0.1/" + sTitle : sLink, sDate, bSeen};
}

VS Rows(const CRSSDlg& dlg)
{
    VS a;
    for (const SRSS& item : dlg.GetTree())
        a.push_back(item.m_strTitle);
    return a;
}

// Runs the dialog over the feeds; fnLook sees it live (initialised, hidden) and ends it.
int RunDialog(std::vector<SRSSFeed>& aFeeds, const std::function<void(CRSSDlg&)>& fnLook,
              const std::wstring& sSelected = L"", int* pbShow = nullptr)
{
    Win::CScriptedResponder responder;
    responder.PushHandler(
        [&fnLook](const Win::SDialogRequest& request) -> std::optional<Win::SDialogAnswer>
        {
            auto* pDlg = dynamic_cast<CRSSDlg*>(request.pDialog);
            if (!pDlg)
                return Win::SDialogAnswer{Win::IDCANCEL, {}};
            fnLook(*pDlg);
            return Win::SDialogAnswer{pDlg->IsEnded() ? Win::IDOK : Win::IDCANCEL, {}};
        });
    CRSSDlg dlg(nullptr);
    for (SRSSFeed& feed : aFeeds)
        dlg.m_aFeeds.push_back(&feed);
    dlg.m_bShow = pbShow ? *pbShow : 1;
    dlg.SetSelectedFeed(sSelected);
    const int nResult = dlg.DoModal();
    if (pbShow)
        *pbShow = dlg.m_bShow;
    EXPECT_EQ(responder.GetUnexpectedCount(), 0);
    return nResult;
}

VS Tabs(CRSSDlg& dlg)
{
    VS a;
    for (int i = 0; i < dlg.GetTabs()->GetItemCount(); ++i)
        a.push_back(dlg.GetTabs()->GetItemText(i));
    return a;
}

// Chooses the tab as a click does.
void ChooseTab(CRSSDlg& dlg, int nTab)
{
    dlg.GetTabs()->SetCurSel(nTab);
    dlg.SendMessage(Win::WM_COMMAND, Win::MAKEWPARAM(int(CRSSDlg::kTabsId), int(Win::TCN_SELCHANGE)), 0);
}

// The dark-blue pixels of the list's row: the ink of its text.
int InkOfRow(CRSSDlg& dlg, int nRow)
{
    auto it = dlg.GetTree().begin();
    for (int i = 0; i < nRow; ++i)
        ++it;
    const Win::RECT rc = dlg.GetList().GetCellRect(it, 0);
    const QImage shot = dlg.GetList().GetWnd().GetWidget()->grab().toImage();
    if (const char* pszDir = std::getenv("QM_NEWS_SHOT"))
        shot.save(QString::fromUtf8(pszDir) + QStringLiteral("/news-list.png"));
    int nInk = 0;
    for (int y = rc.top; y < rc.bottom; ++y)
        for (int x = rc.left; x < rc.right; ++x)
        {
            const QColor c = shot.pixelColor(x, y);
            nInk += c.blue() > 150 && c.red() < 120 && c.green() < 120;
        }
    return nInk;
}

} // namespace

TEST(NewsDialogTest, ThereIsAnAllTabAndOneTabPerFeedEachShowingItsItems)
{
    const struct
    {
        const char* pszName;
        std::vector<SRSSFeed> aFeeds;
        VS aTabs;
        std::vector<VS> aRowsPerTab;
    } aCases[] = {
        {"no feeds", {}, {L"All"}, {{}}},
        {"a feed without items",
         {Feed(L"Drupal", {Item(L"d1", L"22 Aug 2016")}), Feed(L"Empty", {})},
         {L"All", L"Drupal", L"Empty"},
         {{L"d1"}, {L"d1"}, {}}},
        {"names that differ in case",
         {Feed(L"News", {Item(L"a", L"22 Aug 2016")}), Feed(L"news", {Item(L"b", L"23 Aug 2016")})},
         {L"All", L"News", L"news"},
         {{L"b", L"a"}, {L"b", L"a"}, {L"b", L"a"}}},
        {"a feed named all",
         {Feed(L"all", {Item(L"own", L"22 Aug 2016")}), Feed(L"Other", {Item(L"other", L"23 Aug 2016")})},
         {L"All", L"all", L"Other"},
         {{L"other", L"own"}, {L"own"}, {L"other"}}},
    };
    for (auto c : aCases)
    {
        SCOPED_TRACE(c.pszName);
        RunDialog(c.aFeeds,
                  [&](CRSSDlg& dlg)
                  {
                      EXPECT_EQ(Tabs(dlg), c.aTabs);
                      EXPECT_EQ(dlg.GetTabs()->GetCurSel(), 0);
                      for (std::size_t i = 0; i < c.aRowsPerTab.size(); ++i)
                      {
                          ChooseTab(dlg, int(i));
                          EXPECT_EQ(Rows(dlg), c.aRowsPerTab[i]) << "tab " << i;
                      }
                      dlg.ClickButton(Win::IDOK);
                  });
    }
}

TEST(NewsDialogTest, TheListIsNewestFirstWithEmptyDatesLastAndTheSelectedFeedsTabChosen)
{
    std::vector<SRSSFeed> aFeeds = {
        Feed(L"A", {Item(L"a-none", L""), Item(L"a-2015", L"01 Jan 2015"), Item(L"a-aug22", L"22 Aug 2016")}),
        Feed(L"B", {Item(L"b-aug23", L"23 Aug 2016"), Item(L"b-none", L""), Item(L"b-jul", L"31 Jul 2016")}),
    };
    RunDialog(aFeeds,
              [](CRSSDlg& dlg)
              {
                  EXPECT_EQ(Rows(dlg), (VS{L"b-aug23", L"a-aug22", L"b-jul", L"a-2015", L"a-none", L"b-none"}));
                  // The row text: the date, a colon and the title.
                  EXPECT_EQ(dlg.GetList().GetAdapter().GetColumnTexts(*dlg.GetTree().begin()),
                            VS{L"23 Aug 2016: b-aug23"});
                  dlg.ClickButton(Win::IDOK);
              });
    RunDialog(
        aFeeds,
        [](CRSSDlg& dlg)
        {
            EXPECT_EQ(dlg.GetTabs()->GetCurSel(), 2);
            EXPECT_EQ(Rows(dlg), (VS{L"b-aug23", L"b-jul", L"b-none"}));
            dlg.ClickButton(Win::IDOK);
        },
        L"B");
    // "All" names no feed: the "All" tab stays.
    RunDialog(
        aFeeds,
        [](CRSSDlg& dlg)
        {
            EXPECT_EQ(dlg.GetTabs()->GetCurSel(), 0);
            EXPECT_EQ(Rows(dlg).size(), 6u);
            dlg.ClickButton(Win::IDOK);
        },
        L"All");
}

TEST(NewsDialogTest, UnseenRowsAreDrawnBold)
{
    std::vector<SRSSFeed> aFeeds = {Feed(
        L"A", {Item(L"Same title", L"22 Aug 2016", 0), Item(L"Same title", L"22 Aug 2016", 1)})};
    RunDialog(aFeeds,
              [](CRSSDlg& dlg)
              {
                  const int nBold = InkOfRow(dlg, 0);
                  const int nPlain = InkOfRow(dlg, 1);
                  EXPECT_GT(nPlain, 50) << "the link's blue text is drawn";
                  EXPECT_GT(nBold, nPlain * 11 / 10) << "the unseen row's strokes are heavier";
                  dlg.ClickButton(Win::IDOK);
              });
}

TEST(NewsDialogTest, APressOnARowStartsTheDefaultBrowserOnceWithTheLink)
{
    BrowsersTest::CDesktopFixture desktop;
    const std::string sOut = desktop.Root() + "/args.txt";
    desktop.Browser("home", "recorder.desktop", "Recorder", "\"" + desktop.RecordingBrowser(sOut) + "\" %u");
    desktop.Default("recorder.desktop");
    const std::wstring sLink = L"http://127.0.0.1/a page?x=\"1\"&y=$(id)";
    std::vector<SRSSFeed> aFeeds = {
        Feed(L"A", {Item(L"web", L"23 Aug 2016", 0, sLink), Item(L"local", L"22 Aug 2016", 0, L"file:///etc/passwd")})};
    const auto press = [](CRSSDlg& dlg, int nRow)
    {
        auto it = dlg.GetTree().begin();
        for (int i = 0; i < nRow; ++i)
            ++it;
        const Win::RECT rc = dlg.GetList().GetCellRect(it, 0);
        dlg.GetList().GetWnd().SendMessage(Win::WM_LBUTTONDOWN, Win::MK_LBUTTON,
                                           Win::MAKELPARAM(rc.left + 8, (rc.top + rc.bottom) / 2));
        dlg.GetList().GetWnd().SendMessage(Win::WM_LBUTTONUP, 0, Win::MAKELPARAM(rc.left + 8, (rc.top + rc.bottom) / 2));
    };
    RunDialog(aFeeds,
              [&](CRSSDlg& dlg)
              {
                  press(dlg, 0);
                  PumpUntil([&] { return std::filesystem::exists(sOut); }, 5000);
                  std::ifstream file(sOut);
                  std::stringstream text;
                  text << file.rdbuf();
                  EXPECT_EQ(text.str(), Win::ToUtf8(sLink) + "\n") << "once, the link as one argument";
                  std::filesystem::remove(sOut);
                  EXPECT_EQ(dlg.GetTree().begin()->m_bSeen, 0) << "the row stays bold";
                  press(dlg, 1);
                  PumpUntil([&] { return std::filesystem::exists(sOut); }, 500);
                  EXPECT_FALSE(std::filesystem::exists(sOut)) << "a file: link is not opened";
                  EXPECT_FALSE(dlg.IsEnded()) << "the dialog stays open";
                  dlg.ClickButton(Win::IDOK);
              });
    EXPECT_FALSE(QM::News::OpenNewsLink(L"javascript:alert(1)"));
}

TEST(NewsDialogTest, OkStoresShowOnStartupAndEscapeDoesNot)
{
    std::vector<SRSSFeed> aFeeds;
    int bShow = 1;
    RunDialog(
        aFeeds,
        [](CRSSDlg& dlg)
        {
            EXPECT_EQ(dlg.IsDlgButtonChecked(CRSSDlg::kShowId), Win::BST_CHECKED);
            dlg.GetControl<Win::CButton>(CRSSDlg::kShowId)->Click();
            dlg.ClickButton(Win::IDCANCEL);
        },
        L"", &bShow);
    EXPECT_EQ(bShow, 1);
    RunDialog(
        aFeeds,
        [](CRSSDlg& dlg)
        {
            dlg.GetControl<Win::CButton>(CRSSDlg::kShowId)->Click();
            dlg.ClickButton(Win::IDOK);
        },
        L"", &bShow);
    EXPECT_EQ(bShow, 0);
}
