// The code tree helpers over the trees the running host's parsers keep of real pages and style
// sheets: which element a caret or a position is in, the n-th child of some kinds, the CSS
// predicates over a style sheet's rules.

#include "Interface/Editor/ISelection.h"
#include "Interface/Editor/ITextProcessor.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/SDK/IView.h"
#include "Interface/SyntaxParser/ISynRegion.h"
#include "PagePeek/components/Inspector/Utils/NodeManipulator.h"
#include "tests/integration/inspector/InspectorTextHost.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

namespace
{

using namespace InspectorTest;
using namespace QM::PagePeek;
using QM::Base::CTextPoint;

// A PHP 8 page: its code block, then the markup the inspector shows.
const char kPage[] = "<?php\n"
                     "declare(strict_types=1);\n"
                     "enum Status: string { case Open = 'open'; case Closed = 'closed'; }\n"
                     "$status = Status::Open;\n"
                     "?>\n"
                     "<!DOCTYPE html>\n"
                     "<html>\n"
                     "<body>\n"
                     "<div class=\"cart\" id=\"main\"><p>Total: <?= $status->value ?></p><br><img src=\"a.png\" "
                     "alt=\"x\"></div>\n"
                     "<ul><li>one</ul></u><span>after</span>\n"
                     "</body>\n"
                     "</html>\n";

const char kSheet[] = "@import url(\"base.css\");\n"
                      "@import 'print.css';\n"
                      "a.nav:hover { color: red; margin: 0 auto }\n"
                      "#main > p { font-size: 12px }\n";

// Where the nOccurrence-th (from 0) occurrence of the needle starts in the text, moved by nShift
// columns.
CTextPoint At(const std::string& sText, const std::string& sNeedle, int nShift = 0, int nOccurrence = 0)
{
    std::size_t nAt = sText.find(sNeedle);
    for (int i = 0; i < nOccurrence && nAt != std::string::npos; ++i)
        nAt = sText.find(sNeedle, nAt + 1);
    EXPECT_NE(nAt, std::string::npos) << sNeedle;
    if (nAt == std::string::npos)
        return {};
    const std::size_t nLineStart = sText.rfind('\n', nAt);
    const int nLine = static_cast<int>(std::count(sText.begin(), sText.begin() + static_cast<long>(nAt), '\n'));
    const int nColumn = static_cast<int>(nLineStart == std::string::npos ? nAt : nAt - nLineStart - 1);
    return {nColumn + nShift, nLine};
}

std::string Described(TreePosition n)
{
    if (!n)
        return "end";
    return std::to_string(n->data.m_Data) + " " + Narrow(NameOf(n));
}

class CodeTreeHost : public DocTest::CDocFixture
{
protected:
    HostTree* OpenAndParse(const std::wstring& sName, const std::string& sText, const std::wstring& sLanguage,
                               bool bXml)
    {
        m_pDocument = dynamic_cast<QM::SDK::IDocument*>(Open(sName, sText));
        return m_pDocument ? ParsedTree(m_pDocument, sLanguage, bXml) : nullptr;
    }

    QM::SDK::IDocument* m_pDocument = nullptr;
};

TEST_F(CodeTreeHost, APositionResolvesToTheElementThatHoldsIt)
{
    const std::string sPage = kPage;
    HostTree* pTree = OpenAndParse(L"shop.php", sPage, L"HTML", true);
    ASSERT_NE(pTree, nullptr);
    struct SCase
    {
        const char* szWhat;
        CTextPoint pt;
        const char* szElement;
    } aCases[] = {
        {"inside an attribute's value", At(sPage, "cart", 2), "3 div"},
        {"inside an attribute's name", At(sPage, "id=", 1), "3 div"},
        {"on the tag name", At(sPage, "div", 1), "3 div"},
        {"in the text of a nested element", At(sPage, "Total", 2), "3 p"},
        {"in the PHP inside the element", At(sPage, "$status->value", 3), "3 p"},
        {"an open element's end is inside it", At(sPage, "one", 3), "1 li"},
        {"the end of a void element is not inside it, nor the start of the next", At(sPage, "<img"), "3 div"},
        {"inside a void element", At(sPage, "a.png", 1), "8 img"},
        {"the end of a stray close tag is not inside it", At(sPage, "<span"), "3 body"},
        {"before the first node", CTextPoint(0, 0), "end"},
        {"past the last line", CTextPoint(0, 40), "end"},
        {"the document type", At(sPage, "DOCTYPE", 1), "13 <!DOCTYPE html"},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.szWhat);
        EXPECT_EQ(Described(FindNodeAt(pTree, c.pt.x, c.pt.y)), c.szElement) << Brief(pTree);
    }
    EXPECT_EQ(FindNodeAt(nullptr, 1, 1), nullptr);
    EXPECT_EQ(FindElementAncestor(pTree, nullptr), nullptr);
}

