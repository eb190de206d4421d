// The "Locals" window in a real offscreen window: a new stop merged into the shown tree (rows,
// open states and colours), the context menu and its "Copy", the right click, and stops read
// by the real stop-report reader.
#include "Stepper/Components/Locals/LocalsTreeCtrl.h"
#include "Stepper/Components/VarsParser/VariablesSaxParser.h"
#include "Stepper/Components/VarKit/tests/VarFixtures.h"
#include "Stepper/Components/VarsParser/tests/ReportBuilder.h"

#include "Interface/SDK/ICommand.h"
#include "Interface/SDK/IMenu.h"
#include "Win/CodePage.h"
#include "Win/Gui/Clipboard.h"
#include "Win/Gui/CmdUI.h"
#include "Win/Gui/Image.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QImage>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace QM::Stepper;
using VarIt = tree<CPhpVariable>::iterator;

namespace
{

// The host's context menus, as far as the window uses them: the commands added and where the
// menu was shown.
class CRecordingItem : public QM::SDK::IMenuItem
{
public:
    void Release() override {}
    void AddCommand(QM::SDK::ICommand* pCmd, int nPosition, int) override
    {
        aPositions.push_back(nPosition);
        aCommands.emplace_back(pCmd);
    }
    boost::shared_ptr<QM::SDK::IMenuItem> AddSubMenu(QM::SDK::ICommand*, int) override { return nullptr; }
    void AddSeparator(int) override {}
    void RemoveItem(const std::wstring&) override {}
    void RemoveAll() override {}
    int GetItemCount() override { return int(aCommands.size()); }

    struct SRelease
    {
        void operator()(QM::SDK::ICommand* p) const { p->Release(); }
    };
    std::vector<std::unique_ptr<QM::SDK::ICommand, SRelease>> aCommands;
    std::vector<int> aPositions;
};

class CRecordingMenu : public QM::SDK::IContextMenu
{
public:
    void Release() override {}
    boost::shared_ptr<QM::SDK::IMenuItem> GetItem(std::list<std::wstring> path) override
    {
        EXPECT_TRUE(path.empty());
        return pRoot;
    }
    void Rebuild() override {}
    void Show(int x, int y, int nDefault, Win::COLORREF crMask) override
    {
        aShown.push_back(Win::POINT{x, y});
        EXPECT_EQ(nDefault, -1);
        EXPECT_EQ(crMask, static_cast<Win::COLORREF>(-1));
    }
    Win::HMENU BuildWithDefault(int) override { return nullptr; }

    boost::shared_ptr<CRecordingItem> pRoot = boost::shared_ptr<CRecordingItem>(new CRecordingItem);
    std::vector<Win::POINT> aShown;
};

class CRecordingMenuManager : public QM::SDK::IContextMenuManager
{
public:
    QM::SDK::IContextMenu* CreateContextMenu(int nTemporary) override
    {
        aKinds.push_back(nTemporary);
        return &menu;
    }
    void ReleaseContextMenu(QM::SDK::IContextMenu*) override {}

