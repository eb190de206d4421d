// What a PHP file's semantic nodes cost: the real lexer and PHP parser with the doc-comment reader
// over WordPress's largest files give a block of member details only to the nodes whose details
// are not default (functions, classes, typed or documented members), in the tree the structures
// keeper holds, after the whole pass and after text typed into it.
#include "Synx/Components/Semantic/tests/PhpDocumentKit.h"

#include "Lib/SynxBase/DefRegions.h"
#include "Lib/testing/WordPressKit.h"
#include "Synx/Components/Semantic/PhpDocSemanticParser.h"

#include <gtest/gtest.h>

#include <cstdio>

using namespace SemanticHarness;
using namespace QM::SyntaxParser::Testing;

namespace
{

struct SBlocks
{
    int nNodes = 0;
    int nBlocks = 0;
    // Nodes holding a block whose details are all default: what the first write should not make.
    std::vector<std::string> aDefaultHeld;
};

SBlocks CountBlocks(const CSemanticTree& tree)
{
    SBlocks blocks;
    for (auto n = tree.begin(); n; n = CSemanticTree::next(n))
    {
        ++blocks.nNodes;
        if (!n->data.m_Info.HasBlock())
            continue;
        ++blocks.nBlocks;
        if (*n->data.m_Info == SPhpMemberInfo() && blocks.aDefaultHeld.size() < 8)
            blocks.aDefaultHeld.push_back(Win::ToUtf8(n->data.m_sName) + " at line " +
                                          std::to_string(n->data.m_ptStart.y + 1));
    }
    return blocks;
}

std::string Listed(const std::vector<std::string>& a)
{
    std::string s;
    for (const std::string& x : a)
        s += "\n  " + x;
    return s;
}

TEST(NodeDetails, OnlyNodesWithDetailsHoldABlockThroughAWholePassAndTyping)
{
    QM_NEED_WORDPRESS(wordpress);
    CDefRegions regions;
    for (const char* szFile : {"wp-includes/post.php", "wp-includes/class-wp-query.php", "wp-includes/formatting.php"})
    {
        SCOPED_TRACE(szFile);
        std::wstring sText = ReadText(wordpress / szFile);
        ASSERT_GT(sText.size(), 50000u);
        auto pDoc = std::make_shared<CPhpDocSemanticParser>(&regions);
        SPhpDocument document(regions, sText, false, {pDoc});
        const auto check = [&](const char* szWhen)
        {
            SCOPED_TRACE(szWhen);
            ISynxStructuresKeeper& keeper = *document.pDocument->GetStructuresKeeper();
            CStructuresLock lock(keeper);
            const CSemanticTree* pTree = keeper.GetSemanticTreeUnlocked(L"PHP");
            ASSERT_TRUE(pTree);
            const SBlocks kept = CountBlocks(*pTree);
            EXPECT_TRUE(kept.aDefaultHeld.empty()) << "default details in a block:" << Listed(kept.aDefaultHeld);
            // Variables and calls' names, most of any file's nodes, have none.
            EXPECT_GT(kept.nBlocks, 20);
            EXPECT_LT(kept.nBlocks * 2, kept.nNodes) << kept.nBlocks << " of " << kept.nNodes;
            std::printf("%s, %s: %d of %d nodes hold details\n", szFile, szWhen, kept.nBlocks, kept.nNodes);
        };
        check("opened");
        // A method with a typed parameter, a local and a documented constant typed into the text,
        // then the method taken out again.
        const std::size_t nAt = sText.find(L"\n/**");
        ASSERT_NE(nAt, std::wstring::npos);
        const std::wstring sTyped = L"\n/**\n * Counts.\n * @return int\n */\nfunction typed_here( int $n, $m = 2 ) {\n"
                                    L"\t$local = $n + $m;\n\tstatic $kept;\n\treturn $local;\n}\n";
        for (std::size_t i = 0; i < sTyped.size(); i += 7)
            EditAt(document, sText, nAt + i, sTyped.substr(i, 7));
        check("typed");
        EditAt(document, sText, nAt, L"", sTyped.size());
        check("deleted");
    }
}

} // namespace
