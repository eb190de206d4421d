// The frame's events with documents: the title from project and document, files handed over
// and dropped (with the encodings the recent-files list remembers), activation, the document
// tabs' tool tips and window list, moving and cloning into the other tab group, full screen,
// Ctrl+Tab, the bar menu and the wait cursor.
#include "Interface/SDK/ICommandsStorage.h"
#include "Polyglot/Polyglot.h"
#include "Quillmere/DocBars/DocBarManager.h"
#include "Quillmere/Encoding/Encoding.h"
#include "Quillmere/Frame/FrameCommands.h"
#include "Quillmere/Frame/MainFrame.h"
#include "Quillmere/Frame/TabController.h"
#include "tests/integration/host/FrameFakes.h"
#include "Quillmere/StatusBar/QMStatusBar.h"
#include "Win/Gui/App.h"
#include "Win/Gui/CmdUI.h"
#include "Win/Gui/QtConvert.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QTest>
#include <QToolBar>
#include <QUrl>
#include <QWidget>

#include <gtest/gtest.h>

using namespace Win;
using namespace FrameFakes;
using VS = std::vector<std::wstring>;

namespace
{

class FrameEventsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_app.m_pEncoding = &m_encodings;
        m_pFrame = std::make_unique<CMainFrame>(&m_app);
        ASSERT_TRUE(m_pFrame->LoadFrame(RECT{0, 0, 900, 500}));
        m_pDocs = std::make_unique<CTestDocManager>(m_pFrame.get());
        m_app.m_pDocManager = m_pDocs.get();
        m_app.m_aTemplates = {m_pDocs.get()};
    }
    void TearDown() override
    {
        m_app.m_pDocManager = nullptr;
        m_pDocs.reset();
        m_pFrame->DestroyWindow();
        m_pFrame.reset();
        CApp::PumpMessages();
    }

    VS OpenedPaths() const
    {
        VS a;
        for (const auto& open : m_pDocs->m_aOpens)
            a.push_back(open.sPath);
        return a;
    }

    int UpdateState(const std::wstring& sCaption, bool bCheck = false)
    {
        QM::SDK::ICommand* pCmd = m_pFrame->GetCommandsStorage()->FindCommand(sCaption);
        EXPECT_NE(pCmd, nullptr) << std::string(sCaption.begin(), sCaption.end());
        if (!pCmd)
            return -1;
        CCmdUI ui;
        pCmd->UpdateUI(&ui);
        return bCheck ? ui.m_nCheck : int(ui.m_bEnabled);
    }

    QM::Encoding::CEncoding m_encodings;
    CTestApp m_app;
    std::unique_ptr<CMainFrame> m_pFrame;
    std::unique_ptr<CTestDocManager> m_pDocs;
};

TEST(FrameTitleTest, TextFromProjectAndPath)
{
    const CMainFrame::SProjectInfo site{L"site", L"/Web/Site"};
    const CMainFrame::SProjectInfo none{};
    const std::wstring sLong = L"/" + std::wstring(140, L'x') + L"/end.php";
    struct SCase
    {
        CMainFrame::SProjectInfo project;
        std::wstring sPath;
        std::wstring sText;
    } aCases[] = {
        {site, L"/web/site/index.php", L"site - /web/site/index.php"}, // folder found whatever its case
        {site, L"/other/index.php", L"/other/index.php"},
        {site, L"", L"site"},
        {none, L"/web/a.php", L"/web/a.php"},
        {none, L"", L""},
        {none, sLong, L"..." + sLong.substr(sLong.size() - 130)},
    };
    for (const SCase& c : aCases)
    {
        const std::wstring sText = CMainFrame::ComposeTitleText(c.project, c.sPath);
        EXPECT_EQ(sText, c.sText);
        EXPECT_LE(sText.size(), CMainFrame::kMaxTitleText);
    }
}

TEST_F(FrameEventsTest, TitleFollowsProjectAndActiveDocument)
{
    EXPECT_EQ(m_pFrame->GetWindowText(), L"Quillmere");
    CMainFrame::SProjectInfo project{L"site", L"/web/site"};
    m_pFrame->SetProjectSource([&project] { return project; });
    m_pFrame->OnUpdateFrameTitle(false);
    EXPECT_EQ(m_pFrame->GetWindowText(), L"site - Quillmere");

    m_pDocs->Add(L"/web/site/index.php");
    EXPECT_EQ(m_pFrame->GetWindowText(), L"site - /web/site/index.php - Quillmere");
    m_pDocs->Add(L"/tmp/notes.txt");
    EXPECT_EQ(m_pFrame->GetWindowText(), L"/tmp/notes.txt - Quillmere");

    // Closing the project leaves the document's path alone.
    project = {};
    m_pFrame->OnProjectClosed();
    EXPECT_EQ(m_pFrame->GetWindowText(), L"/tmp/notes.txt - Quillmere");

    // A project manager that fails keeps what was found before it failed: nothing here.
    m_pFrame->SetProjectSource(
        []() -> CMainFrame::SProjectInfo
        { throw QM::Base::CWorkError(std::wstring(L"no project"), __LINE__, __FILE__); });
    m_pFrame->OnUpdateFrameTitle(false);
    EXPECT_EQ(m_pFrame->GetWindowText(), L"Quillmere");
}

