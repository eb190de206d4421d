// The frame toolbars of a document frame in the running host, with the test modes adding their
// buttons: the layout of the items, the buttons found by caption, the URL box, the preview's
// address through a debugger component and through the real local PHP server, the host's
// multi-commands shared by the frames, and the mode buttons' checked mark.

#include "Interface/IBCG/IBCGControls.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IDocManager.h"
#include "Interface/SDK/IMainFrame.h"
#include "Interface/SDK/IToolBar.h"
#include "Interface/Stepper/IDebuggerComponent.h"
#include "Lib/testing/RecordingDebugger.h"
#include "Kit/MDIFrameWnd.h"
#include "Kit/ToolBar.h"
#include "Lib/testing/ParserComponentStub.h"
#include "PagePeek/components/Ui/BrowserBase.h"
#include "Quillmere/Commands/CommandsStorage.h"
#include "Win/CodePage.h"
#include "Win/File.h"
#include "Win/TcpSocket.h"
#include "tests/integration/pagepeek/PagePeekHost.h"

#include "Win/Gui/Image.h"

#include <QTest>
#include <QToolButton>

#include <boost/signals2/connection.hpp>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace
{

using namespace PagePeekTest;
using QM::PagePeek::SButtonInfo;

Win::RECT Rect(int l, int t, int r, int b)
{
    return Win::RECT{l, t, r, b};
}

bool Same(const Win::RECT& a, const Win::RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

std::string Show(const Win::RECT& rc)
{
    return std::to_string(rc.left) + "," + std::to_string(rc.top) + "," + std::to_string(rc.right) + "," +
           std::to_string(rc.bottom);
}

TEST(FrameToolBarLayout, RecordsGoLeftAndRightWithTheFreeAreaBetween)
{
    QM::PagePeek::CUIManager* pUI = UI();
    ASSERT_NE(pUI, nullptr);
    QM::PagePeek::CToolBarButton left(pUI, L"l", false), right(pUI, L"r", true);
    auto button = [](QM::PagePeek::CToolBarButton* p, int nShown = 1, int nWidth = 18)
    { return SButtonInfo{p, nShown, nWidth, 18, 0, 0}; };
    auto combo = [](int nWidth, int nRight) { return SButtonInfo{nullptr, 1, nWidth, 20, 0, nRight}; };
    const Win::RECT hidden = Rect(-1, -1, -1, -1);
    struct SCase
    {
        const char* pszWhat;
        std::vector<SButtonInfo> vRecords;
        std::vector<Win::RECT> vExpected;
        Win::RECT rcFree;
    };
    const std::vector<SCase> cases = {
        {"two left buttons", {button(&left), button(&left)}, {Rect(2, 2, 20, 18), Rect(24, 2, 42, 18)},
         Rect(44, 0, 300, 24)},
        {"a hidden record takes no room",
         {button(&left, 0), button(&left)},
         {hidden, Rect(2, 2, 20, 18)},
         Rect(22, 0, 300, 24)},
        {"a right-aligned button at the right edge, counted on the left too",
         {button(&left), button(&right)},
         {Rect(2, 2, 20, 18), Rect(280, 2, 298, 18)},
         Rect(44, 0, 278, 24)},
        {"right-aligned from the last, a hidden one skipped",
         {button(&right), button(&right, 0), button(&right, 1, 30)},
         {Rect(246, 2, 264, 18), hidden, Rect(268, 2, 298, 18)},
         Rect(56, 0, 244, 24)},
        {"a combo box asking for the right side stays out of the left sweep",
         {button(&left), combo(100, 1)},
         {Rect(2, 2, 20, 18), Rect(198, 2, 298, 20)},
         Rect(22, 0, 196, 24)},
        {"a left combo box", {combo(50, 0), button(&left)}, {Rect(2, 2, 52, 20), Rect(56, 2, 74, 18)},
         Rect(76, 0, 300, 24)},
        {"no records", {}, {}, Rect(0, 0, 300, 24)},
    };
    for (const SCase& test : cases)
    {
        const QM::PagePeek::SToolBarLayout layout = QM::PagePeek::LayOutButtons(test.vRecords, 300, 24);
        ASSERT_EQ(layout.vRects.size(), test.vExpected.size()) << test.pszWhat;
        for (std::size_t i = 0; i < test.vExpected.size(); ++i)
            EXPECT_TRUE(Same(layout.vRects[i], test.vExpected[i]))
                << test.pszWhat << ": record " << i << " at " << Show(layout.vRects[i]);
        EXPECT_TRUE(Same(layout.rcFree, test.rcFree)) << test.pszWhat << ": free " << Show(layout.rcFree);
    }
}

// A browser that writes down where it was sent.
class CRecordingBrowser : public QM::PagePeek::CBrowserBase
{
public:
    void NavigateTo(const std::wstring& sUrl, bool bForce) override { m_vVisits.emplace_back(sUrl, bForce); }
    bool CanGoBack() override { return false; }
    bool CanGoForward() override { return false; }
    void NavigateBack() override {}
    void NavigateForward() override {}
    void RefreshPage() override {}
    void StopLoading() override {}
    void NavigateHome() override {}

    std::vector<std::pair<std::wstring, bool>> m_vVisits;
};

using QM::Testing::CRecordingDebugger;

// What a GET of the address answers (the body), from a server on this machine.
std::string Get(const std::wstring& sUrl)
{
    const std::string s = Win::ToUtf8(sUrl);
    const std::string sPrefix = "http://127.0.0.1:";
    if (s.rfind(sPrefix, 0) != 0)
        return "not local: " + s;
    const std::size_t nSlash = s.find('/', sPrefix.size());
    const int nPort = std::stoi(s.substr(sPrefix.size(), nSlash - sPrefix.size()));
    int nError = 0;
    auto pConnection = Win::CTcpConnection::Connect(nPort, nError);
    if (!pConnection)
        return "no connection";
    const std::string sRequest = "GET " + s.substr(nSlash) + " HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n";
    pConnection->Write(sRequest.data(), sRequest.size());
    std::string sAnswer;
    char buffer[4096];
    while (pConnection->Wait(false, 10000) == 1)
    {
        const long n = pConnection->Read(buffer, sizeof buffer);
        if (n <= 0)
            break;
        sAnswer.append(buffer, std::size_t(n));
    }
    const std::size_t nBody = sAnswer.find("\r\n\r\n");
    return nBody == std::string::npos ? sAnswer : sAnswer.substr(nBody + 4);
}

class FrameToolBarsHost : public CModesFixture
{
protected:
    QM::PagePeek::CNavigateToolBar* NavigateBar(const std::wstring& sName)
    {
        QM::PagePeek::CFrameStorage* pStorage = Prepare(sName);
        if (!pStorage)
            return nullptr;
        QM::PagePeek::CNavigateToolBar* pBar = pStorage->GetNavigateToolBar();
        if (pBar && pBar->GetUrlBox())
            pBar->GetUrlBox()->SetTarget(&m_browser);
        return pBar;
    }
    CRecordingBrowser m_browser;
};

TEST_F(FrameToolBarsHost, ModeToolbarLiesAtTheBottomWithItsButtons)
{
    QM::PagePeek::CFrameStorage* pStorage = Prepare(L"page.html");
    ASSERT_NE(pStorage, nullptr);
    QM::PagePeek::CModeSelectToolBar* pBar = pStorage->GetModeSelectToolBar();
    ASSERT_NE(pBar, nullptr);
    EXPECT_EQ(pStorage->GetModeToolBar(), pBar);
    ASSERT_NE(pBar->GetToolBar(), nullptr);
    EXPECT_EQ(pBar->GetToolBar()->GetName(), L"Html toolbar");
    // Caption-less buttons of the code and inspector modes, "Preview" between them.
    EXPECT_EQ(pBar->GetToolBar()->GetButtonText(1), L"Preview");
    EXPECT_EQ(pBar->FindButton(L"Preview"), 1);
    EXPECT_EQ(pBar->FindButton(L""), 0) << "the first button";
    EXPECT_EQ(pBar->FindButton(L"No such button"), 0) << "none";
    ASSERT_EQ(pBar->GetButtonsInfo().size(), 3u);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(pBar->GetButtonsInfo()[std::size_t(i)].m_nWidth, 67);
        EXPECT_EQ(pBar->GetButtonsInfo()[std::size_t(i)].m_nHeight, 20);
        EXPECT_EQ(pBar->GetButtonIndex(pBar->GetCommands()[std::size_t(i)]), i);
    }
    QM::PagePeek::CToolBarButton stranger(UI(), L"x", false);
    EXPECT_EQ(pBar->GetButtonIndex(&stranger), -1);
    EXPECT_THROW(pBar->SetButtonInfo(67, 20, 3), QM::Base::CCriticalError);
    // Below the view, above nothing.
    auto* pBarWnd = dynamic_cast<Win::CWnd*>(pBar->GetToolBar());
    CChildFrame* pFrame = FrameOf(m_pDocument);
    ASSERT_TRUE(pBarWnd && pFrame);
    QM::SDK::IView* pView = m_pDocument->GetActiveView();
    auto* pViewWnd = dynamic_cast<Win::CWnd*>(pView);
    ASSERT_NE(pViewWnd, nullptr);
    const Win::RECT rcBar = pBarWnd->GetWindowRect();
    const Win::RECT rcView = pViewWnd->GetWindowRect();
    EXPECT_GE(rcBar.top, rcView.bottom) << "bar " << Show(rcBar) << " view " << Show(rcView);
}

TEST_F(FrameToolBarsHost, UrlBoxNeverShowsAboutBlankAndGoesWhereItSays)
{
    QM::PagePeek::CNavigateToolBar* pBar = NavigateBar(L"page.html");
    ASSERT_NE(pBar, nullptr);
    QM::PagePeek::CUrlComboBox* pBox = pBar->GetUrlBox();
    ASSERT_NE(pBox, nullptr);
    EXPECT_EQ(pBar->GetToolBar()->GetName(), L"Navigate toolbar");
    pBox->ShowUrl(L"http://a.test/");
    pBox->ShowUrl(L"ABOUT:BLANK");
    pBox->ShowUrl(L"about:blank");
    EXPECT_EQ(pBox->GetText(), L"http://a.test/");
    EXPECT_EQ(pBox->GetControl()->FindItem(L"about:blank"), -1);
    // New addresses go to the top of the list.
    pBox->ShowUrl(L"http://b.test/");
    EXPECT_EQ(pBox->GetControl()->FindItem(L"http://b.test/"), 0);
    EXPECT_EQ(pBox->GetControl()->FindItem(L"http://a.test/"), 1);
    // Enter in the box goes to its text.
    pBox->GetControl()->SetText(L"http://c.test/", 0);
    pBox->GetControl()->sigControlMessage(Win::WM_KEYDOWN, 0, Win::VK_RETURN);
    ASSERT_FALSE(m_browser.m_vVisits.empty());
    EXPECT_EQ(m_browser.m_vVisits.back(), std::make_pair(std::wstring(L"http://c.test/"), true));
    EXPECT_EQ(pBox->GetControl()->FindItem(L"http://c.test/"), 0);
    // The navigation buttons are laid out; the URL box takes the free area.
    EXPECT_EQ(pBar->GetButtonsInfo().size(), 7u);
    EXPECT_GT(pBar->GetFreeArea().right, pBar->GetFreeArea().left);
}

TEST_F(FrameToolBarsHost, SetUrlAsksTheDebuggerForTheAddress)
{
    QM::PagePeek::CNavigateToolBar* pBar = NavigateBar(L"page.html");
    ASSERT_NE(pBar, nullptr);
    auto pDebugger = std::make_shared<CRecordingDebugger>();
    QM::Testing::CScopedComponent scoped(DocTest::Host(), pDebugger);
    // Without the flag the path itself is the address, and the debugger is not asked.
    pBar->SetUrl(L"/srv/site/page.php", false);
    EXPECT_EQ(pBar->GetUrlBox()->GetText(), L"/srv/site/page.php");
    EXPECT_TRUE(pDebugger->m_vAsked.empty());
    pBar->SetViaWebServer(true);
    pBar->SetUrl(L"/srv/site/page.php", true);
    EXPECT_EQ(pDebugger->m_vAsked, std::vector<std::wstring>{L"/srv/site/page.php"});
    EXPECT_EQ(pBar->GetUrlBox()->GetText(), L"http://site.test/served.php");
    ASSERT_FALSE(m_browser.m_vVisits.empty());
    EXPECT_EQ(m_browser.m_vVisits.back(), std::make_pair(std::wstring(L"http://site.test/served.php"), true));
    // An empty path changes nothing.
    const std::size_t nVisits = m_browser.m_vVisits.size();
    pBar->SetUrl(L"", true);
    EXPECT_EQ(m_browser.m_vVisits.size(), nVisits);
}

TEST_F(FrameToolBarsHost, SetUrlServesPhpThroughTheLocalServer)
{
    const std::wstring sPage = File(L"index.php");
    Win::WriteFileAtomic(sPage, "<?php echo 'sum=', 20 + 22, ';q=', $_GET['q'] ?? '-';\n");
    QM::PagePeek::CNavigateToolBar* pBar = NavigateBar(L"page.php");
    ASSERT_NE(pBar, nullptr);
    pBar->SetViaWebServer(true);
    pBar->SetUrl(sPage, false);
    const std::wstring sUrl = pBar->GetUrlBox()->GetText();
    ASSERT_EQ(sUrl.rfind(L"http://127.0.0.1:", 0), 0u) << Win::ToUtf8(sUrl);
    EXPECT_EQ(sUrl.substr(sUrl.size() - 10), L"/index.php");
    EXPECT_EQ(Get(sUrl), "sum=42;q=-");
    // A longer text that holds the address (a query string) stays, and is where the browser
    // goes.
    pBar->GetUrlBox()->GetControl()->SetText(sUrl + L"?q=7", 0);
    pBar->SetUrl(sPage, false);
    EXPECT_EQ(pBar->GetUrlBox()->GetText(), sUrl + L"?q=7");
    ASSERT_FALSE(m_browser.m_vVisits.empty());
    EXPECT_EQ(m_browser.m_vVisits.back().first, sUrl + L"?q=7");
    EXPECT_EQ(Get(sUrl + L"?q=7"), "sum=42;q=7");
}

TEST_F(FrameToolBarsHost, FramesShareOneMultiCommandPerIdentifier)
{
    QM::PagePeek::CFrameStorage* pFirst = Prepare(L"one.html");
    ASSERT_NE(pFirst, nullptr);
    pFirst->GetModeSelectToolBar();
    QM::SDK::IDocument* pFirstDocument = m_pDocument;
    QM::PagePeek::SMultiCommandInfo info;
    info.m_sCommandName = L"QM::PagePeek::CPreviewButton";
    info.m_nCommandId = 30514;
    info.m_sCaption = L"Preview";
    QM::SDK::IMultiCommandManager* pShared = UI()->GetMultiCommand(info);
    ASSERT_NE(pShared, nullptr);

    QM::PagePeek::CFrameStorage* pSecond = Prepare(L"two.html");
    ASSERT_NE(pSecond, nullptr);
    pSecond->GetModeSelectToolBar();
    EXPECT_EQ(UI()->GetMultiCommand(info), pShared);
    // The identifier's command runs on the active frame's mode.
    auto* pStorage = dynamic_cast<CCommandsStorage*>(DocTest::Host().GetMainFrame()->GetCommandsStorage());
    ASSERT_NE(pStorage, nullptr);
    EXPECT_TRUE(pStorage->ExecuteCommand(30514));
    EXPECT_EQ(pSecond->GetCurrentIndex(), 1);
    EXPECT_EQ(pFirst->GetCurrentIndex(), 0);
    Activate(pFirstDocument);
    EXPECT_TRUE(pStorage->ExecuteCommand(30514));
    EXPECT_EQ(pFirst->GetCurrentIndex(), 1);

    // An identifier another component holds is not taken over.
    pStorage->CreateMultiCommand({}, L"Other", nullptr, nullptr, 30999, L"Other");
    info.m_nCommandId = 30999;
    EXPECT_THROW(UI()->GetMultiCommand(info), QM::SDK::ICommandsStorage::CIdAlreadyExistsException);
}

TEST_F(FrameToolBarsHost, ModeButtonShowsItsMarkAfterOneUpdate)
{
    // Another frame's toolbar first: the host's multi-commands exist before the frame under test
    // opens, and follow it from its first activation on.
    QM::PagePeek::CFrameStorage* pOther = Prepare(L"other.html");
    ASSERT_NE(pOther, nullptr);
    pOther->GetModeSelectToolBar();
    QM::PagePeek::CFrameStorage* pStorage = Prepare(L"page.html");
    ASSERT_NE(pStorage, nullptr);
    QM::PagePeek::CModeSelectToolBar* pBar = pStorage->GetModeSelectToolBar();
    auto* pKit = dynamic_cast<Kit::CToolBar*>(pBar->GetToolBar());
    ASSERT_NE(pKit, nullptr);
    auto checked = [&](int i) { return (pKit->GetButton(i)->GetStyle() & Kit::TBBS_CHECKED) != 0; };
    // What the user sees: the button of the mode that is on drawn pressed, the others not.
    auto drawnChecked = [&](int i)
    {
        auto* pButton = qobject_cast<QToolButton*>(pKit->GetButton(i)->GetButtonWidget());
        return pButton && pButton->isChecked();
    };
    pKit->UpdateButtons();
    EXPECT_TRUE(checked(0));
    EXPECT_FALSE(checked(1));
    for (int nKey : {1, 2, 0, 2})
    {
        pStorage->SwitchToGroup(nKey);
        pKit->UpdateButtons();
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_EQ(checked(i), i == nKey) << "mode " << nKey << ", button " << i;
            EXPECT_EQ(drawnChecked(i), i == nKey) << "mode " << nKey << ", button " << i;
        }
    }
    // A click on the mode that is on leaves it drawn on (the widget's own toggle is taken back).
    auto* pOn = qobject_cast<QToolButton*>(pKit->GetButton(2)->GetButtonWidget());
    ASSERT_TRUE(pOn && pOn->isVisible());
    QTest::mouseClick(pOn, Qt::LeftButton);
    EXPECT_TRUE(drawnChecked(2));
    DocTest::Pump(20);
    pKit->UpdateButtons();
    EXPECT_TRUE(drawnChecked(2));
    EXPECT_FALSE(drawnChecked(0));
    // The periodic refresh still comes: a mark changed behind the command's back is put right
    // within 31 updates.
    pKit->GetButton(1)->SetStyle(pKit->GetButton(1)->GetStyle() | Kit::TBBS_CHECKED);
    pKit->SetButtonStyle(2, pKit->GetButtonStyle(2) & ~Kit::TBBS_CHECKED);
    for (int i = 0; i < 31; ++i)
        pKit->UpdateButtons();
    EXPECT_FALSE(checked(1));
    EXPECT_TRUE(checked(2));
}

