// The types the running program's type parsers give assigned variables: snippets in real views,
// their documents' stored semantic trees read once the parses have settled. The classes the PHP
// snippets assign from come from a model file open beside them, fed to the code model as any
// open document is; the JavaScript snippets type through the committed browser tables.
//
// Beside them the function-types keeper, refilled from the program's code model when the code
// model reports a finished project parse or a merged library.
#include "Quillmere/TextDocument/tests/DocHost.h"
#include "tests/integration/synx/ProgramParser.h"

#include "Interface/SyntaxParser/ICodeStructure.h"
#include "Interface/SyntaxParser/IParserComponent.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Interface/SyntaxParser/ISynxStructuresKeeper.h"
#include "Lib/PhpMember/CodeStructureTree.h"
#include "Lib/SynxBase/DefRegions.h"
#include "Lib/SynxStructures/CacheTrees.h"
#include "Quillmere/TextDocument/QuillmereDoc.h"
#include "Synx/Components/Semantic/VarTypeParsers.h"
#include "Win/CodePage.h"

#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

using namespace DocTest;

namespace VarTypesTests
{

using CTree = QM::SyntaxParser::CCodeStructureTree<QM::SyntaxParser::CPhpMember>;
using ProgramParser::Parser;
using ProgramParser::PhpTree;
using ProgramParser::RunUntil;

using ProgramParser::ModelHolds;

const char* const kModel = R"(<?php
class Cee
{
    public $deep;
    public function ceeRun() {}
}

class Bee
{
    /**
     * @return Cee
     */
    public function make()
    {
        return new Cee();
    }
}

class Gee
{
    /**
     * @var Cee
     */
    public $g;
}

/**
 * @return Gee
 */
function makeGee()
{
    return new Gee();
}

class Cls
{
    /**
     * @return Cee
     */
    public static function m()
    {
        return new Cee();
    }
}

enum VtSwitch: string
{
    case On = 'on';
}

/**
 * @return Cee[]|int[] The cees, or their ids.
 */
function vt_cees()
{
    return [];
}

/**
 * @global Cee $vt_cee The shared one.
 */
function vt_uses_cee()
{
    global $vt_cee;
}

class VtShelf
{
    /**
     * @var Bee[]
     */
    public $bees;

    public function first(): Bee
    {
        return $this->bees[0];
    }
}

/**
 * @return array<string, Bee>
 */
function vt_bees_by_name()
{
    return [];
}

class LoopOne extends LoopTwo
{
    public $one;
}

class LoopTwo extends LoopOne
{
    /**
     * @var Cee
     */
    public $two;
}
)";

class VarTypes : public CDocFixture
{
protected:
    void SetUp() override
    {
        CDocFixture::SetUp();
        ASSERT_TRUE(ProgramParser::AskForDefinitionTables(m_folder.W()));
        ASSERT_TRUE(RunUntil([] { return ModelHolds(L"json_encode"); }));
        m_pModel = Open(L"typesmodel.php", kModel);
        ASSERT_NE(m_pModel, nullptr);
        ASSERT_TRUE(RunUntil([] {
            return ModelHolds(L"ceeRun") && ModelHolds(L"makeGee") && ModelHolds(L"two") && ModelHolds(L"vt_bees_by_name") && ModelHolds(L"VtShelf");
        }));
    }

    std::shared_ptr<QM::SyntaxParser::ISynxDocument> ParserDocument(CQuillmereDoc* pDoc)
    {
        return Parser().GetSynxDocManager()->GetDocument(pDoc);
    }

    // The stored type of the variables of that name (anywhere in the tree): the first type one
    // of them has, else empty; nullopt when the tree has no such variable.
    static std::optional<std::wstring> TypeOf(QM::SyntaxParser::ISynxDocument& document, const std::wstring& sLanguage,
                                              const std::wstring& sName)
    {
        QM::SyntaxParser::CSemanticTree copy;
        document.GetStructuresKeeper()->GetSemanticTree(sLanguage, copy);
        QM::SyntaxParser::CDefRegions& regions = *Parser().GetDefRegions();
        const QM::SyntaxParser::ISynRegion* pVar =
            sLanguage == L"PHP" ? regions.m_pPhp->m_pVar->m_pName : regions.m_pJs->m_pVar->m_pName;
        std::optional<std::wstring> sType;
        for (auto* n = copy.begin(); n; n = QM::SyntaxParser::CSemanticTree::next(n))
            if (n->data.m_pRegion == pVar && (n->data.m_sName == sName || n->data.m_sName == L"$" + sName) &&
                sType.value_or(L"").empty())
                sType = n->data.m_Info->m_sType;
        return sType;
    }

