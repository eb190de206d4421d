// The owner-drawn tree control in a real (offscreen) window: column widths, expanding and
// selection by mouse and keys, the adapter's hooks, deletion and in-place editing.
#include "Lib/TreeCtrl/ScTreeCtrl.h"

#include <QGuiApplication>
#include <QImage>
#include <QPaintEvent>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using namespace Win;

namespace
{

struct SItem
{
    std::wstring sName;
    std::wstring sValue;
    friend bool operator<(const SItem& a, const SItem& b) { return a.sName < b.sName; }
};

using Tree = sigtree<SItem>;

struct SLog
{
    std::vector<std::wstring> aEvents;
    bool bTakeEdits = false;
    unsigned nSwallowKey = 0;
};
SLog* g_pLog = nullptr;

class CItemAdapter : public BaseAdapter<SItem>
{
public:
    std::vector<std::wstring> GetColumnTexts(const SItem& item) override { return {item.sName, item.sValue}; }
    SItem MakeItem(std::vector<std::wstring> aTexts) override
    {
        aTexts.resize(2);
        return SItem{aTexts[0], aTexts[1]};
    }
    void OnItemClick(const SItem& item, int nColumn) override
    {
        g_pLog->aEvents.push_back(L"click " + item.sName + L" " + std::to_wstring(nColumn));
    }
    void OnSelChanged(const SItem& item) override { g_pLog->aEvents.push_back(L"sel " + item.sName); }
    void OnDblClick(const SItem& item, int) override { g_pLog->aEvents.push_back(L"dbl " + item.sName); }
    bool OnEndEdit(iterator, std::wstring sText, int) override
    {
        g_pLog->aEvents.push_back(L"endedit " + sText);
        return g_pLog->bTakeEdits;
    }
    bool OnKey(iterator, unsigned nKey) override { return nKey == g_pLog->nSwallowKey; }
};

using Ctrl = CscTreeCtrl<SItem, CItemAdapter>;

class ScTreeCtrl : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_pLog = &m_log;
        ASSERT_TRUE(m_parent.Create(nullptr, 0, RECT{0, 0, 400, 300}, WS_POPUP | WS_VISIBLE));
        m_a = m_tree.AppendSorted(m_tree.end(), {L"a", L"1"});
        m_a1 = m_tree.AppendSorted(m_a, {L"a1", L"2"});
        m_a2 = m_tree.AppendSorted(m_a, {L"a2", L"3"});
        m_b = m_tree.AppendSorted(m_tree.end(), {L"b", L"4"});
    }
    void TearDown() override
    {
        m_pCtrl.reset();
        m_parent.DestroyWindow();
        g_pLog = nullptr;
    }
    Ctrl& Make(unsigned nFlags, std::vector<std::wstring> aCaptions = {L"Name", L"Value"})
    {
        m_pCtrl = std::make_unique<Ctrl>();
        EXPECT_TRUE(m_pCtrl->Create(&m_tree, aCaptions, nFlags, WS_CHILD | WS_VISIBLE, RECT{0, 0, 400, 300}, &m_parent));
        return *m_pCtrl;
    }
    static POINT Centre(const RECT& rc) { return POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2}; }
    void Click(Ctrl& ctrl, Tree::iterator it, int nColumn)
    {
        const POINT pt = Centre(ctrl.GetCellRect(it, nColumn));
        ctrl.OnLButtonDown(pt.x, pt.y);
    }
    static void PressInEditor(CTreeEdit* pEditor, UINT nVk)
    {
        MSG msg;
        msg.hwnd = pEditor->GetSafeHwnd();
        msg.message = WM_KEYDOWN;
        msg.wParam = nVk;
        pEditor->PreTranslateMessage(&msg);
    }

    SLog m_log;
    CWnd m_parent;
    Tree m_tree;
    Tree::iterator m_a, m_a1, m_a2, m_b;
    std::unique_ptr<Ctrl> m_pCtrl;
};

} // namespace

