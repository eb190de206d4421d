// The PHP context handlers over a code model filled the way the project's parse fills it: a
// fixture PHP text read by the real lexer, PHP semantic parser and PHPDoc parser and merged into
// the real code structure's PHP tree, with the program's definition tables (the committed Data
// folder) and the real item factory. Each table case is a document with a "|" for the caret,
// parsed the same way (it joins the code model as an open document does), and names the entries
// that must and must not be offered.

#include "Synx/Components/ParserComponent/tests/ModelComponent.h"
#include "Synx/Components/Semantic/tests/PhpDocumentKit.h"

#include "Interface/Editor/IACItem.h"
#include "Lib/PhpMember/CodeStructureTree.h"
#include "Lib/testing/FakeApplication.h"
#include "Lib/testing/FakeTextView.h"
#include "Lib/testing/NullDocument.h"
#include "Lib/testing/TempFolder.h"
#include "Synx/Components/AutoComplete/ACBackParser.h"
#include "Synx/Components/AutoComplete/ACItemFactory.h"
#include "Synx/Components/AutoComplete/php/PhpACContextHandlers.h"
#include "Synx/Components/Semantic/PhpDocSemanticParser.h"
#include "Synx/Components/Semantic/PhpUsageParsers.h"
#include "Synx/Components/SynxDocument/StringAreasKeeper.h"
#include "Win/CodePage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

using namespace SemanticHarness;

namespace
{

using CTree = CCodeStructureTree<CPhpMember>;
using CTexts = std::vector<std::wstring>;

const wchar_t* const kModel = L"<?php\n"
                              L"class Base {\n"
                              L"    const VERSION = 1;\n"
                              L"    public static $count;\n"
                              L"    public $baseProp;\n"
                              L"    protected $guarded;\n"
                              L"    private $secret;\n"
                              L"    public static function create() {}\n"
                              L"    public function run() {}\n"
                              L"    protected function guard() {}\n"
                              L"    private function hide() {}\n"
                              L"}\n"
                              L"class Child extends Base {\n"
                              L"    const LIMIT = 2;\n"
                              L"    private $mine;\n"
                              L"    public static function make() {}\n"
                              L"    /**\n"
                              L"     * @return Engine\n"
                              L"     */\n"
                              L"    public function engine() {}\n"
                              L"}\n"
                              L"class Engine {\n"
                              L"    /**\n"
                              L"     * @var Part\n"
                              L"     */\n"
                              L"    public $part;\n"
                              L"    public function start() {}\n"
                              L"}\n"
                              L"class Part {\n"
                              L"    public function spin() {}\n"
                              L"    private function wobble() {}\n"
                              L"}\n"
                              L"class Loop extends Loop {\n"
                              L"    public function again() {}\n"
                              L"}\n"
                              L"/**\n"
                              L" * @return Engine\n"
                              L" */\n"
                              L"function make_engine() {}\n";

// A class of the caret's document: its method bodies are where self::, parent:: and $this-> are
// typed.
const wchar_t* const kOwn = L"class Own extends Base {\n"
                            L"    private $mine2;\n"
                            L"    private function own() {}\n"
                            L"    public function t() {\n";

// The editor's view of the caret document: its text and its file.
class CCaretView : public QM::Editor::Test::CFakeViewEdit
{
public:
    CCaretView(const std::wstring& sText, const std::wstring& sPath)
        : CCaretView(std::make_unique<QM::Editor::Test::CFakeTextDocument>(sText), sPath)
    {
    }
    QM::SDK::IDocument* GetDocument() override { return &m_host; }

private:
    CCaretView(std::unique_ptr<QM::Editor::Test::CFakeTextDocument> pText, const std::wstring& sPath)
        : CFakeViewEdit(*pText, nullptr), m_pText(std::move(pText)), m_host(sPath)
    {
    }
    std::unique_ptr<QM::Editor::Test::CFakeTextDocument> m_pText;
    QM::Testing::CNullDocument<> m_host;
};

struct SCase
{
    const char* szWhat;
    std::wstring sText;
    bool bInContext;
    CTexts aMust;
    CTexts aMustNot = {};
};

class PhpACContextHandlersTest : public ::testing::Test
{
protected:
    // The code model and its tables are read once for all the tests: the committed tables take a
    // while, and every case document replaces its own file's members.
    static void SetUpTestSuite()
    {
        s_pShared = new SShared;
        SShared& shared = *s_pShared;
        setenv("QM_USER_DATA", Win::ToUtf8(shared.data.W()).c_str(), 1);
        shared.app.m_sProgramFolder = Win::FromUtf8(QM_SOURCE_ROOT) + L"/";
        shared.pFactory = std::make_unique<CACItemFactory>(&shared.app, &shared.regions);
        shared.pComponent = QM::Testing::CModelComponent::Start(shared.app, &shared.regions, shared.pFactory.get());
        auto pPhpDoc = std::make_shared<CPhpDocSemanticParser>(&shared.regions);
        SPhpDocument model(shared.regions, kModel, false, {pPhpDoc});
        shared.pComponent->m_model.GetPhpTree()->UpdateFile(model.Stored(), ModelPath());
    }
    static void TearDownTestSuite()
    {
        delete s_pShared;
        s_pShared = nullptr;
        unsetenv("QM_USER_DATA");
    }

