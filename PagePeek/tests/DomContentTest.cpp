// The DOM content over elements of a real page: its dump shows the engine's tag names, indented
// by their depth below the root.

#include "PagePeek/components/Inspector/ContentManagment/Content/HTMLDOMContent.h"
#include "PagePeek/tests/DomTestPage.h"

#include <gtest/gtest.h>

namespace
{

using namespace DomTest;
using namespace QM::PagePeek;

class DomContent : public CPageFixture
{
};

TEST_F(DomContent, DumpOfThePagesElementsUnderTheRoot)
{
    ASSERT_TRUE(LoadHtml("<html><body id='b'><div id='d'><p id='p'>x</p></div>"
                         "<table id='t'><tbody id='tb'><tr><td>1</td></tr></tbody></table></body></html>"));
    CHTMLDOMContent content(nullptr, nullptr);
    EXPECT_EQ(content.GetName(), L"HTMLDOMContent");
    content.Init();
    EXPECT_EQ(content.Dump(), L"RootNode\r\n");
    auto* pTree = content.GetContentNodeTree();
    auto add = [&](CContentStorage<CHTMLDOMContentNode>::iterator parent, const wchar_t* pszId)
    { return pTree->append_child(parent, std::make_shared<CHTMLDOMContentNode>(ById(pszId), 0)); };
    auto body = add(pTree->begin(), L"b");
    add(add(body, L"d"), L"p");
    add(add(body, L"t"), L"tb");
    EXPECT_EQ(content.Dump(), L"RootNode\r\n"
                              L"    BODY\r\n"
                              L"        DIV\r\n"
                              L"            P\r\n"
                              L"        TABLE\r\n"
                              L"            TBODY\r\n");
    content.ClearChildren(pTree->begin());
    EXPECT_EQ(content.Dump(), L"RootNode\r\n");
}

} // namespace