    CQuillmereDoc* m_pModel = nullptr;
};

TEST_F(VarTypes, FullPassesTypeTheAssignedVariablesFromTheirRightHandChains)
{
    struct SCase
    {
        const char* pName;
        const wchar_t* szFile;
        const char* pText;
        const wchar_t* szVariable;
        // The type the variable must get; empty: it must stay untyped.
        const wchar_t* szType;
    };
    const SCase aCases[] = {
        {"a method's return type through a variable typed by new", L"t1.php",
         "<?php\n$b = new Bee;\n$a = $b->make();\n", L"a", L"Cee"},
        {"the variable typed by new keeps its class", L"t2.php", "<?php\n$b = new Bee;\n$a = $b->make();\n", L"b",
         L"Bee"},
        {"a function's return type, then a property's type", L"t3.php", "<?php\n$x = makeGee()->g;\n", L"x", L"Cee"},
        {"a static method of a named class", L"t4.php", "<?php\n$y = Cls::m();\n", L"y", L"Cee"},
        {"a class that extends itself through another ends the lookup", L"t5.php",
         "<?php\n$l = new LoopOne;\n$z = $l->nowhere;\n", L"z", L""},
        {"the base of a circle of classes still answers its own members", L"t6.php",
         "<?php\n$l = new LoopOne;\n$w = $l->two;\n", L"w", L"Cee"},
        {"a number gives no type", L"t7.php", "<?php\n$n = 5;\n", L"n", L""},
        // An enumeration's case is an instance of it; from() returns PHP's "static", the class it
        // is called on.
        {"an enumeration's case", L"t9.php", "<?php\n$e = VtSwitch::On;\n", L"e", L"VtSwitch"},
        {"a static method returning static", L"t10.php", "<?php\n$p = VtSwitch::from('on');\n", L"p",
         L"VtSwitch"},
        {"a parameter's default value ends its assignment", L"t11.php",
         "<?php\nfunction vt_default($n = 0)\n{\n}\n$k = VtSwitch::On;\n", L"k", L"VtSwitch"},
        {"an assignment inside a function body finds its function", L"t8.php",
         "<?php\nfunction inner()\n{\n    $b2 = new Bee;\n    $a2 = $b2->make();\n}\n", L"a2", L"Cee"},
        // A match gives what its first arm with a type gives; an arm that throws gives nothing.
        {"a match's arms", L"t12.php", "<?php\n$m = match ($k) {\n    1 => new Bee(),\n    default => new Bee,\n};\n",
         L"m", L"Bee"},
        {"a match whose first arm gives no type", L"t13.php",
         "<?php\n$m2 = match (true) {\n    $k > [1, 2][0] => 5,\n    default => Cls::m(),\n};\n$n2 = 3;\n", L"m2", L"Cee"},
        {"a match of no typed arm, then the next assignment", L"t14.php",
         "<?php\n$m3 = match (makeGee()) {\n    1 => throw new Bee(),\n    default => 'x',\n};\n$a3 = makeGee()->g;\n",
         L"m3", L""},
        {"the assignment after a match", L"t15.php",
         "<?php\n$m3 = match (makeGee()) {\n    1 => throw new Bee(),\n    default => 'x',\n};\n$a3 = makeGee()->g;\n",
         L"a3", L"Cee"},
        // PHP 8.1's first-class callables are Closures, whatever the callable returns.
        {"a function made a callable", L"t16.php", "<?php\n$len = strlen(...);\n", L"len", L"Closure"},
        {"a method made a callable", L"t17.php", "<?php\n$mk = Cls::m(...);\n", L"mk", L"Closure"},
        {"spread arguments are a call", L"t18.php", "<?php\n$g2 = makeGee(...$args);\n", L"g2", L"Gee"},
        // A doc comment's list is a list, not an object; foreach takes its elements out.
        {"a list is kept whole", L"t19.php", "<?php\n$all = vt_cees();\n", L"all", L"Cee[]|int[]"},
        {"a foreach's value over a list call", L"t20.php", "<?php\nforeach (vt_cees() as $one) {}\n", L"one",
         L"Cee|int"},
        {"a foreach's key and value over a list variable", L"t21.php",
         "<?php\nfunction vt_f()\n{\n    $all = vt_bees_by_name();\n    foreach ($all as $name => &$bee) {\n"
         "        $m = $bee->make();\n    }\n}\n",
         L"m", L"Cee"},
        {"a foreach's key is not its value", L"t22.php",
         "<?php\nforeach (vt_bees_by_name() as $key => $bee) {}\n", L"key", L""},
        {"a foreach over what is no list", L"t23.php", "<?php\nforeach (makeGee() as $g) {}\n", L"g", L""},
        {"a foreach over a literal array, then an assignment", L"t24.php",
         "<?php\nforeach ([1, 2] as $v) {}\n$b3 = new Bee;\n", L"b3", L"Bee"},
        {"a global takes the type its documented global has", L"t25.php",
         "<?php\nfunction vt_g()\n{\n    global $vt_cee;\n}\n", L"vt_cee", L"Cee"},
        // "$this" is the class the method is declared in.
        {"a chain through $this in a method", L"t26.php",
         "<?php\nclass VtOwnShelf extends VtShelf\n{\n    public function run()\n    {\n        $b = $this->first();\n"
         "    }\n}\n",
         L"b", L"Bee"},
        {"a foreach over a list property through $this", L"t27.php",
         "<?php\nclass VtOwnShelf2 extends VtShelf\n{\n    public function run()\n    {\n"
         "        foreach ($this->bees as $bee) {\n            $c = $bee->make();\n        }\n    }\n}\n",
         L"c", L"Cee"},
        {"$this outside a class gives nothing", L"t28.php", "<?php\n$t = $this->first();\n", L"t", L""},
        {"document.getElementById gives an element", L"t1.js", "var el = document.getElementById('x');\n", L"el",
         L"DOMElement"},
        {"an index of getElementsByTagName gives the collection's element type", L"t2.js",
         "var first = document.getElementsByTagName('a')[0];\n", L"first", L"DOMElement"},
        {"getContext on an element gives the canvas context", L"t3.js",
         "var el = document.getElementById('c');\nvar ctx = el.getContext('2d');\n", L"ctx",
         L"CanvasRenderingContext2D"},
        {"an assignment to a function's prototype types no variable", L"t4.js",
         "var prototype;\nfunction F() {}\nF.prototype = document;\n", L"prototype", L""},
        {"require of a quoted name gives the name in lower case", L"t5.js", "var m = require('Foo');\n", L"m",
         L"foo"},
        {"a number gives no type in JavaScript either", L"t6.js", "var k = 5;\n", L"k", L""},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.pName);
        CQuillmereDoc* pDoc = Open(c.szFile, c.pText);
        ASSERT_NE(pDoc, nullptr);
        auto pDocument = ParserDocument(pDoc);
        const std::wstring sLanguage = std::wstring(c.szFile).ends_with(L".js") ? L"JS" : L"PHP";
        const std::wstring sExpected = c.szType;
        if (sExpected.empty())
        {
            // The variable is there once the first pass is stored; a moment more for any pass
            // that would type it.
            ASSERT_TRUE(RunUntil([&] { return TypeOf(*pDocument, sLanguage, c.szVariable).has_value(); }));
            RunUntil([] { return false; }, 400);
        }
        else
            RunUntil([&] { return TypeOf(*pDocument, sLanguage, c.szVariable) == sExpected; }, 5000);
        const std::optional<std::wstring> sType = TypeOf(*pDocument, sLanguage, c.szVariable);
        ASSERT_TRUE(sType.has_value());
        EXPECT_EQ(Win::ToUtf8(*sType), Win::ToUtf8(sExpected));
        pDoc->Close();
    }
}

