// The code model follows the parser documents: a file parsed without a view puts the members
// of each of its languages into the code model's trees at its parse, through the parts its
// factory gives it and the real semantic parsers; a document open in a view does so once the
// user pauses (the main frame's timer of the running program).
#include "tests/integration/synx/factories/FactoryKit.h"

#include "Interface/SDK/IApplication.h"
#include "Interface/SyntaxParser/ISemanticParserBase.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Interface/SyntaxParser/ISynxStructuresKeeper.h"
#include "Lib/PhpMember/CodeStructureTrees.h"
#include "Quillmere/TextDocument/QuillmereDoc.h"
#include "Synx/Components/Semantic/StructureTreeUpdater.h"
#include "Win/File.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include <QTimer>

using namespace FactoryKit;

namespace
{

using CTree = CCodeStructureTree<CPhpMember>;
using CNode = CTree::node;

std::set<std::wstring> TopNames(CTree& tree)
{
    std::set<std::wstring> names;
    for (CNode* c = tree.GetRoot()->first_child; c; c = c->next_sibling)
        names.insert(c->data.m_sName);
    return names;
}

CNode* Top(CTree& tree, const std::wstring& sName)
{
    for (CNode* c = tree.GetRoot()->first_child; c; c = c->next_sibling)
        if (c->data.m_sName == sName)
            return c;
    return nullptr;
}

class CodeModelUpdateTest : public CFactoryFixture
{
protected:
    // Writes the file and parses it for the model, as the project's parse does.
    void Feed(const std::wstring& sName, const std::string& text)
    {
        Win::WriteFileAtomic(File(sName), text);
        ASSERT_NE(m_pManager->GetFileDocument(File(sName), &m_model), nullptr);
    }

