// The inspector's layouts: the layer's static splitter, and the splitter storages that borrow
// the browser, source and CSS windows of a document frame in the running host, offscreen.

#include "Interface/Base/Exception.h"
#include "PagePeek/components/Ui/ViewStorage/GroupViewStorageInspector.h"
#include "PagePeek/components/Ui/ViewStorage/SplittersStorage.h"
#include "PagePeek/components/Ui/ViewStorage/ViewStorageCode.h"
#include "Win/Gui/Splitter.h"
#include "tests/integration/pagepeek/PagePeekHost.h"

#include <QApplication>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{

using namespace PagePeekTest;
using QM::PagePeek::CSplittersStorage;
using QM::PagePeek::PaneInfo;

// The line of the check a call raises; 0 when it raises none.
template <class F> int CheckLine(F&& f)
{
    try
    {
        f();
    }
    catch (const QM::Base::CCriticalError& e)
    {
        return e.GetLine();
    }
    return 0;
}

TEST(LayerSplitter, CellsFollowIdentifiersAndSizesKeepMinimumsAndTheLastShown)
{
    Win::CWnd top;
    // Shown without taking the activation from the host's window, whose views later tests give the keyboard.
    ASSERT_TRUE(top.Create(nullptr, 0, Win::RECT{0, 0, 800, 600}, Win::WS_OVERLAPPEDWINDOW | Win::WS_VISIBLE, {},
                           Win::WS_EX_NOACTIVATE));
    Win::CSplitterWnd splitter;
    EXPECT_FALSE(Win::CSplitterWnd().CreateStatic(&top, 0, 1));
    EXPECT_FALSE(Win::CSplitterWnd().CreateStatic(&top, 1, 17));
    ASSERT_TRUE(splitter.CreateStatic(&top, 2, 2));
    EXPECT_EQ(splitter.GetDlgCtrlID(), Win::CSplitterWnd::kFirstPaneId);
    EXPECT_EQ(Win::CSplitterWnd::IdFromRowCol(1, 1), 0xE911u);
    splitter.MoveWindow(Win::RECT{0, 0, 800, 600});

    Win::CWnd a;
    Win::CWnd b;
    ASSERT_TRUE(a.Create(&top, 1, Win::RECT{0, 0, 10, 10}));
    ASSERT_TRUE(b.Create(&top, 2, Win::RECT{0, 0, 10, 10}));
    EXPECT_EQ(a.SetParent(&splitter), &top);
    b.SetParent(&splitter);
    a.SetDlgCtrlID(Win::CSplitterWnd::IdFromRowCol(0, 1));
    b.SetDlgCtrlID(Win::CSplitterWnd::IdFromRowCol(1, 0));
    splitter.SetRowInfo(0, 200, 50);
    splitter.SetColumnInfo(0, 300, 60);
    splitter.RecalcLayout();
    EXPECT_EQ(splitter.GetPane(0, 1), &a);
    EXPECT_EQ(splitter.GetPane(1, 0), &b);
    EXPECT_EQ(splitter.GetPane(0, 0), nullptr);
    EXPECT_EQ(splitter.GetPane(2, 0), nullptr);
    EXPECT_EQ(a.GetParent(), &splitter) << "a window in a cell is the splitter's child";
    EXPECT_TRUE(a.IsWindowVisible());

    int nCurrent = 0;
    int nMin = 0;
    splitter.GetRowInfo(0, nCurrent, nMin);
    EXPECT_EQ(nCurrent, 200);
    EXPECT_EQ(nMin, 50);
    splitter.GetColumnInfo(0, nCurrent, nMin);
    EXPECT_EQ(nCurrent, 300);
    EXPECT_EQ(nMin, 60);
    // The last row takes what is left.
    splitter.GetRowInfo(1, nCurrent, nMin);
    EXPECT_GT(nCurrent, 300);
    EXPECT_LT(nCurrent, 400);
    // Below its minimum a row keeps the minimum.
    splitter.SetRowInfo(0, 10, 80);
    splitter.RecalcLayout();
    splitter.GetRowInfo(0, nCurrent, nMin);
    EXPECT_EQ(nCurrent, 80);

    // The active pane, and the keyboard with it.
    EXPECT_EQ(splitter.GetActivePane(), nullptr);
    splitter.SetActivePane(0, 1);
    int nRow = -1;
    int nColumn = -1;
    EXPECT_EQ(splitter.GetActivePane(&nRow, &nColumn), &a);
    EXPECT_EQ(nRow, 0);
    EXPECT_EQ(nColumn, 1);

    // Hidden, it answers with the sizes last shown, also after a resize it never showed.
    splitter.SetRowInfo(0, 240, 50);
    splitter.RecalcLayout();
    splitter.ShowWindow(Win::SW_HIDE);
    splitter.MoveWindow(Win::RECT{0, 0, 400, 300});
    splitter.GetRowInfo(0, nCurrent, nMin);
    EXPECT_EQ(nCurrent, 240);

    // Moved out, a window leaves its cell empty.
    a.SetParent(&top);
    EXPECT_EQ(splitter.GetPane(0, 1), nullptr);
    EXPECT_EQ(a.GetParent(), &top);
    EXPECT_TRUE(!a.GetWidget()->isHidden()) << "SetParent keeps whether the window is shown";
}

