// The application looks (stored, restored and checked in "Visual Style") and the tab
// controller's most-recently-used order behind Ctrl+Tab.
#include "Interface/SDK/ICommandsStorage.h"
#include "Kit/VisualManager.h"
#include "Quillmere/Frame/AppLookManager.h"
#include "Quillmere/Frame/MainFrame.h"
#include "Quillmere/Frame/TabController.h"
#include "tests/integration/host/FrameFakes.h"
#include "Win/Gui/App.h"
#include "Win/Gui/CmdUI.h"

#include <QApplication>
#include <QPalette>

#include <gtest/gtest.h>

using namespace Win;
using namespace FrameFakes;

namespace
{

const wchar_t* const kLookNames[] = {L"Windows 2000", L"Office 2003", L"Office XP", L"Windows XP",
                                     L"VS 2005"};

// The check marks of the five "Visual Style" entries, in menu order.
std::vector<int> Checks(CMainFrame& frame)
{
    std::vector<int> aChecks;
    for (const wchar_t* pName : kLookNames)
    {
        QM::SDK::ICommand* pCmd = frame.GetCommandsStorage()->FindCommand(pName);
        EXPECT_NE(pCmd, nullptr);
        CCmdUI ui;
        if (pCmd)
            pCmd->UpdateUI(&ui);
        aChecks.push_back(ui.m_nCheck);
    }
    return aChecks;
}

TEST(AppLookTest, StoredLookIsRestoredAndChecked)
{
    struct SCase
    {
        int nStored; // 0: nothing stored
        std::vector<int> aChecks;
        int nStoredAfter;
    } aCases[] = {
        {0, {0, 0, 0, 0, 1}, 700},   {300, {0, 1, 0, 0, 0}, 300}, {400, {1, 0, 0, 0, 0}, 400},
        {600, {0, 0, 1, 0, 0}, 600}, {500, {0, 0, 0, 1, 0}, 500}, {100, {0, 0, 0, 0, 0}, 100},
    };
    for (const SCase& c : aCases)
    {
        CTestApp app;
        if (c.nStored)
            app.m_profile[L"Settings\\ApplicationLook"] = c.nStored;
        CMainFrame frame(&app);
        ASSERT_TRUE(frame.LoadFrame(RECT{0, 0, 600, 400}));
        EXPECT_EQ(Checks(frame), c.aChecks) << c.nStored;
        // Applying writes the code at once; an unknown code stays as it was.
        EXPECT_EQ(app.GetProfileInt(L"Settings", L"ApplicationLook", -1), c.nStoredAfter) << c.nStored;
        frame.DestroyWindow();
    }
    CApp::PumpMessages();
}

TEST(AppLookTest, ChosenLookIsKeptForTheNextStart)
{
    CTestApp app;
    {
        CMainFrame frame(&app);
        ASSERT_TRUE(frame.LoadFrame(RECT{0, 0, 600, 400}));
        const QColor vsWindow = QApplication::palette().color(QPalette::Window);
        frame.GetCommandsStorage()->FindCommand(L"Office 2003")->Execute(0);
        EXPECT_EQ(Checks(frame), (std::vector<int>{0, 1, 0, 0, 0}));
        EXPECT_EQ(Kit::GetDefaultVisualManager(), Kit::EVisualManager::Office2003);
        // Each look is a palette of its own.
        EXPECT_NE(QApplication::palette().color(QPalette::Window), vsWindow);
        frame.DestroyWindow();
    }
    EXPECT_EQ(app.m_profile[L"Settings\\ApplicationLook"], 300);
    CMainFrame again(&app);
    ASSERT_TRUE(again.LoadFrame(RECT{0, 0, 600, 400}));
    EXPECT_EQ(Checks(again), (std::vector<int>{0, 1, 0, 0, 0}));
    ASSERT_NE(again.GetLookManager()->GetCurrentLook(), nullptr);
    EXPECT_EQ(again.GetLookManager()->GetCurrentLook()->GetName(), L"Office 2003");
    again.DestroyWindow();
    CApp::PumpMessages();
}

TEST(AppLookTest, ManagerNeedsFrame)
{
    EXPECT_THROW(CAppLookManager(nullptr, nullptr), QM::SDK::CNoExistCommand);
}

// A document window without a window: it records its activations.
class CPlainFrame : public QM::Testing::CNullChildFrame
{
public:
    explicit CPlainFrame(std::vector<CPlainFrame*>* pLog) : m_pLog(pLog) {}
    void ActivateFrame(int) override
    {
        sigBeforeActivation(m_nCtrl);
        m_pLog->push_back(this);
        sigActivated(this);
    }

