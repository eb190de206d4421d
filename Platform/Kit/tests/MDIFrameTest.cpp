// The tabbed MDI frame: children as tabs of tab groups, activation notices, group moves,
// closing through the tab's button, hidden children, the title and a picture of it all.
#include "Kit/MDIChildWnd.h"
#include "Kit/MDIFrameWnd.h"
#include "Kit/TabGroup.h"
#include "Kit/VisualManager.h"
#include "Win/Gui/App.h"
#include "Win/Gui/QtConvert.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDockWidget>
#include <QHelpEvent>
#include <QImage>
#include <QLineEdit>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOption>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Win;
using Kit::CMDIChildWnd;
using Kit::CMDIFrameWnd;

namespace
{

using CLog = std::vector<std::wstring>;

std::wstring NameOf(CWnd* pWnd)
{
    return pWnd ? pWnd->GetWindowText() : std::wstring(L"-");
}

// A view that fills a child frame: a plain text editor.
class CTextView : public CWnd
{
protected:
    QWidget* CreateWidget(QWidget* pParent) override
    {
        auto* pEdit = new QPlainTextEdit(pParent);
        pEdit->setPlainText(QStringLiteral("<?php\necho \"Hello\";\n"));
        return pEdit;
    }
};

class CTestChild : public CMDIChildWnd
{
public:
    explicit CTestChild(CLog* pLog) : m_pLog(pLog) {}
    bool m_bRefuseClose = false;
    bool m_bWithView = false;
    CTextView m_view;

protected:
    void OnMDIActivate(bool bActivate, CWnd* pActivate, CWnd* pDeactivate) override
    {
        m_pLog->push_back(GetWindowText() + (bActivate ? L"+" : L"-") + L"(" + NameOf(pActivate) + L"," +
                          NameOf(pDeactivate) + L")");
    }
    bool OnCreateClient() override
    {
        if (!m_bWithView)
            return true;
        if (!m_view.Create(this, 1, RECT{0, 0, 10, 10}, WS_CHILD | WS_VISIBLE))
            return false;
        SetClientWnd(&m_view);
        return true;
    }
    void OnClose() override
    {
        m_pLog->push_back(GetWindowText() + L" close");
        if (!m_bRefuseClose)
            CMDIChildWnd::OnClose();
    }
    void OnDestroy() override { m_pLog->push_back(GetWindowText() + L" destroy"); }

private:
    CLog* m_pLog;
};

class CTestFrame : public CMDIFrameWnd
{
public:
    CLog m_log;
    bool m_bVetoClose = false;

protected:
    void OnActiveTabChanged(CMDIChildWnd* pNew, CMDIChildWnd* pOld) override
    {
        m_log.push_back(L"tab " + NameOf(pNew) + L" from " + NameOf(pOld));
    }
    std::wstring OnTabTooltip(CMDIChildWnd* pChild) override
    {
        m_log.push_back(L"tip " + NameOf(pChild));
        return L"/home/dev/site/" + pChild->GetWindowText();
    }
    void OnTabContextMenu(CMDIChildWnd* pChild, POINT pt) override
    {
        m_log.push_back(L"menu " + NameOf(pChild));
    }
    bool OnTabCloseRequest(CMDIChildWnd* pChild) override
    {
        m_log.push_back(L"ask close " + NameOf(pChild));
        return !m_bVetoClose;
    }
};

class MDIFrameTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(
            m_frame.Create(nullptr, 0, RECT{0, 0, 900, 500}, WS_OVERLAPPEDWINDOW | WS_VISIBLE, L"Quillmere"));
    }
    void TearDown() override
    {
        m_frame.DestroyWindow();
        CApp::PumpMessages();
    }

    CTestChild* AddChild(const std::wstring& sTitle, bool bVisible = true)
    {
        auto pChild = std::make_unique<CTestChild>(&m_frame.m_log);
        pChild->m_bWithView = true;
        const DWORD dwStyle = WS_CHILD | (bVisible ? WS_VISIBLE : 0);
        EXPECT_TRUE(pChild->Create(&m_frame, 0, RECT{0, 0, 100, 100}, dwStyle, sTitle));
        m_children.push_back(std::move(pChild));
        return m_children.back().get();
    }

    static void SendMouse(Kit::CTabStrip* pBar, QEvent::Type eType, const QPoint& point)
    {
        const Qt::MouseButton eButton = eType == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        const Qt::MouseButtons eHeld = eType == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(eType, QPointF(point), pBar->mapToGlobal(QPointF(point)), eButton, eHeld, Qt::NoModifier);
        QApplication::sendEvent(pBar, &event);
    }
    // A press and release on a tab's close button, as the user clicks it.
    static void ClickCloseButton(Kit::CTabStrip* pBar, int nIndex)
    {
        const QRect button = Kit::TabCloseButtonRect(pBar, nIndex);
        ASSERT_FALSE(button.isEmpty()) << nIndex;
        SendMouse(pBar, QEvent::MouseButtonPress, button.center());
        SendMouse(pBar, QEvent::MouseButtonRelease, button.center());
        CApp::PumpMessages();
    }

    Kit::CTabGroup* Group(int nGroup) const
    {
        auto* pSplitter = m_frame.GetMainWindow()->findChild<QSplitter*>(QStringLiteral("MDITabGroups"));
        std::vector<Kit::CTabGroup*> shown;
        for (int i = 0; i < pSplitter->count(); ++i)
            if (auto* pTabs = qobject_cast<Kit::CTabGroup*>(pSplitter->widget(i)); pTabs && !pTabs->isHidden())
                shown.push_back(pTabs);
        return nGroup < int(shown.size()) ? shown[std::size_t(nGroup)] : nullptr;
    }
    std::vector<std::wstring> TabTexts(int nGroup) const
    {
        std::vector<std::wstring> texts;
        Kit::CTabGroup* pGroup = Group(nGroup);
        for (int i = 0; pGroup && i < pGroup->count(); ++i)
            texts.push_back(FromQString(pGroup->tabText(i)));
        return texts;
    }

    CTestFrame m_frame;
    std::vector<std::unique_ptr<CTestChild>> m_children; // after the frame: destroyed first
};

