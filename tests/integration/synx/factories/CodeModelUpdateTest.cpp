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
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <QTest>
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

// The functions a text declares ("function NAME(" anywhere on a line) with their lines: what the
// model holds of the file once it has followed the text.
using TDeclared = std::vector<std::pair<std::wstring, int>>;
TDeclared DeclaredIn(const std::wstring& text)
{
    TDeclared declared;
    std::wistringstream lines(text);
    std::wstring sLine;
    for (int y = 0; std::getline(lines, sLine); ++y)
        for (std::size_t at = sLine.find(L"function "); at != std::wstring::npos; at = sLine.find(L"function ", at + 1))
        {
            const std::size_t nName = at + 9, nParen = sLine.find(L'(', nName);
            if (nParen != std::wstring::npos)
                declared.emplace_back(sLine.substr(nName, nParen - nName), y);
        }
    std::sort(declared.begin(), declared.end());
    return declared;
}

// The file's top-level members with the line of each of their places in it; bOnce is cleared when a
// member holds more than one place in the file (every name the tests' texts declare, they declare once).
TDeclared ModelOf(CTree& tree, const std::wstring& sFile, bool* pOnce = nullptr)
{
    TDeclared held;
    for (CNode* c = tree.GetRoot()->first_child; c; c = c->next_sibling)
    {
        int nPlaces = 0;
        for (const SMemberLocation& location : c->data.m_aLocations)
            if (location.file == sFile)
            {
                held.emplace_back(c->data.m_sName, location.y1);
                ++nPlaces;
            }
        if (pOnce && nPlaces > 1)
            *pOnce = false;
    }
    std::sort(held.begin(), held.end());
    return held;
}

// The editor's handler, telling each time a countdown's end gave its plan to a thread of its own.
// The state lasts only until the timer's next look finds the plan made, and any wait for the
// page or the parser that pumps the loop inside another listener can hold both looks while
// the test's own pump sees neither; a look after every tick sees it.
class CWatchedHandler : public CSemanticParser2CodeStructureHandlerOnTimer
{
public:
    using CSemanticParser2CodeStructureHandlerOnTimer::CSemanticParser2CodeStructureHandlerOnTimer;
    void OnTimer() override
    {
        const bool bWas = IsPlanning();
        CSemanticParser2CodeStructureHandlerOnTimer::OnTimer();
        if (!bWas && IsPlanning())
            ++m_nPlans;
    }
    // How many plans were handed to a thread so far.
    int Plans() const { return m_nPlans; }

private:
    int m_nPlans = 0;
};

class CodeModelUpdateTest : public CFactoryFixture
{
protected:
    // Writes the file and parses it for the model, as the project's parse does.
    void Feed(const std::wstring& sName, const std::string& text)
    {
        Win::WriteFileAtomic(File(sName), text);
        ASSERT_NE(m_pManager->GetFileDocument(File(sName), &m_model), nullptr);
    }