    std::vector<CPlainFrame*>* m_pLog;
    int m_nCtrl = 0x8000;
};

class CPlainView : public QM::SDK::IView
{
public:
    CPlainView(QM::SDK::IDocument* pDocument, QM::SDK::IChildFrame* pFrame)
        : m_pDocument(pDocument), m_pFrame(pFrame)
    {
    }
    void Release() override {}
    QM::SDK::IDocument* GetDocument() override { return m_pDocument; }
    void Activate(bool) override {}
    void Close() override {}
    QM::SDK::IChildFrame* GetChildFrame() override { return m_pFrame; }

    QM::SDK::IDocument* m_pDocument;
    QM::SDK::IChildFrame* m_pFrame;
};

class TabControllerTest : public ::testing::Test
{
protected:
    // A document window whose first view is announced now.
    CPlainFrame* Open(bool bHidden = false, bool bDelegated = false)
    {
        auto pDocument =
            std::make_unique<CTestDocument>(L"/w/" + std::to_wstring(m_aFrames.size()) + L".php");
        pDocument->m_bHidden = bHidden;
        pDocument->m_bDelegated = bDelegated;
        auto pFrame = std::make_unique<CPlainFrame>(&m_aActivated);
        auto pView = std::make_unique<CPlainView>(pDocument.get(), pFrame.get());
        m_app.sigViewCreated(pView.get());
        m_app.sigViewCreated(pView.get()); // a second view of the same window changes nothing
        pFrame->ActivateFrame(-1);
        m_aDocuments.push_back(std::move(pDocument));
        m_aViews.push_back(std::move(pView));
        m_aFrames.push_back(std::move(pFrame));
        return m_aFrames.back().get();
    }
    std::vector<QM::SDK::IChildFrame*> Order() const { return m_controller.GetOrder(); }

    CTestApp m_app;
    CTabController m_controller{&m_app};
    std::vector<CPlainFrame*> m_aActivated;
    std::vector<std::unique_ptr<CTestDocument>> m_aDocuments;
    std::vector<std::unique_ptr<CPlainView>> m_aViews;
    std::vector<std::unique_ptr<CPlainFrame>> m_aFrames;
};

TEST_F(TabControllerTest, CtrlTabWalksBackAndReleaseCommits)
{
    CPlainFrame* pA = Open();
    CPlainFrame* pB = Open();
    CPlainFrame* pC = Open();
    ASSERT_EQ(Order(), (std::vector<QM::SDK::IChildFrame*>{pA, pB, pC}));
    m_aActivated.clear();
    m_controller.SelectNext();
    m_controller.SelectNext();
    m_controller.SelectNext();
    EXPECT_EQ(m_aActivated, (std::vector<CPlainFrame*>{pB, pA, pC}));
    // The order stays while Ctrl is held.
    EXPECT_EQ(Order(), (std::vector<QM::SDK::IChildFrame*>{pA, pB, pC}));
    m_controller.SelectNext();
    m_controller.CommitSelection();
    EXPECT_EQ(Order(), (std::vector<QM::SDK::IChildFrame*>{pA, pC, pB}));

    // Picking a window with the mouse (Ctrl up) makes it the most recent one.
    pA->m_nCtrl = 0;
    pA->ActivateFrame(-1);
    m_controller.CommitSelection(); // nothing pending any more
    EXPECT_EQ(Order(), (std::vector<QM::SDK::IChildFrame*>{pC, pB, pA}));
}

TEST_F(TabControllerTest, SingleWindowAndBackgroundDocuments)
{
    CPlainFrame* pA = Open();
    Open(true);        // opened in the background
    Open(false, true); // a companion that saves through another document
    EXPECT_EQ(Order(), (std::vector<QM::SDK::IChildFrame*>{pA}));
    m_aActivated.clear();
    m_controller.SelectNext();
    EXPECT_TRUE(m_aActivated.empty());
}

TEST_F(TabControllerTest, ClosingActivatesMostRecentOfTheRest)
{
    CPlainFrame* pA = Open();
    CPlainFrame* pB = Open();
    CPlainFrame* pC = Open();
    pA->ActivateFrame(-1);
    ASSERT_EQ(Order(), (std::vector<QM::SDK::IChildFrame*>{pB, pC, pA}));
    m_aActivated.clear();
    pA->sigDestroying(pA);
    EXPECT_EQ(m_aActivated, (std::vector<CPlainFrame*>{pC}));
    // Activations until the window is gone do not reorder.
    pB->ActivateFrame(-1);
    EXPECT_EQ(Order(), (std::vector<QM::SDK::IChildFrame*>{pB, pC}));
    pA->sigDestroyed(pA);
    pB->ActivateFrame(-1);
    EXPECT_EQ(Order(), (std::vector<QM::SDK::IChildFrame*>{pC, pB}));
}

} // namespace