TEST_F(FrameEventsTest, DocumentMovesToSecondGroupAndBack)
{
    CTestDocument* pA = m_pDocs->Add(L"/w/a.php");
    EXPECT_EQ(UpdateState(L"Move to other view"), 0); // one document: nothing to move
    EXPECT_EQ(UpdateState(L"Clone to other view"), 1);
    CTestDocument* pB = m_pDocs->Add(L"/w/b.php");
    EXPECT_EQ(UpdateState(L"Move to other view"), 1);
    CTestFrame* pFrameB = m_pDocs->m_aFrames[1].get();
    ASSERT_EQ(m_pFrame->ActiveChild(), pFrameB);

    CMoveToOtherViewCmd move(m_pFrame.get());
    move.Execute(0);
    ASSERT_EQ(m_pFrame->GroupCount(), 2);
    EXPECT_EQ(m_pFrame->GroupOf(pFrameB), 1);
    EXPECT_EQ(m_pFrame->GetOtherGroupChildFrame(), static_cast<QM::SDK::IChildFrame*>(pFrameB));
    EXPECT_EQ(m_pFrame->GetActiveChildFrame(),
              static_cast<QM::SDK::IChildFrame*>(m_pDocs->m_aFrames[0].get()));
    EXPECT_EQ(m_pFrame->GetOtherGroupChildFrames().size(), 1u);

    // Pressed again in the second group, the window goes back and the group with it.
    move.Execute(0);
    EXPECT_EQ(m_pFrame->GroupCount(), 1);
    EXPECT_EQ(m_pFrame->GroupOf(pFrameB), 0);
    EXPECT_EQ(m_pFrame->ActiveChild(), pFrameB);
    EXPECT_EQ(m_pFrame->GetOtherGroupChildFrame(), nullptr);

    // A document with a second window: that window is activated instead of moving anything.
    CTestFrame* pSecondA = m_pDocs->NewFrame(pA, true);
    m_pDocs->m_aFrames[0]->ActivateFrame(-1);
    move.Execute(0);
    EXPECT_EQ(m_pFrame->GroupCount(), 1);
    EXPECT_EQ(m_pFrame->ActiveChild(), pSecondA);
    (void)pB;
}

TEST_F(FrameEventsTest, CloneOpensSecondWindowInOtherGroup)
{
    CTestDocument* pA = m_pDocs->Add(L"/w/a.php");
    m_pDocs->Add(L"/w/b.php");
    CCloneToOtherViewCmd clone(m_pFrame.get());
    clone.Execute(0);
    ASSERT_EQ(pA->m_aViews.size(), 1u); // the active document is b.php
    ASSERT_EQ(m_pDocs->m_aFrames.size(), 3u);
    CTestFrame* pClone = m_pDocs->m_aFrames[2].get();
    EXPECT_EQ(pClone->m_pDocument, m_pDocs->m_aDocuments[1]);
    EXPECT_EQ(m_pFrame->GroupCount(), 2);
    EXPECT_EQ(m_pFrame->GroupOf(pClone), 1);
    EXPECT_EQ(m_pFrame->GroupOf(m_pDocs->m_aFrames[1].get()), 0);

    // Cloning the same document again only brings up its other window.
    m_pDocs->m_aFrames[1]->ActivateFrame(-1);
    clone.Execute(0);
    EXPECT_EQ(m_pDocs->m_aFrames.size(), 3u);
    EXPECT_EQ(m_pFrame->ActiveChild(), pClone);
}