TEST_F(VarTypes, APartialPassAfterTypingLeavesTheRecordedTypesAsTheyAre)
{
    CQuillmereDoc* pDoc = Open(L"partial.php", "<?php\n$b = new Bee;\n$a = $b->make();\n\n$n = 1;\n");
    ASSERT_NE(pDoc, nullptr);
    auto pDocument = ParserDocument(pDoc);
    ASSERT_TRUE(RunUntil([&] { return TypeOf(*pDocument, L"PHP", L"a") == std::wstring(L"Cee"); }, 5000));
    // A digit typed on the last line: the document's next pass is a partial one, and the code
    // model follows the document half a second after it.
    PutCaret(pDoc, 6, 4);
    Type(ViewOf(pDoc), "2");
    RunUntil([] { return false; }, 900);
    EXPECT_EQ(Win::ToUtf8(TextOf(pDoc)), "<?php\n$b = new Bee;\n$a = $b->make();\n\n$n = 12;\n");
    EXPECT_EQ(TypeOf(*pDocument, L"PHP", L"a"), std::optional<std::wstring>(L"Cee"));
    EXPECT_EQ(TypeOf(*pDocument, L"PHP", L"b"), std::optional<std::wstring>(L"Bee"));
    pDoc->Close();
}

// The keeper over the program's code model: functions put where a project parse and a library
// merge leave them, the code model's two signals, and what the keeper answers after each.
TEST_F(VarTypes, TheFunctionTypesKeeperRefillsWhenTheCodeModelReportsItsParses)
{
    using namespace QM::SyntaxParser;
    ICodeStructure* pModel = Parser().GetCodeStructure();
    CDefRegions* pRegions = Parser().GetDefRegions();
    CPhpFuncTypesKeeper keeper(pRegions, pModel);
    CTree& tree = *pModel->GetPhpTree();
    const ISynRegion* pFunction = pRegions->m_pPhp->m_pFunction->m_pName;
    const auto Insert = [&](CTree::node* pParent, const wchar_t* szName, const wchar_t* szType) {
        CPhpMember member(szName, pFunction);
        SPhpMemberInfo info;
        info.m_sReturnType = szType;
        member.m_Info = info;
        return tree.InsertMember(pParent, std::move(member));
    };
    CTree::node* pLibrary = nullptr;
    for (CTree::node* c = tree.GetRoot()->first_child; c; c = c->next_sibling)
        if (c->data.m_sName == L"__LIBRARY__")
            pLibrary = c;
    ASSERT_NE(pLibrary, nullptr);

    EXPECT_EQ(keeper.GetReturnType(L"kept_project_fn"), L"");
    CTree::node* pProjectFn = Insert(tree.GetRoot(), L"kept_project_fn", L"ProjectType");
    CTree::node* pLibraryFn = Insert(pLibrary, L"kept_library_fn", L"LibraryType");
    CTree::node* pShadowFn = Insert(pLibrary, L"kept_project_fn", L"Shadowed");
    // Nothing is read before the code model says so.
    EXPECT_EQ(keeper.GetReturnType(L"kept_project_fn"), L"");
    pModel->sigLibraryMembersMerged();
    EXPECT_EQ(keeper.GetReturnType(L"kept_library_fn"), L"LibraryType");
    EXPECT_EQ(keeper.GetReturnType(L"kept_project_fn"), L"Shadowed");
    pModel->sigProjectParsed();
    // The project's answer comes before the libraries'.
    EXPECT_EQ(keeper.GetReturnType(L"kept_project_fn"), L"ProjectType");
    // Built-ins of the tables, handed over by the code model.
    keeper.RecordGlobalFunctions(tree);
    EXPECT_EQ(keeper.GetReturnType(L"json_encode").empty(), false);
    // A refill replaces what the last one found.
    tree.Erase(pProjectFn);
    tree.Erase(pLibraryFn);
    pModel->sigProjectParsed();
    pModel->sigLibraryMembersMerged();
    EXPECT_EQ(keeper.GetReturnType(L"kept_library_fn"), L"");
    EXPECT_EQ(keeper.GetReturnType(L"kept_project_fn"), L"Shadowed");
    tree.Erase(pShadowFn);
    pModel->sigLibraryMembersMerged();
    EXPECT_EQ(keeper.GetReturnType(L"kept_project_fn"), L"");
}

