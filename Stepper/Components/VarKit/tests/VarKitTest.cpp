// The debugger's variable kit: the variable order, the column texts, the copy of a value, the
// sorted copy of variables into a shown tree and the reference rows filled from the reader's
// current variables, through the real reader and a real tree control offscreen.
#include "Stepper/Components/VarKit/CopyCmd.h"
#include "Stepper/Components/VarKit/PhpVariableAdapter.h"
#include "Stepper/Components/VarKit/SeraitedVarsManager.h"
#include "Stepper/Components/VarKit/VariableOrder.h"
#include "Stepper/Components/VarKit/VariableTreeMerge.h"
#include "Stepper/Components/VarsParser/VariablesSaxParser.h"
#include "Stepper/Components/VarKit/tests/VarFixtures.h"

#include "Win/Gui/Clipboard.h"
#include "Win/Gui/CmdUI.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using namespace QM::Stepper;

namespace
{

using StepperTest::Var;

std::vector<std::wstring> TopNames(const tree<CPhpVariable>& t, tree<CPhpVariable>::iterator parent = {})
{
    std::vector<std::wstring> aNames;
    for (auto it = t.first_of(parent); it.node; it = tree<CPhpVariable>::next_sibling(it))
        aNames.push_back(it->m_sName + (it->m_nId >= 0 ? L"#" + std::to_wstring(it->m_nId) : L""));
    return aNames;
}

int Sign(int n)
{
    return n < 0 ? -1 : n > 0 ? 1 : 0;
}

} // namespace

TEST(VariableOrder, NaturalComparisonTable)
{
    struct SCase
    {
        const wchar_t* a;
        const wchar_t* b;
        int nExpected;
    };
    const SCase aCases[] = {
        {L"[2]", L"[10]", -1},
        {L"x9", L"x10", -1},
        {L"Z", L"a", -1},
        {L"$B", L"$a", -1},
        {L"a01", L"a1", 0},
        {L"a001b", L"a1b", 0},
        {L"a1", L"a1x", -1},
        {L"ab", L"a", 1},
        {L"", L"", 0},
        {L"", L"a", -1},
        {L"[0]", L"[00]", 0},
        {L"[0]", L"[1]", -1},
        // Keys beyond 32 bits compare by value, not by a wrapped number.
        {L"[999999999999]", L"[1700000000000]", -1},
        {L"[4294967296]", L"[4294967295]", 1},
        {L"[18446744073709551616]", L"[18446744073709551615]", 1},
        {L"[000000000000000000000007]", L"[7]", 0},
        {L"a2b10", L"a2b9", 1},
        {L"x", L"x0", -1},
        {L"\u00e9", L"z", 1},
    };
    for (const SCase& c : aCases)
    {
        EXPECT_EQ(Sign(CompareNatural(c.a, c.b)), c.nExpected) << std::wstring(c.a) << L" vs " << std::wstring(c.b);
        EXPECT_EQ(Sign(CompareNatural(c.b, c.a)), -c.nExpected) << std::wstring(c.b) << L" vs " << std::wstring(c.a);
    }
}

TEST(VariableOrder, SortedInsertionTable)
{
    struct SCase
    {
        std::vector<CPhpVariable> aInput;
        std::vector<std::wstring> aExpected;
    };
    const SCase aCases[] = {
        {{Var(L"$b"), Var(L"$a"), Var(L"$B")}, {L"$B", L"$a", L"$b"}},
        {{Var(L"[10]"), Var(L"[9]"), Var(L"[1]")}, {L"[1]", L"[9]", L"[10]"}},
        {{Var(L"m", L"1", L"LONG", 7), Var(L"m", L"1", L"LONG", 3)}, {L"m#3", L"m#7"}},
        {{Var(L"[1700000000000]"), Var(L"[999999999999]")}, {L"[999999999999]", L"[1700000000000]"}},
        // Equal in the order: the one inserted first stays first.
        {{Var(L"a1"), Var(L"a01")}, {L"a1", L"a01"}},
    };
    for (const SCase& c : aCases)
    {
        CVariableSigTree t;
        for (const CPhpVariable& v : c.aInput)
            t.AppendSorted(t.end(), v);
        EXPECT_EQ(TopNames(t), c.aExpected);
    }
}