using VC = std::vector<CMDIChildWnd*>;
using VS = std::vector<std::wstring>;

TEST_F(MDIFrameTest, ChildrenBecomeTabsAndActivationNoticesArriveInOrder)
{
    CTestChild* a = AddChild(L"a.php");
    CTestChild* b = AddChild(L"b.php");
    CTestChild* c = AddChild(L"c.php");
    EXPECT_EQ(m_frame.GroupCount(), 1);
    EXPECT_EQ(m_frame.ChildrenOfGroup(0), (VC{a, b, c}));
    EXPECT_EQ(m_frame.GetChildFrames(), (VC{a, b, c}));
    EXPECT_EQ(TabTexts(0), (VS{L"a.php", L"b.php", L"c.php"}));
    EXPECT_EQ(m_frame.ActiveChild(), c);
    EXPECT_EQ(m_frame.ActiveOfGroup(0), c);
    // The child losing activation hears first, then the one gaining it, then the frame.
    EXPECT_EQ(m_frame.m_log, (VS{L"a.php+(a.php,-)", L"tab a.php from -", L"a.php-(b.php,a.php)",
                                 L"b.php+(b.php,a.php)", L"tab b.php from a.php", L"b.php-(c.php,b.php)",
                                 L"c.php+(c.php,b.php)", L"tab c.php from b.php"}));
    m_frame.m_log.clear();

    EXPECT_TRUE(m_frame.ActivateChild(a));
    EXPECT_EQ(m_frame.ActiveChild(), a);
    EXPECT_EQ(m_frame.ActiveOfGroup(0), a);
    EXPECT_EQ(m_frame.m_log, (VS{L"c.php-(a.php,c.php)", L"a.php+(a.php,c.php)", L"tab a.php from c.php"}));
    m_frame.m_log.clear();

    // Activating the active child again says nothing.
    EXPECT_TRUE(m_frame.ActivateChild(a));
    EXPECT_TRUE(m_frame.m_log.empty());

    // A person picking a tab activates its child.
    Group(0)->setCurrentIndex(1);
    EXPECT_EQ(m_frame.ActiveChild(), b);
    EXPECT_EQ(m_frame.m_log, (VS{L"a.php-(b.php,a.php)", L"b.php+(b.php,a.php)", L"tab b.php from a.php"}));

    // The view fills the child frame's client area.
    CApp::PumpMessages();
    const RECT rcClient = b->GetClientRect();
    const RECT rcView = b->m_view.GetWindowRect();
    EXPECT_EQ(rcView.right - rcView.left, rcClient.right - rcClient.left);
    EXPECT_EQ(rcView.bottom - rcView.top, rcClient.bottom - rcClient.top);
    EXPECT_GT(rcClient.right - rcClient.left, 100);
}

