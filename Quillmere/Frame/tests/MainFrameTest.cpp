// The main frame: its signals in their order while it is created and loaded, the window in
// which toolbars may change, the close query, the timer and message routing, and a picture.
#include "Quillmere/Frame/MainFrame.h"
#include "Interface/SDK/ICommand.h"
#include "Interface/SDK/ICommandsStorage.h"
#include "Interface/SDK/IMenu.h"
#include "Interface/SDK/IToolBar.h"
#include "Kit/MDIChildWnd.h"
#include "Kit/ToolBar.h"
#include "Kit/ToolBarImages.h"
#include "Quillmere/Frame/FrameShutdown.h"
#include "Win/Gui/App.h"

#include <boost/bind/bind.hpp>
#include <boost/signals2/trackable.hpp>

#include <QImage>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QToolBar>
#include <QToolButton>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Win;
using VS = std::vector<std::wstring>;

namespace
{

// A component as plug-ins write them: trackable, its handlers bound to it. It records each
// signal and whether the frame would let it change a toolbar there.
class CRecorder : public boost::signals2::trackable
{
public:
    explicit CRecorder(CMainFrame* pFrame) : m_pFrame(pFrame)
    {
        using boost::placeholders::_1;
        pFrame->sigMainFrameCreated.connect(boost::bind(&CRecorder::OnFrame, this, L"created", _1));
        pFrame->sigMainFrameDestroyed.connect(boost::bind(&CRecorder::OnFrame, this, L"destroyed", _1));
        pFrame->sigAddBars.connect(boost::bind(&CRecorder::OnFrame, this, L"add bars", _1));
        pFrame->sigFillMenu.connect(boost::bind(&CRecorder::OnMenu, this, L"fill menu", _1));
        pFrame->sigFillMenuSecondPass.connect(boost::bind(&CRecorder::OnMenu, this, L"second pass", _1));
        pFrame->sigFillMainFrameAmplaMenu.connect(boost::bind(&CRecorder::OnMenu, this, L"ampla menu", _1));
        pFrame->sigFillDSMenu.connect(boost::bind(&CRecorder::OnMenu, this, L"DS menu", _1));
        pFrame->sigFillToolBar.connect(boost::bind(&CRecorder::OnToolBar, this, _1));
        pFrame->sigReserved.connect(boost::bind(&CRecorder::OnFrame, this, L"reserved", _1));
        pFrame->sigMainFrameLoaded.connect(boost::bind(&CRecorder::OnFrame, this, L"loaded", _1));
        pFrame->sigFillCtxMenu.connect(boost::bind(&CRecorder::OnCtxManager, this, _1));
        pFrame->sigFillTabCtxMenu.connect(boost::bind(&CRecorder::OnTabCtxMenu, this, _1));
        pFrame->sigActivateApp.connect(boost::bind(&CRecorder::OnActivate, this, _1));
    }

    VS m_aSignals;
    // Signals in which a toolbar change was refused.
    VS m_aRefused;
    bool m_bThrowInToolBar = false;

private:
    void Record(const std::wstring& sName)
    {
        m_aSignals.push_back(sName);
        try
        {
            m_pFrame->CheckChangeGUI();
        }
        catch (const QM::SDK::CErrorChangeGUI&)
        {
            m_aRefused.push_back(sName);
        }
    }
    void OnFrame(const wchar_t* pName, QM::SDK::IMainFrame* pFrame)
    {
        EXPECT_EQ(pFrame, static_cast<QM::SDK::IMainFrame*>(m_pFrame));
        Record(pName);
    }
    void OnMenu(const wchar_t* pName, QM::SDK::IMenu*) { Record(pName); }
    void OnToolBar(QM::SDK::IToolBar*)
    {
        Record(L"fill toolbar");
        if (m_bThrowInToolBar)
            throw std::runtime_error("component failed");
    }
    void OnCtxManager(QM::SDK::IContextMenuManager*) { Record(L"ctx menus"); }
    void OnTabCtxMenu(QM::SDK::IContextMenu*) { Record(L"tab ctx menu"); }
    void OnActivate(BOOL bActive) { Record(bActive ? L"active" : L"inactive"); }