TEST(VariableRecord, DefaultsAndColumnTexts)
{
    const CPhpVariable v;
    EXPECT_EQ(v.m_sValue, L"Item not found");
    EXPECT_TRUE(v.m_sName.empty());
    EXPECT_TRUE(v.m_sType.empty());
    EXPECT_EQ(v.m_nReference, 0);
    EXPECT_EQ(v.m_nId, -1);
    EXPECT_EQ(v.m_nReferencedId, -2);

    struct SCase
    {
        const wchar_t* sName;
        const wchar_t* sShown;
    };
    const SCase aCases[] = {{L"x", L"$x"}, {L"$x", L"$x"}, {L"[0]", L"[0]"}, {L"", L""}, {L"this", L"$this"}};
    CPhpVariableAdapter adapter;
    for (const SCase& c : aCases)
    {
        const std::vector<std::wstring> aTexts = adapter.GetColumnTexts(Var(c.sName, L"5", L"LONG"));
        ASSERT_EQ(aTexts.size(), 3u);
        EXPECT_EQ(aTexts[0], c.sShown) << c.sName;
        EXPECT_EQ(aTexts[1], L"5");
        EXPECT_EQ(aTexts[2], L"LONG");
    }
}

TEST(VariableRecord, FromColumnTextsTable)
{
    struct SCase
    {
        std::vector<std::wstring> aTexts;
        CPhpVariable expected;
    };
    const SCase aCases[] = {
        {{L"$x", L"5", L"LONG"}, Var(L"x", L"5", L"LONG")},
        {{L"[0]", L"a", L"STRING"}, Var(L"[0]", L"a", L"STRING")},
        {{L"$x", L"5"}, CPhpVariable{}},
        {{}, CPhpVariable{}},
        {{L"", L"", L"", L"extra"}, Var(L"", L"", L"")},
    };
    for (const SCase& c : aCases)
        EXPECT_EQ(CPhpVariableAdapter::FromColumnTexts(c.aTexts), c.expected) << c.aTexts.size();
    // The texts the Name column shows come back as the record.
    CPhpVariableAdapter adapter;
    const CPhpVariable v = Var(L"name", L"v", L"STRING");
    EXPECT_EQ(adapter.MakeItem(adapter.GetColumnTexts(v)), v);
}

TEST(VariableRecord, CopyPutsTheValueOnTheClipboard)
{
    CPhpVariableAdapter adapter;
    for (const std::wstring& sValue : {std::wstring(L"array(3)"), std::wstring(), std::wstring(L"line\nbreak \u00e9")})
    {
        ASSERT_TRUE(Win::SetClipboardText(L"before"));
        adapter.CopyToClipboard(Var(L"a", sValue, L"ARRAY"), nullptr, true);
        EXPECT_EQ(Win::GetClipboardText().value_or(L"<none>"), sValue);
    }
}