    // A PHP document of one function a line, open in a view, with the handler that feeds a large
    // file's updates to the model's PHP tree on its timer; the handler is null when it did not open.
    struct SLargeDocument
    {
        CQuillmereDoc* pHost = nullptr;
        std::shared_ptr<ISynxDocument> pDocument;
        std::shared_ptr<CWatchedHandler> pHandler;
    };
    SLargeDocument OpenFunctions(const std::wstring& sName, int nFunctions)
    {
        std::string text = "<?php\n";
        for (int i = 0; i < nFunctions; ++i)
            text += "function f" + std::to_string(i) + "() {}\n";
        return OpenLarge(sName, text);
    }
    SLargeDocument OpenLarge(const std::wstring& sName, const std::string& text)
    {
        SLargeDocument large;
        large.pHost = Open(sName, text);
        if (large.pHost)
            large.pDocument = m_pManager->OpenDocument(large.pHost);
        if (!large.pDocument)
            return large;
        large.pHandler = std::make_shared<CWatchedHandler>(
            large.pDocument.get(), m_model.GetPhpTree(), &DocTest::Host(), 50, m_component.GetDefRegions());
        large.pHandler->SetSemanticParser(large.pDocument->GetSemanticParser(L"PHP"));
        large.pHandler->InitComponent(large.pDocument.get());
        return large;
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
    SLargeDocument large = OpenFunctions(L"large.php", kFunctions);
    CQuillmereDoc* pHost = large.pHost;
    std::shared_ptr<ISynxDocument>& pDocument = large.pDocument;
    auto& pHandler = large.pHandler;
    ASSERT_NE(pHandler, nullptr);
    CTree& tree = *m_model.GetPhpTree();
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

// What makes a document large is all it declares: a few hundred classes of many methods each are
// planned on a thread of its own as a file of as many functions is (planned on the window's
// thread, a large file's line break held the window for a tenth of a second at each update), and
// the model ends holding every method.
TEST_F(CodeModelUpdateTest, AFewClassesOfManyMethodsArePlannedApartAndEndWithEveryMethod)
{
    constexpr int kClasses = 150, kMethods = 40;
    std::string text = "<?php\n";
    for (int c = 0; c < kClasses; ++c)
    {
        text += "class C" + std::to_string(c) + " {\n";
        for (int m = 0; m < kMethods; ++m)
            text += "  function m" + std::to_string(m) + "() {}\n";
        text += "}\n";
    }
    SLargeDocument large = OpenLarge(L"classes.php", text);
    ASSERT_NE(large.pHandler, nullptr);
    CTree& tree = *m_model.GetPhpTree();
    large.pDocument->Parse(true);
    ASSERT_TRUE(DocTest::PumpUntil([&] { return large.pHandler->Plans() > 0; }, 5000))
        << "a file of " << kClasses * kMethods << " methods in " << kClasses << " classes was not planned apart";
    auto Methods = [&]
    {
        std::size_t n = 0;
        for (CNode* c = tree.GetRoot()->first_child; c; c = c->next_sibling)
            for (CNode* m = c->first_child; m; m = m->next_sibling)
                ++n;
        return n;
    };
    EXPECT_TRUE(DocTest::PumpUntil(
        [&] { return TopNames(tree).size() == kClasses && Methods() == std::size_t(kClasses) * kMethods; }, 60000))
        << TopNames(tree).size() << " classes and " << Methods() << " methods in the model";
}

// A large document is planned on a thread of its own from a copy of the keeper's tree, while the
// user goes on editing: a seeded random run of edits in the view (a function renamed, a line joined
// to the one before it, a line broken before), each parsed or not, made before the countdown ends,
// while the thread plans, or between turns. A reader between any two passes finds each member of
// the file in one place; once the user stops, the model holds what the text declares, where it
// declares it. Nothing of a plan being made when the document closes reaches the model later.
TEST_F(CodeModelUpdateTest, EditsAndACloseWhileALargeDocumentIsPlannedLeaveTheModelAsTheText)
{
    constexpr int kFunctions = 12000;
    SLargeDocument large = OpenFunctions(L"planned.php", kFunctions);
    CQuillmereDoc* pHost = large.pHost;
    std::shared_ptr<ISynxDocument>& pDocument = large.pDocument;
    auto& pHandler = large.pHandler;
    ASSERT_NE(pHandler, nullptr);
    CTree& tree = *m_model.GetPhpTree();
    const std::wstring sFile = pHandler->GetFileName();
    QWidget* pWidget = DocTest::ViewOf(pHost)->GetWidget();
    bool bOnce = true;
    QTimer reader;
    reader.setInterval(0);
    QObject::connect(&reader, &QTimer::timeout, [&] { ModelOf(tree, sFile, &bOnce); });
    reader.start();

    pDocument->Parse(true);
    ASSERT_TRUE(DocTest::PumpUntil([&] { return pHandler->Plans() > 0; }, 5000)) << "a large tree planned here";
    std::mt19937 rng(6201);
    int nPlanningEdits = 0;
    for (int nStep = 0; nStep < 40; ++nStep)
    {
        const std::wstring sText = DocTest::TextOf(pHost);
        const int nLines = static_cast<int>(std::count(sText.begin(), sText.end(), L'\n'));
        nPlanningEdits += pHandler->IsPlanning() ? 1 : 0;
        const int y = 2 + static_cast<int>(rng() % static_cast<unsigned>(nLines - 3));
        switch (rng() % 3)
        {
        case 0:
        {
            // The first function on the line gets an "x" after its "f".
            std::wistringstream lines(sText);
            std::wstring sLine;
            for (int n = 0; n <= y; ++n)
                std::getline(lines, sLine);
            const std::size_t at = sLine.find(L"function f");
            if (at == std::wstring::npos)
                continue;
            DocTest::PutCaret(pHost, static_cast<int>(at) + 10, y);
            DocTest::Type(DocTest::ViewOf(pHost), "x");
            break;
        }
        case 1:
            DocTest::PutCaret(pHost, 0, y);
            QTest::keyClick(pWidget, Qt::Key_Backspace);
            break;
        default:
            DocTest::PutCaret(pHost, 0, y);
            QTest::keyClick(pWidget, Qt::Key_Return);
            break;
        }
        if (rng() % 4 != 0)
            pDocument->Parse(true);
        switch (rng() % 3)
        {
        case 0:
            break;
        case 1:
            DocTest::PumpUntil([&] { return pHandler->IsPlanning(); }, 2000);
            break;
        default:
            DocTest::Pump(static_cast<int>(rng() % 40));
            break;
        }
    }
    EXPECT_GE(nPlanningEdits, 5) << "too few edits came while the thread planned";
    pDocument->Parse(true);
    TDeclared declared = DeclaredIn(DocTest::TextOf(pHost));
    // What the edits leave declared (a setting another test of the program changed can make a
    // typed key add or take a character): the model must hold that.
    ASSERT_GT(declared.size(), static_cast<std::size_t>(kFunctions / 2));
    EXPECT_TRUE(DocTest::PumpUntil([&] { return ModelOf(tree, sFile) == declared && !tree.PendingUpdate(sFile); },
                                   60000));
    DocTest::Pump(200);
    EXPECT_EQ(ModelOf(tree, sFile), declared);
    EXPECT_TRUE(bOnce) << "a reader between passes found a member of the file in two places";

    // Closed while the next plan is made: the plan goes with the handler, and the model keeps what
    // it held (the plan, had it ended just before, is left pending for the file's removal to drop).
    // The planning state lasts one look of the handler's timer, and both looks can run inside one
    // pass of the test's pump (see CWatchedHandler): a plan handed over and made unseen goes into
    // the model, and the key is typed again once the model holds the text.
    bool bPlanning = false;
    for (int nTry = 0; nTry < 4 && !bPlanning; ++nTry)
    {
        if (nTry > 0)
        {
            ASSERT_TRUE(DocTest::PumpUntil(
                [&] { return ModelOf(tree, sFile) == DeclaredIn(DocTest::TextOf(pHost)) && !tree.PendingUpdate(sFile); },
                60000));
            declared = DeclaredIn(DocTest::TextOf(pHost));
        }
        const int nPlans = pHandler->Plans();
        DocTest::PutCaret(pHost, 10, 1);
        DocTest::Type(DocTest::ViewOf(pHost), "x");
        pDocument->Parse(true);
        ASSERT_TRUE(DocTest::PumpUntil([&] { return pHandler->IsPlanning() || pHandler->Plans() > nPlans; }, 5000))
            << "no plan handed to a thread after the edit";
        bPlanning = pHandler->IsPlanning();
    }
    ASSERT_TRUE(bPlanning) << "the test's pump never saw a plan being made";
    reader.stop();
    pHandler.reset();
    pDocument.reset();
    pHost->SetModifiedFlag(false);
    pHost->OnCloseDocument();
    DocTest::Pump(300);
    EXPECT_EQ(ModelOf(tree, sFile), declared);
}

} // namespace