TEST_F(MDIFrameTest, GroupsTakeTheActiveChildAndEmptyGroupsGo)
{
    CTestChild* a = AddChild(L"a.php");
    CTestChild* b = AddChild(L"b.php");
    CTestChild* c = AddChild(L"c.php");
    m_frame.m_log.clear();

    // Nothing to move to or from yet.
    EXPECT_FALSE(m_frame.MoveToNextGroup());
    EXPECT_FALSE(m_frame.MoveToPrevGroup());

    ASSERT_TRUE(m_frame.NewVerticalGroup());
    EXPECT_EQ(m_frame.GroupCount(), 2);
    EXPECT_EQ(m_frame.ChildrenOfGroup(0), (VC{a, b}));
    EXPECT_EQ(m_frame.ChildrenOfGroup(1), (VC{c}));
    EXPECT_EQ(TabTexts(1), (VS{L"c.php"}));
    EXPECT_EQ(m_frame.ActiveChild(), c);
    EXPECT_EQ(m_frame.ActiveGroup(), 1);
    EXPECT_EQ(m_frame.ActiveOfGroup(0), b);
    EXPECT_EQ(m_frame.ActiveOfGroup(1), c);
    EXPECT_EQ(m_frame.ActiveOfGroup(2), nullptr);
    EXPECT_TRUE(m_frame.ChildrenOfGroup(5).empty());
    // Moving between groups keeps the same child active: no notices.
    EXPECT_TRUE(m_frame.m_log.empty());

    // Alone in its group: a new group would only replace the old one.
    EXPECT_FALSE(m_frame.NewVerticalGroup());
    EXPECT_FALSE(m_frame.MoveToNextGroup());
    EXPECT_EQ(m_frame.GroupCount(), 2);

    // A new child joins the active group.
    CTestChild* d = AddChild(L"d.php");
    EXPECT_EQ(m_frame.ChildrenOfGroup(1), (VC{c, d}));

    // Back to the left; the right group keeps c.
    ASSERT_TRUE(m_frame.MoveToPrevGroup());
    EXPECT_EQ(m_frame.ChildrenOfGroup(0), (VC{a, b, d}));
    EXPECT_EQ(m_frame.ChildrenOfGroup(1), (VC{c}));
    EXPECT_EQ(m_frame.ActiveChild(), d);
    EXPECT_EQ(m_frame.ActiveGroup(), 0);

    // c leaves its group empty: the group goes.
    ASSERT_TRUE(m_frame.ActivateChild(c));
    EXPECT_EQ(m_frame.ActiveGroup(), 1);
    ASSERT_TRUE(m_frame.MoveToPrevGroup());
    EXPECT_EQ(m_frame.GroupCount(), 1);
    EXPECT_EQ(m_frame.ChildrenOfGroup(0), (VC{a, b, d, c}));
    EXPECT_EQ(m_frame.ActiveChild(), c);
    EXPECT_EQ(Group(1), nullptr);

    // And to the right again with another child.
    ASSERT_TRUE(m_frame.ActivateChild(a));
    ASSERT_TRUE(m_frame.NewVerticalGroup());
    ASSERT_TRUE(m_frame.ActivateChild(b));
    ASSERT_TRUE(m_frame.MoveToNextGroup());
    EXPECT_EQ(m_frame.ChildrenOfGroup(0), (VC{d, c}));
    EXPECT_EQ(m_frame.ChildrenOfGroup(1), (VC{a, b}));
    EXPECT_EQ(m_frame.GroupOf(b), 1);
    EXPECT_EQ(m_frame.GetChildFrames(), (VC{d, c, a, b}));
}