// A run inserted at once stands where inserting each value with AppendSorted would put it,
// whatever order the run and the rows already there have. (Names equal in the order under
// different texts, "a1" and "a01", make the order intransitive once records of one name with
// several ids stand beside them, which no frame has; the tables above cover such names.)
TEST(VariableTreeMerge, SortedRunMatchesOneByOneInsertion)
{
    std::mt19937 random(20261220);
    const std::vector<std::wstring> aNames{L"a", L"a1", L"a2", L"a10", L"B", L"[0]", L"[9]", L"[10]", L"$x", L"x"};
    for (int nRound = 0; nRound < 200; ++nRound)
    {
        CVariableSigTree expected;
        CVariableSigTree actual;
        CVariableTree source;
        const int nExisting = int(random() % 6);
        for (int i = 0; i < nExisting; ++i)
        {
            const CPhpVariable v = Var(aNames[random() % aNames.size()], L"old", L"LONG", int(random() % 4));
            expected.AppendSorted(expected.end(), v);
            actual.AppendSorted(actual.end(), v);
        }
        std::vector<tree<CPhpVariable>::iterator> aRun;
        const int nNew = int(random() % 8);
        for (int i = 0; i < nNew; ++i)
        {
            auto it = source.insert(source.end(), source.end(),
                                    Var(aNames[random() % aNames.size()], L"n" + std::to_wstring(i), L"ARRAY",
                                        int(random() % 4)));
            if (random() % 2)
                source.insert(it, source.end(), Var(aNames[random() % aNames.size()]));
            aRun.push_back(it);
        }
        for (const auto& it : aRun)
        {
            auto copy = expected.AppendSorted(expected.end(), *it);
            for (auto c = tree<CPhpVariable>::first_child(it); c.node; c = tree<CPhpVariable>::next_sibling(c))
                expected.AppendSorted(copy, *c);
        }
        int nInserted = 0;
        actual.sigInserted.connect([&](CVariableSigTree::iterator) { ++nInserted; });
        InsertSortedCopies(actual, actual.end(), aRun);
        std::vector<std::wstring> aExpected;
        std::vector<std::wstring> aActual;
        for (auto it = expected.begin(); it.node; ++it)
            aExpected.push_back(it->m_sName + L"=" + it->m_sValue + L"#" + std::to_wstring(it->m_nId) + L"@" +
                                std::to_wstring(tree<CPhpVariable>::depth(it)));
        for (auto it = actual.begin(); it.node; ++it)
            aActual.push_back(it->m_sName + L"=" + it->m_sValue + L"#" + std::to_wstring(it->m_nId) + L"@" +
                              std::to_wstring(tree<CPhpVariable>::depth(it)));
        ASSERT_EQ(aActual, aExpected) << "round " << nRound;
        int nNewNodes = 0;
        for (auto it = source.begin(); it.node; ++it)
            ++nNewNodes;
        EXPECT_EQ(nInserted, nNewNodes);
    }
}

TEST(VariableTreeMerge, PairsRemovalsAndAdditions)
{
    CVariableTree shown;
    CVariableTree next;
    auto arr = shown.insert(shown.end(), shown.end(), Var(L"arr", L"array(2)", L"ARRAY"));
    shown.insert(arr, shown.end(), Var(L"[0]"));
    shown.insert(arr, shown.end(), Var(L"[1]"));
    shown.insert(shown.end(), shown.end(), Var(L"gone"));
    // The reader lists the new stop's records last first.
    shown.insert(shown.end(), shown.end(), Var(L"x"));
    next.insert(next.end(), next.end(), Var(L"x", L"2"));
    next.insert(next.end(), next.end(), Var(L"new"));
    auto arr2 = next.insert(next.end(), next.end(), Var(L"arr", L"array(2)", L"ARRAY"));
    next.insert(arr2, next.end(), Var(L"[2]"));
    next.insert(arr2, next.end(), Var(L"[0]", L"7"));

    const SVariableTreeChanges changes = CompareSortedTrees(shown, next);
    std::vector<std::wstring> aRemoved;
    for (const auto& it : changes.m_aRemoved)
        aRemoved.push_back(it->m_sName);
    std::vector<std::wstring> aMatched;
    for (const auto& [old, cur] : changes.m_aMatched)
        aMatched.push_back(old->m_sName + L"=" + cur->m_sValue);
    std::vector<std::wstring> aAdded;
    for (const auto& [cur, parent] : changes.m_aAdded)
        aAdded.push_back((parent.node ? parent->m_sName + L"/" : L"") + cur->m_sName);
    EXPECT_EQ(aRemoved, (std::vector<std::wstring>{L"gone", L"[1]"}));
    EXPECT_EQ(aMatched, (std::vector<std::wstring>{L"arr=array(2)", L"x=2", L"[0]=7"}));
    EXPECT_EQ(aAdded, (std::vector<std::wstring>{L"new", L"arr/[2]"}));
}