    void TearDown() override
    {
        Model().GetPhpTree()->RemoveFile(CasePath());
        App().m_pActiveViewEdit = nullptr;
    }

    static std::wstring ModelPath() { return L"/fixture/model.php"; }
    static std::wstring CasePath() { return L"/fixture/case.php"; }
    static CDefRegions& Regions() { return s_pShared->regions; }
    static QM::Testing::CFakeApplication& App() { return s_pShared->app; }
    static CPhpCodeStructure& Model() { return s_pShared->pComponent->m_model; }
    static QM::Testing::CModelComponent& Component() { return *s_pShared->pComponent; }
    static IACItemFactory* Factory() { return s_pShared->pFactory.get(); }

    // The caret document of a text with "|": parsed with the parts completion reads, its
    // members in the code model, its view the active one.
    struct SCaretDocument
    {
        SCaretDocument(const std::wstring& sMarked)
            : sText(Unmarked(sMarked)), caret(PointIn(sMarked, sMarked.find(L'|'))),
              pArrays(std::make_shared<CPhpArraysSemanticParser>(&Regions())),
              pArrow(std::make_shared<CPhpArrowSemanticParser>(&Regions(), Model().GetPhpTree())),
              document(Regions(), sText, false, {pArrays, pArrow, std::make_shared<CPhpDocSemanticParser>(&Regions())})
        {
            // The string areas follow the parser's passes: they join it, then the text is read again.
            pStrings = std::make_shared<CPhpStringAreasKeeper>(document.pParser, &Regions());
            document.pDocument->AddComponent(pStrings);
            Retext(sMarked);
        }
        // The document's whole text becomes another one, read again as after an edit.
        void Retext(const std::wstring& sMarked)
        {
            sText = Unmarked(sMarked);
            caret = PointIn(sMarked, sMarked.find(L'|'));
            document.Reparse(sText);
            Model().GetPhpTree()->UpdateFile(document.Stored(), CasePath());
            pView = std::make_unique<CCaretView>(sText, CasePath());
            App().m_pActiveViewEdit = pView.get();
            aPath = document.pDocument->GetStructuresKeeper()->GetSemanticPath(L"PHP", caret);
        }
        static std::wstring Unmarked(std::wstring s)
        {
            s.erase(s.find(L'|'), 1);
            return s;
        }