    CMainFrame* m_pFrame;
};

const VS kStartSignals = {L"created", L"add bars",  L"ampla menu",   L"fill menu",    L"second pass",
                          L"DS menu", L"ctx menus", L"tab ctx menu", L"fill toolbar", L"loaded"};

TEST(MainFrameTest, SignalsFireInTheirOrderAndOnlyFillSignalsMayChangeToolbars)
{
    auto pFrame = std::make_unique<CMainFrame>(nullptr);
    CRecorder recorder(pFrame.get());
    EXPECT_FALSE(pFrame->IsGuiChangeAllowed());
    ASSERT_TRUE(pFrame->LoadFrame(RECT{0, 0, 800, 500}));

    EXPECT_EQ(recorder.m_aSignals, kStartSignals);
    // The frame's own notices are outside the window; every fill signal is inside it.
    EXPECT_EQ(recorder.m_aRefused, (VS{L"loaded"}));

    // Once loaded (a timer of a component, say) a toolbar change is refused.
    try
    {
        pFrame->CheckChangeGUI();
        ADD_FAILURE() << "a toolbar change after loading was allowed";
    }
    catch (const QM::SDK::CErrorChangeGUI& e)
    {
        EXPECT_EQ(e.GetMessage(), L"Critical error: Impossible change gui now");
    }

    pFrame->SendMessage(WM_ACTIVATEAPP, 1, 0);
    pFrame->SendMessage(WM_ACTIVATEAPP, 0, 0);
    recorder.m_aSignals.clear();
    recorder.m_aRefused.clear();
    pFrame->SendMessage(WM_ACTIVATEAPP, 1, 0);
    EXPECT_EQ(recorder.m_aSignals, (VS{L"active"}));

    recorder.m_aSignals.clear();
    pFrame.reset();
    CApp::PumpMessages();
    // The frame announces its end first, while it is still whole; the reserved signal never
    // fired on the way.
    EXPECT_EQ(recorder.m_aSignals, (VS{L"destroyed"}));
}

TEST(MainFrameTest, AFailingToolbarHandlerDoesNotLeaveToolbarsOpen)
{
    CMainFrame frame(nullptr);
    CRecorder recorder(&frame);
    recorder.m_bThrowInToolBar = true;
    EXPECT_THROW(frame.LoadFrame(RECT{0, 0, 400, 300}), std::runtime_error);
    EXPECT_FALSE(frame.IsGuiChangeAllowed());
    EXPECT_THROW(frame.CheckChangeGUI(), QM::SDK::CErrorChangeGUI);
    frame.DestroyWindow();
    CApp::PumpMessages();
}

// The services behind the close query, recording what the frame asked of them.
class CFakeShutdown : public IFrameShutdown
{
public:
    bool m_bSessionCloses = true;
    bool m_bCanClose = true;
    bool m_bDialogAnswer = false;
    VS m_aCalls;

    std::unique_ptr<ICloseSession> CloseAll() override
    {
        m_aCalls.push_back(L"CloseAll");
        return std::make_unique<CSession>(this);
    }
    void CaptureSession() override { m_aCalls.push_back(L"CaptureSession"); }
    void SaveSession() override { m_aCalls.push_back(L"SaveSession"); }
    void SaveAllDocuments() override { m_aCalls.push_back(L"SaveAllDocuments"); }
    bool CanClose() override
    {
        m_aCalls.push_back(L"CanClose");
        return m_bCanClose;
    }
    bool ShowStopCloseDialog() override
    {
        m_aCalls.push_back(L"ShowDialog");
        return m_bDialogAnswer;
    }

private:
    class CSession : public ICloseSession
    {
    public:
        explicit CSession(CFakeShutdown* pOwner) : m_pOwner(pOwner) {}
        bool Close() override
        {
            m_pOwner->m_aCalls.push_back(L"Close");
            return m_pOwner->m_bSessionCloses;
        }

    private:
        CFakeShutdown* m_pOwner;
    };
};

TEST(MainFrameTest, CloseQueryAsksDocumentsThenSavesSessionThenActivities)
{
    struct SCase
    {
        const char* pName;
        bool bSessionCloses, bCanClose, bDialog;
        bool bExpected;
        VS aCalls;
    };
    const std::vector<SCase> aCases = {
        {"save cancelled", false, true, true, false, {L"CloseAll", L"CaptureSession", L"Close"}},
        {"nothing running",
         true,
         true,
         false,
         true,
         {L"CloseAll", L"CaptureSession", L"Close", L"SaveSession", L"CanClose"}},
        {"running, user waits",
         true,
         false,
         false,
         false,
         {L"CloseAll", L"CaptureSession", L"Close", L"SaveSession", L"CanClose", L"ShowDialog"}},
        {"running, user terminates",
         true,
         false,
         true,
         true,
         {L"CloseAll", L"CaptureSession", L"Close", L"SaveSession", L"CanClose", L"ShowDialog"}},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.pName);
        CFakeShutdown shutdown;
        shutdown.m_bSessionCloses = c.bSessionCloses;
        shutdown.m_bCanClose = c.bCanClose;
        shutdown.m_bDialogAnswer = c.bDialog;
        CMainFrame frame(nullptr, &shutdown);
        ASSERT_TRUE(frame.LoadFrame(RECT{0, 0, 400, 300}));

        // Through the window's close, as when the user closes it.
        frame.SendMessage(WM_CLOSE, 0, 0);
        CApp::PumpMessages();
        EXPECT_EQ(shutdown.m_aCalls, c.aCalls);
        EXPECT_EQ(!frame.IsWindow(), c.bExpected) << "the window must stay exactly when the query says no";

        if (frame.IsWindow())
        {
            shutdown.m_aCalls.clear();
            EXPECT_EQ(frame.CanCloseFrame(), c.bExpected);
            EXPECT_EQ(shutdown.m_aCalls, c.aCalls);
            frame.DestroyWindow();
        }
        CApp::PumpMessages();
    }
}