class SplittersHost : public CPreviewFixture
{
protected:
    static QM::PagePeek::CSplitterInspectorStorage* Layout(QM::PagePeek::CFrameStorage* pStorage, int nOrientation)
    {
        QM::PagePeek::CGroupViewStorageInspector* pGroup = Inspector(pStorage);
        const std::wstring sName = nOrientation ? L"Split horizontal" : L"Split vertical";
        return pGroup ? dynamic_cast<QM::PagePeek::CSplitterInspectorStorage*>(pGroup->GetViewStorageByName(sName))
                      : nullptr;
    }
    static Win::CWnd* WindowOf(QM::PagePeek::IViewStorage* pStorage)
    {
        auto* pBase = dynamic_cast<QM::PagePeek::CViewStorageBase*>(pStorage);
        return pBase ? pBase->GetWindow() : nullptr;
    }
};

TEST_F(SplittersHost, PanesStandInTheListsOfTheirSplitterAndOfEachSplitterAroundIt)
{
    QM::PagePeek::CFrameStorage* pStorage = OpenPage(L"panes.html", "<p>x</p>\n");
    ASSERT_NE(pStorage, nullptr);
    for (int nOrientation : {1, 0})
    {
        QM::PagePeek::CSplitterInspectorStorage* pLayout = Layout(pStorage, nOrientation);
        ASSERT_NE(pLayout, nullptr);
        CSplittersStorage* pNested = pLayout->GetNestedStorage();
        ASSERT_NE(pNested, nullptr);
        const std::vector<PaneInfo*>& panes = pLayout->GetPanes();
        ASSERT_EQ(panes.size(), 4u);
        // Horizontal: code, CSS, browser, nested; vertical: CSS, code, browser, nested.
        QM::PagePeek::IViewStorage* pCode = pStorage->GetTextViewStorage();
        QM::PagePeek::IViewStorage* pCss = pStorage->GetCSSViewStorage();
        EXPECT_EQ(panes[0]->m_pViewStorage, nOrientation ? pCode : pCss);
        EXPECT_EQ(panes[1]->m_pViewStorage, nOrientation ? pCss : pCode);
        EXPECT_EQ(panes[2]->m_pViewStorage, pStorage->GetBrowserViewStorage());
        EXPECT_EQ(panes[3]->m_pViewStorage, pNested);
        EXPECT_EQ(panes[0]->m_pParent, pNested);
        EXPECT_EQ(panes[2]->m_pParent, pLayout);
        ASSERT_EQ(pNested->GetPanes().size(), 2u);
        EXPECT_EQ(pNested->GetPanes()[0], panes[0]);
        // Where the cells are.
        PaneInfo* pCssPane = nOrientation ? panes[1] : panes[0];
        EXPECT_EQ(pCssPane->m_nRow, nOrientation ? 0 : 1);
        EXPECT_EQ(pCssPane->m_nColumn, nOrientation ? 1 : 0);
        EXPECT_EQ(panes[3]->m_nRow, nOrientation ? 1 : 0);
        EXPECT_EQ(panes[3]->m_nColumn, nOrientation ? 0 : 1);
        EXPECT_EQ(pCssPane->m_nMinWidth, 50);
        EXPECT_EQ(pCssPane->m_nMinHeight, 50);
    }

    // A pane without a view storage goes nowhere.
    CSplittersStorage plain(UI(), pStorage);
    PaneInfo empty(nullptr, 0, 0, 10, 10);
    plain.AddPane(&plain, &empty);
    EXPECT_TRUE(plain.GetPanes().empty());
    EXPECT_EQ(empty.m_pParent, nullptr);
}