TEST_F(MDIFrameTest, ClosingTheLastChildOfAGroupRemovesTheGroupAndActivatesAnother)
{
    CTestChild* a = AddChild(L"a.php");
    CTestChild* b = AddChild(L"b.php");
    CTestChild* c = AddChild(L"c.php");
    ASSERT_TRUE(m_frame.NewVerticalGroup());
    m_frame.m_log.clear();

    EXPECT_TRUE(c->DestroyWindow());
    EXPECT_EQ(m_frame.GroupCount(), 1);
    EXPECT_EQ(m_frame.ActiveChild(), b);
    EXPECT_EQ(m_frame.GetChildFrames(), (VC{a, b}));
    // The closing child hears that it loses activation before its own destruction; the next one
    // hears no name of a window that is gone.
    EXPECT_EQ(m_frame.m_log,
              (VS{L"c.php-(b.php,c.php)", L"b.php+(b.php,-)", L"tab b.php from -", L"c.php destroy"}));
    EXPECT_EQ(m_frame.GetWindowText(), L"b.php - Quillmere");

    // The last child of the last group: the group stays, nothing is active.
    b->DestroyWindow();
    a->DestroyWindow();
    EXPECT_EQ(m_frame.GroupCount(), 1);
    EXPECT_EQ(m_frame.ActiveChild(), nullptr);
    EXPECT_TRUE(m_frame.GetChildFrames().empty());
    EXPECT_EQ(m_frame.GetWindowText(), L"Quillmere");

    // A child deleted with its window still up lets go of its tab too.
    AddChild(L"e.php");
    CTestChild* f = AddChild(L"f.php");
    m_children.pop_back();
    EXPECT_EQ(m_frame.GetChildFrames().size(), 1u);
    EXPECT_EQ(TabTexts(0), (VS{L"e.php"}));
    EXPECT_EQ(m_frame.ActiveChild(), m_children.back().get());
    (void)f;
}

TEST_F(MDIFrameTest, TheTabCloseButtonAsksTheChildWhichMayRefuse)
{
    CTestChild* a = AddChild(L"a.php");
    CTestChild* b = AddChild(L"b.php");
    b->m_bRefuseClose = true;
    m_frame.m_log.clear();

    auto pressClose = [this](int nIndex) { ClickCloseButton(Group(0)->tabBar(), nIndex); };

    // A press on the button does not bring its tab to the front, and one released away from
    // the button closes nothing.
    Kit::CTabStrip* pBar = Group(0)->tabBar();
    ASSERT_EQ(pBar->currentIndex(), 1);
    const QRect button0 = Kit::TabCloseButtonRect(pBar, 0);
    ASSERT_FALSE(button0.isEmpty());
    EXPECT_TRUE(pBar->tabRect(0).contains(button0));
    SendMouse(pBar, QEvent::MouseButtonPress, button0.center());
    SendMouse(pBar, QEvent::MouseMove, pBar->tabRect(1).center());
    SendMouse(pBar, QEvent::MouseButtonRelease, pBar->tabRect(1).center());
    CApp::PumpMessages();
    EXPECT_EQ(m_frame.m_log, VS{});
    EXPECT_EQ(pBar->currentIndex(), 1);

    pressClose(1);
    EXPECT_EQ(m_frame.m_log, (VS{L"ask close b.php", L"b.php close"}));
    EXPECT_TRUE(b->IsWindow());
    EXPECT_EQ(m_frame.GetChildFrames(), (VC{a, b}));
    EXPECT_EQ(TabTexts(0), (VS{L"a.php", L"b.php"}));

    // The frame may veto before the child is asked.
    m_frame.m_log.clear();
    m_frame.m_bVetoClose = true;
    pressClose(0);
    EXPECT_EQ(m_frame.m_log, (VS{L"ask close a.php"}));
    EXPECT_TRUE(a->IsWindow());

    // An accepted close destroys the child and its tab.
    m_frame.m_bVetoClose = false;
    m_frame.m_log.clear();
    pressClose(0);
    EXPECT_FALSE(a->IsWindow());
    EXPECT_EQ(m_frame.GetChildFrames(), (VC{b}));
    EXPECT_EQ(TabTexts(0), (VS{L"b.php"}));
    EXPECT_EQ(m_frame.ActiveChild(), b);
}