class CCountingHandler : public QM::Base::ITimerHandler
{
public:
    int m_nCalls = 0;
    void OnTimer() override { ++m_nCalls; }
    UINT GetPeriod() override { return 60000; }
    std::wstring GetName() override { return L"CCountingHandler"; }
};

// A frame whose end of the process is only recorded.
class CTestFrame : public CMainFrame
{
public:
    using CMainFrame::CMainFrame;
    std::vector<int> m_aExitCodes;

protected:
    void EndProcess(int nCode) override { m_aExitCodes.push_back(nCode); }
};

TEST(MainFrameTest, RoutesTimersAndHostMessages)
{
    CFakeShutdown shutdown;
    CTestFrame frame(nullptr, &shutdown);
    ASSERT_TRUE(frame.LoadFrame(RECT{0, 0, 400, 300}));

    // WM_TIMER reaches the handler the frame's controller gave that identifier.
    CCountingHandler handler;
    QM::Base::ITimerController* pTimers = frame.GetTimerController();
    ASSERT_NE(pTimers, nullptr);
    const UINT_PTR nID = pTimers->AddTimer(&handler);
    ASSERT_NE(nID, 0u);
    frame.SendMessage(WM_TIMER, nID, 0);
    frame.SendMessage(WM_TIMER, nID + 7, 0); // nobody's: ignored
    EXPECT_EQ(handler.m_nCalls, 1);
    pTimers->RemoveTimer(&handler);

    // A second instance recognises the running frame by the answer to 1253.
    EXPECT_EQ(frame.SendMessage(CMainFrame::kMsgInstanceMark), LRESULT(CMainFrame::kMsgInstanceMark));

    // 1036: save everything, then end at once with -1.
    frame.SendMessage(CMainFrame::kMsgSaveAllAndExit);
    EXPECT_EQ(shutdown.m_aCalls, (VS{L"SaveAllDocuments"}));
    EXPECT_EQ(frame.m_aExitCodes, (std::vector<int>{-1}));

    frame.DestroyWindow();
    CApp::PumpMessages();
}

TEST(MainFrameTest, CommandStorageOwnsImageAndTemporaryCommandRanges)
{
    const std::vector<std::pair<UINT, bool>> aCases = {
        {1100, false},  {19999, false}, {20000, true}, {25000, true}, {30000, true},  {30001, false},
        {34999, false}, {35000, true},  {35001, true}, {57343, true}, {57344, false}, {57603, false},
    };
    for (const auto& [nID, bOwned] : aCases)
        EXPECT_EQ(CMainFrame::IsStorageCommand(nID), bOwned) << nID;
}

// A component's timer that tries to add a button once the program runs.
class CLateButton : public QM::Base::ITimerHandler
{
public:
    explicit CLateButton(QM::SDK::IToolBar* pBar) : m_pBar(pBar) {}
    void OnTimer() override
    {
        auto* pCmd = new QM::SDK::CEmptyCmd(L"&Late");
        try
        {
            m_pBar->AddButton(pCmd, -1, RECT{}, 0);
        }
        catch (const QM::SDK::CErrorChangeGUI& e)
        {
            m_sRefusal = e.GetMessage();
            pCmd->Release();
        }
    }
    UINT GetPeriod() override { return 1; }
    std::wstring GetName() override { return L"CLateButton"; }
    std::wstring m_sRefusal;

private:
    QM::SDK::IToolBar* m_pBar;
};

TEST(MainFrameTest, MainToolbarTakesButtonsFromItsFillSignalButNotFromATimer)
{
    CMainFrame frame(nullptr);
    QM::SDK::IToolBar* pFilled = nullptr;
    frame.sigFillToolBar.connect(
        [&](QM::SDK::IToolBar* pBar)
        {
            pFilled = pBar;
            pBar->AddButton(new QM::SDK::CEmptyCmd(L"&Early"), -1, RECT{}, 0);
        });
    ASSERT_TRUE(frame.LoadFrame(RECT{0, 0, 600, 300}));
    ASSERT_NE(pFilled, nullptr);
    EXPECT_EQ(frame.GetMainToolBar(), pFilled);
    EXPECT_EQ(pFilled->GetName(), L"Main Toolbar");
    frame.PrepareWindow();

    CLateButton late(pFilled);
    const UINT_PTR nID = frame.GetTimerController()->AddTimer(&late);
    frame.SendMessage(WM_TIMER, nID, 0);
    EXPECT_EQ(late.m_sRefusal, L"Critical error: Impossible change gui now");
    frame.GetTimerController()->RemoveTimer(&late);
    QM::SDK::ICommandsStorage* pStorage = frame.GetCommandsStorage();
    ASSERT_NE(pStorage->FindCommand(L"&Early"), nullptr);
    EXPECT_EQ(pStorage->FindCommand(L"&Late"), nullptr);
    frame.DestroyWindow();
    CApp::PumpMessages();
}

