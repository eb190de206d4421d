// The caret history behind "Back" and "Forward": what is recorded, how far it reaches, and
// how it walks past documents that were closed. Where "Next function" and "Prev function" go
// in the structures the parser keeps.

#include "Editor/Components/Editor/Commands/CursorHistory.h"
#include "Editor/Components/Editor/Commands/GoToCmd.h"
#include "Editor/Components/tests/ParserFakes.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace QM::Editor::Test
{
namespace
{

// Open documents with one caret each; the history sees only the active one.
class CFakePlace : public ICursorHistoryPlace
{
public:
    std::wstring ActiveDocumentName() override { return m_sActive; }
    bool GetSelectionStart(int& nColumn, int& nLine) override
    {
        if (m_sActive.empty())
            return false;
        nColumn = m_aCarets[m_sActive].first;
        nLine = m_aCarets[m_sActive].second;
        return true;
    }
    bool ActivateDocument(const std::wstring& sName) override
    {
        if (!m_aCarets.count(sName))
            return false;
        m_sActive = sName;
        return true;
    }
    bool PutCaret(int nColumn, int nLine) override
    {
        m_aCarets[m_sActive] = {nColumn, nLine};
        // The view tells the history about its own caret move.
        if (m_pHistory)
            m_pHistory->OnSelectionChanged();
        return true;
    }
    void CentreSelection() override { ++m_nCentred; }

    // The user moves the caret.
    void MoveTo(const std::wstring& sDocument, int nColumn, int nLine)
    {
        m_sActive = sDocument;
        m_aCarets[sDocument] = {nColumn, nLine};
        m_pHistory->OnSelectionChanged();
    }
    std::wstring Where() { return m_sActive + L":" + std::to_wstring(m_aCarets[m_sActive].second); }

    std::wstring m_sActive;
    std::map<std::wstring, std::pair<int, int>> m_aCarets;
    CCursorHistory* m_pHistory = nullptr;
    int m_nCentred = 0;
};

struct SHistory
{
    SHistory()
    {
        place.m_pHistory = &history;
        history.Bind(&place);
    }
    std::wstring Lines()
    {
        std::wstring s;
        for (const auto& entry : history.GetEntries())
            s += entry.sDocument + L":" + std::to_wstring(entry.nLine) + L" ";
        return s;
    }
    CFakePlace place;
    CCursorHistory history;
};

TEST(Navigation, RecordsJumpsOfTenLinesAndEveryDocumentSwitch)
{
    SHistory h;
    h.place.MoveTo(L"a.php", 0, 0);
    h.place.MoveTo(L"a.php", 3, 9);  // 9 lines: not a jump
    h.place.MoveTo(L"a.php", 1, 10); // 10 lines from the last entry
    h.place.MoveTo(L"b.php", 0, 10); // another document, whatever the line
    h.place.MoveTo(L"b.php", 0, 19);
    h.place.MoveTo(L"b.php", 0, 0);
    EXPECT_EQ(h.Lines(), L"a.php:0 a.php:10 b.php:10 b.php:0 ");
    EXPECT_EQ(h.history.GetIndex(), 3);
    EXPECT_TRUE(h.history.CanGoBack());
    EXPECT_FALSE(h.history.CanGoForward());

    // Without a document (no standard view) nothing is recorded.
    h.place.m_sActive.clear();
    h.history.OnSelectionChanged();
    EXPECT_EQ(h.history.GetEntries().size(), 4u);
}

TEST(Navigation, KeepsTheLatestHundred)
{
    SHistory h;
    for (int n = 0; n <= 100; ++n)
        h.place.MoveTo(L"a.php", 0, n * 10);
    ASSERT_EQ(h.history.GetEntries().size(), 100u);
    EXPECT_EQ(h.history.GetEntries().front().nLine, 10);
    EXPECT_EQ(h.history.GetEntries().back().nLine, 1000);
    EXPECT_EQ(h.history.GetIndex(), 99);
}

TEST(Navigation, BackAndForwardWalkTheEntriesWithoutRecordingThemselves)
{
    SHistory h;
    h.place.MoveTo(L"a.php", 0, 0);
    h.place.MoveTo(L"b.php", 0, 20);
    h.place.MoveTo(L"b.php", 4, 40);
    struct SStep
    {
        bool bBack;
        const wchar_t* szWhere;
        int nIndex;
        bool bCanBack, bCanForward;
    };
    const SStep aSteps[] = {
        {true, L"b.php:20", 1, true, true},   {true, L"a.php:0", 0, false, true},
        {true, L"a.php:0", 0, false, true}, // nothing before the first entry
        {false, L"b.php:20", 1, true, true},  {false, L"b.php:40", 2, true, false},
        {false, L"b.php:40", 2, true, false}, // nothing after the last
    };
    for (const SStep& s : aSteps)
    {
        s.bBack ? h.history.Back() : h.history.Forward();
        EXPECT_EQ(h.place.Where(), s.szWhere);
        EXPECT_EQ(h.history.GetIndex(), s.nIndex);
        EXPECT_EQ(h.history.CanGoBack(), s.bCanBack);
        EXPECT_EQ(h.history.CanGoForward(), s.bCanForward);
    }
    EXPECT_EQ(h.history.GetEntries().size(), 3u) << "the walk recorded its own moves";
    EXPECT_EQ(h.place.m_aCarets[L"b.php"].first, 4);

    // Back twice, then a jump: appended after the last entry, the others kept.
    h.history.Back();
    h.history.Back();
    h.place.MoveTo(L"a.php", 0, 50);
    EXPECT_EQ(h.Lines(), L"a.php:0 b.php:20 b.php:40 a.php:50 ");
    EXPECT_EQ(h.history.GetIndex(), 3);
}

TEST(Navigation, ClosedDocumentsAreSkipped)
{
    SHistory h;
    h.place.MoveTo(L"a.php", 0, 0);
    h.place.MoveTo(L"gone.php", 0, 0);
    h.place.MoveTo(L"b.php", 0, 0);
    h.place.m_aCarets.erase(L"gone.php");
    h.history.Back();
    EXPECT_EQ(h.place.Where(), L"a.php:0");
    EXPECT_EQ(h.history.GetIndex(), 0);
    h.history.Forward();
    EXPECT_EQ(h.place.Where(), L"b.php:0");
    EXPECT_EQ(h.history.GetIndex(), 2);

    // Only closed documents behind: the index ends at the first entry, the caret stays.
    h.place.m_aCarets.erase(L"a.php");
    h.place.m_sActive = L"b.php";
    h.history.Back();
    EXPECT_EQ(h.place.Where(), L"b.php:0");
    EXPECT_EQ(h.history.GetIndex(), 0);
}

// ---------------------------------------------------------------------------
// Next and previous function

using QM::Base::CTextPoint;
using QM::SyntaxParser::CSemanticTree;
using QM::SyntaxParser::SSemanticTreeNode;

struct SFunctionCase
{
    const char* szName;
    std::wstring sLanguage;
    CTextPoint reference;
    bool bNext;
    std::optional<CTextPoint> target;
};

void RunFunctionCases(CFakeKeeper& keeper, const QM::SyntaxParser::CDefRegions& regions,
                      const std::vector<SFunctionCase>& aCases)
{
    for (const SFunctionCase& c : aCases)
    {
        SCOPED_TRACE(c.szName);
        keeper.m_sLanguage = c.sLanguage;
        EXPECT_EQ(FindFunctionTarget(keeper, regions, c.reference, c.bNext), c.target);
    }
}

TEST(FunctionNavigation, FunctionsAndRulesTable)
{
    QM::SyntaxParser::CDefRegions r;
    CFakeKeeper keeper;
    CSemanticTree& t = keeper.m_tree;
    auto root = t.append_top(SSemanticTreeNode(L"--PHP--", nullptr, 0, 0, 0, 0));
    auto shop = t.append_child(root, SSemanticTreeNode(L"Shop", r.m_pPhp->m_pClass->m_pName, 0, 0, 1, 9));
    const auto* pFunction = r.m_pPhp->m_pFunction->m_pName;
    t.append_child(shop, SSemanticTreeNode(L"a", pFunction, 9, 1, 1, 3));
    t.append_child(shop, SSemanticTreeNode(L"b", pFunction, 9, 5, 1, 8));
    t.append_child(root, SSemanticTreeNode(L"c", pFunction, 9, 10, 1, 12));
    t.append_child(root, SSemanticTreeNode(L"$v", r.m_pPhp->m_pVar->m_pName, 0, 14, 2, 14));
    RunFunctionCases(
        keeper, r,
        {
            {"next from the top", L"PHP", {0, 0}, true, CTextPoint(9, 1)},
            {"next from inside a function", L"PHP", {4, 6}, true, CTextPoint(9, 10)},
            {"next from a function's start is the one after", L"PHP", {9, 5}, true, CTextPoint(9, 10)},
            {"no next after the last", L"PHP", {9, 10}, true, std::nullopt},
            // Back from inside b goes to a, not to b's own start: b has not ended.
            {"previous from inside a function", L"PHP", {4, 6}, false, CTextPoint(9, 1)},
            {"previous after the last", L"PHP", {0, 13}, false, CTextPoint(9, 10)},
            {"no previous before the first", L"PHP", {0, 1}, false, std::nullopt},
            {"another language's regions do not count", L"JS", {0, 0}, true, std::nullopt},
            {"a language without functions", L"SQL", {0, 0}, true, std::nullopt},
        });
    // JavaScript counts both of its function-name regions; style sheets their rule bodies.
    CSemanticTree js;
    root = js.append_top(SSemanticTreeNode(L"--JS--", nullptr, 0, 0, 0, 0));
    js.append_child(root, SSemanticTreeNode(L"f", r.m_pJs->m_pFunction->m_pName, 0, 2, 1, 4));
    js.append_child(root, SSemanticTreeNode(L"g", r.m_pJs->m_pFunction->m_pName2, 4, 6, 1, 7));
    js.append_child(root, SSemanticTreeNode(L"{}", r.m_pCss->m_pBody->m_pBase, 3, 9, 4, 9));
    keeper.m_tree = js;
    RunFunctionCases(keeper, r,
                     {
                         {"a JavaScript function", L"JS", {0, 0}, true, CTextPoint(0, 2)},
                         {"the second name region", L"JS", {0, 5}, true, CTextPoint(4, 6)},
                         {"a rule of a style sheet", L"SCSS", {0, 0}, true, CTextPoint(3, 9)},
                         {"LESS back", L"LESS", {0, 12}, false, CTextPoint(3, 9)},
                     });
}

TEST(FunctionNavigation, ElementsTable)
{
    QM::SyntaxParser::CDefRegions r;
    CFakeKeeper keeper;
    CSemanticTree& t = keeper.m_tree;
    const auto* pName = r.m_pXml->m_pElement->m_pName;
    auto root = t.append_top(SSemanticTreeNode(L"--HTML--", nullptr, 0, 0, 0, 0));
    auto html =
        t.append_child(root, SSemanticTreeNode(L"html", pName, 0, 0, 7, 20, QM::SyntaxParser::XML_ELEMENT));
    auto div1 =
        t.append_child(html, SSemanticTreeNode(L"div", pName, 2, 1, 8, 3, QM::SyntaxParser::XML_ELEMENT));
    t.append_child(div1,
                   SSemanticTreeNode(L"span", pName, 4, 2, 10, 2, QM::SyntaxParser::XML_CLOSED_ELEMENT));
    t.append_child(html, SSemanticTreeNode(L"br", pName, 2, 4, 6, 4, QM::SyntaxParser::XML_VOID_ELEMENT));
    t.append_child(html, SSemanticTreeNode(L"div", pName, 2, 5, 8, 7, QM::SyntaxParser::XML_ELEMENT));
    t.append_child(html, SSemanticTreeNode(L"!--", pName, 2, 8, 9, 8, QM::SyntaxParser::GENERIC_NODE));
    RunFunctionCases(keeper, r,
                     {
                         {"next sibling, one character in", L"HTML", {0, 3}, true, CTextPoint(3, 4)},
                         // No sibling after the span: the nearest element after its start.
                         {"no next sibling", L"HTML", {6, 2}, true, CTextPoint(3, 4)},
                         {"previous sibling", L"XML", {4, 6}, false, CTextPoint(3, 4)},
                         {"inside a node that is no element", L"HTML", {4, 8}, true, CTextPoint(3, 1)},
                         {"after every element", L"HTML", {0, 21}, true, std::nullopt},
                         {"before every element, going back", L"HTML", {0, 0}, false, std::nullopt},
                     });
}

} // namespace
} // namespace QM::Editor::Test