// The keeper's records of open documents: what a pass of each document leaves in the project's
// map, whether or not its functions changed since its last record, read from the documents'
// stored trees after real parses of real edits. A keeper without a code model: the project's map
// holds only what the documents gave it.
TEST_F(VarTypes, EachRecordOfADocumentLeavesItsFunctionsOnTopWhetherOrNotTheyChanged)
{
    using namespace QM::SyntaxParser;
    CPhpFuncTypesKeeper keeper(Parser().GetDefRegions(), nullptr);
    const ISynRegion* pFunction = Parser().GetDefRegions()->m_pPhp->m_pFunction->m_pName;
    // The return type the document's stored tree gives the top-level function; nullopt when none.
    const auto Stored = [&](ISynxDocument& document, const std::wstring& sName)
    {
        CSemanticTree copy;
        document.GetStructuresKeeper()->GetSemanticTree(L"PHP", copy);
        std::optional<std::wstring> sType;
        for (auto* pRoot = copy.begin(); pRoot; pRoot = pRoot->next_sibling)
            for (auto* c = pRoot->first_child; c; c = c->next_sibling)
                if (c->data.m_pRegion == pFunction && c->data.m_sName == sName)
                    sType = c->data.m_Info->m_sReturnType;
        return sType;
    };
    CQuillmereDoc* pA = Open(L"records_a.php", "<?php\n/**\n * @return Ay\n */\nfunction kt_shared() {}\n"
                                               "/**\n * @return One\n */\nfunction kt_a_one() {}\n$n = 1;\n");
    CQuillmereDoc* pB = Open(L"records_b.php", "<?php\n/**\n * @return Bee\n */\nfunction kt_shared() {}\n");
    ASSERT_NE(pA, nullptr);
    ASSERT_NE(pB, nullptr);
    auto pDocA = ParserDocument(pA);
    auto pDocB = ParserDocument(pB);
    ASSERT_TRUE(RunUntil([&] { return Stored(*pDocA, L"kt_a_one") == std::wstring(L"One"); }, 5000));
    ASSERT_TRUE(RunUntil([&] { return Stored(*pDocB, L"kt_shared") == std::wstring(L"Bee"); }, 5000));
    CPhpFuncTypesKeeper::SRecord recordA;
    CPhpFuncTypesKeeper::SRecord recordB;
    const auto RecordA = [&] { keeper.RecordDocument(*pDocA, recordA); };
    const auto RecordB = [&] { keeper.RecordDocument(*pDocB, recordB); };
    // Typed into A, then A's stored tree made whole by a full pass (a partial one leaves the
    // comments' return types as they were), and A recorded.
    const auto EditA = [&](int x, int y, const char* szKeys, const wchar_t* szName, const wchar_t* szType)
    {
        PutCaret(pA, x, y);
        Type(ViewOf(pA), szKeys);
        pDocA->Parse(true);
        EXPECT_TRUE(RunUntil([&] { return Stored(*pDocA, szName) == std::wstring(szType); }, 5000)) << szKeys;
        RecordA();
    };
    struct SStep
    {
        const char* szWhat;
        std::function<void()> fnStep;
        std::vector<std::pair<const wchar_t*, const wchar_t*>> aExpected;
    };
    const std::vector<SStep> aSteps = {
        {"A's first record", RecordA, {{L"kt_shared", L"Ay"}, {L"kt_a_one", L"One"}}},
        {"B recorded after A", RecordB, {{L"kt_shared", L"Bee"}}},
        {"A again, unchanged, after B", RecordA, {{L"kt_shared", L"Ay"}}},
        {"A again, unchanged, nothing between", RecordA, {{L"kt_shared", L"Ay"}}},
        {"A unchanged after the project's refill",
         [&]
         {
             keeper.RefillProject();
             RecordA();
         },
         {{L"kt_shared", L"Ay"}, {L"kt_a_one", L"One"}}},
        {"A's first function's type changed",
         [&] { EditA(13, 2, "z", L"kt_shared", L"Ayz"); },
         {{L"kt_shared", L"Ayz"}, {L"kt_a_one", L"One"}}},
        // The old name keeps its type: a record adds and replaces, never removes.
        {"A's second function renamed",
         [&] { EditA(17, 8, "x", L"kt_a_onex", L"One"); },
         {{L"kt_shared", L"Ayz"}, {L"kt_a_onex", L"One"}, {L"kt_a_one", L"One"}}},
        {"B again", RecordB, {{L"kt_shared", L"Bee"}}},
        {"A unchanged since its rename, after B", RecordA, {{L"kt_shared", L"Ayz"}, {L"kt_a_onex", L"One"}}},
    };
    for (const SStep& step : aSteps)
    {
        step.fnStep();
        for (const auto& [szName, szType] : step.aExpected)
            EXPECT_EQ(Win::ToUtf8(keeper.GetReturnType(szName)), Win::ToUtf8(szType))
                << step.szWhat << ": " << Win::ToUtf8(szName);
    }
    EXPECT_EQ(Win::ToUtf8(TextOf(pA)), "<?php\n/**\n * @return Ayz\n */\nfunction kt_shared() {}\n"
                                       "/**\n * @return One\n */\nfunction kt_a_onex() {}\n$n = 1;\n");
    pA->Close();
    pB->Close();
}