// Reference rows, with the real reader holding the current frame and a real control.
class ReferenceRows : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_parent.Create(nullptr, 0, Win::RECT{0, 0, 400, 300}, Win::WS_POPUP | Win::WS_VISIBLE));
        ASSERT_TRUE(m_control.Create(&m_shown, {L"Name", L"Value", L"Type"}, kVariableTreeFlags,
                                     Win::WS_CHILD | Win::WS_VISIBLE, Win::RECT{0, 0, 400, 300}, &m_parent));
        CVariableTree current;
        auto target = current.insert(current.end(), current.end(), Var(L"obj", L"Foo", L"OBJECT", 5));
        current.insert(target, current.end(), Var(L"b", L"2", L"LONG", 7));
        auto inner = current.insert(target, current.end(), Var(L"a", L"array(1)", L"ARRAY", 6));
        current.insert(inner, current.end(), Var(L"[0]", L"x", L"STRING", 8));
        m_reader.SetCurrentVariables(current);
        m_manager.SetTree(&m_shown);
        m_manager.SetControl(&m_control);
        m_control.m_sigExpanding.connect(
            [this](CVariableSigTree::iterator node, int nColumn, int nFlags) { m_manager.OnItemExpanded(node, nColumn, nFlags); });
    }
    void TearDown() override
    {
        m_control.GetWnd().DestroyWindow();
        m_parent.DestroyWindow();
    }
    CVariableSigTree::iterator AddReference(int nReferencedId, bool bPlaceholder = true)
    {
        CPhpVariable ref = Var(L"ref", L"Foo", L"OBJECT");
        ref.m_nReference = 1;
        ref.m_nReferencedId = nReferencedId;
        auto it = m_shown.AppendSorted(m_shown.end(), ref);
        if (bPlaceholder)
        {
            CPhpVariable placeholder;
            placeholder.m_sValue.clear();
            m_shown.AppendSorted(it, placeholder);
        }
        return it;
    }
    std::vector<std::wstring> Subtree(CVariableSigTree::iterator node)
    {
        std::vector<std::wstring> aRows;
        const int nBase = tree<CPhpVariable>::depth(node);
        for (auto it = tree<CPhpVariable>::first_child(node); it.node; it = tree<CPhpVariable>::next_sibling(it))
        {
            aRows.push_back(std::to_wstring(tree<CPhpVariable>::depth(it) - nBase) + it->m_sName);
            for (const std::wstring& s : Subtree(it))
                aRows.push_back(L" " + s);
        }
        return aRows;
    }

    Win::CWnd m_parent;
    CVariableSigTree m_shown;
    CVariableTreeCtrl m_control;
    CVariablesSaxParser m_reader;
    CSeraitedVarsManager m_manager{&m_reader};
};

TEST_F(ReferenceRows, OpeningCopiesTheMembersOnce)
{
    auto ref = AddReference(5);
    m_control.Expand(ref, 2);
    const std::vector<std::wstring> aExpected{L"1a", L" 1[0]", L"1b"};
    EXPECT_EQ(Subtree(ref), aExpected);
    EXPECT_TRUE(m_control.IsExpanded(ref));
    EXPECT_TRUE(m_control.IsVisible(tree<CPhpVariable>::first_child(ref)));
    // Closed and opened again, and asked directly: the members are there already.
    m_control.Expand(ref, 1);
    m_control.Expand(ref, 2);
    m_manager.ExpandReference(ref);
    EXPECT_EQ(Subtree(ref), aExpected);
}