    CRecordingMenu menu;
    std::vector<int> aKinds;
};

using StepperTest::Var;

// A stop's frame as a small text: "name=value" per record, children in braces, e.g.
// "a=1 arr=array(2){[0]=x [1]=y}". Records go in as written (the windows sort them).
class CFrame
{
public:
    explicit CFrame(const std::wstring& sText)
    {
        std::size_t i = 0;
        Parse(sText, i, VarIt());
    }
    const CVariableTree& Tree() const { return m_tree; }

private:
    void Parse(const std::wstring& s, std::size_t& i, VarIt parent)
    {
        while (i < s.size())
        {
            while (i < s.size() && s[i] == L' ')
                ++i;
            if (i >= s.size() || s[i] == L'}')
            {
                ++i;
                return;
            }
            std::size_t e = i;
            while (e < s.size() && s[e] != L' ' && s[e] != L'{' && s[e] != L'}')
                ++e;
            const std::wstring sItem = s.substr(i, e - i);
            const std::size_t eq = sItem.find(L'=');
            const std::wstring sName = sItem.substr(0, eq);
            const std::wstring sValue = eq == std::wstring::npos ? L"1" : sItem.substr(eq + 1);
            i = e;
            const bool bChildren = i < s.size() && s[i] == L'{';
            const VarIt it = m_tree.insert(parent, VarIt(), Var(sName, sValue, bChildren ? L"ARRAY" : L"LONG"));
            if (bChildren)
            {
                ++i;
                Parse(s, i, it);
            }
        }
    }
    CVariableTree m_tree;
};

class LocalsWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_frame.Create(nullptr, 0, Win::RECT{0, 0, 600, 400}, Win::WS_POPUP | Win::WS_VISIBLE));
        ASSERT_TRUE(m_locals.Create(&m_frame));
        m_locals.Move(0, 0, 600, 400);
    }
    void TearDown() override
    {
        m_locals.Release();
        m_frame.DestroyWindow();
    }

    CVariableTreeCtrl& Ctrl() { return m_locals.GetTreeCtrl(); }
    CVariableSigTree& Shown() { return m_locals.GetShownVariables(); }
    // A shown row by its path of names ("arr/[1]"); the end iterator when there is none.
    VarIt Row(const std::wstring& sPath)
    {
        VarIt parent;
        std::size_t i = 0;
        while (true)
        {
            const std::size_t e = sPath.find(L'/', i);
            const std::wstring sName = sPath.substr(i, e == std::wstring::npos ? std::wstring::npos : e - i);
            VarIt it = Shown().first_of(parent);
            while (it.node && it->m_sName != sName)
                it = tree<CPhpVariable>::next_sibling(it);
            if (!it.node || e == std::wstring::npos)
                return it;
            parent = it;
            i = e + 1;
        }
    }
    // The shown tree in the frame text form, in row order.
    std::wstring ShownText(VarIt parent = VarIt())
    {
        std::wstring s;
        for (VarIt it = Shown().first_of(parent); it.node; it = tree<CPhpVariable>::next_sibling(it))
        {
            if (!s.empty())
                s += L" ";
            s += it->m_sName + L"=" + it->m_sValue;
            if (tree<CPhpVariable>::first_child(it).node)
                s += L"{" + ShownText(it) + L"}";
        }
        return s;
    }
    void Show(const std::wstring& sFrame)
    {
        const CFrame frame(sFrame);
        m_locals.ShowVariables(&frame.Tree());
    }
    Win::POINT ScreenPointOf(VarIt row)
    {
        const Win::RECT rc = Ctrl().GetCellRect(row, 1);
        Win::POINT pt{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
        Ctrl().GetWnd().ClientToScreen(&pt);
        return pt;
    }
    void RightClick(Win::POINT ptScreen)
    {
        Ctrl().GetWnd().SendMessage(Win::WM_CONTEXTMENU, reinterpret_cast<Win::WPARAM>(Ctrl().GetWnd().GetSafeHwnd()),
                                    Win::MAKELPARAM(ptScreen.x, ptScreen.y));
    }

    // Pixels of the row's value cell drawn in pure red, as the window paints it now.
    int RedPixels(VarIt row)
    {
        const QImage image = Ctrl().GetWnd().GetWidget()->grab().toImage();
        const Win::RECT rc = Ctrl().GetCellRect(row, 1);
        int n = 0;
        for (int y = std::max(0, int(rc.top)); y < std::min(image.height(), int(rc.bottom)); ++y)
            for (int x = std::max(0, int(rc.left)); x < std::min(image.width(), int(rc.right)); ++x)
            {
                const QColor c = image.pixelColor(x, y);
                n += c.red() > 200 && c.green() < 80 && c.blue() < 80 ? 1 : 0;
            }
        return n;
    }

    Win::CWnd m_frame;
    CVariablesSaxParser m_reader;
    CLocalsTreeCtrl m_locals{&m_reader};
};

} // namespace

TEST_F(LocalsWindow, CreatedAsTheBarWantsIt)
{
    EXPECT_EQ(m_locals.m_nValid, CLocalsTreeCtrl::kValid);
    EXPECT_EQ(m_locals.GetWindowText(), L"Locals");
    ASSERT_EQ(Ctrl().GetColumnCount(), 3);
    EXPECT_EQ(Ctrl().Column(0).sCaption, L"Name");
    EXPECT_EQ(Ctrl().Column(1).sCaption, L"Value");
    EXPECT_EQ(Ctrl().Column(2).sCaption, L"Type");
    EXPECT_EQ(Ctrl().GetFlags(), 0x610u);
    const Win::RECT rc = Ctrl().GetWnd().GetWindowRect();
    const Win::RECT outer = m_locals.GetWindowRect();
    EXPECT_EQ(rc.right - rc.left, outer.right - outer.left);
    EXPECT_EQ(rc.bottom - rc.top, outer.bottom - outer.top);
    m_locals.Move(10, 20, 310, 220);
    const Win::RECT moved = Ctrl().GetWnd().GetClientRect();
    EXPECT_EQ(moved.right - moved.left, 300);
    EXPECT_EQ(moved.bottom - moved.top, 200);
    EXPECT_TRUE(Shown().empty());
}

