// The file-browser handlers build the outline of each language as the bar asks them: headings
// and groups first (the last handler's heading on top), then every node of the language's tree
// in pre-order, under the item its handler names. The bar itself is a later part of the
// parser component; a recording control stands in for it here.
#include "Synx/Components/SynxDocument/FileBrowserHandlers.h"
#include "Synx/Components/SynxDocument/SynxDocument.h"
#include "tests/integration/synx/document/LanguageParserStandIn.h"

#include "Interface/SyntaxParser/ILinkedStyleSheets.h"
#include "Lib/SynxBase/DefRegions.h"
#include "Lib/SynxBase/SynRegion.h"
#include "Lib/SynxStructures/Tree.h"
#include "Win/CodePage.h"
#include "Win/Gui/Image.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using namespace QM::SyntaxParser;
using QM::SyntaxParser::Testing::CLanguageParser;

namespace
{

// Keeps the inserted items as a tree of texts with their images.
class CRecordingCtrl : public IFileBrowserCtrl
{
public:
    TTreeItem InsertItem(STreeInsert item) override
    {
        EXPECT_EQ(item.hInsertAfter, kTreeLast);
        EXPECT_EQ(item.nMask, kTreeTextAndImages);
        EXPECT_EQ(item.nImage, item.nSelectedImage);
        m_aItems.push_back(item);
        return m_aItems.size();
    }
    int AddImage(Win::HICON) override { return ++m_nImages; }

    // One line per item, indented by depth: "text image".
    std::string Dump(TTreeItem hParent = kTreeRoot, int nDepth = 0) const
    {
        std::string s;
        for (std::size_t i = 0; i < m_aItems.size(); ++i)
            if (m_aItems[i].hParent == hParent)
            {
                s += std::string(nDepth * 2, ' ') +
                     std::string(m_aItems[i].sText.begin(), m_aItems[i].sText.end()) + " " +
                     std::to_string(m_aItems[i].nImage) + "\n";
                s += Dump(i + 1, nDepth + 1);
            }
        return s;
    }

    std::vector<STreeInsert> m_aItems;
    int m_nImages = 0;
};

// What the bar does on a full rebuild, for one handler and its tree.
void Outline(CRecordingCtrl& ctrl, IFileBrowserCtrlHandler& handler, tree<SSemanticTreeNode>& nodes)
{
    handler.AddHeading(&ctrl);
    std::map<tree_node_<SSemanticTreeNode>*, TTreeItem> items;
    for (auto n = nodes.begin(); n; n = tree<SSemanticTreeNode>::next(n))
    {
        if (!n->parent)
            continue;
        TTreeItem hParent = n->parent->parent ? (items.count(n->parent) ? items[n->parent] : 0) : kTreeRoot;
        STreeInsert item;
        handler.FillInsertStruct(item, n, hParent);
        if (!item.sText.empty())
            items[n] = ctrl.InsertItem(item);
    }
}

class CStyleSheets : public ILinkedStyleSheets
{
public:
    void AddLinkedStyleSheet(const std::wstring& sDocPath, const std::wstring& sLink) override
    {
        m_aLinks.push_back(sDocPath + L" -> " + sLink);
    }
    std::vector<std::wstring> m_aLinks;
};

class FileBrowserHandlers : public ::testing::Test
{
protected:
    SSemanticTreeNode Node(const wchar_t* szName, const ISynRegion* pRegion, int nKind = GENERIC_NODE)
    {
        const int nLine = m_nLine++;
        return SSemanticTreeNode(szName, pRegion, 0, nLine, 1, nLine, nKind);
    }