TEST_F(ScTreeCtrl, ColumnCountAndWidths)
{
    EXPECT_EQ(Make(0, {}).GetColumnCount(), 1);
    EXPECT_EQ(Make(0, std::vector<std::wstring>(20, L"c")).GetColumnCount(), 1);

    Ctrl& ctrl = Make(0, {L"a", L"b", L"c"});
    const int w = ctrl.GetWnd().GetClientRect().right;
    ASSERT_GT(w, 0);
    // Widths not given get an equal share; the last column takes what is left.
    EXPECT_EQ(ctrl.Column(0).nWidth, w / 3);
    EXPECT_EQ(ctrl.Column(2).nWidth, w - 2 * (w / 3));
    // Given widths are scaled to the client width.
    ctrl.Column(0).nWidth = 50;
    ctrl.Column(1).nWidth = 100;
    ctrl.Column(2).nWidth = 50;
    ctrl.ComputeColumnWidths();
    EXPECT_EQ(ctrl.Column(0).nWidth, w / 4);
    EXPECT_EQ(ctrl.Column(1).nWidth, w / 2);
    EXPECT_EQ(ctrl.Column(2).nWidth, w - w / 4 - w / 2);
}

TEST_F(ScTreeCtrl, ExpandBoxTogglesWithoutSelectingAndCollapsingMovesTheSelectionUp)
{
    Ctrl& ctrl = Make(TCF_GREYBOXES);
    EXPECT_FALSE(ctrl.IsExpanded(m_a)); // new nodes start collapsed
    EXPECT_FALSE(ctrl.IsVisible(m_a1));
    const RECT rcBox = ctrl.GetExpandBox(m_a);
    ASSERT_LT(rcBox.left, rcBox.right);
    ctrl.SelectNode(m_b);
    ctrl.OnLButtonDown(Centre(rcBox).x, Centre(rcBox).y);
    EXPECT_TRUE(ctrl.IsExpanded(m_a));
    EXPECT_TRUE(ctrl.IsVisible(m_a1));
    EXPECT_EQ(ctrl.GetSelected(), m_b);
    EXPECT_TRUE(m_log.aEvents.empty());

    // A leaf has no box: a click there selects it.
    const RECT rcLeaf = ctrl.GetCellRect(m_a1, 0);
    EXPECT_EQ(ctrl.GetExpandBox(m_a1).right, 0);
    ctrl.OnLButtonDown(rcLeaf.left + 1 * 20 + 5, Centre(rcLeaf).y);
    EXPECT_EQ(ctrl.GetSelected(), m_a1);
    EXPECT_EQ(m_log.aEvents, std::vector<std::wstring>{L"click a1 0"});

    ctrl.Expand(m_a, 1);
    EXPECT_EQ(ctrl.GetSelected(), m_a);
    ctrl.GetWnd().UpdateWindow(); // paints without trouble
}

TEST_F(ScTreeCtrl, KeysMoveExpandAndReachTheAdapterFirst)
{
    Ctrl& ctrl = Make(0);
    ctrl.OnKeyDown(VK_DOWN); // nothing selected: keys do nothing
    EXPECT_TRUE(m_log.aEvents.empty());
    ctrl.SelectNode(m_a);
    ctrl.OnKeyDown(VK_RIGHT);
    EXPECT_TRUE(ctrl.IsExpanded(m_a));
    ctrl.OnKeyDown(VK_DOWN);
    ctrl.OnKeyDown(VK_END);
    ctrl.OnKeyDown(VK_HOME);
    EXPECT_EQ(m_log.aEvents, (std::vector<std::wstring>{L"sel a1", L"sel b", L"sel a"}));
    ctrl.OnKeyDown(VK_SPACE);
    EXPECT_FALSE(ctrl.IsExpanded(m_a));
    ctrl.OnKeyDown(VK_SPACE);
    EXPECT_TRUE(ctrl.IsExpanded(m_a));
    ctrl.OnKeyDown(VK_LEFT);
    EXPECT_FALSE(ctrl.IsExpanded(m_a));

    m_log.nSwallowKey = VK_RIGHT;
    ctrl.OnKeyDown(VK_RIGHT);
    EXPECT_FALSE(ctrl.IsExpanded(m_a));
}

TEST_F(ScTreeCtrl, DeleteRemovesOnlyTopLevelNodesOfAnEditableTree)
{
    Ctrl& ctrl = Make(TCF_EDITABLE);
    ctrl.SelectNode(m_a1);
    ctrl.OnKeyDown(VK_DELETE);
    EXPECT_EQ(Tree::number_of_children(m_a), 2u);

    ctrl.SelectNode(m_a);
    ctrl.OnKeyDown(VK_DELETE);
    EXPECT_EQ(m_tree.begin(), m_b);
    EXPECT_EQ(ctrl.GetSelected(), m_b);
    EXPECT_FALSE(ctrl.HasState(m_a1.node) || ctrl.HasState(m_a.node));

    Ctrl& plain = Make(0);
    plain.SelectNode(m_b);
    plain.OnKeyDown(VK_DELETE);
    EXPECT_EQ(m_tree.begin(), m_b);
}