// Tabs added in a batch (nested, with a child closed inside it) end up as tabs added one by
// one: the strip shown again with every close button in its own tab, the last activated child
// at the front, and a close button that still asks its own child.
TEST_F(MDIFrameTest, ATabBatchEndsAsIfTheTabsCameOneByOne)
{
    CTestChild* first = AddChild(L"first.php");
    m_frame.BeginTabBatch();
    m_frame.BeginTabBatch();
    std::vector<CMDIChildWnd*> aAdded{first};
    for (int i = 0; i < 40; ++i)
        aAdded.push_back(AddChild(L"f" + std::to_wstring(i) + L".php"));
    m_frame.EndTabBatch();
    EXPECT_FALSE(Group(0)->tabBar()->isVisible()); // the outer batch still runs
    aAdded.back()->SendMessage(WM_CLOSE, 0, 0);
    aAdded.pop_back();
    m_frame.EndTabBatch();
    CApp::PumpMessages();

    Kit::CTabStrip* pBar = Group(0)->tabBar();
    EXPECT_TRUE(pBar->isVisible());
    EXPECT_EQ(m_frame.GetChildFrames(), aAdded);
    EXPECT_EQ(m_frame.ActiveChild(), aAdded.back());
    EXPECT_EQ(Group(0)->currentWidget(), aAdded.back()->GetWidget());
    ASSERT_EQ(pBar->count(), int(aAdded.size()));
    // The front tab is in view; its button lies in it and nowhere near the other shown tabs'.
    const int nFront = pBar->currentIndex();
    EXPECT_TRUE(pBar->rect().intersects(pBar->tabRect(nFront)));
    for (int i = 0; i < pBar->count(); ++i)
    {
        const QRect button = Kit::TabCloseButtonRect(pBar, i);
        ASSERT_FALSE(button.isEmpty()) << i;
        EXPECT_TRUE(pBar->tabRect(i).contains(button)) << i;
    }
    EXPECT_GT(pBar->tabRect(nFront).width(), 0);

    m_frame.m_log.clear();
    const std::wstring sFront = aAdded.back()->GetWindowText();
    ClickCloseButton(pBar, nFront);
    ASSERT_GE(m_frame.m_log.size(), 2u);
    EXPECT_EQ(m_frame.m_log[0], L"ask close " + sFront);
    EXPECT_EQ(m_frame.m_log[1], sFront + L" close");
    EXPECT_EQ(pBar->count(), int(aAdded.size()) - 1);
}

// Closing the front tab again and again in a batch (all documents closing) shows no next page
// on the way: the pages are out of sight until the batch ends, and then the active one is there.
TEST_F(MDIFrameTest, FrontTabsClosedInABatchShowNoPageUntilItEnds)
{
    for (int i = 0; i < 6; ++i)
        AddChild(L"f" + std::to_wstring(i) + L".php");
    CApp::PumpMessages();
    int nShown = 0;
    {
        Kit::CTabBatch batch(&m_frame);
        while (m_frame.GetChildFrames().size() > 1)
        {
            ASSERT_NE(m_frame.ActiveChild(), nullptr);
            m_frame.ActiveChild()->SendMessage(WM_CLOSE, 0, 0);
            for (CMDIChildWnd* p : m_frame.GetChildFrames())
                nShown += p->GetWidget()->isVisible() ? 1 : 0;
        }
    }
    EXPECT_EQ(nShown, 0);
    ASSERT_EQ(m_frame.GetChildFrames().size(), 1u);
    CMDIChildWnd* pLeft = m_frame.GetChildFrames().front();
    EXPECT_EQ(m_frame.ActiveChild(), pLeft);
    EXPECT_TRUE(pLeft->GetWidget()->isVisible());
    EXPECT_EQ(Group(0)->currentWidget(), pLeft->GetWidget());
}

// A document picked by its tab while the keyboard is in a bar (the project tree) takes the
// keyboard: into the window of it that had it last, else its view. Keys typed then land in that
// document, not in the tree.
TEST_F(MDIFrameTest, ATabClickedFromABarGivesTheKeyboardToTheDocument)
{
    auto* pDock = new QDockWidget(QStringLiteral("Project"), m_frame.GetMainWindow());
    auto* pTree = new QTreeWidget(pDock);
    new QTreeWidgetItem(pTree, QStringList{QStringLiteral("site.css")});
    pDock->setWidget(pTree);
    m_frame.GetMainWindow()->addDockWidget(Qt::LeftDockWidgetArea, pDock);
    CTestChild* a = AddChild(L"a.php");
    CTestChild* b = AddChild(L"b.php");
    // c holds a box beside its editor, as a query window's bar does.
    CTestChild* c = AddChild(L"c.sql");
    auto* pBox = new QLineEdit(c->m_view.GetWidget()->parentWidget());
    pBox->show();
    auto* pEditC = static_cast<QPlainTextEdit*>(c->m_view.GetWidget());
    QWidget* pWindow = m_frame.GetMainWindow();
    pWindow->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(pWindow));
    CApp::PumpMessages();

    auto clickTab = [&](int nIndex)
    {
        Kit::CTabStrip* pBar = Group(0)->tabBar();
        const QPoint at = pBar->tabRect(nIndex).center();
        pTree->setFocus(Qt::MouseFocusReason);
        ASSERT_EQ(QApplication::focusWidget(), pTree);
        QTest::mouseClick(pBar, Qt::LeftButton, Qt::NoModifier, at);
        CApp::PumpMessages();
    };
    auto* pEditA = static_cast<QPlainTextEdit*>(a->m_view.GetWidget());
    clickTab(0);
    EXPECT_EQ(m_frame.ActiveChild(), a);
    EXPECT_EQ(QApplication::focusWidget(), pEditA);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("zz"));
    EXPECT_TRUE(pEditA->toPlainText().startsWith(QStringLiteral("zz<?php")));

    clickTab(1);
    EXPECT_EQ(QApplication::focusWidget(), b->m_view.GetWidget());

    clickTab(2);
    EXPECT_EQ(QApplication::focusWidget(), pEditC);
    // The box had the keyboard last in c: it gets it back, not the editor.
    pBox->setFocus(Qt::MouseFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), pBox);
    clickTab(0);
    EXPECT_EQ(QApplication::focusWidget(), pEditA);
    clickTab(2);
    EXPECT_EQ(QApplication::focusWidget(), pBox);
    // Gone from c, the box leaves the editor to take it.
    delete pBox;
    clickTab(0);
    clickTab(2);
    EXPECT_EQ(QApplication::focusWidget(), pEditC);
}