TEST_F(ReferenceRows, AnAbsentTargetLeavesNoChildren)
{
    auto ref = AddReference(99);
    EXPECT_NE(m_control.GetExpandBox(ref).right, 0);
    m_control.Expand(ref, 2);
    EXPECT_TRUE(Subtree(ref).empty());
    const Win::RECT box = m_control.GetExpandBox(ref);
    EXPECT_EQ(box.right - box.left, 0) << "no expand box without children";
}

TEST_F(ReferenceRows, OnlyReferenceRowsAreFilled)
{
    auto plain = m_shown.AppendSorted(m_shown.end(), Var(L"arr", L"array(1)", L"ARRAY", 5));
    CPhpVariable placeholderLike;
    placeholderLike.m_sValue.clear();
    m_shown.AppendSorted(plain, placeholderLike);
    m_control.Expand(plain, 2);
    EXPECT_EQ(Subtree(plain), std::vector<std::wstring>{L"1"});
    // A row without children is left alone.
    auto empty = AddReference(5, false);
    m_manager.ExpandReference(empty);
    EXPECT_TRUE(Subtree(empty).empty());
}

TEST_F(ReferenceRows, OpenRowsAreFilledAgainAfterAMerge)
{
    auto open = AddReference(5);
    m_control.Expand(open, 2);
    ASSERT_EQ(Subtree(open).size(), 3u);
    // As a merge leaves it: the members gone, the new stop's placeholder in their place.
    while (tree<CPhpVariable>::first_child(open).node)
        m_shown.Erase(tree<CPhpVariable>::first_child(open));
    CPhpVariable placeholder;
    placeholder.m_sValue.clear();
    m_shown.AppendSorted(open, placeholder);
    m_control.Expand(open, 2);
    CVariableTree other;
    auto target = other.insert(other.end(), other.end(), Var(L"obj", L"Foo", L"OBJECT", 5));
    other.insert(target, other.end(), Var(L"c", L"3", L"LONG", 9));
    m_reader.SetCurrentVariables(other);
    // Opening by hand already filled it from the first frame; a placeholder put back is
    // replaced from the frame that is current now.
    while (tree<CPhpVariable>::first_child(open).node)
        m_shown.Erase(tree<CPhpVariable>::first_child(open));
    m_shown.AppendSorted(open, placeholder);
    m_manager.ReexpandReferences();
    EXPECT_EQ(Subtree(open), std::vector<std::wstring>{L"1c"});
    // A closed reference row keeps its placeholder until it is opened.
    auto closed = AddReference(5);
    m_manager.ReexpandReferences();
    EXPECT_EQ(Subtree(closed), std::vector<std::wstring>{L"1"});
}

TEST_F(ReferenceRows, CopyCommandFollowsTheSelection)
{
    auto row = m_shown.AppendSorted(m_shown.end(), Var(L"s", L"hello", L"STRING"));
    CCopyCmd copy(&m_control);
    EXPECT_EQ(copy.GetCaption(), L"Copy");
    EXPECT_EQ(copy.GetCommandName(), L"CCopyCmd");
    EXPECT_EQ(copy.GetCategory(), L"-");
    EXPECT_TRUE(copy.GetDefaultHotKeys().empty());
    Win::CCmdUI ui;
    copy.UpdateUI(&ui);
    EXPECT_FALSE(ui.m_bEnabled);
    ASSERT_TRUE(Win::SetClipboardText(L"before"));
    copy.Execute(0);
    EXPECT_EQ(Win::GetClipboardText().value_or(L""), L"before");
    m_control.SelectNode(row);
    Win::CCmdUI enabled;
    copy.UpdateUI(&enabled);
    EXPECT_TRUE(enabled.m_bEnabled);
    copy.Execute(0);
    EXPECT_EQ(Win::GetClipboardText().value_or(L""), L"hello");
}