TEST_F(ScTreeCtrl, InPlaceEditReplacesTheValueUnlessTheAdapterTakesIt)
{
    Ctrl& ctrl = Make(TCF_EDITABLE);
    int nChanged = 0;
    m_tree.sigChanged.connect([&](Tree::iterator) { ++nChanged; });
    Click(ctrl, m_b, 1); // selects
    EXPECT_EQ(ctrl.GetEditor(), nullptr);
    Click(ctrl, m_b, 1); // a second click edits the cell
    CTreeEdit* pEditor = ctrl.GetEditor();
    ASSERT_NE(pEditor, nullptr);
    EXPECT_EQ(pEditor->GetWindowText(), L"4");
    pEditor->SetWindowText(L"40");
    PressInEditor(pEditor, VK_RETURN);
    EXPECT_EQ(m_b->sValue, L"40");
    EXPECT_EQ(m_b->sName, L"b");
    EXPECT_EQ(nChanged, 1);

    // Escape drops the edit.
    ctrl.StartEdit(m_b, 1);
    ctrl.GetEditor()->SetWindowText(L"dropped");
    PressInEditor(ctrl.GetEditor(), VK_ESCAPE);
    EXPECT_EQ(m_b->sValue, L"40");

    // An adapter that takes the text leaves the tree alone.
    m_log.bTakeEdits = true;
    ctrl.StartEdit(m_b, 1);
    ctrl.GetEditor()->SetWindowText(L"taken");
    PressInEditor(ctrl.GetEditor(), VK_RETURN);
    EXPECT_EQ(m_b->sValue, L"40");
    EXPECT_EQ(nChanged, 1);
    EXPECT_EQ(m_log.aEvents.back(), L"endedit taken");
}

TEST_F(ScTreeCtrl, TheExtraRowOfAnEditableTreeMakesANewTopLevelNode)
{
    Ctrl& ctrl = Make(TCF_EDITABLE);
    const RECT rcLast = ctrl.GetCellRect(m_b, 0);
    ctrl.OnLButtonDown(30, rcLast.bottom + ctrl.GetRowHeight() / 2);
    ASSERT_NE(ctrl.GetEditor(), nullptr);
    EXPECT_TRUE(ctrl.IsEditingNewRow());
    ctrl.GetEditor()->SetWindowText(L"ab");
    PressInEditor(ctrl.GetEditor(), VK_RETURN);
    auto it = Tree::next_sibling(m_a);
    ASSERT_NE(it.node, nullptr);
    EXPECT_EQ(it->sName, L"ab"); // sorted between "a" and "b"
    EXPECT_FALSE(ctrl.IsExpanded(it));
    EXPECT_TRUE(ctrl.IsVisible(it));
}

// The notice before a row opens or closes: the owner may still give the node its children then,
// and the row shows them open.
TEST_F(ScTreeCtrl, ExpandingIsAnnouncedBeforeTheStateChanges)
{
    Ctrl& ctrl = Make(TCF_GREYBOXES);
    std::vector<std::wstring> aNotices;
    ctrl.m_sigExpanding.connect([&](Tree::iterator it, int nColumn, int nMode) {
        aNotices.push_back(it->sName + L" " + std::to_wstring(nColumn) + L" " + std::to_wstring(nMode) +
                           (ctrl.IsExpanded(it) ? L" open" : L" closed"));
        if (it == m_b && Tree::number_of_children(m_b) == 0)
            m_tree.AppendSorted(m_b, {L"b1", L"5"});
    });
    const RECT rcBox = ctrl.GetExpandBox(m_a);
    ctrl.OnLButtonDown(Centre(rcBox).x, Centre(rcBox).y);
    ctrl.Expand(m_a, 1);
    ctrl.Expand(m_b, 2);
    EXPECT_EQ(aNotices, (std::vector<std::wstring>{L"a 0 0 closed", L"a 0 1 open", L"b 0 2 closed"}));
    ASSERT_EQ(Tree::number_of_children(m_b), 1u);
    EXPECT_TRUE(ctrl.IsExpanded(m_b));
    EXPECT_TRUE(ctrl.IsVisible(Tree::first_child(m_b)));
}

