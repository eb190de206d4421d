// Ctrl+click over the parser library's real code structure: the names that files declare, as
// their semantic trees are merged into it, are the symbols a click can go to, with every file
// that declares them; a closed file's declarations are no target any more.
#include "Editor/Components/View/tests/ViewTestWnd.h"

#include "Editor/Components/View/Mouse/CtrlMouseHandlers.h"
#include "Editor/Components/tests/ActiveViewEditor.h"
#include "Editor/Components/tests/EditorTestFakes.h"
#include "Editor/Components/tests/ParserFakes.h"
#include "Interface/SyntaxParser/ISynRegion.h"
#include "Lib/SynxStructures/Tree.h"
#include "Synx/Components/ParserComponent/PhpCodeStructure.h"

#include <gtest/gtest.h>

#include <set>

namespace QM::Editor::Test
{
namespace
{

using QM::SyntaxParser::SSemanticTreeNode;

// The parser component of the view, with the parser library's code structure as its code model.
class CModelParserComponent : public CFakeParserComponent
{
public:
    QM::SyntaxParser::ICodeStructure* GetCodeStructure() override { return &m_model; }
    QM::SyntaxParser::CPhpCodeStructure m_model;
};

// A PHP file's semantic tree as the PHP semantic parser stores it: class Shop with the method
// checkout (line nLine), and a function of the given name.
QM::SyntaxParser::tree<SSemanticTreeNode> ShopFile(QM::SyntaxParser::CDefRegions& r, int nLine,
                                                    const std::wstring& sFunction)
{
    QM::SyntaxParser::tree<SSemanticTreeNode> source;
    auto* pTop = source.append_top(SSemanticTreeNode(L"--PHP--", nullptr, 0, 0, 0, 0));
    auto* pShop = source.append_child(pTop, SSemanticTreeNode(L"Shop", r.m_pPhp->m_pClass->m_pName, 6, nLine, 10, nLine));
    source.append_child(pShop,
                        SSemanticTreeNode(L"checkout", r.m_pPhp->m_pFunction->m_pName, 11, nLine + 1, 19, nLine + 1));
    source.append_child(pTop, SSemanticTreeNode(sFunction, r.m_pPhp->m_pFunction->m_pName, 9, nLine + 4, 15, nLine + 4));
    return source;
}

std::set<std::wstring> FilesOf(const std::vector<QM::SyntaxParser::SSymbolData>& aSymbols)
{
    std::set<std::wstring> files;
    for (const auto& symbol : aSymbols)
        files.insert(symbol.file);
    return files;
}

TEST(CtrlClickModel, NamesOfParsedFilesAreTargetsWithEveryFileThatDeclaresThem)
{
    auto pParser = std::make_shared<CModelParserComponent>();
    QM::SyntaxParser::CPhpCodeStructure& model = pParser->m_model;
    auto* pTree = model.GetPhpTree();
    pTree->UpdateFile(ShopFile(pParser->m_regions, 3, L"render"), L"/site/shop.php");
    CScopedComponent scoped(Host(), pParser);
    SEditView view(L"<?php render(); $s = new Shop;\n$s->checkout(); list_all();");

    CSymbolCMHandler handler(view.pView);
    ASSERT_TRUE(handler.CheckAt(view.DocAt(8, 0)));
    EXPECT_EQ(handler.GetText(), L"render");
    ASSERT_EQ(handler.GetSymbols().size(), 1u);
    EXPECT_EQ(handler.GetSymbols()[0].file, L"/site/shop.php");
    EXPECT_EQ(handler.GetSymbols()[0].aPosition[1], 7);

    ASSERT_TRUE(handler.CheckAt(view.DocAt(6, 1)));
    ASSERT_EQ(handler.GetSymbols().size(), 1u);
    EXPECT_EQ(handler.GetSymbols()[0].qualifiedName, L"Shop::checkout");
    // A name no file declares yet.
    EXPECT_FALSE(handler.CheckAt(view.DocAt(17, 1)));

    // A second file declares the class again and the missing function: both are candidates.
    pTree->UpdateFile(ShopFile(pParser->m_regions, 20, L"list_all"), L"/site/admin/shop.php");
    ASSERT_TRUE(handler.CheckAt(view.DocAt(6, 1)));
    EXPECT_EQ(FilesOf(handler.GetSymbols()),
              (std::set<std::wstring>{L"/site/shop.php", L"/site/admin/shop.php"}));
    ASSERT_TRUE(handler.CheckAt(view.DocAt(17, 1)));
    EXPECT_EQ(FilesOf(handler.GetSymbols()), std::set<std::wstring>{L"/site/admin/shop.php"});

    // Without a project, closing the second file's document takes its declarations away.
    model.OnDocumentClosed(L"/site/admin/shop.php");
    EXPECT_FALSE(handler.CheckAt(view.DocAt(17, 1)));
    ASSERT_TRUE(handler.CheckAt(view.DocAt(6, 1)));
    EXPECT_EQ(FilesOf(handler.GetSymbols()), std::set<std::wstring>{L"/site/shop.php"});
}

} // namespace
} // namespace QM::Editor::Test