TEST_F(SplittersHost, AWindowIsMadeOnlyForOneTo255PanesOfItsOwnFrame)
{
    QM::PagePeek::CFrameStorage* pStorage = OpenPage(L"checks.html", "<p>x</p>\n");
    ASSERT_NE(pStorage, nullptr);
    {
        CSplittersStorage none(UI(), pStorage);
        ASSERT_TRUE(none.Init());
        EXPECT_EQ(CheckLine([&] { none.Activate(nullptr, true); }), 76);
    }
    {
        CSplittersStorage many(UI(), pStorage);
        ASSERT_TRUE(many.Init());
        std::vector<std::unique_ptr<PaneInfo>> panes;
        for (int i = 0; i < 256; ++i)
        {
            panes.push_back(std::make_unique<PaneInfo>(pStorage->GetCSSViewStorage(), 0, 0, 10, 10));
            many.AddPane(&many, panes.back().get());
        }
        EXPECT_EQ(CheckLine([&] { many.Activate(nullptr, true); }), 76);
    }
    // A pane of another document's frame.
    QM::SDK::IDocument* pFirst = m_pDocument;
    QM::PagePeek::CFrameStorage* pOther = OpenPage(L"other.html", "<p>y</p>\n");
    ASSERT_NE(pOther, nullptr);
    ASSERT_NE(pOther, pStorage);
    Activate(pFirst);
    CSplittersStorage stranger(UI(), pStorage);
    ASSERT_TRUE(stranger.Init());
    PaneInfo foreign(pOther->GetCSSViewStorage(), 0, 0, 10, 10);
    stranger.AddPane(&stranger, &foreign);
    EXPECT_EQ(CheckLine([&] { stranger.Activate(nullptr, true); }), 87);
}