TEST_F(FrameEventsTest, HandedFilesOpenWithTheirEncodings)
{
    // The list remembers README.md; readme.md is another file here and gets detection.
    m_pFrame->SetRecentFiles(
        [] {
            return std::vector<CMainFrame::SRecentCodePage>{{L"/w/README.md", 1251}, {L"/w/b.php", -1000}};
        });
    CMainFrame::SHandedFiles files{-1000, {L"/w/README.md", L"/w/readme.md", L"/w/broken.php", L"/w/b.php"}};
    EXPECT_EQ(m_pFrame->SendMessage(CMainFrame::kMsgOpenHandedFiles, 0,
                                    LPARAM(reinterpret_cast<std::intptr_t>(&files))),
              0);
    ASSERT_EQ(m_pDocs->m_aOpens.size(), 4u); // the broken file is skipped, the others still open
    EXPECT_EQ(OpenedPaths(), files.aFiles);
    EXPECT_EQ(m_pDocs->m_aOpens[0].nCodePage, 1251);
    EXPECT_EQ(m_pDocs->m_aOpens[1].nCodePage, -1000);
    EXPECT_EQ(m_pDocs->m_aOpens[3].nCodePage, -1000);
    for (const auto& open : m_pDocs->m_aOpens)
        EXPECT_TRUE(open.bVisible);
    EXPECT_EQ(m_app.m_reopen.m_nSuspends, 1);
    EXPECT_EQ(m_app.m_reopen.m_nResumes, 1);

    // A code page of the command line wins over the list.
    m_pDocs->m_aOpens.clear();
    CMainFrame::SHandedFiles withPage{1252, {L"/w/README.md"}};
    m_pFrame->SendMessage(CMainFrame::kMsgOpenHandedFiles, 0,
                          LPARAM(reinterpret_cast<std::intptr_t>(&withPage)));
    ASSERT_EQ(m_pDocs->m_aOpens.size(), 1u);
    EXPECT_EQ(m_pDocs->m_aOpens[0].nCodePage, 1252);

    // An empty first path ends the list at once; the checks still resume.
    m_pDocs->m_aOpens.clear();
    CMainFrame::SHandedFiles empty{-1000, {L"", L"/w/c.php"}};
    m_pFrame->SendMessage(CMainFrame::kMsgOpenHandedFiles, 0,
                          LPARAM(reinterpret_cast<std::intptr_t>(&empty)));
    EXPECT_TRUE(m_pDocs->m_aOpens.empty());
    EXPECT_EQ(m_app.m_reopen.m_nSuspends, m_app.m_reopen.m_nResumes);
}

