// The CSS of the element selected in the inspector's page: the page built from a fixture file
// with two linked sheets, a style block and an inline style in the inspector's browser offscreen,
// and the page-side CSS filler building the selected element's section from the live sheets.

#include "PagePeek/components/Inspector/ContentManagment/Content/CSSCodeContent.h"
#include "PagePeek/components/Inspector/ContentManagment/ContentFillers/BufferCSSFillers.h"
#include "PagePeek/components/Inspector/ContentManagment/ContentFillers/StaticCSSCodeFiller.h"
#include "PagePeek/components/Inspector/DOMElements/HtmlElementWraped.h"
#include "Win/File.h"
#include "tests/integration/pagepeek/PageBuilderHost.h"

#include <gtest/gtest.h>

#include <filesystem>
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

// The document wrapper keeps each sheet's rules for the page: a style text set through a wrapper
// of one listing of the sheets is what a later listing and the filler's next section read,
// without asking the page for the rules again.
TEST_F(BufferCSSHost, AStyleTextSetThroughAnyWrapperIsWhatTheNextSectionShows)
{
    ASSERT_NE(Select(L"TD"), nullptr);
    const std::shared_ptr<CHtmlDomDocumentWrap> pDocument = m_dom->GetDocument();
    const std::vector<std::shared_ptr<CHtmlStyleSheetWrap>> aSheets = pDocument->GetStyleSheets();
    ASSERT_GE(aSheets.size(), 2u);
    const std::vector<std::shared_ptr<CHtmlStyleSheetRuleWrap>> aRules = aSheets[0]->GetRules();
    ASSERT_FALSE(aRules.empty());
    ASSERT_EQ(aRules[0]->GetSelectorText(), L"td");
    aRules[0]->GetStyle()->SetStyleText(L"color: navy;");

    Web::CPageBridge& bridge = m_pBrowser->GetPageBridge();
    const std::vector<std::shared_ptr<CHtmlStyleSheetWrap>> aAgain = pDocument->GetStyleSheets();
    const std::uint64_t nTrips = bridge.GetRoundTrips();
    EXPECT_EQ(aAgain[0]->GetRules()[0]->GetStyle()->GetStyleText(), L"color: navy;");
    EXPECT_EQ(bridge.GetRoundTrips(), nTrips);

    const std::shared_ptr<CBufferCSSSectionNode> pSection = Select(L"TD");
    ASSERT_NE(pSection, nullptr);
    EXPECT_EQ(Rules(*pSection)[2], L"|td|1|0|color: navy;");
}

// The generic tree copy of the binders: the CSS fillers make no node of a page node, so the copy
// leaves the buffer content's root alone; a parent outside the tree is refused.
TEST_F(BufferCSSHost, TheTreeCopyMakesNoCSSNodesAndRefusesAParentOutsideTheTree)
{
    m_pFiller->CopyChildren(m_dom->GetContentNodeTree()->begin(), m_buffer.GetContentNodeTree()->begin());
    EXPECT_EQ(m_buffer.GetContentNodeTree()->size(), 1u);
    EXPECT_THROW(m_pFiller->CopyChildren(m_dom->GetContentNodeTree()->begin(), nullptr), QM::Base::CCriticalError);
}

// The code side: the page's sheets mapped to the CSS documents opened for them, however the page
// names them, and the selected element's section built from the documents' rules beside the
// page-side one.
const char* const kCodePage =
    "<!DOCTYPE html>\n<html><head><title>m</title>"
    "<link rel=\"stylesheet\" href=\"css/site%20main.css\"><link rel=\"stylesheet\" href=\"./a.css\">"
    "<link rel=\"stylesheet\" href=\"css/../b.css\"><link rel=\"stylesheet\" href=\"http://127.0.0.1:9/x.css\">"
    "<style>td { margin: 0 }</style><style>tr { margin: 1px }</style></head>\n<body>\n"
    "<table><tr class=\"x\"><td class=\"x\">c</td></tr></table>\n</body></html>\n";