TEST_F(SplittersHost, EachLayoutBorrowsTheThreeWindowsAndKeepsItsOwnSizes)
{
    QM::PagePeek::CFrameStorage* pStorage = OpenPage(L"layout.html", "<p>x</p>\n");
    ASSERT_NE(pStorage, nullptr);
    QM::PagePeek::CGroupViewStorageInspector* pGroup = Inspector(pStorage);
    ASSERT_NE(pGroup, nullptr);
    QM::PagePeek::CSplitterInspectorStorage* pHoriz = Layout(pStorage, 1);
    QM::PagePeek::CSplitterInspectorStorage* pVert = Layout(pStorage, 0);
    ASSERT_EQ(pGroup->GetCurrentChild(), pHoriz);
    // A size the user could not have given: it comes back as 0 (then held at the minimum).
    pHoriz->GetPanes()[2]->m_nWidth = -7;

    pStorage->SwitchToGroup(2);
    ASSERT_TRUE(pStorage->IsInspectorActive());
    DocTest::Pump(20);
    Win::CWnd* pBrowser = WindowOf(pStorage->GetBrowserViewStorage());
    Win::CWnd* pCode = WindowOf(pStorage->GetTextViewStorage());
    Win::CWnd* pCss = WindowOf(pStorage->GetCSSViewStorage());
    ASSERT_TRUE(pBrowser && pCode && pCss);
    Win::CWnd* pFrameWindow = pHoriz->GetSplitter()->GetParent();
    EXPECT_EQ(pHoriz->GetPanes()[2]->m_nWidth, 0);
    EXPECT_EQ(pHoriz->GetPanes()[2]->m_nWidthCopy, 0);

    // The three windows sit in the shown layout's cells.
    auto inCells = [&](QM::PagePeek::CSplitterInspectorStorage* pLayout)
    {
        Win::CSplitterWnd* pOuter = pLayout->GetSplitter();
        Win::CSplitterWnd* pInner = pLayout->GetNestedStorage()->GetSplitter();
        return pOuter && pInner && pBrowser->GetParent() == pOuter && pCode->GetParent() == pInner &&
               pCss->GetParent() == pInner && pInner->GetParent() == pOuter;
    };
    EXPECT_TRUE(inCells(pHoriz));
    EXPECT_EQ(pHoriz->GetSplitter()->GetPane(0, 0), pBrowser);
    EXPECT_EQ(pHoriz->GetNestedStorage()->GetSplitter()->GetPane(0, 1), pCss);
    EXPECT_EQ(pHoriz->GetSplitter()->GetDlgCtrlID(), QM::PagePeek::kPaneFirstId);
    EXPECT_TRUE(pBrowser->IsWindowVisible() && pCode->IsWindowVisible() && pCss->IsWindowVisible());

    // The user gives the browser's row 180 pixels; the vertical layout and back.
    pHoriz->GetSplitter()->SetRowInfo(0, 180, 50);
    pHoriz->GetSplitter()->RecalcLayout();
    pGroup->SwitchTo(L"Split vertical");
    EXPECT_EQ(pGroup->GetCurrentChild(), pVert);
    EXPECT_TRUE(inCells(pVert));
    EXPECT_EQ(pVert->GetNestedStorage()->GetSplitter()->GetPane(1, 0), pCss) << "code above CSS";
    for (Win::CSplitterWnd* pHidden : {pHoriz->GetSplitter(), pHoriz->GetNestedStorage()->GetSplitter()})
    {
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < 2; ++c)
                EXPECT_EQ(pHidden->GetPane(r, c), nullptr) << "a window left in the hidden layout";
        EXPECT_FALSE(pHidden->IsWindowVisible());
    }
    EXPECT_EQ(pHoriz->GetSplitter()->GetDlgCtrlID(), QM::PagePeek::kHiddenPaneId);
    pGroup->SwitchTo(L"Split horizontal");
    EXPECT_TRUE(inCells(pHoriz));
    int nHeight = 0;
    int nMin = 0;
    pHoriz->GetSplitter()->GetRowInfo(0, nHeight, nMin);
    EXPECT_EQ(nHeight, 180);

    // Out of the inspector: each borrowed window is a hidden child of the frame window as
    // 0xE905, but for the source, which the code mode shows.
    pStorage->SwitchToGroup(0);
    for (Win::CWnd* pWnd : {pBrowser, pCss})
    {
        EXPECT_EQ(pWnd->GetParent(), pFrameWindow);
        EXPECT_FALSE(pWnd->IsWindowVisible());
        EXPECT_EQ(pWnd->GetDlgCtrlID(), QM::PagePeek::kHiddenPaneId);
    }
    EXPECT_EQ(pCode->GetParent(), pFrameWindow);
    EXPECT_TRUE(pCode->IsWindowVisible());
    EXPECT_EQ(pCode->GetDlgCtrlID(), QM::PagePeek::kPaneFirstId);
    // Typing still reaches the document through the source view.
    DocTest::PutCaret(m_pDocument, 3, 0);
    DocTest::Type(DocTest::ViewOf(DocTest::Doc(m_pDocument)), "typed ");
    EXPECT_TRUE(m_pDocument->IsModified());
}