// A plug-in's command, kept as plug-ins keep theirs: for the program's life.
class CPluginCmd : public QM::SDK::CEmptyCmd
{
public:
    CPluginCmd() : CEmptyCmd(L"Smarty") {}
    void Execute(int) override { ++m_nRuns; }
    int m_nRuns = 0;
};

TEST_F(FrameToolBarsHost, PluginButtonGoesOnEveryFramesModeToolbar)
{
    static CPluginCmd s_cmd;
    s_cmd.m_nRuns = 0;
    auto pOwner = std::make_shared<int>(7);
    // The plug-in decorates each new frame when its mode toolbar is made.
    std::vector<boost::signals2::scoped_connection> vBars;
    boost::signals2::scoped_connection frames = UI()->sigFrameStorageCreated.connect(
        [&](QM::PagePeek::IFrameStorage* pStorage)
        {
            vBars.emplace_back(pStorage->sigModeToolBarCreated.connect(
                [&](QM::PagePeek::IFrameToolBar* pBar) { EXPECT_EQ(pBar->AddButton(&s_cmd, pOwner, 0), 0); }));
        });
    QM::PagePeek::CFrameStorage* pFirst = Prepare(L"one.tpl");
    ASSERT_NE(pFirst, nullptr);
    QM::SDK::IDocument* pFirstDocument = m_pDocument;
    QM::PagePeek::CModeSelectToolBar* pFirstBar = pFirst->GetModeSelectToolBar();
    QM::PagePeek::CFrameStorage* pSecond = Prepare(L"two.tpl");
    ASSERT_NE(pSecond, nullptr);
    QM::PagePeek::CModeSelectToolBar* pSecondBar = pSecond->GetModeSelectToolBar();

    std::vector<QM::PagePeek::CCustomButton*> vButtons;
    for (QM::PagePeek::CModeSelectToolBar* pBar : {pFirstBar, pSecondBar})
    {
        ASSERT_EQ(pBar->GetButtonsInfo().size(), 4u) << "three modes and the plug-in's button";
        const SButtonInfo& record = pBar->GetButtonsInfo().back();
        auto* pButton = dynamic_cast<QM::PagePeek::CCustomButton*>(record.m_pCommand);
        ASSERT_NE(pButton, nullptr);
        EXPECT_EQ(pButton->GetCommand(), &s_cmd);
        EXPECT_EQ(record.m_nWidth, 67);
        EXPECT_EQ(record.m_nIndex, pBar->FindButton(L"Smarty"));
        EXPECT_GT(record.m_nIndex, 0);
        vButtons.push_back(pButton);
    }
    EXPECT_NE(vButtons[0], vButtons[1]) << "each frame has a button of its own";
    EXPECT_EQ(pOwner.use_count(), 3) << "each button keeps the plug-in's owner";

    // A click runs the plug-in's command; the second frame's button still does after the
    // first frame closed.
    auto click = [](QM::PagePeek::CModeSelectToolBar* pBar)
    {
        auto* pKit = dynamic_cast<Kit::CToolBar*>(pBar->GetToolBar());
        ASSERT_NE(pKit, nullptr);
        pKit->SendCommand(pKit->GetButton(pBar->FindButton(L"Smarty"))->GetID());
        DocTest::Pump(10);
    };
    click(pSecondBar);
    EXPECT_EQ(s_cmd.m_nRuns, 1);
    ASSERT_TRUE(pFirstDocument->Close());
    DocTest::Pump();
    Activate(m_pDocument);
    click(pSecondBar);
    EXPECT_EQ(s_cmd.m_nRuns, 2);
}