TEST_F(MDIFrameTest, AHiddenChildHasNoTabAndIsNotListed)
{
    CTestChild* a = AddChild(L"a.php");
    CTestChild* h = AddChild(L"hidden.php", false);
    EXPECT_TRUE(h->IsWindow());
    EXPECT_TRUE(h->IsHidden());
    EXPECT_EQ(m_frame.GetChildFrames(), (VC{a}));
    EXPECT_EQ(TabTexts(0), (VS{L"a.php"}));
    EXPECT_EQ(m_frame.ActiveChild(), a);
    EXPECT_EQ(m_frame.GroupOf(h), -1);
    EXPECT_FALSE(m_frame.ActivateChild(h));
    EXPECT_FALSE(h->GetWidget()->isVisible());

    // Shown, it becomes a tab of the active group and the active child.
    h->SetHidden(false);
    EXPECT_EQ(m_frame.GetChildFrames(), (VC{a, h}));
    EXPECT_EQ(m_frame.ActiveChild(), h);
    EXPECT_TRUE(h->GetWidget()->isVisible());

    // Hiding the active child hands activation on.
    m_frame.m_log.clear();
    h->SetHidden(true);
    EXPECT_EQ(m_frame.GetChildFrames(), (VC{a}));
    EXPECT_EQ(m_frame.ActiveChild(), a);
    EXPECT_EQ(m_frame.m_log, (VS{L"hidden.php-(a.php,hidden.php)", L"a.php+(a.php,-)", L"tab a.php from -"}));

    // A hidden child is still destroyed with the frame's children without fuss.
    EXPECT_TRUE(h->DestroyWindow());
    EXPECT_EQ(m_frame.GetChildFrames(), (VC{a}));
}

TEST_F(MDIFrameTest, TheTitleFollowsTheActiveDocument)
{
    struct SCase
    {
        std::wstring sDocument, sApp, sTitle;
    };
    for (const SCase& c :
         {SCase{L"index.php", L"Quillmere", L"index.php - Quillmere"}, SCase{L"", L"Quillmere", L"Quillmere"},
          SCase{L"index.php", L"", L"index.php"}, SCase{L"", L"", L""}})
        EXPECT_EQ(CMDIFrameWnd::ComposeTitle(c.sDocument, c.sApp), c.sTitle);

    EXPECT_EQ(m_frame.GetAppTitle(), L"Quillmere");
    CTestChild* a = AddChild(L"a.php");
    EXPECT_EQ(m_frame.GetWindowText(), L"a.php - Quillmere");
    CTestChild* b = AddChild(L"b.php");
    EXPECT_EQ(m_frame.GetWindowText(), L"b.php - Quillmere");

    // A renamed document renames its tab; the title follows only the active one. '&' shows as is.
    a->SetWindowText(L"R&D.php *");
    EXPECT_EQ(TabTexts(0), (VS{L"R&&D.php *", L"b.php"}));
    EXPECT_EQ(m_frame.GetWindowText(), L"b.php - Quillmere");
    m_frame.ActivateChild(a);
    EXPECT_EQ(m_frame.GetWindowText(), L"R&D.php * - Quillmere");
    b->SetWindowText(L"c.php");
    EXPECT_EQ(m_frame.GetWindowText(), L"R&D.php * - Quillmere");

    m_frame.SetAppTitle(L"Quillmere PHP IDE");
    EXPECT_EQ(m_frame.GetWindowText(), L"R&D.php * - Quillmere PHP IDE");
}