    // The five trees the parses feed, as a parse thread's keeper holds them.
    CCodeStructureTrees m_model;
};

TEST_F(CodeModelUpdateTest, AParsedFileFeedsTheTreeOfEachOfItsLanguages)
{
    Feed(L"shop.php", "<?php\nclass Shop {\n  function pay() {}\n}\nfunction helper() {}\n");
    EXPECT_EQ(TopNames(*m_model.GetPhpTree()), (std::set<std::wstring>{L"Shop", L"helper"}));
    CNode* pShop = Top(*m_model.GetPhpTree(), L"Shop");
    ASSERT_NE(pShop, nullptr);
    ASSERT_NE(pShop->first_child, nullptr);
    EXPECT_EQ(pShop->first_child->data.m_sName, L"pay");
    ASSERT_EQ(pShop->data.m_aLocations.size(), 1u);
    EXPECT_EQ(pShop->data.m_aLocations[0].file, File(L"shop.php"));
    EXPECT_EQ(pShop->data.m_aLocations[0].y1, 1);

    Feed(L"app.js", "function go() {}\nvar count = 1;\n");
    EXPECT_TRUE(TopNames(*m_model.GetJsTree()).count(L"go"));

    // A class used three times and an id: one member each.
    Feed(L"site.css", ".card { color: red; }\n.card b { margin: 0; }\np.card { padding: 0; }\n#main { top: 0; }\n");
    const std::set<std::wstring> css = TopNames(*m_model.GetCssTree());
    EXPECT_EQ(css.size(), 2u);
    for (CNode* c = m_model.GetCssTree()->GetRoot()->first_child; c; c = c->next_sibling)
        EXPECT_EQ(c->data.m_aLocations.size(), 1u) << Win::ToUtf8(c->data.m_sName);
    // The other languages' trees are untouched by a style sheet.
    EXPECT_EQ(TopNames(*m_model.GetPhpTree()), (std::set<std::wstring>{L"Shop", L"helper"}));
}

TEST_F(CodeModelUpdateTest, AReparsedFileReplacesItsMembersAndLeavesTheOtherFilesOnes)
{
    Feed(L"a.php", "<?php\nclass Shop {}\nfunction old_name() {}\n");
    Feed(L"b.php", "<?php\nclass Shop {}\n");
    ASSERT_EQ(Top(*m_model.GetPhpTree(), L"Shop")->data.m_aLocations.size(), 2u);

    std::vector<std::wstring> aAdded;
    std::vector<std::wstring> aErased;
    m_model.GetPhpTree()->sigMembersAdded.connect([&](std::vector<CNode*> aNodes) {
        for (CNode* n : aNodes)
            aAdded.push_back(n->data.m_sName);
    });
    m_model.GetPhpTree()->sigMemberErased.connect([&](CNode* n) { aErased.push_back(n->data.m_sName); });

    Feed(L"a.php", "<?php\nfunction new_name() {}\n");
    EXPECT_EQ(TopNames(*m_model.GetPhpTree()), (std::set<std::wstring>{L"Shop", L"new_name"}));
    EXPECT_EQ(aAdded, std::vector<std::wstring>{L"new_name"});
    EXPECT_EQ(aErased, std::vector<std::wstring>{L"old_name"});
    CNode* pShop = Top(*m_model.GetPhpTree(), L"Shop");
    ASSERT_EQ(pShop->data.m_aLocations.size(), 1u);
    EXPECT_EQ(pShop->data.m_aLocations[0].file, File(L"b.php"));
}

// The handler of a document in a view counts on the running program's main frame: parses
// that follow each other within its period make one update, with the text of the last.
TEST_F(CodeModelUpdateTest, TwoParsesWithinThePauseGiveOneUpdate)
{
    CQuillmereDoc* pHost = Open(L"edit.php", "<?php\nfunction first() {}\n");
    ASSERT_NE(pHost, nullptr);
    std::shared_ptr<ISynxDocument> pDocument = m_pManager->OpenDocument(pHost);
    ASSERT_NE(pDocument, nullptr);
    CTree& tree = *m_model.GetPhpTree();
    auto pHandler = std::make_shared<CSemanticParser2CodeStructureHandlerOnTimer>(
        pDocument.get(), &tree, &DocTest::Host(), 500, m_component.GetDefRegions());
    pHandler->SetSemanticParser(pDocument->GetSemanticParser(L"PHP"));
    pHandler->InitComponent(pDocument.get());
    std::vector<std::vector<std::wstring>> aBatches;
    tree.sigMembersAdded.connect([&](std::vector<CNode*> aNodes) {
        std::vector<std::wstring> aNames;
        for (CNode* n : aNodes)
            aNames.push_back(n->data.m_sName);
        aBatches.push_back(aNames);
    });

    pDocument->Parse(true);
    DocTest::PutCaret(pHost, 14, 1);
    DocTest::Type(DocTest::ViewOf(pHost), "x");
    ASSERT_EQ(DocTest::TextOf(pHost), L"<?php\nfunction firstx() {}\n");
    pDocument->Parse(true);
    // Nothing is copied before the pause.
    EXPECT_TRUE(aBatches.empty());
    ASSERT_TRUE(DocTest::PumpUntil([&] { return !aBatches.empty(); }, 5000));
    DocTest::Pump(800);
    EXPECT_EQ(aBatches, (std::vector<std::vector<std::wstring>>{{L"firstx"}}));
    EXPECT_EQ(TopNames(tree), std::set<std::wstring>{L"firstx"});
    ASSERT_EQ(Top(tree, L"firstx")->data.m_aLocations.size(), 1u);
    EXPECT_EQ(Top(tree, L"firstx")->data.m_aLocations[0].file, File(L"edit.php"));

    // A handler that goes leaves the timer: a parse just before it went copies nothing later.
    pDocument->Parse(true);
    pHandler.reset();
    DocTest::Pump(700);
    EXPECT_EQ(aBatches.size(), 1u);
}

// A document of many members fills the model over several passes of the event loop, and a parse
// that ends while they go replaces what is left: the model ends as one update of the last parse
// makes it, each member once.
TEST_F(CodeModelUpdateTest, ALargeDocumentGoesInOverSeveralPassesAndEndsAsItsLastParse)
{
    // Under the size past which the program asks before it opens a file.
    constexpr int kFunctions = 80000;
    std::string text = "<?php\n";
    for (int i = 0; i < kFunctions; ++i)
        text += "function f" + std::to_string(i) + "() {}\n";
    CQuillmereDoc* pHost = Open(L"large.php", text);
    ASSERT_NE(pHost, nullptr);
    std::shared_ptr<ISynxDocument> pDocument = m_pManager->OpenDocument(pHost);
    ASSERT_NE(pDocument, nullptr);
    CTree& tree = *m_model.GetPhpTree();
    auto pHandler = std::make_shared<CSemanticParser2CodeStructureHandlerOnTimer>(
        pDocument.get(), &tree, &DocTest::Host(), 50, m_component.GetDefRegions());
    pHandler->SetSemanticParser(pDocument->GetSemanticParser(L"PHP"));
    pHandler->InitComponent(pDocument.get());
    // The passes of the loop, and the pass of each announcement.
    int nPasses = 0;
    std::vector<int> aBatchPasses;
    tree.sigMembersAdded.connect([&](std::vector<CNode*>) { aBatchPasses.push_back(nPasses); });
    QTimer ticker;
    ticker.setInterval(0);
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++nPasses; });
    ticker.start();

    pDocument->Parse(true);
    ASSERT_TRUE(DocTest::PumpUntil([&] { return !aBatchPasses.empty(); }, 60000));
    // The first function renamed while the rest goes in.
    DocTest::PutCaret(pHost, 11, 1);
    DocTest::Type(DocTest::ViewOf(pHost), "x");
    pDocument->Parse(true);
    ASSERT_TRUE(DocTest::PumpUntil(
        [&]
        {
            const std::set<std::wstring> names = TopNames(tree);
            return names.size() == kFunctions && names.contains(L"f0x") && !tree.PendingUpdate(pHandler->GetFileName());
        },
        60000));
    ticker.stop();
    ASSERT_GE(aBatchPasses.size(), 2u);
    EXPECT_TRUE(std::adjacent_find(aBatchPasses.begin(), aBatchPasses.end()) == aBatchPasses.end())
        << "two turns in one pass of the loop";

    // What one update of the document's last parse makes in a model without the file.
    CSemanticTree last;
    pDocument->GetStructuresKeeper()->GetSemanticTree(L"PHP", last);
    CTree fresh;
    fresh.UpdateFile(last, pHandler->GetFileName());
    std::vector<std::pair<std::wstring, int>> aModel, aFresh;
    for (CNode* c = tree.GetRoot()->first_child; c; c = c->next_sibling)
        for (const SMemberLocation& location : c->data.m_aLocations)
            aModel.emplace_back(c->data.m_sName, location.y1);
    for (CNode* c = fresh.GetRoot()->first_child; c; c = c->next_sibling)
        for (const SMemberLocation& location : c->data.m_aLocations)
            aFresh.emplace_back(c->data.m_sName, location.y1);
    EXPECT_EQ(aModel, aFresh);
}

} // namespace
