// The element tree of the XML semantic parser, in XML and HTML mode, as the keeper stores it
// after a pass over labelled regions. Siblings stand in the tree's order: by region, then name.
#include "Synx/Components/Semantic/tests/SemanticHarness.h"

#include "Lib/SynxBase/DefRegions.h"
#include "Synx/Components/Semantic/XmlSemanticParser.h"

#include <gtest/gtest.h>

using namespace SemanticHarness;

namespace
{

class XmlSemanticTest : public ::testing::Test
{
protected:
    CDefRegions m_regions;
    std::map<std::wstring, ISynRegion*> m_kinds = MarkupKinds(m_regions);

    // The stored tree after a whole pass, one node per line: depth, kind, name, start-end.
    std::wstring Stored(bool bHtml, const std::wstring& sMarked)
    {
        CSemanticHarness h;
        auto pParser = std::make_shared<CXmlSemanticParser>(&m_regions, bHtml);
        h.Add(pParser);
        h.Init();
        h.SetText(Mark(sMarked, m_kinds));
        h.Pass(SChangedRange(), {pParser.get()});
        CSemanticTree tree;
        h.Keeper().GetSemanticTree(L"XML", tree);
        return Brief(tree);
    }

    static std::wstring Brief(const CSemanticTree& tree)
    {
        std::wstring s;
        for (auto n = tree.begin(); n; n = CSemanticTree::next(n))
            s += std::to_wstring(CSemanticTree::depth(n)) + L" " + std::to_wstring(n->data.m_Data) + L" " +
                 n->data.m_sName + L" " + Pt(n->data.m_ptStart) + L"-" + Pt(n->data.m_ptEnd) + L"\n";
        return s;
    }
};

TEST_F(XmlSemanticTest, ElementTreesOfXmlAndHtml)
{
    struct SCase
    {
        const char* szWhat;
        bool bHtml;
        const wchar_t* szMarked;
        const wchar_t* szTree;
    } aCases[] = {
        {"<a><b></a>: a closes, b stays open inside", false,
         L"[lt:<][n:a][gt:>][lt:<][n:b][gt:>][et:</][tn:a][etc:>]",
         L"0 34 --XML-- 0:0-0:0\n"
         L"1 3 a 0:0-0:10\n"
         L"2 0 /a 0:6-0:10\n"
         L"2 6 a 0:0-0:3\n"
         L"3 7 a 0:1-0:2\n"
         L"2 1 b 0:3-0:6\n"
         L"3 6 b 0:3-0:6\n"
         L"4 7 b 0:4-0:5\n"},
        {"an end tag with no open element", false, L"[et:</][tn:x][etc:>]",
         L"0 34 --XML-- 0:0-0:0\n"
         L"1 4 x 0:0-0:4\n"
         L"2 0 /x 0:0-0:4\n"},
        {"HTML: the start tag after <br> closes it", true, L"[lt:<][n:br][gt:>][lt:<][n:p][gt:>]",
         L"0 34 --XML-- 0:0-0:0\n"
         L"1 8 br 0:0-0:4\n"
         L"2 6 br 0:0-0:4\n"
         L"1 1 p 0:4-0:7\n"
         L"2 6 p 0:4-0:7\n"},
        {"HTML: <Option> is void", true, L"[lt:<][n:Option][gt:>]",
         L"0 34 --XML-- 0:0-0:0\n"
         L"1 8 option 0:0-0:8\n"
         L"2 6 option 0:0-0:8\n"},
        {"<a/> is empty and ends with its />", false, L"[lt:<][n:a][sc:/>]",
         L"0 34 --XML-- 0:0-0:0\n"
         L"1 2 a 0:0-0:4\n"
         L"2 6 a 0:0-0:4\n"
         L"3 7 a 0:1-0:2\n"},
        {"XML: x='1' is an attribute with its name and value", false,
         L"[lt:<][n:a] [an:x][eq:=][q:'][v:1][cq:'][sc:/>]",
         L"0 34 --XML-- 0:0-0:0\n"
         L"1 2 a 0:0-0:10\n"
         L"2 6 a 0:0-0:10\n"
         L"3 7 a 0:1-0:2\n"
         L"3 9 x 0:3-0:6\n"
         L"4 11 1 0:4-0:7\n"
         L"4 10 x 0:3-0:4\n"},
        {"XML: a link value turns the value node into kind 12", false,
         L"[lt:<][n:a] [an:href][eq:=][q:'][lv:b.css][cq:'][sc:/>]",
         L"0 34 --XML-- 0:0-0:0\n"
         L"1 2 a 0:0-0:17\n"
         L"2 6 a 0:0-0:17\n"
         L"3 7 a 0:1-0:2\n"
         L"3 9 href 0:3-0:9\n"
         L"4 12 b.css 0:9-0:14\n"
         L"4 10 href 0:3-0:7\n"},
        {"a document type declaration under the root", false,
         L"[d1:<!DOCTYPE][d2: note][d3:>]\n[lt:<][n:note][sc:/>]",
         L"0 34 --XML-- 0:0-0:0\n"
         L"1 13 <!DOCTYPE note> 0:0-0:15\n"
         L"1 2 note 1:0-1:7\n"
         L"2 6 note 1:0-1:7\n"
         L"3 7 note 1:1-1:5\n"},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.szWhat);
        EXPECT_EQ(Stored(c.bHtml, c.szMarked), c.szTree);
    }
}

TEST_F(XmlSemanticTest, ALetterTypedInTextStartsNoPassAGreaterThanDoes)
{
    CSemanticHarness h;
    auto pParser = std::make_shared<CXmlSemanticParser>(&m_regions, false);
    h.Add(pParser);
    h.Init();
    h.SetText(Mark(L"[lt:<][n:a][gt:>][t:xy][et:</][tn:a][etc:>]", m_kinds));
    h.Pass(SChangedRange(), {pParser.get()});
    const std::wstring sBefore = [&]
    {
        CSemanticTree tree;
        h.Keeper().GetSemanticTree(L"XML", tree);
        return Brief(tree);
    }();

    int nChanged = 0;
    pParser->m_sigTreeChanged.connect([&](ISemanticParserBase*) { ++nChanged; });
    EXPECT_EQ(h.Edit(Mark(L"[lt:<][n:a][gt:>][t:xzy][et:</][tn:a][etc:>]", m_kinds),
                     Inserted({4, 0}, {5, 0}, L"z"), {pParser.get()}),
              std::vector<bool>{false});
    EXPECT_EQ(nChanged, 0);
    // The keeper moved the end tag and the element's end by the letter.
    CSemanticTree tree;
    h.Keeper().GetSemanticTree(L"XML", tree);
    EXPECT_EQ(Brief(tree), L"0 34 --XML-- 0:0-0:0\n"
                           L"1 3 a 0:0-0:10\n"
                           L"2 0 /a 0:6-0:10\n"
                           L"2 6 a 0:0-0:3\n"
                           L"3 7 a 0:1-0:2\n");
    EXPECT_NE(Brief(tree), sBefore);

    EXPECT_EQ(h.Edit(Mark(L"[lt:<][n:a][gt:>][t:x>zy][et:</][tn:a][etc:>]", m_kinds),
                     Inserted({4, 0}, {5, 0}, L">"), {pParser.get()}),
              std::vector<bool>{true});
    EXPECT_EQ(nChanged, 1);
}

} // namespace