        std::wstring sText;
        CTextPoint caret;
        std::shared_ptr<CPhpArraysSemanticParser> pArrays;
        std::shared_ptr<CPhpArrowSemanticParser> pArrow;
        SPhpDocument document;
        std::shared_ptr<CPhpStringAreasKeeper> pStrings;
        std::unique_ptr<CCaretView> pView;
        CScopePath aPath;
    };

    // The handler of that kind for the caret document, made as the PHP completion makes it.
    enum class EHandler
    {
        ClassNames,
        AfterThis,
        Object,
        Arrow,
        Array,
        AfterClass,
        FuncParams
    };
    static TSemanticACHandlerPtr Make(EHandler eKind, SCaretDocument& doc)
    {
        CPhpCodeStructure* pModel = &Model();
        CDefRegions* pRegions = &Regions();
        std::shared_ptr<IReader> pReader = doc.document.pReader;
        ISynxDocument* pDocument = doc.document.pDocument.get();
        switch (eKind)
        {
        case EHandler::ClassNames:
            return TSemanticACHandlerPtr(new CPhpACClassNamesHandler(&App(), pModel, pRegions, pReader));
        case EHandler::AfterThis:
            return TSemanticACHandlerPtr(new CPhpACAfterThisVarHandler(pModel, pRegions, pReader));
        case EHandler::Object:
            return TSemanticACHandlerPtr(new CPhpObjectHandler(pModel, pRegions, pReader, &Component()));
        case EHandler::Arrow:
            return TSemanticACHandlerPtr(
                new CPhpArrowHandler(pModel, pRegions, pReader, &Component(), doc.pArrow, Factory()));
        case EHandler::Array:
            return TSemanticACHandlerPtr(new CPhpArrayHandler(pModel, pRegions, pReader, pDocument, Factory()));
        case EHandler::AfterClass:
            return TSemanticACHandlerPtr(new CPhpACAfterClassHandler(pModel, pRegions, pReader));
        case EHandler::FuncParams:
            return TSemanticACHandlerPtr(new CPhpFuncParamsHandler(pModel, pRegions, pReader, pDocument, Factory()));
        }
        return nullptr;
    }

    // Asks the handler as the owner does; the texts of the entries when it is in context.
    static bool Ask(EHandler eKind, SCaretDocument& doc, CTexts& aTexts)
    {
        return Ask(*Make(eKind, doc), doc, aTexts);
    }
    static bool Ask(ISemanticACHandler& handler, SCaretDocument& doc, CTexts& aTexts)
    {
        ISemanticACHandler* pHandler = &handler;
        if (!pHandler->IsInContext(doc.aPath, doc.caret.x, doc.caret.y))
            return false;
        CACItemList aItems;
        pHandler->CollectItems(aItems, doc.aPath);
        for (const auto& pItem : aItems)
            aTexts.push_back(pItem ? pItem->GetText() : L"(null)");
        return true;
    }

    static void RunTable(EHandler eKind, const std::vector<SCase>& aCases)
    {
        for (const SCase& c : aCases)
        {
            SCOPED_TRACE(c.szWhat);
            SCaretDocument doc(c.sText);
            CTexts aTexts;
            ASSERT_EQ(Ask(eKind, doc, aTexts), c.bInContext);
            const std::set<std::wstring> offered(aTexts.begin(), aTexts.end());
            for (const std::wstring& sMust : c.aMust)
                EXPECT_TRUE(offered.count(sMust)) << Win::ToUtf8(sMust) << " missing from " << Joined(aTexts);
            for (const std::wstring& sNot : c.aMustNot)
                EXPECT_FALSE(offered.count(sNot)) << Win::ToUtf8(sNot) << " offered in " << Joined(aTexts);
        }
    }

