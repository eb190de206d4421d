// Which declarations of the CSS pane are struck through: the pane's declarations fed in text
// order as its filler feeds them, name nodes made by hand as the CSS parser leaves them.

#include "PagePeek/components/Inspector/ContentManagment/ContentFillers/OverridenMng.h"
#include "PagePeek/tests/SemanticTreeMaker.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <set>
#include <string>
#include <vector>

namespace
{

using namespace QM::PagePeek;
using QM::Base::CTextPoint;

struct SDeclaration
{
    const wchar_t* pszName;
    const wchar_t* pszPseudoClass;
    const wchar_t* pszValue;
};

// The pane's declarations, one a line (the name from column 0, its value node after it), fed to
// a marker with the limit; the lines whose name is struck.
std::set<int> StruckLines(const std::vector<SDeclaration>& aDeclarations, int nLimit)
{
    static int nPane = 0;
    const auto* pPane = reinterpret_cast<const QM::Editor::IDocBuffer*>(&nPane);
    InspectorTest::CSemanticTreeMaker tree;
    COverridenMng marker;
    marker.SetTarget(pPane);
    marker.SetImportantLimit(nLimit);
    int nLine = 0;
    for (const SDeclaration& d : aDeclarations)
    {
        const std::wstring sName = d.pszName;
        const auto name = tree.Add(nullptr, 0, sName, 0, nLine, int(sName.size()) - 1, nLine);
        tree.Add(name, 0, d.pszValue, int(sName.size()) + 2, nLine, int(sName.size()) + 12, nLine);
        marker.AddDeclaration(name, d.pszPseudoClass, d.pszValue);
        ++nLine;
    }
    std::set<int> struck;
    for (int n = 0; n < nLine; ++n)
        if (marker.IsCharStruck(pPane, CTextPoint(1, n)))
            struck.insert(n);
    return struck;
}

TEST(OverriddenDeclarations,
     TheFirstDeclarationOfAPropertyWinsUnlessAnImportantOneWithinTheLimitTakesItsPlace)
{
    const struct
    {
        const char* szWhat;
        std::vector<SDeclaration> aDeclarations;
        int nLimit;
        std::set<int> struck;
    } aCases[] = {
        {"a later declaration is struck", {{L"color", L"", L" red"}, {L"color", L"", L" blue"}}, 0, {1}},
        {"an important one within the limit strikes the earlier",
         {{L"color", L"", L" red"}, {L"color", L"", L" blue !important"}},
         2,
         {0}},
        {"an important one beyond the limit is plain",
         {{L"color", L"", L" red"}, {L"color", L"", L" blue !important"}},
         1,
         {1}},
        {"the property compares ignoring case",
         {{L"COLOR", L"", L" red"}, {L"color", L"", L" blue"}},
         0,
         {1}},
        {"another pseudo-class is another key",
         {{L"color", L"", L" red"}, {L"color", L":hover", L" blue"}, {L"color", L":HOVER", L" navy"}},
         0,
         {2}},
        {"other properties stay", {{L"color", L"", L" red"}, {L"margin", L"", L" 0"}}, 0, {}},
        {"inherit for a property never overridden is not recorded",
         {{L"color", L"", L" inherit"}, {L"color", L"", L" red"}},
         0,
         {}},
        {"inherit after an overridden declaration of its property is struck",
         {{L"color", L"", L" red"}, {L"color", L"", L" blue"}, {L"color", L"", L" inherit"}},
         0,
         {1, 2}},
        {"two important ones: the later takes the place again",
         {{L"color", L"", L" red !important"}, {L"color", L"", L" blue !important"}},
         2,
         {0}},
    };
    for (const auto& c : aCases)
        EXPECT_EQ(StruckLines(c.aDeclarations, c.nLimit), c.struck) << c.szWhat;
}

TEST(OverriddenDeclarations, ImportantAndInheritAreWordsOfTheirOwn)
{
    const struct
    {
        const wchar_t* pszValue;
        bool bImportant;
        bool bInherit;
    } aCases[] = {
        {L" red !important", true, false},
        {L"red !IMPORTANT", true, false},
        {L"!important", true, false},
        {L"red !important,x", true, false},
        {L"red.!important\r\n", true, false},
        {L"red!important", false, false},
        {L"red !importantly", false, false},
        {L"red\t!important", false, false},
        {L"red !importantly !important", false, false}, // only the first occurrence counts
        {L" inherit", false, true},
        {L"INHERIT", false, true},
        {L"inherited", false, false},
        {L"uninherit", false, false},
        {L"", false, false},
    };
    for (const auto& c : aCases)
    {
        EXPECT_EQ(COverridenMng::IsImportant(c.pszValue), c.bImportant)
            << std::string(c.pszValue, c.pszValue + wcslen(c.pszValue));
        EXPECT_EQ(COverridenMng::IsInherit(c.pszValue), c.bInherit)
            << std::string(c.pszValue, c.pszValue + wcslen(c.pszValue));
    }
}

TEST(OverriddenDeclarations, OnlyTheNodesOwnLineAndColumnsOfTheTargetDocumentAreStruck)
{
    int nPane = 0, nOther = 0;
    const auto* pPane = reinterpret_cast<const QM::Editor::IDocBuffer*>(&nPane);
    const auto* pOther = reinterpret_cast<const QM::Editor::IDocBuffer*>(&nOther);
    InspectorTest::CSemanticTreeMaker tree;
    const auto first = tree.Add(nullptr, 0, L"color", 2, 4, 6, 4);
    // The name node ends on a later line: only its own line counts.
    const auto second = tree.Add(nullptr, 0, L"color", 2, 5, 6, 6);
    tree.Add(second, 0, L" blue", 9, 5, 13, 5);
    COverridenMng marker;
    marker.SetTarget(pPane);
    marker.AddDeclaration(first, L"", L" red");
    marker.AddDeclaration(second, L"", L" blue");
    ASSERT_EQ(marker.GetOverriddenCount(), 1);

    const struct
    {
        int x, y;
        bool bStruck;
    } aCases[] = {
        {2, 5, true},  {6, 5, true},   {1, 5, false}, {7, 5, false}, {9, 5, true},
        {13, 5, true}, {14, 5, false}, {3, 6, false}, {3, 4, false},
    };
    for (const auto& c : aCases)
        EXPECT_EQ(marker.IsCharStruck(pPane, CTextPoint(c.x, c.y)), c.bStruck) << c.x << "," << c.y;
    EXPECT_FALSE(marker.IsCharStruck(pOther, CTextPoint(3, 5)));
    EXPECT_FALSE(marker.IsCharStruck(nullptr, CTextPoint(3, 5)));

    marker.Clear();
    EXPECT_FALSE(marker.IsCharStruck(pPane, CTextPoint(3, 5)));
    EXPECT_EQ(marker.GetActiveCount(), 0);
}

} // namespace