TEST_F(MDIFrameTest, TabToolTipsAndContextMenusAskTheFrame)
{
    AddChild(L"a.php");
    CTestChild* b = AddChild(L"<b>.php");
    m_frame.ActivateChild(m_children.front().get());
    CApp::PumpMessages();
    m_frame.m_log.clear();

    Kit::CTabStrip* pBar = Group(0)->tabBar();
    const QPoint ptB = pBar->tabRect(1).center();
    QHelpEvent help(QEvent::ToolTip, ptB, pBar->mapToGlobal(ptB));
    QApplication::sendEvent(pBar, &help);
    EXPECT_EQ(m_frame.m_log, (VS{L"tip <b>.php"}));
    EXPECT_EQ(m_frame.GetTabTooltip(b), L"/home/dev/site/<b>.php");

    // A right click on a tab brings it to the front, then asks for the menu.
    m_frame.m_log.clear();
    QContextMenuEvent menu(QContextMenuEvent::Mouse, ptB, pBar->mapToGlobal(ptB));
    QApplication::sendEvent(pBar, &menu);
    ASSERT_FALSE(m_frame.m_log.empty());
    EXPECT_EQ(m_frame.m_log.back(), L"menu <b>.php");
    EXPECT_EQ(m_frame.ActiveChild(), b);
}

TEST_F(MDIFrameTest, FullScreenTurnsOnAndOff)
{
    EXPECT_FALSE(m_frame.IsFullScreen());
    m_frame.SetFullScreen(true);
    EXPECT_TRUE(m_frame.IsFullScreen());
    m_frame.SetFullScreen(false);
    EXPECT_FALSE(m_frame.IsFullScreen());
    EXPECT_TRUE(m_frame.GetWidget()->isVisible());
}

TEST(MDIFrameLifetime, ChildrenOnlyJoinAFrameAndDieWithIt)
{
    CLog log;
    CWnd plain;
    ASSERT_TRUE(plain.Create(nullptr, 0, RECT{0, 0, 100, 100}, WS_OVERLAPPEDWINDOW));
    CTestChild orphan(&log);
    EXPECT_FALSE(orphan.Create(&plain, 0, RECT{0, 0, 10, 10}));
    EXPECT_FALSE(orphan.IsWindow());
    plain.DestroyWindow();

    // Frames made with new delete themselves with their window; the frame's destruction takes
    // its children along.
    auto pFrame = std::make_unique<CMDIFrameWnd>();
    ASSERT_TRUE(pFrame->Create(nullptr, 0, RECT{0, 0, 400, 300}, WS_OVERLAPPEDWINDOW, L"Q"));
    auto* pHeap = new CTestChild(&log);
    pHeap->SetAutoDelete(true);
    ASSERT_TRUE(pHeap->Create(pFrame.get(), 0, RECT{0, 0, 10, 10}, WS_CHILD | WS_VISIBLE, L"heap.php"));
    CTestChild onStack(&log);
    ASSERT_TRUE(onStack.Create(pFrame.get(), 0, RECT{0, 0, 10, 10}, WS_CHILD | WS_VISIBLE, L"stack.php"));
    EXPECT_EQ(pFrame->GetChildFrames().size(), 2u);
    log.clear();
    pFrame->DestroyWindow();
    EXPECT_FALSE(onStack.IsWindow());
    EXPECT_EQ(onStack.GetMDIFrame(), nullptr);
    EXPECT_EQ(pFrame->GetChildFrames().size(), 0u);
    // The frame object itself may go before a child object that outlives its window.
    pFrame.reset();
    CApp::PumpMessages();
}

TEST_F(MDIFrameTest, PictureOfTwoGroups)
{
    AddChild(L"index.php");
    AddChild(L"config.php");
    AddChild(L"style.css");
    ASSERT_TRUE(m_frame.NewVerticalGroup());
    AddChild(L"README.txt");
    m_frame.ActivateChild(m_children.front().get());
    CApp::PumpMessages(50);

    const QPixmap picture = m_frame.GetWidget()->grab();
    ASSERT_FALSE(picture.isNull());
    ASSERT_TRUE(picture.save(QStringLiteral("kit_mdi_demo.png")));
    const QImage image = picture.toImage();
    EXPECT_EQ(image.width(), 900);
    // The two groups' strips sit side by side: the right one starts past the middle.
    ASSERT_NE(Group(1), nullptr);
    EXPECT_GT(Group(1)->mapTo(m_frame.GetWidget(), QPoint(0, 0)).x(), 300);
    EXPECT_EQ(TabTexts(0), (VS{L"index.php", L"config.php"}));
    EXPECT_EQ(TabTexts(1), (VS{L"style.css", L"README.txt"}));
}

} // namespace