TEST_F(FrameEventsTest, DroppedFilesOpenInDropOrder)
{
    m_pFrame->SetRecentFiles([] { return std::vector<CMainFrame::SRecentCodePage>{{L"/w/two.php", 1251}}; });
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QStringLiteral("/w/one.php")),
                  QUrl(QStringLiteral("https://example.org/x")),
                  QUrl::fromLocalFile(QStringLiteral("/w/two.php")),
                  QUrl::fromLocalFile(QStringLiteral("/w/Two.php"))});
    QWidget* pWidget = m_pFrame->GetWidget();
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(pWidget, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(pWidget, &drop);
    EXPECT_EQ(OpenedPaths(), (VS{L"/w/one.php", L"/w/two.php", L"/w/Two.php"}));
    ASSERT_EQ(m_pDocs->m_aOpens.size(), 3u);
    EXPECT_EQ(m_pDocs->m_aOpens[1].nCodePage, 1251);
    EXPECT_EQ(m_pDocs->m_aOpens[2].nCodePage, -1000);

    // Text is not a file: the frame does not take it.
    QMimeData text;
    text.setText(QStringLiteral("/w/three.php"));
    QDragEnterEvent textEnter(QPoint(10, 10), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    textEnter.setAccepted(false);
    QApplication::sendEvent(pWidget, &textEnter);
    EXPECT_FALSE(textEnter.isAccepted());
}

TEST_F(FrameEventsTest, ActivationChecksFilesBetweenSuspendAndResume)
{
    std::vector<int> aActivations;
    m_pFrame->sigActivateApp.connect([&](Win::BOOL b) { aActivations.push_back(b); });
    m_pFrame->SendMessage(WM_ACTIVATEAPP, 1, 0); // no document: no check, still bracketed
    m_pDocs->Add(L"/w/a.php");
    m_pFrame->SendMessage(WM_ACTIVATEAPP, 0, 0);
    EXPECT_EQ(aActivations, (std::vector<int>{1, 0}));
    EXPECT_EQ(m_app.m_reopen.m_nSuspends, 2);
    EXPECT_EQ(m_app.m_reopen.m_nResumes, 2);
}

TEST_F(FrameEventsTest, TabToolTipsAndWindowList)
{
    CTestDocument* pRemote = m_pDocs->Add(L"/w/file10.php");
    pRemote->m_sRemote = L"ftp.example.org/www/file10.php";
    m_pDocs->Add(L"/w/file2.php");
    m_pDocs->Add(L"/w/File1.php");
    m_pDocs->Add(L"/w/background.php", true);

    EXPECT_EQ(m_pFrame->GetTabTooltip(m_pDocs->m_aFrames[0].get()), L"FTP: ftp.example.org/www/file10.php");
    EXPECT_EQ(m_pFrame->GetTabTooltip(m_pDocs->m_aFrames[1].get()), L"/w/file2.php");

    VS aCaptions;
    for (const auto& [sCaption, pDocument] : m_pFrame->GetWindowList())
    {
        aCaptions.push_back(sCaption);
        EXPECT_EQ(pDocument->GetPathName(), L"/w/" + sCaption);
    }
    EXPECT_EQ(aCaptions, (VS{L"File1.php", L"file2.php", L"file10.php"}));

    // The list button shows them as a popup, rebuilt each time; choosing one activates it.
    CApp::Get()->SetMainWnd(m_pFrame.get()); // popups send their choice to the main window
    for (int nShow = 0; nShow < 2; ++nShow)
    {
        m_pFrame->ShowWindowList(POINT{20, 20});
        auto* pPopup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(pPopup, nullptr);
        QStringList texts;
        for (QAction* pAction : pPopup->actions())
            texts << pAction->text();
        EXPECT_EQ(texts, (QStringList{QStringLiteral("File1.php"), QStringLiteral("file2.php"),
                                      QStringLiteral("file10.php")}));
        if (nShow == 1)
            pPopup->actions()[2]->trigger();
        pPopup->close();
    }
    CApp::Get()->SetMainWnd(nullptr);
    EXPECT_EQ(m_pFrame->ActiveChild(), m_pDocs->m_aFrames[0].get());
}

TEST(NaturalOrderTest, DigitRunsByValue)
{
    struct SCase
    {
        const wchar_t* a;
        const wchar_t* b;
        bool bLess;
    } aCases[] = {
        {L"file2", L"file10", true}, {L"file10", L"file2", false}, {L"File1", L"file1", true},
        {L"a", L"ab", true},         {L"ab", L"a", false},         {L"a", L"a", false},
        {L"x007", L"x8", true},      {L"x10y", L"x10z", true},     {L"9", L"a", true},
    };
    for (const SCase& c : aCases)
        EXPECT_EQ(CMainFrame::NaturalLess(c.a, c.b), c.bLess) << std::string(c.a, c.a + wcslen(c.a));
}

TEST_F(FrameEventsTest, FullScreenTogglesAndReturns)
{
    m_pDocs->Add(L"/w/a.php");
    EXPECT_EQ(UpdateState(L"Full Screen"), 0); // no edit view in these documents
    EXPECT_FALSE(m_pFrame->IsFullScreen());
    m_pFrame->ToggleFullScreen();
    EXPECT_TRUE(m_pFrame->IsFullScreen());
    EXPECT_EQ(m_pDocs->m_aFrames[0]->m_nLayouts, 1);
    const int nActivations = m_pDocs->m_aFrames[0]->m_pView->m_nActivations;
    m_pFrame->ToggleFullScreen();
    EXPECT_FALSE(m_pFrame->IsFullScreen());
    // Back from full screen the document's view has the keyboard again.
    EXPECT_EQ(m_pDocs->m_aFrames[0]->m_pView->m_nActivations, nActivations + 1);
}

TEST_F(FrameEventsTest, CtrlTabWalksBackThroughRecentWindows)
{
    for (const wchar_t* p : {L"/w/a.php", L"/w/b.php", L"/w/c.php"})
    {
        m_pDocs->Add(p);
        m_app.sigViewCreated(m_pDocs->m_aFrames.back()->m_pView.get());
    }
    for (auto& pFrame : m_pDocs->m_aFrames)
        pFrame->m_nCtrlState = 0x8000;
    CTestFrame* pA = m_pDocs->m_aFrames[0].get();
    CTestFrame* pB = m_pDocs->m_aFrames[1].get();
    CTestFrame* pC = m_pDocs->m_aFrames[2].get();
    ASSERT_EQ(m_pFrame->ActiveChild(), pC);

    // The keys reach the frame through the active window's pre-translation; Ctrl stays down
    // between the two Tab presses.
    auto press = [](CTestFrame* pFrame, Qt::Key key, Qt::KeyboardModifiers mods, bool bUp)
    {
        QKeyEvent event(bUp ? QEvent::KeyRelease : QEvent::KeyPress, key, mods);
        QApplication::sendEvent(pFrame->GetWidget(), &event);
    };
    press(pC, Qt::Key_Control, Qt::ControlModifier, false);
    press(pC, Qt::Key_Tab, Qt::ControlModifier, false);
    EXPECT_EQ(m_pFrame->ActiveChild(), pB);
    press(pB, Qt::Key_Tab, Qt::ControlModifier, false);
    EXPECT_EQ(m_pFrame->ActiveChild(), pA);
    EXPECT_EQ(m_pFrame->GetTabController()->GetOrder(), (std::vector<QM::SDK::IChildFrame*>{pA, pB, pC}));
    press(pA, Qt::Key_Control, Qt::NoModifier, true);
    const std::vector<QM::SDK::IChildFrame*> aOrder = m_pFrame->GetTabController()->GetOrder();
    EXPECT_EQ(aOrder, (std::vector<QM::SDK::IChildFrame*>{pB, pC, pA}));
}

} // namespace