// The caret the user put into an attribute's value after typing the element into the page.
TEST_F(CodeTreeHost, ACaretInAnAttributeValueTypedAfterOpeningResolvesToItsElement)
{
    const std::string sPage = "<html>\n<body>\n\n</body>\n</html>\n";
    m_pDocument = dynamic_cast<QM::SDK::IDocument*>(Open(L"typed.html", sPage));
    ASSERT_NE(m_pDocument, nullptr);
    DocTest::PutCaret(m_pDocument, 0, 2);
    DocTest::Type(DocTest::ViewOf(DocTest::Doc(m_pDocument)), "<a href=\"next.html\" title=\"Next page\">go</a>");
    HostTree* pTree = ParsedTree(m_pDocument, L"HTML", true);
    ASSERT_NE(pTree, nullptr);
    ASSERT_NE(FindKind(pTree, QM::SyntaxParser::XML_ATTRIBUTE, L"title"), nullptr) << Brief(pTree);
    DocTest::PutCaret(m_pDocument, 30, 2);
    QM::Editor::IViewEdit* pEdit = m_pDocument->GetActiveView()->GetViewEdit();
    const QM::Editor::CViewTextIterator caret = pEdit->GetTextProcessor()->GetSelection()->GetSel().end;
    EXPECT_EQ(Described(FindElementNodeAt(pTree, caret)), "3 a") << Brief(pTree);
    try
    {
        FindElementNodeAt(nullptr, caret);
        ADD_FAILURE() << "no check without a tree";
    }
    catch (const QM::Base::CCriticalError& e)
    {
        EXPECT_EQ(e.GetNarrowMessage(), "Critical error: pCodeTree");
    }
}

TEST_F(CodeTreeHost, TheNthChildOfSomeKinds)
{
    const std::string sPage = kPage;
    HostTree* pTree = OpenAndParse(L"kinds.php", sPage, L"HTML", true);
    ASSERT_NE(pTree, nullptr);
    TreePosition div = FindNodeAt(pTree, At(sPage, "cart").x, At(sPage, "cart").y);
    ASSERT_NE(div, nullptr);
    TreePosition tag = GetChildOfKind6(pTree, div, 0);
    ASSERT_NE(tag, nullptr) << Brief(pTree);
    struct SCase
    {
        const char* szWhat;
        TreePosition parent;
        std::vector<int> aKinds;
        int n;
        const char* szChild;
    } aCases[] = {
        {"the start tag", div, {6}, 0, "6 div"},
        {"no second start tag", div, {6}, 1, "end"},
        // In the order the parser keeps the children: the void elements, then the rest.
        {"the elements inside", div, {1, 2, 3, 8}, 0, "8 br"},
        {"... the second", div, {1, 2, 3, 8}, 1, "8 img"},
        {"... the last", div, {1, 2, 3, 8}, 2, "3 p"},
        {"past the matches", div, {1, 2, 3, 8}, 3, "end"},
        {"attributes and tag name together, in order: the first attribute", tag, {7, 9}, 0, "9 class"},
        {"... the second", tag, {7, 9}, 1, "9 id"},
        {"... the tag name", tag, {7, 9}, 2, "7 div"},
        {"... then the end", tag, {7, 9}, 3, "end"},
        {"a kind listed twice counts twice", tag, {9, 9}, 1, "9 class"},
        {"no parent", nullptr, {6}, 0, "end"},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.szWhat);
        EXPECT_EQ(Described(GetChildOfKinds(pTree, c.parent, c.aKinds, c.n)), c.szChild) << Brief(pTree);
    }
    // An attribute's name and value opening, kinds 10 and 11, count together in the children's order.
    TreePosition cls = GetChildOfKinds(pTree, tag, {9}, 0);
    ASSERT_NE(cls, nullptr);
    EXPECT_EQ(Described(GetChildOfKinds(pTree, cls, {9, 10}, 0)), "10 class") << Brief(pTree);
    EXPECT_EQ(Described(GetChildOfKinds(pTree, cls, {9, 10}, 1)), "end");
}