TEST_F(LocalsWindow, TheSameStopTwiceKeepsRowsAndStatesAndTurnsThemBlack)
{
    Show(L"b=2 a=1 arr=array(3){[2]=z [10]=t [1]=y} obj=Foo{p=1 q{r=1}}");
    EXPECT_EQ(ShownText(), L"a=1 arr=array(3){[1]=y [2]=z [10]=t} b=2 obj=Foo{p=1 q=1{r=1}}");
    const VarIt arr = Row(L"arr");
    const VarIt q = Row(L"obj/q");
    Ctrl().Expand(arr, 2);
    Ctrl().Expand(q, 2);
    Show(L"b=2 a=1 arr=array(3){[2]=CHANGED [10]=t [1]=y} obj=Foo{p=1 q{r=1}}");
    EXPECT_EQ(Ctrl().GetNodeColor(Row(L"arr/[2]")), CLocalsTreeCtrl::kChanged);
    std::map<void*, std::wstring> before;
    for (VarIt it = Shown().begin(); it.node; ++it)
        before[it.node] = it->m_sName;
    Show(L"b=2 a=1 arr=array(3){[2]=CHANGED [10]=t [1]=y} obj=Foo{p=1 q{r=1}}");
    std::map<void*, std::wstring> after;
    for (VarIt it = Shown().begin(); it.node; ++it)
    {
        after[it.node] = it->m_sName;
        EXPECT_EQ(Ctrl().GetNodeColor(it), CLocalsTreeCtrl::kUnchanged) << it->m_sName;
    }
    EXPECT_EQ(after, before) << "every row stays the same row";
    EXPECT_TRUE(Ctrl().IsExpanded(arr));
    EXPECT_TRUE(Ctrl().IsExpanded(q));
    EXPECT_FALSE(Ctrl().IsExpanded(Row(L"obj")));
    EXPECT_TRUE(Ctrl().IsVisible(Row(L"arr/[10]")));
}

TEST_F(LocalsWindow, AChangedMemberIsRedForOneStop)
{
    Show(L"arr=array(2){[0]=a [1]=b} n=1");
    Ctrl().Expand(Row(L"arr"), 2);
    Show(L"arr=array(2){[0]=a [1]=B} n=2");
    EXPECT_EQ(ShownText(), L"arr=array(2){[0]=a [1]=B} n=2");
    EXPECT_EQ(Ctrl().GetNodeColor(Row(L"arr/[1]")), CLocalsTreeCtrl::kChanged);
    EXPECT_EQ(Ctrl().GetNodeColor(Row(L"arr/[0]")), CLocalsTreeCtrl::kUnchanged);
    EXPECT_EQ(Ctrl().GetNodeColor(Row(L"n")), CLocalsTreeCtrl::kChanged);
    EXPECT_GT(RedPixels(Row(L"arr/[1]")), 0) << "drawn red";
    EXPECT_EQ(RedPixels(Row(L"arr/[0]")), 0);
    EXPECT_EQ(RedPixels(Row(L"n")), 0) << "top-level rows keep the control's text colour";
    Show(L"arr=array(2){[0]=a [1]=B} n=2");
    EXPECT_EQ(RedPixels(Row(L"arr/[1]")), 0);
    EXPECT_EQ(Ctrl().GetNodeColor(Row(L"arr/[1]")), CLocalsTreeCtrl::kUnchanged);
    EXPECT_EQ(Ctrl().GetNodeColor(Row(L"n")), CLocalsTreeCtrl::kUnchanged);
    EXPECT_TRUE(Ctrl().IsExpanded(Row(L"arr")));
}

