// The CSS of the element selected in the inspector's page: the page built from a fixture file
// with two linked sheets, a style block and an inline style in the inspector's browser offscreen,
// and the page-side CSS filler building the selected element's section from the live sheets.

#include "PagePeek/components/Inspector/ContentManagment/ContentFillers/BufferCSSFillers.h"
#include "PagePeek/components/Inspector/DOMElements/HtmlElementWraped.h"
#include "Win/File.h"
#include "tests/integration/pagepeek/PageBuilderHost.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace BufferCSSFillerTest
{

using namespace PagePeekTest;
using namespace QM::PagePeek;
using InspectorTest::Narrow;
using PageBuilderTest::PageBuilderHost;

const char* const kPage =
    "<!DOCTYPE html>\n<html><head><title>m</title><link rel=\"stylesheet\" href=\"a.css\"><link rel=\"stylesheet\" href=\"b.css\">"
    "<style>p.s { color: blue }</style></head>\n<body>\n"
    "<p class=\"s\" id=\"p\" style=\"margin: 2px; background:url(data:x;y)\">t</p>\n"
    "<table><tr class=\"r\"><td class=\"c\">c</td></tr></table>\n</body></html>\n";

class BufferCSSHost : public PageBuilderHost
{
protected:
    void SetUp() override
    {
        PageBuilderHost::SetUp();
        Write(L"a.css", "td { color: red }\nbody { margin: 0 }\np { padding: 1px }\n.c { font-weight: bold }\n");
        Write(L"b.css", "td { padding: 0 }\ntr { border: 0 }\ntbody { color: green }\ntable { width: 1px }\n");
        ASSERT_TRUE(OpenInspected(L"match.html", kPage));
        ASSERT_TRUE(Build());
        m_buffer.Init();
        m_pFiller = std::make_unique<CHTMLDOMToBufferCSSDOMContentFiller>(&m_binds, m_dom.get(), &m_buffer, L"match.html");
        m_pFiller->Refill();
    }
    void Write(const std::wstring& sName, const std::string& sText)
    {
        std::ofstream css(Win::ToOsPath(File(sName)), std::ios::binary);
        css << sText;
    }
    // The DOM node of the nth element of the tag.
    std::shared_ptr<CHTMLDOMContentNode> Node(const std::wstring& sTag, int n = 0)
    {
        for (auto p = m_dom->GetContentNodeTree()->begin(); p; p = CHTMLDOMContent::NodeTree::next(p))
            if (!p->data->IsRoot() && p->data->GetElement()->GetTagName() == sTag && n-- == 0)
                return p->data;
        return nullptr;
    }
    // The section the selection of the element's bind made; null for none.
    std::shared_ptr<CBufferCSSSectionNode> Select(const std::wstring& sTag)
    {
        const std::shared_ptr<CHTMLDOMContentNode> pNode = Node(sTag);
        if (!pNode)
            return nullptr;
        const CNodeBindStorage::BindPtr pBind = m_binds.FindBind(pNode.get(), m_dom.get());
        m_binds.FireSelected(pBind, L"click");
        try
        {
            return std::dynamic_pointer_cast<CBufferCSSSectionNode>(pBind->GetNode(&m_buffer));
        }
        catch (const CNoSuchNodeInBindException&)
        {
            return nullptr;
        }
    }
    // Each rule as "inherited-from|selector|specificity|order key|declarations".
    static std::vector<std::wstring> Rules(const CBufferCSSSectionNode& section)
    {
        std::vector<std::wstring> a;
        for (const auto& pRule : section.GetRules())
        {
            std::wstring s = pRule->GetOriginText() + L"|" + pRule->GetSelector() + L"|" +
                             std::to_wstring(pRule->GetSpecificity()) + L"|" + std::to_wstring(pRule->GetOrderKey()) + L"|";
            for (const CBufferCSSProperty* pProperty : pRule->GetProperties())
                s += pProperty->GetName()->GetText() + L":" + pProperty->GetValue()->GetText() + L";";
            a.push_back(s);
        }
        return a;
    }

    CBufferCSSContent m_buffer;
    std::unique_ptr<CHTMLDOMToBufferCSSDOMContentFiller> m_pFiller;
};

// A selected TD: its own rules, then one batch per ancestor (the row, the table's TBODY, the
// table, the body), each sorted by specificity, then by the place in its sheet, then the later
// sheet first.
TEST_F(BufferCSSHost, ASelectedCellGetsItsRulesAndThoseOfEachAncestorInCascadeOrder)
{
    const std::shared_ptr<CBufferCSSSectionNode> pSection = Select(L"TD");
    ASSERT_NE(pSection, nullptr);
    EXPECT_EQ(pSection->GetCaption(), L"TD");
    const std::vector<std::wstring> aExpected = {
        L"|.c|100|3|font-weight: bold;", // weight 100 at place 3 of the first sheet first
        L"|td|1|10000|padding: 0px;",    // same weight and place: the later sheet first
        L"|td|1|0|color: red;",
        L"TR|tr|1|10001|border: 0px;",
        L"TBODY|tbody|1|10002|color: green;",
        L"TABLE|table|1|10003|width: 1px;",
        L"BODY|body|1|1|margin: 0px;",
    };
    EXPECT_EQ(Rules(*pSection), aExpected);
    EXPECT_EQ(pSection->GetRules()[1]->GetReference().find(L"file:///"), 0u);
    EXPECT_NE(pSection->GetRules()[1]->GetReference().find(L"b.css"), std::wstring::npos);
    EXPECT_EQ(pSection->GetSourceIndex(), Node(L"TD")->GetElement()->GetSourceIndex());

    // The section joins the selected bind and never the buffer content's tree.
    EXPECT_EQ(m_binds.FindBind(Node(L"TD").get(), m_dom.get())->GetNode(&m_buffer), pSection);
    EXPECT_EQ(m_buffer.GetContentNodeTree()->size(), 1u);

    // The sheets' rules were read once for the page: another selection asks the page only for
    // what the builder did not make (the written page's BODY: its class and id).
    Web::CPageBridge& bridge = m_pBrowser->GetPageBridge();
    const std::uint64_t nTrips = bridge.GetRoundTrips();
    ASSERT_NE(Select(L"TR"), nullptr);
    EXPECT_LE(bridge.GetRoundTrips() - nTrips, 2u);
}

TEST_F(BufferCSSHost, AnInlineStyleComesFirstAndAStyleBlockIsThePagesOwn)
{
    const std::shared_ptr<CBufferCSSSectionNode> pSection = Select(L"P");
    ASSERT_NE(pSection, nullptr);
    const std::vector<std::wstring> aExpected = {
        L"|ELEMENT.STYLE|1000000|-1|margin: 2px; background:url(data:x;y);",
        L"|p.s|101|20000|color: blue;",
        L"|p|1|2|padding: 1px;",
        L"BODY|body|1|1|margin: 0px;",
    };
    EXPECT_EQ(Rules(*pSection), aExpected);
    const std::shared_ptr<CBufferCSSRule> pInline = pSection->GetRules()[0];
    EXPECT_EQ(pInline->GetInlineStyle(), Node(L"P")->GetElement());
    // Where the style attribute's value starts in the source (line 3), as the builder kept it.
    EXPECT_EQ(pInline->GetSourceLine(), 3);
    EXPECT_EQ(pInline->GetSourceColumn(), Node(L"P")->GetElement()->GetStyleColumn());
    const std::wstring sLine = L"<p class=\"s\" id=\"p\" style=\"margin";
    EXPECT_GE(pInline->GetSourceColumn(), int(sLine.find(L"=\"margin")));
    EXPECT_LE(pInline->GetSourceColumn(), int(sLine.find(L"margin")));
    EXPECT_EQ(pSection->GetRules()[1]->GetReference(), L"match.html");
}

TEST_F(BufferCSSHost, ExcludedElementsAndBindsWithoutAPageNodeGetNoRules)
{
    // A LINK (as a SCRIPT, a STYLE or the HEAD) matches no rule, and its ancestors are the head
    // and the root.
    const std::shared_ptr<CBufferCSSSectionNode> pLink = Select(L"LINK");
    ASSERT_NE(pLink, nullptr);
    EXPECT_TRUE(pLink->GetRules().empty()) << Narrow(pLink->Dump(L""));

    // The TITLE's bind holds its code node alone: no section.
    CNodeBindStorage::BindPtr pBind;
    for (auto n = m_code->GetContentNodeTree()->begin(); n; n = CHTMLCodeContent::NodeTree::next(n))
        if (!n->data->IsRoot() && InspectorTest::NameOf(n->data->GetCodeIterator()) == L"title")
            pBind = m_binds.FindBind(n->data.get(), m_code.get());
    ASSERT_NE(pBind, nullptr);
    EXPECT_THROW(pBind->GetNode(m_dom.get()), CNoSuchNodeInBindException);
    m_binds.FireSelected(pBind, L"click");
    EXPECT_THROW(pBind->GetNode(&m_buffer), CNoSuchNodeInBindException);
    EXPECT_EQ(m_buffer.GetContentNodeTree()->size(), 1u);
}

} // namespace BufferCSSFillerTest