// A frame is made before its window has its final size (the main window maximised after, a
// document handed over by a second start): the first show shares out the frame as it is then.
TEST_F(SplittersHost, TheFirstShowSharesOutTheFrameAsItIsThenNotAsItWasWhenMade)
{
    QM::PagePeek::CFrameStorage* pStorage = OpenPage(L"grown.html", "<p>x</p>\n");
    ASSERT_NE(pStorage, nullptr);
    QM::PagePeek::CSplitterInspectorStorage* pHoriz = Layout(pStorage, 1);
    QM::PagePeek::CSplitterInspectorStorage* pVert = Layout(pStorage, 0);
    ASSERT_TRUE(pHoriz && pVert);
    Win::CWnd* pFrameWindow = WindowOf(pStorage->GetTextViewStorage())->GetParent();
    ASSERT_NE(pFrameWindow, nullptr);
    const Win::RECT rcMade = pFrameWindow->GetClientRect();
    QWidget* pTop = pFrameWindow->GetWidget()->window();
    const QSize oldSize = pTop->size();
    pTop->resize(oldSize.width() + 500, oldSize.height() + 300);
    DocTest::Pump(20);
    const Win::RECT rc = pFrameWindow->GetClientRect();
    const int w = rc.right - rc.left;
    const int h = rc.bottom - rc.top;
    ASSERT_GT(w, rcMade.right - rcMade.left + 200);
    ASSERT_GT(h, rcMade.bottom - rcMade.top + 100);

    pStorage->SwitchToGroup(2);
    DocTest::Pump(20);
    int nSize = 0;
    int nMin = 0;
    pHoriz->GetSplitter()->GetRowInfo(0, nSize, nMin);
    EXPECT_NEAR(nSize, h / 2, 4) << "the page's row";
    pHoriz->GetNestedStorage()->GetSplitter()->GetColumnInfo(0, nSize, nMin);
    EXPECT_NEAR(nSize, w / 2, 4) << "the source's column";
    // The other layout shares out the frame at its own first show; a size the user gave stays.
    pHoriz->GetSplitter()->SetRowInfo(0, 150, 50);
    pHoriz->GetSplitter()->RecalcLayout();
    Inspector(pStorage)->SwitchTo(L"Split vertical");
    DocTest::Pump(20);
    pVert->GetSplitter()->GetColumnInfo(0, nSize, nMin);
    EXPECT_NEAR(nSize, w / 2, 4) << "the page's column";
    pVert->GetNestedStorage()->GetSplitter()->GetRowInfo(0, nSize, nMin);
    EXPECT_NEAR(nSize, h / 2, 4) << "the source's row";
    Inspector(pStorage)->SwitchTo(L"Split horizontal");
    DocTest::Pump(20);
    pHoriz->GetSplitter()->GetRowInfo(0, nSize, nMin);
    EXPECT_EQ(nSize, 150);
    pStorage->SwitchToGroup(0);
    pTop->resize(oldSize);
    DocTest::Pump(20);
}

TEST_F(SplittersHost, FocusPaneBringsTheSourceCellForwardAndIgnoresAStorageWithNoCell)
{
    QM::PagePeek::CFrameStorage* pStorage = OpenPage(L"focus.html", "<p>x</p>\n");
    ASSERT_NE(pStorage, nullptr);
    pStorage->SwitchToGroup(2);
    QM::PagePeek::CSplitterInspectorStorage* pHoriz = Layout(pStorage, 1);
    ASSERT_NE(pHoriz, nullptr);
    Win::CSplitterWnd* pInner = pHoriz->GetNestedStorage()->GetSplitter();
    ASSERT_NE(pInner, nullptr);

    EXPECT_FALSE(pHoriz->FocusPane(pStorage->GetPreviewGroupStorage()));
    EXPECT_EQ(pInner->GetActivePane(), nullptr);
    EXPECT_EQ(pHoriz->GetSplitter()->GetActivePane(), nullptr);

    // The keyboard is in the CSS pane, then the source pane is brought forward.
    auto hasFocus = [](Win::CWnd* pWnd)
    {
        QWidget* pFocus = QApplication::focusWidget();
        return pWnd && pFocus && (pFocus == pWnd->GetWidget() || pWnd->GetWidget()->isAncestorOf(pFocus));
    };
    Win::CWnd* pCss = WindowOf(pStorage->GetCSSViewStorage());
    Win::CWnd* pCode = WindowOf(pStorage->GetTextViewStorage());
    // The host's window is the active one, as under the user's hands (an earlier test's window
    // may have taken the activation offscreen).
    QApplication::setActiveWindow(pCss->GetWidget()->window());
    pCss->SetFocus();
    ASSERT_TRUE(DocTest::PumpUntil([&] { return hasFocus(pCss); }));
    EXPECT_TRUE(pHoriz->FocusPane(pHoriz->GetCodeStorage()));
    int nRow = -1;
    int nColumn = -1;
    EXPECT_EQ(pInner->GetActivePane(&nRow, &nColumn), WindowOf(pStorage->GetTextViewStorage()));
    EXPECT_EQ(nRow, 0);
    EXPECT_EQ(nColumn, 0);
    EXPECT_TRUE(DocTest::PumpUntil([&] { return hasFocus(pCode); })) << "the source view has the keyboard";
    pStorage->SwitchToGroup(0);
}

} // namespace