TEST_F(LocalsWindow, VariablesThatGoAndCome)
{
    Show(L"a=1 gone=array(1){[0]{deep=1}} z=1");
    Ctrl().Expand(Row(L"gone"), 2);
    Ctrl().SelectNode(Row(L"gone/[0]/deep"));
    Show(L"a=1 m=array(2){[1]=x [0]=y{k=1}} z=1");
    EXPECT_EQ(ShownText(), L"a=1 m=array(2){[0]=y{k=1} [1]=x} z=1");
    EXPECT_FALSE(Ctrl().GetSelected().node) << "the selection went with its row";
    EXPECT_FALSE(Ctrl().IsExpanded(Row(L"m")));
    EXPECT_FALSE(Ctrl().IsVisible(Row(L"m/[0]")));
    EXPECT_TRUE(Ctrl().IsVisible(Row(L"m")));
    Ctrl().Expand(Row(L"m"), 2);
    EXPECT_TRUE(Ctrl().IsVisible(Row(L"m/[1]")));
    EXPECT_FALSE(Ctrl().IsVisible(Row(L"m/[0]/k")));
}

TEST_F(LocalsWindow, NoneAndClearEmptyTheWindow)
{
    Show(L"a=1 b=array(1){[0]=1}");
    Ctrl().SelectNode(Row(L"b/[0]"));
    m_locals.ShowVariables(nullptr);
    EXPECT_TRUE(Shown().empty());
    EXPECT_FALSE(Ctrl().GetSelected().node);
    EXPECT_TRUE(Ctrl().GetVisibleRows().empty());
    Show(L"a=1");
    EXPECT_EQ(ShownText(), L"a=1");
    m_locals.ClearVariables();
    EXPECT_TRUE(Shown().empty());
    EXPECT_TRUE(Ctrl().GetVisibleRows().empty());
}

TEST_F(LocalsWindow, NamesEqualInTheOrderDoNotHangTheMerge)
{
    struct SCase
    {
        const wchar_t* sFirst;
        const wchar_t* sSecond;
        const wchar_t* sExpected;
    };
    const SCase aCases[] = {
        {L"a01{x=1}", L"a1{y=2}", L"a1=1{y=2}"},
        {L"a1 a01", L"a01", L"a01=1"},
        {L"v{[007]=1 [7]=2}", L"v{[7]=3}", L"v=1{[7]=3}"},
        // Equal in the order: they keep the order the stop lists them in.
        {L"x a01 b", L"a1 a001 b", L"a1=1 a001=1 b=1"},
    };
    for (const SCase& c : aCases)
    {
        m_locals.ClearVariables();
        Show(c.sFirst);
        Show(c.sSecond);
        EXPECT_EQ(ShownText(), c.sExpected) << c.sFirst << L" then " << c.sSecond;
    }
}

