// The binding storage over the nodes the inspector binds: a tag of the page's code, the element
// of the real page it made, and the CSS section built for that element.

#include "PagePeek/components/Inspector/ContentManagment/Binding/NodeBindStorage.h"
#include "PagePeek/components/Inspector/ContentManagment/Content/BufferCSSContent.h"
#include "PagePeek/components/Inspector/ContentManagment/Content/HTMLDOMContent.h"
#include "PagePeek/tests/DomTestPage.h"
#include "PagePeek/tests/SemanticTreeMaker.h"

#include <gtest/gtest.h>

namespace
{

using namespace DomTest;
using namespace QM::PagePeek;

class DomNodeBind : public CPageFixture
{
};

// The code pane's content as far as the binding storage sees it: a content of code nodes.
class CCodePane : public CContentBase, public CContentStorage<CHTMLCodeContentNode>
{
public:
    void CreateRootNode() override { InsertRootNode(std::make_shared<CHTMLCodeContentNode>(nullptr, 1)); }
    std::shared_ptr<IContentNode> GetRootNode() override { return FirstNode(); }
    std::wstring Dump() override { return DumpTree(); }
    std::wstring GetContentMetaType() override { return L"CHTMLCodeContent"; }
    bool IsEmpty() override { return IsTreeEmpty(); }
};

TEST_F(DomNodeBind, TheChainOfSourceTagPageElementAndSectionIsOneBind)
{
    ASSERT_TRUE(LoadHtml("<html><body><div id='d' class='a'>x</div><p id='p'>y</p></body></html>"));
    InspectorTest::CSemanticTreeMaker maker;
    auto codeBody = maker.Add(nullptr, QM::SyntaxParser::XML_ELEMENT, L"body", 6, 0, 58, 0);
    auto codeDiv = maker.Add(codeBody, QM::SyntaxParser::XML_ELEMENT, L"div", 12, 0, 40, 0);
    CCodePane code;
    CHTMLDOMContent dom(nullptr, nullptr);
    CBufferCSSContent css;
    for (IContent* p : std::initializer_list<IContent*>{&code, &dom, &css})
        p->Init();
    auto pCode = std::make_shared<CHTMLCodeContentNode>(codeDiv, 0);
    std::shared_ptr<CHtmlElementWraped> pDiv = ById(L"d");
    ASSERT_NE(pDiv, nullptr);
    auto pDom = std::make_shared<CHTMLDOMContentNode>(pDiv, 0);
    auto pSection = std::make_shared<CBufferCSSSectionNode>(PageElementIdOf(pDiv.get()), pDiv->GetSourceIndex(), 0);

    CNodeBindStorage storage;
    const auto pBind = storage.Bind(nullptr, nullptr, pCode, &code);
    EXPECT_EQ(storage.Bind(pCode, &code, pDom, &dom), pBind);
    EXPECT_EQ(storage.Bind(pDom, &dom, pSection, &css), pBind);
    EXPECT_EQ(storage.FindBind(pCode.get(), &code), pBind);
    EXPECT_EQ(storage.FindBind(pDom.get(), &dom), pBind);
    EXPECT_EQ(storage.FindBind(pSection.get(), &css), pBind);
    EXPECT_EQ(pBind->GetNode(&code), pCode);
    EXPECT_EQ(pBind->GetNode(&dom), pDom);
    EXPECT_EQ(pBind->GetNode(&css), pSection);
    // A DOM node found again by a new wrapper of the same element: the page's key finds it.
    CHTMLDOMContentNode again(ById(L"d"), 0);
    EXPECT_EQ(storage.FindBind(&again, &dom), pBind);

    // An element whose source tag was never bound: a bind of its own, without a code node.
    auto pP = std::make_shared<CHTMLDOMContentNode>(ById(L"p"), 0);
    auto pCodeP = std::make_shared<CHTMLCodeContentNode>(
        maker.Add(codeBody, QM::SyntaxParser::XML_ELEMENT, L"p", 40, 0, 51, 0), 0);
    const auto pAlone = storage.Bind(pCodeP, &code, pP, &dom);
    EXPECT_NE(pAlone, pBind);
    EXPECT_EQ(pAlone->GetNode(&dom), pP);
    EXPECT_THROW(pAlone->GetNode(&code), CNoSuchNodeInBindException);
    EXPECT_THROW(storage.FindBind(pP.get(), &css), CNoSuchNodeBindException);
}

} // namespace