TEST_F(FrameEventsTest, BarMenuListsTheBarsAndShowsOrHidesThem)
{
    const CDocBarManager* pBars = m_pFrame->GetBarManager();
    ASSERT_GE(pBars->GetBarCount(), 2u); // the menu bar and the main toolbar at least
    QToolBar* pToolBar = nullptr;
    for (QToolBar* p : m_pFrame->GetMainWindow()->findChildren<QToolBar*>())
        if (p->isVisible())
            pToolBar = p;
    ASSERT_NE(pToolBar, nullptr);

    // A right click on a toolbar asks the frame for the bar area's menu.
    auto rightClick = [](QWidget* pWidget)
    {
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(2, 2), pWidget->mapToGlobal(QPoint(2, 2)));
        QApplication::sendEvent(pWidget, &event);
        return qobject_cast<QMenu*>(QApplication::activePopupWidget());
    };
    QMenu* pPopup = rightClick(pToolBar);
    ASSERT_NE(pPopup, nullptr);
    ASSERT_EQ(std::size_t(pPopup->actions().size()), pBars->GetBarCount());
    for (std::size_t i = 0; i < pBars->GetBarCount(); ++i)
    {
        QAction* pAction = pPopup->actions()[int(i)];
        EXPECT_EQ(FromQString(pAction->text()), pBars->GetBar(i)->GetBarCaption()) << i;
        EXPECT_EQ(pAction->isChecked(), pBars->GetBar(i)->IsBarVisible()) << i;
    }
    EXPECT_TRUE(pPopup->actions()[1]->isChecked());
    // Choosing the main toolbar hides it; the next menu shows it unchecked, and choosing it
    // again brings it back.
    pPopup->actions()[1]->trigger();
    pPopup->close();
    CApp::PumpMessages();
    EXPECT_FALSE(pBars->GetBar(1)->IsBarVisible());
    pPopup = rightClick(m_pFrame->GetMainWindow()->menuBar());
    ASSERT_NE(pPopup, nullptr);
    EXPECT_FALSE(pPopup->actions()[1]->isChecked());
    EXPECT_TRUE(pPopup->actions()[0]->isChecked());
    pPopup->actions()[1]->trigger();
    pPopup->close();
    CApp::PumpMessages();
    EXPECT_TRUE(pBars->GetBar(1)->IsBarVisible());

    // The document area is not the bar area.
    EXPECT_EQ(rightClick(m_pFrame->GetMainWindow()->centralWidget()), nullptr);
}

TEST_F(FrameEventsTest, WaitCursorFollowsTheStatusMessage)
{
    CQMBCGPStatusBar* pStatus = m_pFrame->GetQMStatusBar();
    ASSERT_NE(pStatus, nullptr);
    auto askCursor = [this]
    {
        m_pFrame->SendMessage(WM_SETCURSOR, WPARAM(reinterpret_cast<std::uintptr_t>(m_pFrame->GetSafeHwnd())),
                              MAKELPARAM(int(HTCLIENT), int(WM_MOUSEMOVE)));
    };
    auto waiting = []
    { return QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor; };
    ASSERT_FALSE(waiting());

    askCursor(); // "Ready" from the start
    EXPECT_FALSE(waiting());
    pStatus->SetPaneText(CQMBCGPStatusBar::kMessagePane, L"Searching in files...");
    for (int i = 0; i < 3; ++i)
        askCursor();
    EXPECT_TRUE(waiting());
    pStatus->SetPaneText(CQMBCGPStatusBar::kMessagePane, L"");
    askCursor();
    EXPECT_TRUE(waiting());
    // One request once the work is done is enough, however many came while it ran.
    pStatus->SetPaneText(CQMBCGPStatusBar::kMessagePane, QM::Polyglot::CPolyglot::LoadStr(L"Ready"));
    askCursor();
    EXPECT_FALSE(waiting());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}