TEST_F(LocalsWindow, ContextMenuCopyAndRightClicks)
{
    CRecordingMenuManager manager;
    m_locals.CreateContextMenu(&manager);
    EXPECT_EQ(manager.aKinds, std::vector<int>{0});
    ASSERT_EQ(manager.menu.pRoot->aCommands.size(), 1u);
    EXPECT_EQ(manager.menu.pRoot->aPositions, std::vector<int>{-1});
    QM::SDK::ICommand& copy = *manager.menu.pRoot->aCommands[0];
    EXPECT_EQ(copy.GetCaption(), L"Copy");
    EXPECT_EQ(copy.GetCommandName(), L"CCopyCmd");
    // The module's copy picture, its white background transparent.
    ASSERT_NE(copy.GetImageResourceId(), nullptr);
    const QImage picture = Win::GetIconImage(copy.GetImageResourceId());
    ASSERT_EQ(picture.size(), QSize(16, 16));
    EXPECT_EQ(qAlpha(picture.pixel(15, 0)), 0);
    EXPECT_EQ(qAlpha(picture.pixel(1, 1)), 255);

    Show(L"arr=array(2){[0]=a [1]=b} s=text");
    Win::CCmdUI before;
    copy.UpdateUI(&before);
    EXPECT_FALSE(before.m_bEnabled) << "no row was ever selected";

    // On empty space below the rows: the menu at the cursor, no selection made.
    const Win::RECT rcClient = Ctrl().GetWnd().GetClientRect();
    Win::POINT below{rcClient.right / 2, rcClient.bottom - 5};
    Ctrl().GetWnd().ClientToScreen(&below);
    RightClick(below);
    ASSERT_EQ(manager.menu.aShown.size(), 1u);
    const Win::POINT cursor = Win::GetCursorPos();
    EXPECT_EQ(manager.menu.aShown[0].x, cursor.x);
    EXPECT_EQ(manager.menu.aShown[0].y, cursor.y);
    EXPECT_FALSE(Ctrl().GetSelected().node);

    // On a row: that row is selected and the menu opens at the click.
    const Win::POINT onArr = ScreenPointOf(Row(L"arr"));
    RightClick(onArr);
    ASSERT_EQ(manager.menu.aShown.size(), 2u);
    EXPECT_EQ(manager.menu.aShown[1].x, onArr.x);
    EXPECT_EQ(manager.menu.aShown[1].y, onArr.y);
    EXPECT_EQ(Ctrl().GetSelected(), Row(L"arr"));
    Win::CCmdUI enabled;
    copy.UpdateUI(&enabled);
    EXPECT_TRUE(enabled.m_bEnabled);
    ASSERT_TRUE(Win::SetClipboardText(L"before"));
    copy.Execute(0);
    EXPECT_EQ(Win::GetClipboardText().value_or(L""), L"array(2)") << "the array's own value, not its members";

    // Empty space again keeps the selection.
    RightClick(below);
    EXPECT_EQ(Ctrl().GetSelected(), Row(L"arr"));

    // The toolkit's own context-menu event on the tree reaches the window as the program's does.
    const Win::POINT onS = ScreenPointOf(Row(L"s"));
    Win::POINT local = onS;
    Ctrl().GetWnd().ScreenToClient(&local);
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(local.x, local.y), QPoint(onS.x, onS.y));
    QApplication::sendEvent(Ctrl().GetWnd().GetWidget(), &event);
    ASSERT_EQ(manager.menu.aShown.size(), 4u);
    EXPECT_EQ(manager.menu.aShown[3].x, onS.x);
    EXPECT_EQ(Ctrl().GetSelected(), Row(L"s"));
    copy.Execute(0);
    EXPECT_EQ(Win::GetClipboardText().value_or(L""), L"text");
}

TEST_F(LocalsWindow, FocusGoesToTheTree)
{
    QWidget* pTop = m_frame.GetWidget();
    pTop->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(pTop));
    m_locals.SetFocus();
    EXPECT_TRUE(QTest::qWaitFor([&] { return Win::CWnd::GetFocus() == &Ctrl().GetWnd(); }, 5000));
}

// Stops read by the real reader: sorted rows, a reference row that shows its placeholder until it
// is opened, then the members of the array it names, and after the next stop its changed member
// red.
TEST_F(LocalsWindow, StopsFromTheReader)
{
    using StepperTest::SVar;
    auto report = [](const std::string& sValue) {
        return StepperTest::ReportText(
            "/srv/a.php", 5,
            {StepperTest::SFrameText(
                "MAIN", "/srv/a.php", 5, true,
                {SVar("list", "ARRAY", "array(3)", "1",
                      {SVar("[0]", "LONG", "10", "2"), SVar("[1]", "LONG", sValue, "3"), SVar("[10]", "LONG", "12", "4")}),
                 SVar("alias", "SERIATED", "", "1"), SVar("$B", "STRING", "x", "5")})});
    };
    SStopReport first;
    m_reader.ParseStopReport(Win::FromUtf8(report("11")), first);
    m_reader.ParseFrameVariables(0, first);
    m_reader.SetCurrentVariables(first.m_aFrames[0].m_variables);
    m_locals.ShowVariables(&first.m_aFrames[0].m_variables);
    EXPECT_EQ(ShownText(), L"$B=x alias=array(3){=} list=array(3){[0]=10 [1]=11 [10]=12}");
    Ctrl().Expand(Row(L"alias"), 2);
    EXPECT_EQ(ShownText(Row(L"alias")), L"[0]=10 [1]=11 [10]=12");

    SStopReport second;
    m_reader.ParseStopReport(Win::FromUtf8(report("99")), second);
    m_reader.ParseFrameVariables(0, second);
    m_reader.SetCurrentVariables(second.m_aFrames[0].m_variables);
    m_locals.ShowVariables(&second.m_aFrames[0].m_variables);
    EXPECT_TRUE(Ctrl().IsExpanded(Row(L"alias")));
    EXPECT_EQ(ShownText(Row(L"alias")), L"[0]=10 [1]=99 [10]=12");
    EXPECT_EQ(Ctrl().GetNodeColor(Row(L"list/[1]")), CLocalsTreeCtrl::kChanged);
    EXPECT_EQ(Ctrl().GetNodeColor(Row(L"alias/[1]")), CLocalsTreeCtrl::kChanged);
    EXPECT_EQ(Ctrl().GetNodeColor(Row(L"alias/[0]")), CLocalsTreeCtrl::kUnchanged);
}