TEST(MainFrameTest, PictureOfTheFrame)
{
    CMainFrame frame(nullptr);
    ASSERT_TRUE(frame.LoadFrame(RECT{0, 0, 900, 500}));
    frame.OnUpdateFrameTitle(false);
    EXPECT_EQ(frame.GetWindowText(), L"Quillmere");

    // With a document open the title names it first.
    Kit::CMDIChildWnd child;
    ASSERT_TRUE(child.Create(&frame, 0, RECT{0, 0, 100, 100}, WS_CHILD | WS_VISIBLE, L"index.php"));
    frame.OnUpdateFrameTitle(false);
    EXPECT_EQ(frame.GetWindowText(), L"index.php - Quillmere");
    CApp::PumpMessages(50);

    const QPixmap picture = frame.GetWidget()->grab();
    ASSERT_FALSE(picture.isNull());
    ASSERT_TRUE(picture.save(QStringLiteral("main_frame_demo.png")));
    EXPECT_EQ(picture.toImage().width(), 900);
    child.DestroyWindow();
    frame.DestroyWindow();
    CApp::PumpMessages();
}

// The frame's full-screen command carries image 0 of the frame's strip (cut from the icon
// theme): the main toolbar shows the picture instead of the caption, and so does the entry in
// "&View".
TEST(MainFrameTest, TheFullScreenCommandShowsItsImageInTheToolbarAndTheMenu)
{
    CMainFrame frame(nullptr);
    ASSERT_TRUE(frame.LoadFrame(RECT{0, 0, 900, 500}));
    frame.ShowWindow(SW_SHOW);
    CApp::PumpMessages(20);
    auto* pToolBar = dynamic_cast<Kit::CToolBar*>(frame.GetMainToolBar());
    ASSERT_NE(pToolBar, nullptr);
    ASSERT_GE(pToolBar->GetCount(), 1);
    Kit::CToolBarButton* pButton = pToolBar->GetButton(pToolBar->GetCount() - 1);
    ASSERT_EQ(pButton->GetText(), L"Full Screen");
    ASSERT_GE(pButton->GetImage(), 0);
    // A real picture: dark strokes on a transparent ground, not an empty cell.
    const QImage image = Kit::CToolBarImages::Get().GetImage(pButton->GetImage());
    ASSERT_EQ(image.size(), QSize(16, 16));
    int nInk = 0, nClear = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
        {
            const QRgb px = image.pixel(x, y);
            nInk += qAlpha(px) > 200 && qGray(px) < 100;
            nClear += qAlpha(px) == 0;
        }
    EXPECT_GT(nInk, 10);
    EXPECT_GT(nClear, 64);
    auto* pToolButton = qobject_cast<QToolButton*>(
        pToolBar->GetToolBarWidget()->widgetForAction(pToolBar->GetToolBarWidget()->actions().last()));
    ASSERT_NE(pToolButton, nullptr);
    EXPECT_FALSE(pToolButton->icon().isNull());
    EXPECT_EQ(pToolButton->toolButtonStyle(), Qt::ToolButtonIconOnly);

    // The program shows the filled menu once the frame is loaded.
    frame.GetDocumentMenu()->Rebuild();
    CApp::PumpMessages(0);
    QMenu* pView = nullptr;
    for (QAction* pAction : frame.GetMainWindow()->findChild<QMenuBar*>()->actions())
        if (pAction->text() == QStringLiteral("&View"))
            pView = pAction->menu();
    ASSERT_NE(pView, nullptr);
    Q_EMIT pView->aboutToShow(); // a popup reads its entries as it opens
    bool bFound = false;
    for (QAction* pAction : pView->actions())
        if (pAction->text().startsWith(QStringLiteral("Full Screen")))
        {
            bFound = true;
            EXPECT_FALSE(pAction->icon().isNull());
        }
    EXPECT_TRUE(bFound);
    // A picture of the open menu, beside the frame's own.
    pView->adjustSize();
    EXPECT_TRUE(pView->grab().save(QStringLiteral("view_menu_demo.png")));
    frame.DestroyWindow();
    CApp::PumpMessages();
}

} // namespace