namespace
{

// The pane's parse makes its tree anew at each edit, and the pane may be drawn before the next
// feed: the marks stay where the fed declarations stood, whatever became of their nodes (the
// marker read the nodes when asked, and a paint after the tree's rebuild read freed ones).
TEST(OverriddenDeclarations, TheMarksStayWhereTheFedDeclarationsStoodAfterTheirTreeIsGone)
{
    static int nPane = 0;
    const auto* pPane = reinterpret_cast<const QM::Editor::IDocBuffer*>(&nPane);
    COverridenMng marker;
    marker.SetTarget(pPane);
    {
        InspectorTest::CSemanticTreeMaker tree;
        marker.AddDeclaration(tree.Add(nullptr, 0, L"color", 2, 1, 6, 1), L"", L" red");
        const auto loser = tree.Add(nullptr, 0, L"color", 2, 3, 6, 3);
        tree.Add(loser, 0, L" blue", 9, 3, 13, 3);
        marker.AddDeclaration(loser, L"", L" blue");
        // The nodes moved after the feed, as a rebuilt tree's would stand elsewhere.
        loser->data.m_ptStart.y = loser->data.m_ptEnd.y = 7;
    }
    // Another tree made where the old one lay, its nodes elsewhere.
    InspectorTest::CSemanticTreeMaker other;
    for (int n = 0; n < 4; ++n)
        other.Add(nullptr, 0, L"margin", 20, 10 + n, 25, 10 + n);
    EXPECT_TRUE(marker.IsCharStruck(pPane, CTextPoint(4, 3)));
    EXPECT_TRUE(marker.IsCharStruck(pPane, CTextPoint(11, 3)));
    EXPECT_FALSE(marker.IsCharStruck(pPane, CTextPoint(4, 7)));
    EXPECT_FALSE(marker.IsCharStruck(pPane, CTextPoint(22, 10)));
    EXPECT_FALSE(marker.IsCharStruck(pPane, CTextPoint(4, 1)));
}

} // namespace