class BufferCSSCodeHost : public BufferCSSHost
{
protected:
    void SetUp() override
    {
        PageBuilderHost::SetUp();
        std::filesystem::create_directories(Win::ToOsPath(File(L"css")));
        ASSERT_TRUE(OpenSheet(L"css/site main.css", "td { color: red }\n.x { font:\n\t12px\nArial }\n"));
        ASSERT_TRUE(OpenSheet(L"a.css", "tr { border: 0 }\n"));
        ASSERT_TRUE(OpenSheet(L"b.css", "td { background:url(data:image/png;base64,AA==) }\n"));
        ASSERT_TRUE(OpenInspected(L"page.html", kCodePage));
        ASSERT_TRUE(Build());
        m_buffer.Init();
        m_codeBuffer.Init();
        m_pFiller = std::make_unique<CHTMLDOMToBufferCSSDOMContentFiller>(&m_binds, m_dom.get(), &m_buffer, L"page.html");
        m_pCode = std::make_unique<CHTMLDOMToBufferCSSCodeContentFiller>(&m_binds, m_dom.get(), &m_codeBuffer, 0,
                                                                         File(L""), File(L"page.html"));
        // The page's own style blocks, as the opener registers the page when no document claims them.
        m_pageBlocks.SetHRef(File(L"page.html"));
        for (auto& pSheet : m_aSheets)
            m_pCode->AddStaticContent(pSheet.pContent.get());
        m_pCode->AddStaticContent(&m_pageBlocks);
        m_pFiller->Refill();
        m_pCode->Refill();
    }
    bool OpenSheet(const std::wstring& sName, const std::string& sText)
    {
        SSheetDoc sheet;
        CQuillmereDoc* pDoc = Open(sName, sText);
        InspectorTest::HostTree* pTree = pDoc ? InspectorTest::ParseNow(dynamic_cast<QM::SDK::IDocument*>(pDoc), L"CSS") : nullptr;
        if (!pTree)
            return false;
        sheet.pContent = std::make_unique<CStaticCSSCodeContent>();
        sheet.pContent->SetDocBuffer(InspectorTest::BufferOf(pDoc));
        sheet.pContent->SetHRef(File(sName));
        sheet.pContent->Init();
        sheet.pContent->SetCodeTree(pTree);
        sheet.pFiller = std::make_shared<CStaticCSSCodeFiller>(&m_binds, sheet.pContent.get(), nullptr);
        sheet.pFiller->Refill();
        m_aSheets.push_back(std::move(sheet));
        return true;
    }
    // The section the last selection added to the bind in the code-side content; null for none.
    std::shared_ptr<CBufferCSSSectionNode> CodeSection(const std::wstring& sTag)
    {
        try
        {
            return std::dynamic_pointer_cast<CBufferCSSSectionNode>(
                m_binds.FindBind(Node(sTag).get(), m_dom.get())->GetNode(&m_codeBuffer));
        }
        catch (const CNoSuchNodeInBindException&)
        {
            return nullptr;
        }
    }

    struct SSheetDoc
    {
        std::unique_ptr<CStaticCSSCodeContent> pContent;
        std::shared_ptr<CStaticCSSCodeFiller> pFiller;
    };
    std::vector<SSheetDoc> m_aSheets;
    CStaticCSSCodeContent m_pageBlocks;
    CBufferCSSCodeContent m_codeBuffer;
    std::unique_ptr<CHTMLDOMToBufferCSSCodeContentFiller> m_pCode;
};

TEST_F(BufferCSSCodeHost, EverySheetOfThePageFindsItsOpenedDocumentAndAnAddressNoFileNamesNone)
{
    // The engine gives each linked sheet as an absolute "file:" address; an escaped blank, "./"
    // and ".." all come to the document's path. Both style blocks are the page's own file; the
    // "http:" sheet is none.
    const std::vector<CStaticCSSCodeContent*> aExpected = {m_aSheets[0].pContent.get(), m_aSheets[1].pContent.get(),
                                                           m_aSheets[2].pContent.get(), &m_pageBlocks, &m_pageBlocks};
    EXPECT_EQ(m_pCode->GetSheetContents(), aExpected);
    EXPECT_EQ(m_pCode->GetEmbeddedSheetName(0), L"page.html");

    // A document registered for the page's style blocks names them.
    CStaticCSSCodeContent blocks;
    blocks.SetHRef(File(L"blocks.css"));
    blocks.SetEmbeddedSheetNames({L"", L"blocks.css"});
    m_pCode->AddStaticContent(&blocks);
    EXPECT_EQ(m_pCode->GetEmbeddedSheetName(0), L"page.html");
    EXPECT_EQ(m_pCode->GetEmbeddedSheetName(1), L"blocks.css");
}

TEST_F(BufferCSSCodeHost, ASelectionBuildsTheCodeSectionFromTheDocumentsBesideThePageOne)
{
    const std::shared_ptr<CBufferCSSSectionNode> pPage = Select(L"TD");
    const std::shared_ptr<CBufferCSSSectionNode> pCode = CodeSection(L"TD");
    ASSERT_NE(pPage, nullptr);
    ASSERT_NE(pCode, nullptr);
    EXPECT_NE(pPage, pCode);
    // The documents' rules, their declarations as the files write them: a data address keeps its
    // ";", a line break or tab between two words becomes a blank. ".x" applies to the cell and
    // to its row, and is listed in both batches.
    const std::vector<std::wstring> aExpected = {
        L"|.x|100|1| font:  12px Arial ;",
        L"|td|1|20000| background:url(data:image/png;base64,AA==) ;",
        L"|td|1|0| color: red ;",
        L"TR|.x|100|1| font:  12px Arial ;",
        L"TR|tr|1|10000| border: 0 ;",
    };
    EXPECT_EQ(Rules(*pCode), aExpected) << Narrow(pCode->Dump(L""));
    // Each code rule is tied to the document's rule and knows its file.
    const std::shared_ptr<CBufferCSSRule> pRule = pCode->GetRules()[1];
    EXPECT_EQ(pRule->GetSheetRule(), m_aSheets[2].pContent->GetCodeStyleSheet()->GetRules()[0]);
    EXPECT_EQ(pRule->GetResolvedFilePath(), File(L"b.css"));

    // The page side reads the same selection from the live sheets; neither content's tree takes it.
    // The style blocks' rules are there too (their document, the page, has no rules open).
    EXPECT_EQ(Rules(*pPage).size(), 7u) << Narrow(pPage->Dump(L""));
    EXPECT_EQ(m_buffer.GetContentNodeTree()->size(), 1u);
    EXPECT_EQ(m_codeBuffer.GetContentNodeTree()->size(), 1u);
}

} // namespace BufferCSSFillerTest