TEST_F(ScTreeCtrl, ExpandedNodesIncludeHiddenOnesAndNoLeaves)
{
    Ctrl& ctrl = Make(0);
    Tree::iterator a11 = m_tree.AppendSorted(m_a1, {L"a11", L"6"});
    ctrl.Expand(m_a1, 2);
    ctrl.Expand(m_b, 2); // a leaf: it cannot show open
    EXPECT_FALSE(ctrl.IsVisible(a11));
    EXPECT_EQ(ctrl.GetExpandedNodes(), std::vector<Tree::iterator>{m_a1});
    ctrl.Expand(m_a, 2);
    EXPECT_EQ(ctrl.GetExpandedNodes(), (std::vector<Tree::iterator>{m_a, m_a1}));
    m_tree.Erase(m_a);
    EXPECT_TRUE(ctrl.GetExpandedNodes().empty());
}

// With redrawing off, thousands of changes cost one layout and one paint when it comes back on;
// a redraw or an end of the hold with nothing changed paints nothing. Paints come through the
// event loop.
TEST_F(ScTreeCtrl, RedrawOffDefersPaintingToTheEnd)
{
    Ctrl& ctrl = Make(0);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_parent.GetWidget()));
    QCoreApplication::processEvents();
    int nPaints = 0;
    ctrl.GetWnd().sigPaint.connect([&](CDC*, RECT) { ++nPaints; });
    ctrl.Redraw();
    QCoreApplication::processEvents();
    ASSERT_EQ(nPaints, 0) << "nothing changed since the last paint";
    ctrl.Expand(m_a, 2);
    EXPECT_EQ(nPaints, 0) << "painted by the event loop, not at once";
    QCoreApplication::processEvents();
    ASSERT_EQ(nPaints, 1);
    nPaints = 0;
    ctrl.SetRedraw(false);
    ctrl.SetRedraw(false);
    for (int i = 0; i < 1000; ++i)
        ctrl.SetNodeColor(m_tree.AppendSorted(m_a, {L"n" + std::to_wstring(i), L"x"}), RGB(255, 0, 0));
    QCoreApplication::processEvents();
    EXPECT_EQ(nPaints, 0);
    ctrl.SetRedraw(true);
    EXPECT_FALSE(ctrl.IsRedrawOn()) << "switched off twice, on once";
    QCoreApplication::processEvents();
    EXPECT_EQ(nPaints, 0);
    ctrl.SetRedraw(true);
    EXPECT_TRUE(ctrl.IsRedrawOn());
    QCoreApplication::processEvents();
    EXPECT_EQ(nPaints, 1);
    ctrl.SetRedraw(true); // once more changes nothing
    ctrl.SetRedraw(false);
    ctrl.SetRedraw(true); // a hold in which nothing changed
    QCoreApplication::processEvents();
    EXPECT_EQ(nPaints, 1);
}

// A change paints again only the rows that show otherwise: a node that gains a child below the
// last row seen, or changes below a closed node, paints nothing; one renamed row paints that row.
TEST_F(ScTreeCtrl, AChangePaintsOnlyTheRowsThatShowOtherwise)
{
    Ctrl& ctrl = Make(TCF_NOHEADER);
    ctrl.Expand(m_a, 2);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_parent.GetWidget()));
    QCoreApplication::processEvents();
    std::vector<QRect> aPainted;
    struct CFilter : QObject
    {
        std::vector<QRect>& a;
        explicit CFilter(std::vector<QRect>& r) : a(r) {}
        bool eventFilter(QObject*, QEvent* pEvent) override
        {
            if (pEvent->type() == QEvent::Paint)
                a.push_back(static_cast<QPaintEvent*>(pEvent)->region().boundingRect());
            return false;
        }
    } filter(aPainted);
    ctrl.GetWnd().GetWidget()->installEventFilter(&filter);
    // One paint, of about the row of the given item.
    auto ExpectOnlyRowPainted = [&](auto item)
    {
        const RECT rc = ctrl.GetCellRect(item, 0);
        ASSERT_EQ(aPainted.size(), 1u);
        EXPECT_LE(aPainted[0].top(), rc.top);
        EXPECT_GE(aPainted[0].bottom(), rc.bottom - 1);
        EXPECT_LT(aPainted[0].height(), 3 * ctrl.GetRowHeight());
    };
    m_tree.AppendSorted(m_b, {L"b1", L"5"});
    QCoreApplication::processEvents();
    // "b" gained an expand box: its row only.
    ExpectOnlyRowPainted(m_b);
    aPainted.clear();
    // Below the closed "b", and a value replaced by the one it shows already.
    m_tree.AppendSorted(m_b, {L"b2", L"6"});
    m_tree.Replace(m_a1, {L"a1", L"2"});
    ctrl.Redraw();
    QCoreApplication::processEvents();
    EXPECT_TRUE(aPainted.empty());
    m_tree.Replace(m_a2, {L"a2", L"new"});
    QCoreApplication::processEvents();
    ExpectOnlyRowPainted(m_a2);
    ctrl.GetWnd().GetWidget()->removeEventFilter(&filter);
}