    CDefRegions m_regions;
    int m_nLine = 0;
};

TEST_F(FileBrowserHandlers, PhpAndJavaScriptGroupTopNodesNestMembersAndShowIncludesUnderIncludes)
{
    SPhpRegions* pPhp = m_regions.m_pPhp;
    // A region with a picture of its own shows with it; the others with image 0.
    auto* pClassName = dynamic_cast<CSynRegion*>(pPhp->m_pClass->m_pName);
    ASSERT_NE(pClassName, nullptr);
    Win::HICON hIcon = Win::LoadIconFromFile(Win::FromUtf8(QM_SYNX_RES) + L"/Synx/bitmap/11.png");
    ASSERT_NE(hIcon, nullptr);
    pClassName->SetIcon(hIcon);

    CRecordingCtrl ctrl;
    CPhpFileBrowserHandler prototype(&m_regions);
    prototype.InitIcons(&ctrl);
    EXPECT_GE(ctrl.m_nImages, 1);
    const int nClassIcon = prototype.IconOf(pClassName);
    EXPECT_NE(nClassIcon, 0);
    auto pParser = std::make_shared<CLanguageParser>(L"PHP");
    std::shared_ptr<CFileBrowserHandler> pPhpHandler = prototype.Clone(pParser);
    EXPECT_EQ(pPhpHandler->GetSemanticParser(), pParser);
    EXPECT_EQ(pPhpHandler->GetComponentName(), L"IFileBrowserCtrlHandler");
    EXPECT_EQ(pPhpHandler->IconOf(pClassName), nClassIcon);

    tree<SSemanticTreeNode> php;
    auto root = php.append_top(Node(L"--PHP--", nullptr));
    php.append_child(root, Node(L"$a", pPhp->m_pVar->m_pName));
    auto f = php.append_child(root, Node(L"f", pPhp->m_pFunction->m_pName));
    php.append_child(f, Node(L"$b", pPhp->m_pGlobal->m_pVarName));
    php.append_child(f, Node(L"inc.php", pPhp->m_pBase->m_pInclude));
    auto c = php.append_child(root, Node(L"C", pClassName));
    php.append_child(c, Node(L"m", pPhp->m_pFunction->m_pName));
    php.append_child(root, Node(L"X", pPhp->m_pBase->m_pWord));
    // A top node of a region without a group gets no item, nor do its children.
    auto stray = php.append_child(root, Node(L"stray", pPhp->m_pBase->m_pNumber));
    php.append_child(stray, Node(L"lost", pPhp->m_pVar->m_pName));

    const SJsRegions* pJs = m_regions.m_pJs;
    CJSFileBrowserHandler jsPrototype(&m_regions);
    auto pJsHandler = jsPrototype.Clone(std::make_shared<CLanguageParser>(L"JS"));
    tree<SSemanticTreeNode> js;
    auto jsRoot = js.append_top(Node(L"--JS--", nullptr));
    js.append_child(jsRoot, Node(L"v", pJs->m_pVar->m_pName));
    auto g = js.append_child(jsRoot, Node(L"g", pJs->m_pFunction->m_pName));
    js.append_child(g, Node(L"w", pJs->m_pVar->m_pName));
    js.append_child(jsRoot, Node(L"K", pJs->m_pFunction->m_pName2));

    // The bar asks the handlers in reverse order for their headings.
    Outline(ctrl, *pJsHandler, js);
    Outline(ctrl, *pPhpHandler, php);
    const std::string sClass = std::to_string(nClassIcon);
    // The heading's and the includes group's pictures come from the library's own strips.
    const std::string sRoot = std::to_string(ctrl.m_aItems[8].nImage);
    const std::string sIncludes = std::to_string(ctrl.m_aItems[13].nImage);
    EXPECT_EQ(ctrl.Dump(), "JavaScript 0\n"
                           "  Variables 0\n"
                           "    v 0\n"
                           "  Functions 0\n"
                           "    g 0\n"
                           "      w 0\n"
                           "  Classes 0\n"
                           "    K 0\n"
                           "PHP " +
                               sRoot +
                               "\n"
                               "  Variables 0\n"
                               "    $a 0\n"
                               "  Functions 0\n"
                               "    f 0\n"
                               "      $b 0\n"
                               "  Classes " +
                               sClass +
                               "\n"
                               "    C " +
                               sClass +
                               "\n"
                               "      m 0\n"
                               "  Interfaces 0\n"
                               "  Includes " +
                               sIncludes +
                               "\n"
                               "    inc.php 0\n"
                               "  Constants 0\n"
                               "    X 0\n");
    std::vector<ISynRegion*> aLinks;
    pJsHandler->AddLinkKinds(aLinks);
    pPhpHandler->AddLinkKinds(aLinks);
    EXPECT_EQ(aLinks, (std::vector<ISynRegion*>{pPhp->m_pBase->m_pInclude}));
    pClassName->SetIcon(nullptr);
    Win::DestroyIcon(hIcon);
}

TEST_F(FileBrowserHandlers, CssShowsSelectorsOnOneLineAndHtmlRegistersItsLinksOnEveryRebuild)
{
    CRecordingCtrl ctrl;
    ISynRegion* pImport = m_regions.m_pCss->m_pBase->m_a[15];
    ISynRegion* pElement = m_regions.m_pCss->m_pSelector->m_a[2];
    CCSSFileBrowserHandler css(&m_regions);
    tree<SSemanticTreeNode> sheet;
    auto root = sheet.append_top(Node(L"--CSS--", nullptr));
    auto rule = sheet.append_child(root, Node(L"a,\nb", pElement, CSS_SELECTOR_DESCRIPTION));
    sheet.append_child(rule, Node(L"a", pElement, CSS_ELEMENT));
    sheet.append_child(root, Node(L"base.css", pImport, CSS_IMPORT));
    Outline(ctrl, css, sheet);
    EXPECT_EQ(ctrl.Dump(), "CSS 0\n"
                           "  Selectors 0\n"
                           "    a, b 0\n"
                           "  Includes 0\n"
                           "    base.css 0\n");
    EXPECT_EQ(rule->data.m_sName, L"a, b");

    CStyleSheets sheets;
    CHtmlFileBrowserHandler htmlPrototype(&m_regions, &sheets);
    auto pHtml = htmlPrototype.Clone(std::make_shared<CLanguageParser>(L"HTML"));
    CSynxDocument doc(L"/site/index.html", nullptr);
    doc.AddComponent(pHtml);
    doc.InitComponents();
    ISynRegion* pLink = m_regions.m_pXml->m_pElement->m_pAttribute->m_pLinkValue;
    tree<SSemanticTreeNode> page;
    auto pageRoot = page.append_top(Node(L"--XML--", nullptr));
    page.append_child(pageRoot, Node(L"style.css", pLink, XML_ATTRIBUTE_VALUE));
    page.append_child(pageRoot, Node(L"div", m_regions.m_pXml->m_pElement->m_pName, XML_CLOSE_TAG));
    for (int nRebuild = 0; nRebuild < 2; ++nRebuild)
    {
        CRecordingCtrl bar;
        Outline(bar, *pHtml, page);
        EXPECT_EQ(bar.Dump(), "Html 0\n"
                              "  Includes 0\n"
                              "    style.css 0\n");
    }
    EXPECT_EQ(sheets.m_aLinks, (std::vector<std::wstring>{L"/site/index.html -> style.css",
                                                          L"/site/index.html -> style.css"}));
}

} // namespace