    static std::string Joined(const CTexts& aTexts)
    {
        std::string s;
        for (const std::wstring& sText : aTexts)
            s += Win::ToUtf8(sText) + " ";
        return s;
    }

private:
    struct SShared
    {
        QM::Testing::CTempFolder data{"qm_phpac_data"};
        QM::Testing::CFakeApplication app;
        CDefRegions regions;
        std::unique_ptr<CACItemFactory> pFactory;
        std::shared_ptr<QM::Testing::CModelComponent> pComponent;
    };
    static SShared* s_pShared;
};

PhpACContextHandlersTest::SShared* PhpACContextHandlersTest::s_pShared = nullptr;

// "::" after a class name offers its static members and constants and its ancestors'; self:: in
// a method everything of the class (and what a subclass may see of its parents); parent:: the
// parents' public and protected members but no constants; static:: outside a class is a class
// name that names nothing.
TEST_F(PhpACContextHandlersTest, AfterTheDoubleColon)
{
    const std::wstring sOwn = std::wstring(L"<?php\n") + kOwn;
    RunTable(EHandler::AfterClass,
             {
                 {"a class name", L"<?php\n$x = Child::|", true, {L"make", L"create", L"LIMIT", L"VERSION"},
                  {L"engine", L"run", L"mine", L"baseProp", L"hide"}},
                 {"a class name with the member begun", L"<?php\nChild::ma|", true, {L"make", L"LIMIT"}, {L"run"}},
                 {"blanks around the separator", L"<?php\n$x = Child ::  |", true, {L"make"}, {L"run"}},
                 {"self in a method", sOwn + L"        self::|\n    }\n}\n", true,
                  {L"mine2", L"own", L"t", L"run", L"guard", L"guarded", L"create", L"VERSION"},
                  {L"hide", L"secret"}},
                 {"parent in a method", sOwn + L"        parent::|\n    }\n}\n", true,
                  {L"run", L"guard", L"guarded", L"create"}, {L"VERSION", L"hide", L"secret", L"own", L"mine2"}},
                 {"static outside a class", L"<?php\nstatic::|", true, {}, {L"run", L"create", L"make"}},
                 {"two names before the separator", L"<?php\nA::B::|", false, {}},
                 {"no separator", L"<?php\nChild|", false, {}},
             });
}

// A name that the text before the caret starts with is still read: "Child::" at the very start
// of a file completes, and so does a chain whose class prefix starts the file.
TEST_F(PhpACContextHandlersTest, AClassNameAtTheStartOfTheText)
{
    RunTable(EHandler::AfterClass, {{"a class name", L"Child::|", true, {L"make", L"LIMIT"}}});
    RunTable(EHandler::Object, {{"a class prefix", L"Child::engine()->|", true, {L"start", L"part"}}});
}

// $this-> in a method offers every member of the class, private ones too; at the top level of a
// file it is not this handler's.
TEST_F(PhpACContextHandlersTest, ThisInAMethod)
{
    const std::wstring sOwn = std::wstring(L"<?php\n") + kOwn;
    RunTable(EHandler::AfterThis,
             {
                 {"in a method", sOwn + L"        $this->|\n    }\n}\n", true,
                  {L"mine2", L"own", L"t", L"guard", L"guarded", L"run"}, {L"hide", L"secret"}},
                 {"a member begun", sOwn + L"        $this->ow|\n    }\n}\n", true, {L"own"}},
                 {"at the top level", L"<?php\n$this->|", false, {}},
                 {"a chain after $this", sOwn + L"        $this->a->|\n    }\n}\n", false, {}},
             });
}

// A chain is followed from its leftmost name to the caret: a variable's type, a call's return
// type, a property's type; the last type's public members are offered.
TEST_F(PhpACContextHandlersTest, AccessChains)
{
    RunTable(EHandler::Object,
             {
                 {"a typed variable", L"<?php\n$c = new Child();\n$c->|", true, {L"engine", L"run", L"baseProp"},
                  {L"mine", L"guard", L"hide"}},
                 {"a variable, a call, a property", L"<?php\n$c = new Child();\n$c->engine()->part->|", true,
                  {L"spin"}, {L"wobble", L"start"}},
                 {"a chain over lines", L"<?php\n$c = new Child();\n$c\n  ->engine()\n  ->|", true, {L"start", L"part"}},
                 {"a global function's return type", L"<?php\nmake_engine()->|", true, {L"start", L"part"}},
                 {"a link that cannot be resolved", L"<?php\n$c = new Child();\n$c->nothing()->|", true, {},
                  {L"start", L"spin", L"run"}},
                 {"an untyped variable", L"<?php\n$u->|", true, {}, {L"start"}},
                 {"a class that names itself as its parent", L"<?php\n$l = new Loop();\n$l->missing->|", true, {},
                  {L"again"}},
                 {"the looping class's own members", L"<?php\n$l = new Loop();\n$l->|", true, {L"again"}},
                 {"a prefix whose call has no type", L"<?php\nChild::make()->engine()->|", true, {}, {L"start"}},
                 {"no arrow", L"<?php\n$c = 1;|", false, {}},
             });
}

// The class prefix of a chain (Facade::get()->) is asked of the code structure: its answer is
// the type the chain starts from; without an answer the prefix itself is the type.
TEST_F(PhpACContextHandlersTest, AClassPrefixIsResolvedThroughTheCodeStructure)
{
    RunTable(EHandler::Object, {{"no answer", L"<?php\nChild::engine()->|", true, {L"start", L"part"}}});
    std::vector<std::wstring> aAsked;
    boost::signals2::scoped_connection answer = Model().sigResolveClassName.connect(
        [&](const std::wstring& sName)
        {
            aAsked.push_back(sName);
            return sName == L"Facade" ? std::wstring(L"Child") : std::wstring();
        });
    RunTable(EHandler::Object, {{"Facade stands for Child", L"<?php\nFacade::engine()->|", true, {L"start", L"part"}},
                                {"an unknown facade", L"<?php\nOther::engine()->|", true, {}, {L"start"}}});
    EXPECT_EQ(aAsked, (std::vector<std::wstring>{L"Facade", L"Other"}));
}

// $this outside a class method is whatever the parser component's listeners say it is (a
// template's view class); with no listener nothing is offered.
TEST_F(PhpACContextHandlersTest, ThisOutsideAClassAsksTheParserComponent)
{
    RunTable(EHandler::Object, {{"nobody answers", L"<?php\n$this->|", true, {}, {L"start"}}});
    boost::signals2::scoped_connection answer =
        Component().sigResolveThisClass.connect([](std::wstring& sClass) { sClass = L"Engine"; });
    RunTable(EHandler::Object, {{"the view class", L"<?php\n$this->|", true, {L"start", L"part"}}});
}

// The text before the caret reaches ten lines above the caret line and no further.
TEST_F(PhpACContextHandlersTest, TheTenLineWindow)
{
    const auto Chain = [](int nBreaks)
    {
        std::wstring s = L"<?php $engine = new Engine();\n$engine";
        s.append(nBreaks, L'\n');
        return s + L"->|";
    };
    RunTable(EHandler::Object, {{"the name ten lines up", Chain(10), true, {L"start"}},
                                {"the name eleven lines up", Chain(11), false, {}}});
}

// The arrow parser's tables: the members used on the very expression, the class assigned to it
// or to its longest start, followed along the rest of the chain.
TEST_F(PhpACContextHandlersTest, AssignmentsTheDocumentMade)
{
    RunTable(EHandler::Arrow,
             {
                 {"members used on the expression", L"<?php\n$o->go(); $o->x = 1;\n$o->|", true, {L"go", L"x"}},
                 {"the class assigned", L"<?php\n$o->db = new Engine();\n$o->db->|", true, {L"start", L"part"}},
                 {"the rest of the chain from the class", L"<?php\n$o->db = new Engine();\n$o->db->part->|", true,
                  {L"spin"}, {L"start"}},
                 {"a longer name is no continuation", L"<?php\n$o = new Engine();\n$ox->|", true, {}, {L"start"}},
                 {"no expression", L"<?php\n$x = ->|", false, {}},
             });
}

// Inside the brackets after $name: the keys the document wrote, then the table's; the handler
// leaves the later handlers their turn.
TEST_F(PhpACContextHandlersTest, ArrayKeys)
{
    RunTable(EHandler::Array,
             {
                 {"a quoted key begun", L"<?php\n$arr['one'] = 1; $arr[\"two\"] = 2;\n$x = $arr['|'];", true,
                  {L"'one'", L"\"two\""}},
                 {"a bare key", L"<?php\n$arr['one'] = 1;\n$x = $arr[|];", true, {L"'one'"}},
                 {"a nested access path", L"<?php\n$row['user']['name'] = 1;\n$row['user'][|];", true, {L"'name'"},
                  {L"'user'"}},
                 {"a predefined array", L"<?php\n$x = $_SERVER['|'];", true, {L"REQUEST_METHOD"}},
                 {"not in brackets", L"<?php\n$arr['one'] = 1;\nfoo(|);", false, {}},
             });
    SCaretDocument doc(L"<?php\n$a[|];");
    EXPECT_FALSE(Make(EHandler::Array, doc)->IsExclusive());
    EXPECT_TRUE(Make(EHandler::AfterClass, doc)->IsExclusive());
}

// In a call's arguments: the values of the parameter at the caret, a function's from the
// committed tables, a method's through the type of the variable it is called on.
TEST_F(PhpACContextHandlersTest, ArgumentValues)
{
    RunTable(EHandler::FuncParams,
             {
                 {"the flags of json_encode", L"<?php\n$s = json_encode($x, |);", true,
                  {L"JSON_PRETTY_PRINT", L"JSON_THROW_ON_ERROR"}},
                 {"a flag begun", L"<?php\n$s = json_encode($x, JSON_P|);", true, {L"JSON_PRETTY_PRINT"}},
                 {"the first argument takes no values", L"<?php\n$s = json_encode(|$x);", false, {}},
                 {"a call left open", L"<?php\n$s = json_encode($x, |\n$y = 2;", true, {L"JSON_HEX_TAG"}},
                 {"a method of the variable's class", L"<?php\n$ao = new ArrayObject();\n$ao->setFlags(|);", true,
                  {L"ArrayObject::ARRAY_AS_PROPS"}},
                 // PHP 8's named arguments name their parameter wherever they stand.
                 {"a named argument first", L"<?php\n$s = json_encode(flags: |);", true, {L"JSON_PRETTY_PRINT"}},
                 {"a named argument of a parameter without values", L"<?php\n$s = json_encode($x, depth: |);", false,
                  {}},
                 {"a name no parameter has", L"<?php\n$s = json_encode($x, flagz: |);", false, {}},
                 {"outside the call", L"<?php\n$s = json_encode($x, 1);|", false, {}},
             });
}

TEST_F(PhpACContextHandlersTest, TheArgumentIndex)
{
    SFunctionCall call(L"f", CTextPoint(0, 0), CTextPoint(1, 0));
    call.m_ptOpen = CTextPoint(2, 0);
    call.m_ptClose = CTextPoint(12, 0);
    call.m_aArgs = {{CTextPoint(2, 0), CTextPoint(4, 0)}, {CTextPoint(6, 0), CTextPoint(8, 0)}};
    const struct
    {
        int x;
        int nIndex;
    } aCases[] = {{1, -1}, {2, 0}, {4, 0}, {5, 2}, {6, 1}, {8, 1}, {10, 2}, {12, 2}, {13, -1}};
    for (const auto& c : aCases)
        EXPECT_EQ(CPhpFuncParamsHandler::ArgumentIndex(call, CTextPoint(c.x, 0)), c.nIndex) << "x " << c.x;
}

// After "new" and "extends" every class is offered but the one declared around the caret.
TEST_F(PhpACContextHandlersTest, ClassNamesAfterNewAndExtends)
{
    RunTable(EHandler::ClassNames,
             {
                 {"new", L"<?php\n$x = new |", true, {L"Child", L"Engine", L"Base"}},
                 {"new with the name begun", L"<?php\n$x = new En|", true, {L"Engine"}},
                 {"extends, without the class itself", L"<?php\nclass Mine extends | {\n}\n", true, {L"Base"},
                  {L"Mine"}},
                 {"new after the class, which is offered there", L"<?php\nclass Mine {\n}\n$x = new |", true,
                  {L"Mine", L"Base"}},
                 {"extends on the next line", L"<?php\nclass Mine extends\n  | {\n}\n", true, {L"Base"}, {L"Mine"}},
                 {"new typed without a blank", L"<?php\n$x = new|", false, {}},
                 {"another word", L"<?php\n$x = clone |", false, {}},
                 {"the start of the text", L"|", false, {}},
             });
    // Without an active view there is no word before the caret.
    SCaretDocument doc(L"<?php\n$x = new |");
    App().m_pActiveViewEdit = nullptr;
    EXPECT_FALSE(Make(EHandler::ClassNames, doc)->IsInContext(doc.aPath, doc.caret.x, doc.caret.y));
}

// The owner keeps one handler of each kind for as long as the document lives: whatever a
// handler was asked before, its answer (in context or not, and the entries) is that of a handler
// made afresh. A seeded sequence of texts of every context is asked of one handler of each kind.
TEST_F(PhpACContextHandlersTest, AHandlerAskedAgainAnswersAsAFreshOne)
{
    const std::wstring sOwn = std::wstring(L"<?php\n") + kOwn;
    const std::vector<std::wstring> aTexts = {
        L"<?php\n$x = Child::|",
        sOwn + L"        parent::|\n    }\n}\n",
        sOwn + L"        self::|\n    }\n}\n",
        sOwn + L"        $this->|\n    }\n}\n",
        L"<?php\nstatic::|",
        L"<?php\n$c = new Child();\n$c->engine()->part->|",
        L"Child::engine()->|",
        L"<?php\n$o->db = new Engine();\n$o->db->part->|",
        L"<?php\n$arr['one'] = 1;\n$x = $arr['|'];",
        L"<?php\n$s = json_encode($x, |);",
        L"<?php\n$ao = new ArrayObject();\n$ao->setFlags(|);",
        L"<?php\nclass Mine extends | {\n}\n",
        L"<?php\n$x = new |",
        L"<?php\n$c = 1;|",
    };
    std::mt19937 random(104);
    SCaretDocument doc(aTexts.front());
    for (EHandler eKind : {EHandler::ClassNames, EHandler::AfterThis, EHandler::Object, EHandler::Arrow, EHandler::Array,
                           EHandler::AfterClass, EHandler::FuncParams})
    {
        TSemanticACHandlerPtr pKept = Make(eKind, doc);
        int nInContext = 0;
        for (int nStep = 0; nStep < 40; ++nStep)
        {
            const std::wstring& sText = aTexts[random() % aTexts.size()];
            SCOPED_TRACE(Win::ToUtf8(sText));
            doc.Retext(sText);
            CTexts aKept, aFresh;
            const bool bKept = Ask(*pKept, doc, aKept);
            ASSERT_EQ(bKept, Ask(eKind, doc, aFresh)) << "handler " << int(eKind) << " step " << nStep;
            EXPECT_EQ(aKept, aFresh) << "handler " << int(eKind) << " step " << nStep;
            nInContext += bKept && !aKept.empty();
        }
        // The sequence reaches each handler's context, with entries, and leaves it.
        EXPECT_GT(nInContext, 0) << "handler " << int(eKind);
        EXPECT_LT(nInContext, 40) << "handler " << int(eKind);
    }
}

} // namespace