// A seeded random sequence of insertions, removals, renames, colours, openings, selections and
// scrolls, some inside a redraw hold: after each step the window shows on screen what a whole
// fresh paint of the control shows, though only the rows that changed were painted again.
TEST_F(ScTreeCtrl, RandomChangesLeaveTheScreenAsAFreshPaintShowsIt)
{
    Ctrl& ctrl = Make(TCF_ICONS | TCF_NOHEADER);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_parent.GetWidget()));
    QWidget* pWidget = ctrl.GetWnd().GetWidget();
    QWidget* pWindow = pWidget->window();
    const auto Shown = [&]
    {
        // A paint may ask for another (a scroll bar that came or went).
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        // The rows' area: the scroll bar paints itself.
        const RECT rc = ctrl.GetWnd().GetClientRect();
        const QPoint at = pWidget->mapTo(pWindow, QPoint(0, 0));
        return QGuiApplication::primaryScreen()
            ->grabWindow(pWindow->winId(), at.x(), at.y(), rc.right, rc.bottom)
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    };
    const auto Fresh = [&]
    {
        const RECT rc = ctrl.GetWnd().GetClientRect();
        return pWidget->grab(QRect(0, 0, rc.right, rc.bottom))
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    };
    ASSERT_EQ(Shown(), Fresh()) << "the screen can be read back";
    std::mt19937 random(20261221);
    std::vector<Tree::iterator> aNodes{m_a, m_a1, m_a2, m_b};
    int nMade = 0;
    for (int nStep = 0; nStep < 300; ++nStep)
    {
        SCOPED_TRACE(nStep);
        const bool bHold = random() % 4 == 0;
        if (bHold)
            ctrl.SetRedraw(false);
        for (int nChange = bHold ? 1 + int(random() % 5) : 1; nChange-- > 0;)
        {
            Tree::iterator it = aNodes.empty() ? Tree::iterator() : aNodes[random() % aNodes.size()];
            switch (aNodes.empty() ? 0 : random() % 8)
            {
            case 0:
            case 1:
            {
                // A child of a node, or a node of the top level.
                const Tree::iterator parent = random() % 3 == 0 ? m_tree.end() : it;
                aNodes.push_back(m_tree.AppendSorted(
                    parent, {L"n" + std::to_wstring(random() % 100), std::to_wstring(++nMade)}));
                break;
            }
            case 2:
            {
                std::erase_if(aNodes,
                              [&](Tree::iterator n)
                              {
                                  for (Tree::iterator p = n; p.node; p = Tree::parent(p))
                                      if (p == it)
                                          return true;
                                  return false;
                              });
                m_tree.Erase(it);
                break;
            }
            case 3:
                m_tree.Replace(it, {it->sName + L"x", it->sValue});
                break;
            case 4:
                ctrl.SetNodeColor(it, random() % 2 ? RGB(255, 0, 0) : RGB(0, 0, 0));
                break;
            case 5:
                ctrl.Expand(it, 0);
                break;
            case 6:
                ctrl.SelectNode(it);
                break;
            default:
                ctrl.GetWnd().SetScrollPos(SB_VERT, int(random() % 4));
                ctrl.OnScrolled(0);
                break;
            }
        }
        if (bHold)
            ctrl.SetRedraw(true);
        const QImage shown = Shown();
        const QImage fresh = Fresh();
        ASSERT_EQ(shown.size(), fresh.size());
        int nFirstRow = -1;
        for (int y = 0; y < shown.height() && nFirstRow < 0; ++y)
            for (int x = 0; x < shown.width(); ++x)
                if (shown.pixel(x, y) != fresh.pixel(x, y))
                {
                    nFirstRow = y;
                    break;
                }
        ASSERT_EQ(nFirstRow, -1) << "the first line of pixels that differs";
    }
}