// A plug-in's button with a picture and a caption longer than a mode button: both are shown, the
// caption beside the picture, in a place as wide as the button needs (a mode button's width cut
// the caption at both ends).
class CPictureCmd : public QM::SDK::CEmptyCmd
{
public:
    explicit CPictureCmd(Win::HICON hIcon) : CEmptyCmd(L"Template Files Here", hIcon) {}
};

TEST_F(FrameToolBarsHost, APluginButtonShowsItsPictureAndItsWholeCaption)
{
    Win::CImageList images;
    ASSERT_TRUE(images.Create(16, 16, Win::ILC_COLOR24 | Win::ILC_MASK, 1, 1));
    Win::CBitmap bitmap;
    const std::vector<std::uint32_t> aPixels(16 * 16, 0xFF2060A0u);
    ASSERT_TRUE(bitmap.CreateBitmap32(16, 16, aPixels.data())) << "a 16x16 picture";
    ASSERT_GE(images.Add(&bitmap, Win::RGB(192, 192, 192)), 0);
    static CPictureCmd s_picture(images.ExtractIcon(0));
    static CPluginCmd s_plain;
    std::vector<boost::signals2::scoped_connection> vBars;
    boost::signals2::scoped_connection frames = UI()->sigFrameStorageCreated.connect(
        [&](QM::PagePeek::IFrameStorage* pStorage)
        {
            vBars.emplace_back(pStorage->sigModeToolBarCreated.connect(
                [&](QM::PagePeek::IFrameToolBar* pBar)
                {
                    pBar->AddButton(&s_picture, nullptr, 1);
                    pBar->AddButton(&s_plain, nullptr, 1);
                }));
        });
    QM::PagePeek::CFrameStorage* pStorage = Prepare(L"pictured.tpl");
    ASSERT_NE(pStorage, nullptr);
    QM::PagePeek::CModeSelectToolBar* pBar = pStorage->GetModeSelectToolBar();
    auto* pKit = dynamic_cast<Kit::CToolBar*>(pBar->GetToolBar());
    ASSERT_NE(pKit, nullptr);
    pBar->FitToWindow();
    DocTest::Pump(50);
    const auto Button = [&](const wchar_t* szCaption) -> QToolButton*
    {
        const int n = pBar->FindButton(szCaption);
        return n > 0 ? qobject_cast<QToolButton*>(pKit->GetButton(n)->GetButtonWidget()) : nullptr;
    };
    QToolButton* pPictured = Button(L"Template Files Here");
    QToolButton* pPlain = Button(L"Smarty");
    ASSERT_NE(pPictured, nullptr);
    ASSERT_NE(pPlain, nullptr);
    EXPECT_EQ(pPictured->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
    EXPECT_FALSE(pPictured->icon().isNull());
    EXPECT_EQ(pPictured->text(), QStringLiteral("Template Files Here"));
    EXPECT_GE(pPictured->width(), pPictured->sizeHint().width()) << "the caption is not cut";
    EXPECT_GT(pPictured->width(), 67);
    // A short caption without a picture keeps the mode button's width, its text alone.
    EXPECT_EQ(pPlain->toolButtonStyle(), Qt::ToolButtonTextOnly);
    EXPECT_EQ(pBar->GetButtonsInfo().back().m_nWidth, 67);
}

// The preview's view storage as the browser sees it: the way to its frame.
class CBrowserViewStorage : public QM::PagePeek::CViewStorageBase
{
public:
    explicit CBrowserViewStorage(QM::PagePeek::CFrameStorage* pStorage) : CViewStorageBase(UI(), pStorage) {}
    void OnFillToolBar(QM::PagePeek::IFrameToolBar*) override {}
};

TEST_F(FrameToolBarsHost, BrowserPreviewsTheSavedFileForcedOnlyAfterAChange)
{
    QM::PagePeek::CNavigateToolBar* pBar = NavigateBar(L"page.html");
    ASSERT_NE(pBar, nullptr);
    CBrowserViewStorage storage(CurrentStorage());
    m_browser.SetViewStorage(&storage);
    const std::wstring sPath = m_pDocument->GetTitle();
    DocTest::Type(DocTest::ViewOf(DocTest::Doc(m_pDocument)), "A");
    m_browser.UpdateFromDocument();
    EXPECT_NE(Read(L"page.html").find('A'), std::string::npos) << "saved before it is shown";
    ASSERT_FALSE(m_browser.m_vVisits.empty());
    EXPECT_EQ(m_browser.m_vVisits.back(), std::make_pair(sPath, true));
    m_browser.UpdateFromDocument();
    EXPECT_EQ(m_browser.m_vVisits.back(), std::make_pair(sPath, false)) << "nothing changed since";
    // The browser's reports reach the URL box.
    m_browser.NotifyReload(L"http://r.test/");
    EXPECT_EQ(pBar->GetUrlBox()->GetText(), L"http://r.test/");
    m_browser.ShowUrl(L"about:blank");
    EXPECT_EQ(pBar->GetUrlBox()->GetText(), L"http://r.test/");
}

TEST_F(FrameToolBarsHost, VirtualHostButtonTurnsThePreviewThroughTheServerOnAndOff)
{
    QM::PagePeek::CNavigateToolBar* pBar = NavigateBar(L"page.html");
    ASSERT_NE(pBar, nullptr);
    auto pDebugger = std::make_shared<CRecordingDebugger>();
    QM::Testing::CScopedComponent scoped(DocTest::Host(), pDebugger);
    QM::PagePeek::CNavGoHttpButton* pButton = nullptr;
    for (QM::PagePeek::CToolBarButton* pCmd : pBar->GetCommands())
        if (auto* p = dynamic_cast<QM::PagePeek::CNavGoHttpButton*>(pCmd))
            pButton = p;
    ASSERT_NE(pButton, nullptr);
    EXPECT_EQ(pButton->GetCaption(), L"Go to virtual host URL");
    EXPECT_TRUE(pButton->IsRightAligned());
    EXPECT_FALSE(pBar->IsViaWebServer());

    pButton->Execute(FrameOf(m_pDocument), 0);
    EXPECT_EQ(pButton->GetFlag(), 1);
    EXPECT_TRUE(pBar->IsViaWebServer());
    EXPECT_EQ(pDebugger->m_vAsked, std::vector<std::wstring>{m_pDocument->GetTitle()});
    EXPECT_EQ(pBar->GetUrlBox()->GetText(), L"http://site.test/served.php");
    ASSERT_FALSE(m_browser.m_vVisits.empty());
    EXPECT_EQ(m_browser.m_vVisits.back().first, L"http://site.test/served.php");

    // Off again: the current mode shows its page anew.
    m_log.clear();
    pButton->Execute(FrameOf(m_pDocument), 0);
    EXPECT_EQ(pButton->GetFlag(), 0);
    EXPECT_FALSE(pBar->IsViaWebServer());
    EXPECT_EQ(m_log, (std::vector<std::string>{"-0", "+0"}));
}

} // namespace