// A frame puts the kit's style in place before its first widget: Fusion, whose pictures for the
// title buttons of dock widgets are made once, and those of the bars' overflow buttons when first
// looked at, all as Fusion draws them. A look chosen later keeps that style.
TEST_F(MDIFrameTest, FrameUsesFusionWithItsPicturesMadeOnce)
{
    QStyle* pStyle = QApplication::style();
    const std::unique_ptr<QStyle> pFusion(QStyleFactory::create(QStringLiteral("Fusion")));
    ASSERT_TRUE(pFusion);
    QDockWidget dock;
    for (const QStyle::StandardPixmap ePicture :
         {QStyle::SP_TitleBarNormalButton, QStyle::SP_TitleBarCloseButton, QStyle::SP_DockWidgetCloseButton})
    {
        const QIcon icon = pStyle->standardIcon(ePicture);
        EXPECT_EQ(pStyle->standardIcon(ePicture, nullptr, &dock).cacheKey(), icon.cacheKey()) << ePicture;
        for (const int nSize : {10, 16, 32})
            EXPECT_EQ(icon.pixmap(nSize).toImage(), pFusion->standardIcon(ePicture).pixmap(nSize).toImage())
                << ePicture << " " << nSize;
    }
    // The overflow arrows of menu bars and toolbars are made when first looked at; they are
    // Fusion's, for either direction.
    for (const QStyle::StandardPixmap ePicture :
         {QStyle::SP_ToolBarHorizontalExtensionButton, QStyle::SP_ToolBarVerticalExtensionButton})
        for (const Qt::LayoutDirection eDirection : {Qt::LeftToRight, Qt::RightToLeft})
        {
            QStyleOption option;
            option.direction = eDirection;
            const QIcon icon = pStyle->standardIcon(ePicture, &option);
            const QIcon fusion = pFusion->standardIcon(ePicture, &option);
            EXPECT_FALSE(icon.isNull());
            EXPECT_EQ(icon.availableSizes(), fusion.availableSizes()) << ePicture;
            for (const int nSize : {8, 16, 20, 32})
                EXPECT_EQ(icon.pixmap(nSize).toImage(), fusion.pixmap(nSize).toImage())
                    << ePicture << " " << eDirection << " " << nSize;
            // Painted into rectangles the arrows do not fit exactly (they are not square).
            for (const QRect rc : {QRect(2, 2, 20, 20), QRect(1, 3, 16, 19)})
            {
                QImage painted(24, 24, QImage::Format_ARGB32_Premultiplied);
                QImage expected = painted;
                painted.fill(Qt::transparent);
                expected.fill(Qt::transparent);
                {
                    QPainter painter(&painted);
                    icon.paint(&painter, rc, Qt::AlignCenter, QIcon::Disabled);
                }
                {
                    QPainter painter(&expected);
                    fusion.paint(&painter, rc, Qt::AlignCenter, QIcon::Disabled);
                }
                EXPECT_EQ(painted, expected) << ePicture << " " << eDirection << " " << rc.width();
            }
        }
    EXPECT_EQ(pStyle->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton).pixmap(16).toImage(),
              pFusion->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton).pixmap(16).toImage());

    // Everything else is Fusion's as it is.
    EXPECT_EQ(pStyle->standardIcon(QStyle::SP_ArrowUp).pixmap(16).toImage(),
              pFusion->standardIcon(QStyle::SP_ArrowUp).pixmap(16).toImage());
    EXPECT_EQ(pStyle->pixelMetric(QStyle::PM_DockWidgetTitleMargin),
              pFusion->pixelMetric(QStyle::PM_DockWidgetTitleMargin));
    EXPECT_EQ(pStyle->standardPalette(), pFusion->standardPalette());

    const QPalette palette = QApplication::palette();
    const Kit::EVisualManager eLook = Kit::GetDefaultVisualManager();
    Kit::SetDefaultVisualManager(Kit::EVisualManager::Office2003);
    EXPECT_EQ(QApplication::style(), pStyle);
    Kit::SetDefaultVisualManager(eLook);
    QApplication::setPalette(palette);
}