// Random stops against a model: after each stop the window shows exactly the stop's records in
// the variable order; a row whose path (by names) it had before is the same row, keeps its open
// state, and is red exactly when its value changed.
TEST_F(LocalsWindow, RandomStopsAgainstAModel)
{
    std::mt19937 random(971061);
    const std::vector<std::wstring> aNames{L"a", L"b", L"B", L"[0]", L"[1]", L"[2]", L"[10]", L"x1", L"x01"};
    const std::vector<std::wstring> aValues{L"1", L"2", L"s"};
    auto makeFrame = [&](auto& self, CVariableTree& t, VarIt parent, int nDepth) -> void {
        std::vector<std::wstring> aUsed;
        const int n = int(random() % 5);
        for (int i = 0; i < n; ++i)
        {
            const std::wstring& sName = aNames[random() % aNames.size()];
            bool bTaken = false;
            for (const std::wstring& s : aUsed)
                bTaken = bTaken || CompareNatural(s, sName) == 0;
            if (bTaken)
                continue;
            aUsed.push_back(sName);
            const VarIt it = t.insert(parent, VarIt(), Var(sName, aValues[random() % aValues.size()]));
            if (nDepth < 2 && random() % 3 == 0)
                self(self, t, it, nDepth + 1);
        }
    };
    auto sortedText = [&](auto& self, const CVariableTree& t, VarIt parent) -> std::wstring {
        std::wstring s;
        for (const VarIt& it : SortedChildren(t, parent))
        {
            if (!s.empty())
                s += L" ";
            s += it->m_sName + L"=" + it->m_sValue;
            if (tree<CPhpVariable>::first_child(it).node)
                s += L"{" + self(self, t, it) + L"}";
        }
        return s;
    };
    struct SRow
    {
        void* pNode;
        bool bExpanded;
        std::wstring sValue;
    };
    auto rows = [&](auto& self, VarIt parent, const std::wstring& sPrefix, std::map<std::wstring, SRow>& out) -> void {
        for (VarIt it = Shown().first_of(parent); it.node; it = tree<CPhpVariable>::next_sibling(it))
        {
            const std::wstring sPath = sPrefix + L"/" + it->m_sName;
            out[sPath] = SRow{it.node, Ctrl().IsExpanded(it), it->m_sValue};
            self(self, it, sPath, out);
        }
    };
    for (int nStep = 0; nStep < 300; ++nStep)
    {
        // Open or close some rows as a user would.
        for (VarIt it = Shown().begin(); it.node; ++it)
            if (tree<CPhpVariable>::first_child(it).node && random() % 2)
                Ctrl().Expand(it, 0);
        std::map<std::wstring, SRow> before;
        rows(rows, VarIt(), L"", before);
        CVariableTree next;
        makeFrame(makeFrame, next, VarIt(), 0);
        m_locals.ShowVariables(&next);
        ASSERT_EQ(ShownText(), sortedText(sortedText, next, VarIt())) << "step " << nStep;
        std::map<std::wstring, SRow> after;
        rows(rows, VarIt(), L"", after);
        for (const auto& [sPath, row] : after)
        {
            const auto old = before.find(sPath);
            if (old == before.end())
            {
                EXPECT_FALSE(row.bExpanded) << "new row " << sPath;
                continue;
            }
            EXPECT_EQ(row.pNode, old->second.pNode) << sPath;
            EXPECT_EQ(row.bExpanded, old->second.bExpanded) << sPath;
            const Win::COLORREF expected =
                row.sValue != old->second.sValue ? CLocalsTreeCtrl::kChanged : CLocalsTreeCtrl::kUnchanged;
            EXPECT_EQ(Ctrl().GetNodeColor(VarIt(static_cast<tree_node<CPhpVariable>*>(row.pNode))), expected) << sPath;
        }
    }
}