namespace
{

class FrameBarsAfterResize : public DocTest::CDocFixture
{
};

// The mode toolbar lies along the bottom of its frame: also in a frame that was behind another
// while the main window was resized, once it is brought up.
TEST_F(FrameBarsAfterResize, TheModeBarOfAFrameThatWasBehindFollowsTheResize)
{
    QM::SDK::IDocument* pBehind = dynamic_cast<QM::SDK::IDocument*>(Open(L"behind.html", "<p>a</p>\n"));
    ASSERT_NE(pBehind, nullptr);
    Activate(pBehind);
    QM::PagePeek::CFrameStorage* pBehindStorage = CurrentStorage();
    ASSERT_NE(pBehindStorage, nullptr);
    QM::SDK::IDocument* pFront = dynamic_cast<QM::SDK::IDocument*>(Open(L"front.html", "<p>b</p>\n"));
    ASSERT_NE(pFront, nullptr);
    Activate(pFront);
    auto barOf = [](QM::PagePeek::CFrameStorage* pStorage)
    { return dynamic_cast<Win::CWnd*>(pStorage->GetModeSelectToolBar()->GetToolBar()); };
    // The bar's bottom edge against the height of the area it lies in.
    auto gap = [&](QM::PagePeek::CFrameStorage* pStorage)
    {
        QWidget* pBar = barOf(pStorage)->GetWidget();
        return pBar->parentWidget()->height() - (pBar->geometry().bottom() + 1);
    };
    ASSERT_NE(barOf(pBehindStorage), nullptr);
    QWidget* pMain = DocTest::Host().GetMainFrame()->GetFrameWnd()->GetWidget();
    const QSize oldSize = pMain->size();
    pMain->resize(oldSize.width() + 160, oldSize.height() + 220);
    DocTest::Pump(50);
    EXPECT_EQ(gap(CurrentStorage()), 0);

    Activate(pBehind);
    ASSERT_EQ(CurrentStorage(), pBehindStorage);
    EXPECT_TRUE(barOf(pBehindStorage)->IsWindowVisible());
    EXPECT_EQ(gap(pBehindStorage), 0) << "the bar stayed where it was before the resize";
    pMain->resize(oldSize);
    DocTest::Pump(50);
}

} // namespace