TEST_F(VarTypes, ARecordAfterSeededTypingHoldsTheTopLevelFunctionsTheStoredTreeHolds)
{
    // Keys typed at random into function names, bodies, a class and top-level code, the record
    // taken at random moments of the parses that follow: a record that spares its walk because
    // the tree's top levels are as they were must still hold what a walk finds there. Typing in
    // a body keeps the top levels; typing in a name, or a new or broken function, changes them.
    using namespace QM::SyntaxParser;
    CPhpFuncTypesKeeper keeper(Parser().GetDefRegions(), nullptr);
    const ISynRegion* pFunction = Parser().GetDefRegions()->m_pPhp->m_pFunction->m_pName;
    CQuillmereDoc* pDoc = Open(L"seeded_records.php", "<?php\n/**\n * @return Ay\n */\nfunction sr_one($a)\n{\n"
                                                      "    return $a + 1;\n}\n\nclass SrCee\n{\n"
                                                      "    public function inner() { return 2; }\n}\n\n"
                                                      "function sr_two() { $x = 3; }\n$top = 4;\n"
                                                      "function sr_three() {}\n");
    ASSERT_NE(pDoc, nullptr);
    auto pDocument = ParserDocument(pDoc);
    ISynxStructuresKeeper& structures = *pDocument->GetStructuresKeeper();
    const auto Walked = [&]
    {
        std::vector<std::pair<std::wstring, std::wstring>> aFunctions;
        if (const CSemanticTree* pTree = structures.GetSemanticTreeUnlocked(L"PHP"))
            for (auto* pRoot = pTree->begin(); pRoot; pRoot = pRoot->next_sibling)
                for (auto* c = pRoot->first_child; c; c = c->next_sibling)
                    if (c->data.m_pRegion == pFunction)
                        aFunctions.emplace_back(c->data.m_sName, c->data.m_Info->m_sReturnType);
        return aFunctions;
    };
    ASSERT_TRUE(RunUntil(
        [&]
        {
            CStructuresLock lock(structures);
            return Walked().size() == 3;
        },
        5000));
    CPhpFuncTypesKeeper::SRecord record;
    std::size_t nChanges = 0;
    std::mt19937 rng(62);
    const auto Pick = [&](std::size_t n) { return static_cast<std::size_t>(rng() % n); };
    // ("\r" is the Enter key.)
    const char* const aKeys[] = {"q", "z", "_", "7", " ", "\r", "{", "}", "(", ")", ";", "function k() {}\r", "\b"};
    for (int nStep = 0; nStep < 60; ++nStep)
    {
        const std::wstring sText = TextOf(pDoc);
        std::vector<std::size_t> aLines{0};
        for (std::size_t i = 0; i < sText.size(); ++i)
            if (sText[i] == L'\n')
                aLines.push_back(i + 1);
        // Half the keys go into a line that names a function.
        std::size_t nLine = 1 + Pick(aLines.size() - 1);
        if (Pick(2) == 0)
            for (std::size_t nTry = 0; nTry < 8; ++nTry)
            {
                const std::size_t n = 1 + Pick(aLines.size() - 1);
                if (sText.compare(aLines[n], 9, L"function ") == 0)
                {
                    nLine = n;
                    break;
                }
            }
        const std::size_t nEnd = nLine + 1 < aLines.size() ? aLines[nLine + 1] - 1 : sText.size();
        const std::size_t nColumn = Pick(nEnd - aLines[nLine] + 1);
        PutCaret(pDoc, static_cast<int>(nColumn), static_cast<int>(nLine));
        const std::string sKey = aKeys[Pick(std::size(aKeys))];
        if (sKey == "\b")
            QTest::keyClick(ViewOf(pDoc)->GetWidget(), Qt::Key_Backspace);
        else
            Type(ViewOf(pDoc), sKey);
        // Taken while the parses run and after they settle.
        RunUntil([] { return false; }, static_cast<int>(Pick(4)) * 150);
        CStructuresLock lock(structures);
        const auto aWalked = Walked();
        const auto aBefore = record.aFunctions;
        keeper.RecordDocument(*pDocument, record);
        nChanges += aBefore != record.aFunctions ? 1 : 0;
        ASSERT_EQ(record.aFunctions, aWalked) << "step " << nStep << ": " << Win::ToUtf8(TextOf(pDoc));
    }
    // The sequence renamed, added or took away functions more than once.
    EXPECT_GT(nChanges, 2u);
    pDoc->Close();
}

} // namespace VarTypesTests