TEST_F(CodeTreeHost, TheCssPredicatesOverAStyleSheetsRules)
{
    HostTree* pTree = OpenAndParse(L"site.css", kSheet, L"CSS", false);
    ASSERT_NE(pTree, nullptr);
    int nBodies = 0;
    int nNames = 0;
    int nValues = 0;
    for (TreePosition n = pTree->begin(); n; n = HostTree::next(n))
    {
        const bool bBody = IsCSSBodyNode(n);
        EXPECT_EQ(bBody, n->data.m_sName == L"CCS BODY") << Brief(pTree);
        EXPECT_EQ(ContainsCSSBody(n), bBody);
        nBodies += bBody;
        nNames += IsParamNameNode(n);
        nValues += IsParamValueNode(n);
        if (IsParamNameNode(n))
        {
            EXPECT_TRUE(IsCSSBodyNode(n->parent)) << Brief(pTree);
        }
        if (IsParamValueNode(n))
        {
            EXPECT_TRUE(IsParamNameNode(n->parent)) << Brief(pTree);
        }
    }
    EXPECT_EQ(nBodies, 2) << Brief(pTree);
    EXPECT_EQ(nNames, 3);
    EXPECT_EQ(nValues, 3);
    EXPECT_FALSE(IsCSSBodyNode(nullptr));
    EXPECT_FALSE(IsParamNameNode(nullptr));
    EXPECT_FALSE(ContainsCSSBody(nullptr));

    // The name alone decides nothing: a selector token named "CCS BODY" is no body, and only the
    // substring test takes a longer name in the body's region.
    TreePosition body = FindKind(pTree, QM::SyntaxParser::GENERIC_NODE, L"CCS BODY");
    ASSERT_NE(body, nullptr);
    TreePosition element = nullptr;
    for (TreePosition n = pTree->begin(); n; n = HostTree::next(n))
        if (n->data.m_pRegion &&
            const_cast<QM::SyntaxParser::ISynRegion*>(n->data.m_pRegion)->GetName() == L"CSS Element Name")
            element = n;
    ASSERT_NE(element, nullptr) << Brief(pTree);
    HostTree probe;
    QM::SyntaxParser::SSemanticTreeNode named = element->data;
    named.m_sName = L"CCS BODY";
    QM::SyntaxParser::SSemanticTreeNode longer = body->data;
    longer.m_sName = L"CCS BODY #2";
    const TreePosition pNamed = probe.append_top(named);
    const TreePosition pLonger = probe.append_top(longer);
    EXPECT_FALSE(IsCSSBodyNode(pNamed));
    EXPECT_FALSE(ContainsCSSBody(pNamed));
    EXPECT_FALSE(IsCSSBodyNode(pLonger));
    EXPECT_TRUE(ContainsCSSBody(pLonger));
}

TEST(CodeTreeHelpers, CompareNoCase)
{
    struct SCase
    {
        const wchar_t* a;
        const wchar_t* b;
        int nSign;
    } aCases[] = {
        {L"TBODY", L"tbody", 0}, {L"Div", L"dIV", 0}, {L"a", L"B", -1}, {L"B", L"a", 1},
        {L"tr", L"TRACK", -1},   {L"", L"", 0},       {L"x", L"", 1},
    };
    for (std::size_t i = 0; i < std::size(aCases); ++i)
    {
        const int n = CompareNoCase(aCases[i].a, aCases[i].b);
        EXPECT_EQ((n > 0) - (n < 0), aCases[i].nSign) << "case " << i;
    }
}

} // namespace
