// The page DOM's content nodes over real elements of a page in the engine: their bind keys are
// the page's own source indexes, their dumps the engine's tag names, and a CSS section made for
// an element is never taken for an element of a later page.

#include "PagePeek/components/Inspector/ContentManagment/Node/BufferCSSNodes.h"
#include "PagePeek/components/Inspector/ContentManagment/Node/HTMLNodes.h"
#include "PagePeek/tests/DomTestPage.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace
{

using namespace DomTest;
using namespace QM::PagePeek;

class DomContentNodes : public CPageFixture
{
};

const char kNodesPage[] = "<!DOCTYPE html><html><body id='b'><div id='d'><p id='p'>x</p></div>"
                     "<table id='t'><tbody id='tb'><tr><td id='c'>1</td></tr></tbody></table></body></html>";

TEST_F(DomContentNodes, KeysAreSourceIndexesAndDumpsTheEnginesTagNames)
{
    ASSERT_TRUE(LoadHtml(kNodesPage));
    const struct
    {
        const wchar_t* pszId;
        const wchar_t* pszTag;
    } elements[] = {{L"b", L"BODY"}, {L"d", L"DIV"}, {L"p", L"P"}, {L"t", L"TABLE"}, {L"tb", L"TBODY"}, {L"c", L"TD"}};
    std::set<ContentBindKey> keys;
    for (const auto& e : elements)
    {
        std::shared_ptr<CHtmlElementWraped> pElement = ById(e.pszId);
        ASSERT_NE(pElement, nullptr);
        CHTMLDOMContentNode node(pElement, 0);
        EXPECT_EQ(node.GetBindKey(), ContentBindKey(std::intptr_t(pElement->GetSourceIndex())));
        EXPECT_EQ(node.Dump(L"    "), e.pszTag);
        EXPECT_EQ(node.GetElement(), pElement);
        EXPECT_EQ(node.GetNodeName(), L"HTMLDOMContentNode");
        keys.insert(node.GetBindKey());
    }
    EXPECT_EQ(keys.size(), std::size(elements)) << "one key per element";
    // Keys follow document order: the body before what it holds.
    EXPECT_LT(CHTMLDOMContentNode(ById(L"b"), 0).GetBindKey(), CHTMLDOMContentNode(ById(L"c"), 0).GetBindKey());
}

TEST_F(DomContentNodes, ASectionKnowsItsElementByHandleAndPageGeneration)
{
    ASSERT_TRUE(LoadHtml(kNodesPage));
    std::shared_ptr<CHtmlElementWraped> pDiv = ById(L"d");
    ASSERT_NE(pDiv, nullptr);
    const SPageElementId id = PageElementIdOf(pDiv.get());
    EXPECT_EQ(id.m_hElement, pDiv->GetNative());
    EXPECT_EQ(id.m_nGeneration, s_pView->GetPageBridge().GetGeneration());
    CBufferCSSSectionNode section(id, pDiv->GetSourceIndex(), 0);
    EXPECT_EQ(section.GetBindKey(), CBufferCSSSectionNode(PageElementIdOf(ById(L"d").get()), 0, 0).GetBindKey())
        << "the same element of the same page";
    EXPECT_NE(section.GetBindKey(), CBufferCSSSectionNode(PageElementIdOf(ById(L"p").get()), 0, 0).GetBindKey());

    // The same page again: its elements are new ones, whatever numbers they get.
    ASSERT_TRUE(LoadHtml(kNodesPage));
    std::shared_ptr<CHtmlElementWraped> pNewDiv = ById(L"d");
    ASSERT_NE(pNewDiv, nullptr);
    const SPageElementId newId = PageElementIdOf(pNewDiv.get());
    EXPECT_NE(newId.m_nGeneration, id.m_nGeneration);
    EXPECT_FALSE(newId == id);
    EXPECT_NE(CBufferCSSSectionNode(newId, 0, 0).GetBindKey(), section.GetBindKey());
}

} // namespace
