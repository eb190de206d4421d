// Function help in the running program: the PHP call data of a real PHP document (its calls as
// the PHP semantic parser stores them, its classes and functions as the code model takes them
// from the document, the built-ins of the committed tables) and the tooltip handler that the
// main frame's tooltip manager asks, at the caret and under the mouse, in a real view.
#include "Quillmere/TextDocument/tests/DocHost.h"
#include "tests/integration/synx/ProgramParser.h"

#include "Interface/Editor/IDocBuffer.h"
#include "Interface/Editor/ITextProcessor.h"
#include "Interface/Editor/IViewBuffer.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/Editor/IVisible.h"
#include "Interface/Editor/IWnd.h"
#include "Interface/SDK/IMainFrame.h"
#include "Kit/MDIFrameWnd.h"
#include "Interface/SyntaxParser/IACManager.h"
#include "Interface/SyntaxParser/ICodeStructure.h"
#include "Interface/SyntaxParser/IParserComponent.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Interface/SyntaxParser/ISynxStructuresKeeper.h"
#include "Lib/SynxBase/Reader.h"
#include "Lib/PhpMember/CodeStructureTree.h"
#include "Lib/SynxBase/DefRegions.h"
#include "Lib/testing/WordPressKit.h"
#include "Lib/viewcells/ViewCells.h"
#include "Quillmere/Components/ToolTip/QMToolTip.h"
#include "Quillmere/Components/ToolTip/ToolTipManager.h"
#include "Quillmere/TextDocument/QuillmereDoc.h"
#include "Quillmere/View/QuillmereView.h"
#include "Synx/Components/AutoComplete/TTFunctionHelpHandler.h"
#include "Synx/Components/AutoComplete/php/PhpFunctionDataHandler.h"
#include "Synx/Components/DefTables/DefTableReader.h"
#include "Synx/Components/SynxDocument/FunctionHelpManager.h"
#include "Win/CodePage.h"
#include "Win/Gui/App.h"

#include <QCursor>
#include <QTest>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QWidget>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

using namespace DocTest;
using QM::Base::CTextPoint;
using QM::SyntaxParser::CPhpFunctionDataHandler;
using QM::SyntaxParser::CTTFunctionHelpHandler;

// Named: the test programs compile their sources together.
namespace FunctionHelpKit
{

using CTree = QM::SyntaxParser::CCodeStructureTree<QM::SyntaxParser::CPhpMember>;


using ProgramParser::Parser;
using ProgramParser::PhpTree;

// The first member of that name directly below the node.
CTree::node* ChildNamed(CTree::node* pParent, const std::wstring& sName)
{
    for (CTree::node* c = pParent ? pParent->first_child : nullptr; c; c = c->next_sibling)
        if (c->data.m_sName == sName)
            return c;
    return nullptr;
}

CTree::node* Global()
{
    return ChildNamed(PhpTree().GetRoot(), L"__GLOBAL__");
}

bool GlobalHolds(const std::wstring& sName)
{
    std::lock_guard lock(PhpTree().m_cs);
    return ChildNamed(Global(), sName) != nullptr;
}

// Of the shop's code, the class the code model takes last.
bool ModelHoldsShop()
{
    std::lock_guard lock(PhpTree().m_cs);
    return ChildNamed(ChildNamed(PhpTree().GetRoot(), L"Basket"), L"add") != nullptr;
}

CToolTipManager* FrameTips()
{
    return dynamic_cast<CToolTipManager*>(Host().GetMainFrame()->GetToolTipManager());
}

std::vector<CTTFunctionHelpHandler*> HelpTipHandlers()
{
    std::vector<CTTFunctionHelpHandler*> aFound;
    if (CToolTipManager* pTips = FrameTips())
        for (const auto& pHandler : pTips->GetHandlers())
            if (auto* p = dynamic_cast<CTTFunctionHelpHandler*>(pHandler.get()))
                aFound.push_back(p);
    return aFound;
}

// Null for a document the parser library has none for.
std::shared_ptr<QM::SyntaxParser::ISynxDocument> SynxOf(CQuillmereDoc* pDoc)
{
    try
    {
        return Parser().GetSynxDocManager()->GetDocument(pDoc);
    }
    catch (const std::exception&)
    {
        return nullptr;
    }
}

QM::SyntaxParser::CFunctionDataHandlersManager* HelpManagerOf(CQuillmereDoc* pDoc)
{
    auto pSynx = SynxOf(pDoc);
    return pSynx ? dynamic_cast<QM::SyntaxParser::CFunctionDataHandlersManager*>(
                       pSynx->GetComponent(L"IFunctionHelpTTManager").get())
                 : nullptr;
}

// The document's PHP call data, as its factory registered it.
CPhpFunctionDataHandler* PhpHelpOf(CQuillmereDoc* pDoc)
{
    auto* pManager = HelpManagerOf(pDoc);
    if (!pManager)
        return nullptr;
    for (const auto& pHandler : pManager->GetHandlers())
        if (auto* p = dynamic_cast<CPhpFunctionDataHandler*>(pHandler.get()))
            return p;
    return nullptr;
}

// The name of a built-in-like function the test adds to the code model, with a parameter text
// and a description that hold markup characters.
constexpr const wchar_t* kMarkupFunction = L"qm_fh_render";

const char* const kShop[] = {
    "<?php",
    "/**",
    " * Adds the tax: <b>net</b> & rate.",
    " */",
    "function shop_total($nNet, $nRate)",
    "{",
    "    return $nNet + $nNet * $nRate;",
    "}",
    "",
    "function Basket($aItems)",
    "{",
    "    return new Basket('shop', count($aItems));",
    "}",
    "",
    "class Store",
    "{",
    "    public function open($sName, $nHour) { }",
    "    public static function make($sKind) { return new static(); }",
    "}",
    "",
    "class Basket extends Store",
    "{",
    "    public function __construct($sOwner, $nSize)",
    "    {",
    "        self::make('x');",
    "        static::make('y');",
    "        parent::open('a', 9);",
    "        $this->add(1);",
    "        Store::make('z');",
    "        Nowhere::make('w');",
    "    }",
    "    public static function make($sKind) { return new self('k', 1); }",
    "    public function add($nCount) { }",
    "}",
    "",
    "$d = new DateTime();",
    "echo $d->format('Y');",
    "$s = str_replace($from, $to, $subject);",
    "$b = new Basket('me', 3);",
    "$c = Basket([1, 2]);",
    "$t = shop_total(10, 20);",
    "$u = undefined_fn(1, 2);",
    "$j = json_encode($data, JSON_PRETTY_PRINT);",
    "$m = qm_fh_render($aMap, 2);",
    "$n = shop_total(str_replace('a', 'b', $s), 5);",
    "$v = shop_total(nRate: 2, nNet: Store::make('q'));",
    "$w = str_replace(subject: $s, search: 'a', replace: 'b');",
    "$x = shop_total(nTax: 1);",
};

// The shop, a few hundred lines of functions after it, then a call whose arguments run over
// more lines than a view shows.
std::vector<std::string> ShopLines()
{
    std::vector<std::string> aLines(std::begin(kShop), std::end(kShop));
    for (int i = 0; i < 50; ++i)
    {
        const std::string n = std::to_string(i);
        aLines.push_back("function order_line_" + n + "($aOrder, $nTax = " + n + ")");
        aLines.push_back("{");
        aLines.push_back("    $nSum = shop_total($aOrder['net'], $nTax);");
        aLines.push_back("    return $nSum;");
        aLines.push_back("}");
        aLines.push_back("");
    }
    aLines.push_back("$all = shop_total(");
    for (int i = 0; i < 150; ++i)
        aLines.push_back("    " + std::to_string(i) + " +");
    aLines.push_back("    0,");
    aLines.push_back("    7);");
    aLines.push_back("?>");
    return aLines;
}

// The first line that holds the text.
int LineOf(const std::vector<std::string>& aLines, const std::string& sStart)
{
    for (std::size_t i = 0; i < aLines.size(); ++i)
        if (aLines[i].find(sStart) != std::string::npos)
            return int(i);
    ADD_FAILURE() << "no line holds " << sStart;
    return 0;
}

class FunctionHelp : public CDocFixture
{
protected:
    void SetUp() override
    {
        CDocFixture::SetUp();
        // The program reads its tables at the idle moment after a document opened; the test's own member goes in
        // after them.
        ASSERT_TRUE(ProgramParser::AskForDefinitionTables(m_folder.W()));
        ASSERT_TRUE(ProgramParser::RunUntil([] { return Global() && GlobalHolds(L"json_encode"); }));
        std::lock_guard lock(PhpTree().m_cs);
        QM::SyntaxParser::SPhpMemberInfo info;
        info.m_sReturnType = L"list<string>";
        info.m_aParams = {L"array<int, string> $map", L"int $nMode"};
        info.m_sValue = L"Renders <i>each</i> & every\nentry";
        m_pMarkup = QM::SyntaxParser::AppendBuiltIn(PhpTree(), Global(), kMarkupFunction,
                                                    Parser().GetDefRegions()->m_pPhp->m_pGlobal->m_pFuncName, info);
        std::vector<CTree::node*> aAppended;
        aAppended.swap(PhpTree().m_aAppended);
        PhpTree().sigMembersAdded(std::move(aAppended));
    }
    void TearDown() override
    {
        if (FrameTips())
            FrameTips()->Hide();
        if (m_pMarkup)
        {
            std::lock_guard lock(PhpTree().m_cs);
            PhpTree().Erase(m_pMarkup);
        }
        CDocFixture::TearDown();
    }

    // The shop, opened, parsed and taken into the code model.
    CQuillmereDoc* OpenShop()
    {
        m_aLines = ShopLines();
        std::string sText;
        for (const std::string& sLine : m_aLines)
            sText += sLine + "\n";
        CQuillmereDoc* pDoc = Open(L"shop.php", sText);
        if (!pDoc)
            return nullptr;
        EXPECT_TRUE(ProgramParser::RunUntil(ModelHoldsShop)) << "the code model never took the shop's classes";
        // The calls are stored with the document's first parse.
        CPhpFunctionDataHandler* pHelp = PhpHelpOf(pDoc);
        const int nLast = LineOf(m_aLines, "$n = shop_total(");
        EXPECT_TRUE(pHelp && ProgramParser::RunUntil([&] { return pHelp->IsInCall(17, nLast, true); }));
        return pDoc;
    }

    // The position of the text's first character in the line holding sLine, plus nOffset.
    CTextPoint At(const std::string& sLine, const std::string& sAt, int nOffset = 0) const
    {
        const int y = LineOf(m_aLines, sLine);
        const std::size_t x = m_aLines[std::size_t(y)].find(sAt);
        EXPECT_NE(x, std::string::npos) << sAt << " in " << sLine;
        return CTextPoint(int(x) + nOffset, y);
    }

    // m_aLines opened as a document once the code model holds sClass and the help finds a call at
    // nColumn of the first line holding sCall; null on failure.
    CQuillmereDoc* OpenLines(const std::wstring& sName, const std::wstring& sClass, const std::string& sCall,
                             int nColumn)
    {
        std::string sText;
        for (const std::string& sLine : m_aLines)
            sText += sLine + "\n";
        CQuillmereDoc* pDoc = Open(sName, sText);
        CPhpFunctionDataHandler* pHelp = pDoc ? PhpHelpOf(pDoc) : nullptr;
        if (!pHelp)
            return nullptr;
        const bool bReady = ProgramParser::RunUntil(
            [&]
            {
                std::lock_guard lock(PhpTree().m_cs);
                return ChildNamed(PhpTree().GetRoot(), sClass) != nullptr &&
                       pHelp->IsInCall(nColumn, LineOf(m_aLines, sCall), true);
            });
        EXPECT_TRUE(bReady) << "the code model or the calls of " << Win::ToUtf8(sName) << " never came";
        return bReady ? pDoc : nullptr;
    }
    // The help at the first occurrence of sAt in the first line holding sLine; "no call" when the
    // help finds none there.
    std::string HelpAt(CPhpFunctionDataHandler& help, const std::string& sLine, const std::string& sAt) const
    {
        const CTextPoint pt = At(sLine, sAt);
        return help.IsInCall(pt.x, pt.y, true) ? Win::ToUtf8(help.GetToolTip()) : "no call";
    }

    // The caret at pt, scrolled into sight.
    static void Reveal(CQuillmereDoc* pDoc, const CTextPoint& pt)
    {
        PutCaret(pDoc, pt.x, pt.y);
        ViewOf(pDoc)->GetViewEdit()->GetTextProcessor()->GetVisible()->EnsureSelectionVisible(0);
        Pump(20);
    }

    std::vector<std::string> m_aLines;
    CTree::node* m_pMarkup = nullptr;
};

TEST_F(FunctionHelp, TheCallAtAPositionShowsEverySignatureWithTheArgumentThereInBoldAndEscaped)
{
    CQuillmereDoc* pDoc = OpenShop();
    ASSERT_NE(pDoc, nullptr);
    CPhpFunctionDataHandler* pHelp = PhpHelpOf(pDoc);
    ASSERT_NE(pHelp, nullptr);
    EXPECT_EQ(pHelp->GetPriority(), 0);

    struct SCase
    {
        const char* pWhere;
        const char* pLine;
        const char* pAt;
        int nOffset;
        bool bStrict;
        bool bInCall;
        // The start of the text; empty: the text is empty.
        std::string sText;
    };
    const SCase aCases[] = {
        {"on the name, typing", "$s = str_replace(", "replace(", 0, true, false, ""},
        {"on the name, the mouse", "$s = str_replace(", "replace(", 0, false, true,
         "array|string str_replace (array|string $search, array|string $replace, array|string $subject"},
        {"right after the parenthesis", "$s = str_replace(", "$from", 0, true, true,
         "array|string str_replace (<b>array|string $search</b>, array|string $replace"},
        {"on the first comma", "$s = str_replace(", ", $to", 0, true, true,
         "array|string str_replace (<b>array|string $search</b>, array|string $replace"},
        {"right after the first comma", "$s = str_replace(", ", $to", 1, true, true,
         "array|string str_replace (array|string $search, <b>array|string $replace</b>, array|string $subject"},
        {"between the arguments", "$s = str_replace(", "$to", 1, true, true,
         "array|string str_replace (array|string $search, <b>array|string $replace</b>"},
        {"on the closing parenthesis", "$s = str_replace(", ");", 0, true, true,
         "array|string str_replace (array|string $search, array|string $replace, <b>array|string $subject</b>"},
        {"a call inside the arguments of another", "$n = shop_total(", "'b'", 0, true, true,
         "array|string str_replace (array|string $search, <b>array|string $replace</b>"},
        {"the outer call after the inner one", "$n = shop_total(", " 5", 0, true, true,
         " shop_total (nNet, <b>nRate</b>)<br>"},
        // The parameters as the code model holds a project's, the description as its comment's
        // reader wrote it.
        {"a project function with its comment", "$t = shop_total(", "10", 0, true, true,
         " shop_total (<b>nNet</b>, nRate)<br><br>Definition<br>    shop_total($nNet, $nRate)<br><br>Description<br>"
         "     Adds the tax: &lt;b&gt;net&lt;/b&gt; &amp; rate."},
        {"a call the code model knows nothing of", "$u = undefined_fn(", "2)", 0, true, true, ""},
        // The function of the name, then the constructor of the class of the name, each under
        // the call's name.
        {"a constructor call", "$b = new Basket(", "3)", 0, true, true,
         " Basket (aItems)<br><br> Basket (sOwner, <b>nSize</b>)<br>"},
        {"a function named like a class: both", "$c = Basket(", "[1", 0, true, true,
         " Basket (<b>aItems</b>)<br><br> Basket (<b>sOwner</b>, nSize)<br>"},
        {"markup in the texts", "$m = qm_fh_render(", "2)", 0, true, true,
         "list&lt;string&gt; qm_fh_render (array&lt;int, string&gt; $map, <b>int $nMode</b>)<br>Renders "
         "&lt;i&gt;each&lt;/i&gt; &amp; every<br>entry"},
        // PHP 8's named arguments: the parameter of the name, not of the place.
        {"a named argument", "$v = shop_total(", "2,", 0, true, true, " shop_total (nNet, <b>nRate</b>)<br>"},
        {"the next one, its value a static call", "$v = shop_total(", "Store", 0, true, true,
         " shop_total (<b>nNet</b>, nRate)<br>"},
        {"a built-in's named argument", "$w = str_replace(", "$s,", 0, true, true,
         "array|string str_replace (array|string $search, array|string $replace, <b>array|string $subject</b>"},
        {"a name no parameter has", "$x = shop_total(", "1)", 0, true, true, " shop_total (nNet, nRate)<br>"},
        {"outside every call", "$d = new DateTime();", "$d", 0, false, false, ""},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.pWhere);
        const CTextPoint pt = At(c.pLine, c.pAt, c.nOffset);
        EXPECT_EQ(pHelp->IsInCall(pt.x, pt.y, c.bStrict), c.bInCall);
        const std::string sText = Win::ToUtf8(pHelp->GetToolTip());
        if (c.sText.empty())
            EXPECT_EQ(sText, "");
        else
            EXPECT_EQ(sText.substr(0, c.sText.size()), c.sText) << sText;
        // Markup comes only from the handler: no raw "<" of any outside text is left.
        for (const char* pTag : {"<i>", "<int", "<string>"})
            EXPECT_EQ(sText.find(pTag), std::string::npos) << sText;
    }
}

TEST_F(FunctionHelp, TheCallStartIsTheArgumentsStartOrTheNameAndTheTextStartBeforeAnyCall)
{
    CQuillmereDoc* pDoc = OpenShop();
    ASSERT_NE(pDoc, nullptr);
    // A handler that has found no call yet, over the same document: the text's start, which
    // the managers take for no anchor.
    CPhpFunctionDataHandler fresh(&Host(), Parser().GetDefRegions(), Parser().GetCodeStructure(), SynxOf(pDoc).get());
    EXPECT_EQ(fresh.GetCallStart().GetPos(), CTextPoint(0, 0));
    EXPECT_EQ(fresh.GetToolTip(), L"");

    CPhpFunctionDataHandler* pHelp = PhpHelpOf(pDoc);
    ASSERT_NE(pHelp, nullptr);
    const CTextPoint args = At("$s = str_replace(", "$from");
    ASSERT_TRUE(pHelp->IsInCall(args.x + 2, args.y, true));
    EXPECT_EQ(pHelp->GetCallStart().GetPos(), args);
    const CTextPoint name = At("$s = str_replace(", "str_replace", 3);
    ASSERT_TRUE(pHelp->IsInCall(name.x, name.y, false));
    EXPECT_EQ(pHelp->GetCallStart().GetPos(), At("$s = str_replace(", "str_replace"));
    // A position in no call drops the last call's start.
    const CTextPoint outside = At("$d = new DateTime();", "$d");
    EXPECT_FALSE(pHelp->IsInCall(outside.x, outside.y, false));
    EXPECT_EQ(pHelp->GetCallStart().GetPos(), CTextPoint(0, 0));
    EXPECT_EQ(pHelp->GetToolTip(), L"");

    // The manager answers the same for the document, and nothing outside a call.
    auto* pManager = HelpManagerOf(pDoc);
    ASSERT_NE(pManager, nullptr);
    const QM::SyntaxParser::SFunctionHelp help = pManager->GetFunctionHelp(args.x, args.y, L"", true);
    EXPECT_EQ(Win::ToUtf8(help.m_sText).rfind("array|string str_replace (<b>array|string $search</b>", 0), 0u);
    EXPECT_EQ(help.m_callStart.GetPos(), args);
    EXPECT_EQ(pManager->GetFunctionHelp(outside.x, outside.y, L"", false).m_sText, L"");
}

TEST_F(FunctionHelp, TheOwnerClassOfACallFollowsSelfStaticKnownClassesAndTypedVariables)
{
    CQuillmereDoc* pDoc = OpenShop();
    ASSERT_NE(pDoc, nullptr);
    CPhpFunctionDataHandler* pHelp = PhpHelpOf(pDoc);
    ASSERT_NE(pHelp, nullptr);
    struct SCase
    {
        const char* pLine;
        // The owner is asked right after this text.
        const char* pAfter;
        const wchar_t* pClass;
    };
    const SCase aCases[] = {
        {"        self::make('x');", "self::", L"Basket"},
        {"        static::make('y');", "static::", L"Basket"},
        {"        parent::open('a', 9);", "parent::", L""},
        {"        $this->add(1);", "$this->", L""},
        {"        Store::make('z');", "Store::", L"Store"},
        {"        Nowhere::make('w');", "Nowhere::", L""},
        {"echo $d->format('Y');", "$d->", L"DateTime"},
        // Inside the name after the separator, as the tooltip asks at the name's start.
        {"        Store::make('z');", "Store::ma", L"Store"},
        {"$s = str_replace(", "str_", L""},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.pAfter);
        const CTextPoint pt = At(c.pLine, c.pAfter, int(std::string(c.pAfter).size()));
        EXPECT_EQ(Win::ToUtf8(pHelp->GetOwnerClass(pt.x, pt.y)), Win::ToUtf8(c.pClass));
    }
    // The manager asks its handlers the same.
    const CTextPoint pt = At("        Store::make('z');", "make");
    EXPECT_EQ(Win::ToUtf8(HelpManagerOf(pDoc)->GetFunctionName(pt.x, pt.y)), "Store");
    // A method of a known owner shows that class's signature.
    const CTextPoint arg = At("echo $d->format('Y');", "'Y'");
    ASSERT_TRUE(pHelp->IsInCall(arg.x, arg.y, true));
    EXPECT_NE(Win::ToUtf8(pHelp->GetToolTip()).find(" format (<b>string $format</b>)"), std::string::npos)
        << Win::ToUtf8(pHelp->GetToolTip());
}

// A method the object's class (or $this's) inherits, takes from a trait or from a parent's
// parent: its own signature, not a function that happens to share its name.
TEST_F(FunctionHelp, AMethodOfAParentOrATraitShowsItsOwnSignature)
{
    m_aLines = {
        "<?php",
        "trait Fh_Greets { public function greet($sWho, $nTimes) {} }",
        "class Fh_Root { public function open($sName, $nHour) {} }",
        "class Fh_Base extends Fh_Root { public function own($nBase) {} }",
        "class Fh_Child extends Fh_Base",
        "{",
        "    use Fh_Greets;",
        "    public function own($nChild)",
        "    {",
        "        $this->open('d', 4);",
        "        $this->greet('e', 5);",
        "    }",
        "}",
        "function open($sPath) {}",
        "function greet($sText) {}",
        "function fh_find(): Fh_Child|false { return false; }",
        "$k = new Fh_Child();",
        "$k->open('a', 9);",
        "$k->greet('b', 2);",
        "$k->own(1);",
        "open('c');",
        "$u = fh_find();",
        "$u->open('f', 6);",
    };
    CQuillmereDoc* pDoc = OpenLines(L"heirs.php", L"Fh_Child", "$u->open(", 11);
    ASSERT_NE(pDoc, nullptr);
    CPhpFunctionDataHandler* pHelp = PhpHelpOf(pDoc);
    struct SCase
    {
        const char* pLine;
        const char* pAt;
        const char* pExpected;
    };
    const SCase aCases[] = {
        {"$k->open(", "9", " open (sName, <b>nHour</b>)<br>"},
        {"$k->greet(", "2", " greet (sWho, <b>nTimes</b>)<br>"},
        {"$k->own(", "1", " own (<b>nChild</b>)<br>"},
        {"open('c');", "'c'", " open (<b>sPath</b>)<br>"},
        {"$this->open(", "4", " open (sName, <b>nHour</b>)<br>"},
        {"$this->greet(", "5", " greet (sWho, <b>nTimes</b>)<br>"},
        // A variable typed by a union of a class and false.
        {"$u->open(", "6", " open (sName, <b>nHour</b>)<br>"},
    };
    for (const SCase& c : aCases)
        EXPECT_EQ(HelpAt(*pHelp, c.pLine, c.pAt), c.pExpected) << c.pLine;
}

// A method called at the end of a chain shows the signature of the class the chain ends in, the
// class whose members the list opened after the same "->" offers: not a function, nor another
// class's method, that shares its name.
TEST_F(FunctionHelp, AMethodCalledThroughAChainShowsTheSignatureOfTheClassTheListOffers)
{
    m_aLines = {
        "<?php",
        "class Fc_Engine { public function start($nGear, $bFast) {} }",
        "class Fc_Boat { public function start($sPort) {} }",
        "class Fc_Car",
        "{",
        "    public Fc_Engine $engine;",
        "    public function __construct(public Fc_Engine $motor) {}",
        "    public function engine(): Fc_Engine { return $this->engine; }",
        "    public static function make(): static { return new static(new Fc_Engine()); }",
        "    public function drive() { $this->engine->start(8, true); }",
        "    public function again() { static::make()->engine()->start(9, true); }",
        "    public function more() { self::make()->motor->start(10, true); }",
        "}",
        "class Fc_Van extends Fc_Car { public function load() { parent::make()->engine()->start(11, true); } }",
        "function start($sAnything) {}",
        "function fc_car(): Fc_Car { return Fc_Car::make(); }",
        "$car = new Fc_Car(new Fc_Engine());",
        "$car->engine->start(1, false);",
        "$car->engine()->start(2, false);",
        "fc_car()->engine()->start(3, false);",
        "$car?->motor?->start(4, false);",
        "Fc_Car::make()->engine->start(5, false);",
        "(new Fc_Car(new Fc_Engine()))->engine()->start(6, false);",
        "$v = new Fc_Car(new Fc_Engine());",
        "$v = new Fc_Boat();",
        "$v->start('x');",
        "start(7);",
    };
    CQuillmereDoc* pDoc = OpenLines(L"chains.php", L"Fc_Car", "start(7);", 6);
    ASSERT_NE(pDoc, nullptr);
    CPhpFunctionDataHandler* pHelp = PhpHelpOf(pDoc);
    auto pManager =
        std::dynamic_pointer_cast<QM::SyntaxParser::IACManager>(SynxOf(pDoc)->GetComponent(L"IACManager"));
    ASSERT_NE(pManager, nullptr);
    struct SCase
    {
        const char* pLine;
        // The argument the caret stands on.
        const char* pAt;
        const char* pExpected;
    };
    const char* const kEngine = " start (nGear, <b>bFast</b>)<br>";
    const SCase aCases[] = {
        {"$car->engine->start(", "false", kEngine},
        {"$car->engine()->start(", "false", kEngine},
        {"fc_car()->engine()->start(", "false", kEngine},
        {"$car?->motor?->start(", "false", kEngine},
        {"Fc_Car::make()->engine->start(", "false", kEngine},
        {"(new Fc_Car(new Fc_Engine()))->engine()->start(", "false", kEngine},
        {"$this->engine->start(", "true", kEngine},
        {"static::make()->engine()->start(", "true", kEngine},
        {"self::make()->motor->start(", "true", kEngine},
        {"parent::make()->engine()->start(", "true", kEngine},
        // The newest assignment of the variable gives its class.
        {"$v->start(", "'x'", " start (<b>sPort</b>)<br>"},
        {"start(7);", "7", " start (<b>sAnything</b>)<br>"},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.pLine);
        EXPECT_EQ(HelpAt(*pHelp, c.pLine, c.pAt), c.pExpected);
        // The list after the same "->" offers the method of the class the help shows.
        const CTextPoint pt = At(c.pLine, c.pAt);
        const std::string sLine = m_aLines[std::size_t(pt.y)];
        const std::size_t nName = sLine.rfind("start(");
        if (nName >= 2 && sLine.compare(nName - 2, 2, "->") == 0)
        {
            const std::vector<std::wstring> aList =
                ProgramParser::ListTexts(*pManager, L'>', CTextPoint(int(nName), pt.y));
            EXPECT_NE(std::find(aList.begin(), aList.end(), L"start"), aList.end());
        }
    }
}

TEST_F(FunctionHelp, TheTooltipHandlerIsRegisteredOnceWithTheFrameAtPriorityZero)
{
    const std::vector<CTTFunctionHelpHandler*> aHandlers = HelpTipHandlers();
    ASSERT_EQ(aHandlers.size(), 1u);
    EXPECT_EQ(aHandlers.front()->GetPriority(), 0);
    EXPECT_TRUE(QM::Base::IsAlive(aHandlers.front()));
    EXPECT_EQ(aHandlers.front()->GetScreenPoint().x, 0);
    EXPECT_EQ(aHandlers.front()->GetText(), L"");
}

TEST_F(FunctionHelp, TheCaretAfterAParenthesisOrACommaAsksAndTheAnchorIsTheCallStartWhileInView)
{
    CQuillmereDoc* pDoc = OpenShop();
    ASSERT_NE(pDoc, nullptr);
    const std::vector<CTTFunctionHelpHandler*> aHandlers = HelpTipHandlers();
    ASSERT_EQ(aHandlers.size(), 1u);
    CTTFunctionHelpHandler* pTip = aHandlers.front();
    FrameTips()->Hide();

    struct SCase
    {
        const char* pWhere;
        const char* pLine;
        const char* pAt;
        int nOffset;
        bool bShown;
        const char* pBold;
    };
    const SCase aCases[] = {
        {"after the parenthesis", "$j = json_encode(", "$data", 0, true, "<b>mixed $value</b>"},
        {"after the comma", "$j = json_encode(", " JSON_", 0, true, "<b>int $flags</b>"},
        {"after a blank", "$j = json_encode(", "JSON_", 0, false, ""},
        {"after a letter", "$j = json_encode(", "ata", 0, false, ""},
        {"after the parenthesis of a call without a signature", "$u = undefined_fn(", "1,", 0, false, ""},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.pWhere);
        const CTextPoint pt = At(c.pLine, c.pAt, c.nOffset);
        Reveal(pDoc, pt);
        EXPECT_EQ(pTip->CheckCaret(), c.bShown);
        const std::string sText = Win::ToUtf8(pTip->GetText());
        if (c.bShown)
        {
            EXPECT_NE(sText.find(c.pBold), std::string::npos) << sText;
            // In view: at the start of the arguments.
            EXPECT_EQ(pTip->GetTextPosition().GetPos(), At("$j = json_encode(", "$data"));
        }
        else
            EXPECT_EQ(sText, "");
        EXPECT_EQ(pTip->GetScreenPoint().x, 0);
        EXPECT_EQ(pTip->GetScreenPoint().y, 0);
    }

    // The caret at the end of a call whose start is scrolled out: the tip stands at the caret.
    const CTextPoint last = At("    0,", "0,", 2);
    Reveal(pDoc, last);
    QM::Editor::IViewEdit* pEdit = ViewOf(pDoc)->GetViewEdit();
    ASSERT_GT(pEdit->GetTextProcessor()->GetVisible()->GetFirstVisibleLine().GetPos(), LineOf(m_aLines, "$all ="));
    ASSERT_TRUE(pTip->CheckCaret());
    EXPECT_NE(Win::ToUtf8(pTip->GetText()).find("<b>nRate</b>"), std::string::npos);
    EXPECT_EQ(pTip->GetTextPosition().GetPos(), last);
}

TEST_F(FunctionHelp, TypingAParenthesisShowsTheHelpAndACommaMovesTheBold)
{
    CQuillmereDoc* pDoc = OpenShop();
    ASSERT_NE(pDoc, nullptr);
    CToolTipManager* pTips = FrameTips();
    ASSERT_NE(pTips, nullptr);
    pTips->Hide();
    // The empty line after the first function.
    Reveal(pDoc, CTextPoint(0, 8));
    ASSERT_EQ(m_aLines[8], "");
    Type(ViewOf(pDoc), "json_encode(");
    // Shown once the typing's parse is done, as the keyboard's tip.
    const auto Html = [&]
    {
        CToolTip* pWindow = pTips->GetToolTipSet()->GetCurrentWindow();
        return pTips->IsVisible() && pWindow ? Win::ToUtf8(pWindow->GetHtml()) : std::string();
    };
    ASSERT_TRUE(ProgramParser::RunUntil([&] { return Html().find("<b>mixed $value</b>") != std::string::npos; })) << Html();
    EXPECT_EQ(pTips->GetToolTipSet()->GetType(), QM::SDK::kToolTipKeyboard);
    EXPECT_EQ(Html().rfind("string|false json_encode (<b>mixed $value</b>, int $flags, int $depth)", 0), 0u) << Html();
    Type(ViewOf(pDoc), "$x,");
    EXPECT_TRUE(ProgramParser::RunUntil([&] { return Html().find("<b>int $flags</b>") != std::string::npos; })) << Html();
    // Another character only follows the tip that is up.
    Type(ViewOf(pDoc), " 1");
    Pump(100);
    EXPECT_NE(Html().find("<b>int $flags</b>"), std::string::npos) << Html();
}

// A quick typist is past the "(" before the parse it started is done: the help still comes, with
// the bold where the caret stands then, as it does for one typing slowly.
TEST_F(FunctionHelp, TheHelpComesForACallTypedFasterThanItsParse)
{
    CQuillmereDoc* pDoc = OpenShop();
    ASSERT_NE(pDoc, nullptr);
    CToolTipManager* pTips = FrameTips();
    ASSERT_NE(pTips, nullptr);
    const auto Html = [&]
    {
        CToolTip* pWindow = pTips->GetToolTipSet()->GetCurrentWindow();
        return pTips->IsVisible() && pWindow ? Win::ToUtf8(pWindow->GetHtml()) : std::string();
    };
    // Line 8 is empty; each run types on a line of its own there.
    for (const int nPauseMs : {0, 40, 10})
    {
        SCOPED_TRACE(testing::Message() << "a key every " << nPauseMs << " ms");
        pTips->Hide();
        Reveal(pDoc, CTextPoint(0, 8));
        QTest::keyClick(ViewOf(pDoc)->GetWidget(), Qt::Key_Return);
        Reveal(pDoc, CTextPoint(0, 8));
        Pump(300);
        ASSERT_FALSE(pTips->IsVisible());
        const std::string sKeys = "$q = shop_total(nRate: ";
        if (nPauseMs == 0)
            Type(ViewOf(pDoc), sKeys);
        else
            for (const char ch : sKeys)
            {
                Type(ViewOf(pDoc), std::string(1, ch));
                Pump(nPauseMs);
            }
        EXPECT_TRUE(ProgramParser::RunUntil([&] { return Html().find("<b>nRate</b>") != std::string::npos; }, 3000))
            << Win::ToUtf8(TextOf(pDoc).substr(0, 300)) << "\n" << Html();
        EXPECT_EQ(pTips->GetToolTipSet()->GetType(), QM::SDK::kToolTipKeyboard);
    }
    // A "(" that opens no call leaves nothing waiting: a call entered later by the arrows
    // shows no tip of its own.
    pTips->Hide();
    Reveal(pDoc, CTextPoint(0, 8));
    QTest::keyClick(ViewOf(pDoc)->GetWidget(), Qt::Key_Return);
    Reveal(pDoc, CTextPoint(0, 8));
    Type(ViewOf(pDoc), "if (");
    Pump(600);
    EXPECT_FALSE(pTips->IsVisible()) << Html();
    Reveal(pDoc, At("$t = shop_total(", "10", 1));
    Type(ViewOf(pDoc), "0");
    Pump(600);
    EXPECT_FALSE(pTips->IsVisible()) << Html();
}

TEST_F(FunctionHelp, TheMouseOverACallShowsItsHelpBelowTheLineInLineWithTheCallStart)
{
    CQuillmereDoc* pDoc = OpenShop();
    ASSERT_NE(pDoc, nullptr);
    const std::vector<CTTFunctionHelpHandler*> aHandlers = HelpTipHandlers();
    ASSERT_EQ(aHandlers.size(), 1u);
    CTTFunctionHelpHandler* pTip = aHandlers.front();
    QM::Editor::IViewEdit* pEdit = ViewOf(pDoc)->GetViewEdit();

    // In view: the tip's corner stands below the line the mouse rests on, off the word, in line
    // with the call start's cell.
    const CTextPoint arg = At("$s = str_replace(", "$to", 1);
    Reveal(pDoc, arg);
    Win::POINT pt = CellPoint(pEdit, arg.x, arg.y);
    ASSERT_TRUE(pTip->CheckPosition(pt.x, pt.y));
    EXPECT_EQ(Win::ToUtf8(pTip->GetText()).rfind("array|string str_replace (array|string $search, <b>array|string $replace</b>", 0),
              0u);
    const CTextPoint start = At("$s = str_replace(", "$from");
    const Win::POINT ptStartCell = CellPoint(pEdit, start.x, start.y);
    // The bottom of the row the mouse rests on (a line the view wraps has more than one).
    const int nRestedBottom = [&]
    {
        QM::Editor::CTextIterator pos = pEdit->GetDocBuffer()->Begin();
        pos.SetPos(arg.x, arg.y);
        QM::Editor::CViewTextIterator it = pEdit->GetViewBuffer()->Begin();
        it.SetDocPos(pos);
        const QM::Editor::SViewCharData& cell = *it;
        return pEdit->GetTextProcessor()->GetVisible()->TextToClient(cell.rc.left, cell.rc.bottom).y;
    }();
    const Win::POINT ptStart = pEdit->GetWnd()->ClientToScreen(Win::POINT{ptStartCell.x - 2, nRestedBottom});
    EXPECT_EQ(pTip->GetScreenPoint().x, ptStart.x);
    EXPECT_EQ(pTip->GetScreenPoint().y, ptStart.y);
    const Win::POINT ptMouse = pEdit->GetWnd()->ClientToScreen(pt);
    EXPECT_GT(pTip->GetScreenPoint().y, ptMouse.y);

    // On the name: the call found by its name.
    const CTextPoint name = At("$s = str_replace(", "replace(");
    pt = CellPoint(pEdit, name.x, name.y);
    ASSERT_TRUE(pTip->CheckPosition(pt.x, pt.y));
    EXPECT_EQ(Win::ToUtf8(pTip->GetText()).find("<b>"), std::string::npos);

    // Over text in no call: nothing, and the last answer is gone.
    const CTextPoint plain = At("$d = new DateTime();", "$d");
    pt = CellPoint(pEdit, plain.x, plain.y);
    EXPECT_FALSE(pTip->CheckPosition(pt.x, pt.y));
    EXPECT_EQ(pTip->GetText(), L"");
    EXPECT_EQ(pTip->GetScreenPoint().x, 0);

    // The start scrolled out above: below the line, in line with the word under the mouse.
    const CTextPoint last = At("    0,", "0,");
    Reveal(pDoc, last);
    ASSERT_GT(pEdit->GetTextProcessor()->GetVisible()->GetFirstVisibleLine().GetPos(), LineOf(m_aLines, "$all ="));
    pt = CellPoint(pEdit, last.x, last.y);
    ASSERT_TRUE(pTip->CheckPosition(pt.x, pt.y));
    EXPECT_NE(Win::ToUtf8(pTip->GetText()).find("<b>nNet</b>"), std::string::npos);
    const Win::POINT ptLast =
        pEdit->GetWnd()->ClientToScreen(Win::POINT{pt.x - 2, CellPoint(pEdit, 0, last.y + 1).y - 2});
    EXPECT_EQ(pTip->GetScreenPoint().x, ptLast.x);
    EXPECT_EQ(pTip->GetScreenPoint().y, ptLast.y);
}

// The mouse rests on a call through the real tooltip manager: with room below the row the tip
// stands below it; on a row at the bottom of the screen, where it has none, it stands above the
// row, never over the word the mouse rests on.
TEST_F(FunctionHelp, WithNoRoomBelowTheRowTheMouseTipStandsAboveIt)
{
    CQuillmereDoc* pDoc = OpenShop();
    ASSERT_NE(pDoc, nullptr);
    CToolTipManager* pTips = FrameTips();
    ASSERT_NE(pTips, nullptr);
    CQuillmereView* pView = ViewOf(pDoc);
    QM::Editor::IViewEdit* pEdit = pView->GetViewEdit();
    Win::CWnd* pFrame = Host().GetMainFrame()->GetFrameWnd();
    const Win::RECT rcFrame = pFrame->GetWindowRect();
    pFrame->GetWidget()->activateWindow();
    pView->SetFocus();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const CTextPoint arg = At("$t = shop_total(", "20");
    Reveal(pDoc, arg);

    // The row of the argument on the screen, and the frame moved so that its bottom is at y.
    const auto Row = [&]
    {
        QM::Editor::CTextIterator pos = pEdit->GetDocBuffer()->Begin();
        pos.SetPos(arg.x, arg.y);
        QM::Editor::CViewTextIterator it = pEdit->GetViewBuffer()->Begin();
        it.SetDocPos(pos);
        const Win::RECT rc = (*it).rc;
        QM::Editor::IVisible* pVisible = pEdit->GetTextProcessor()->GetVisible();
        const Win::POINT top = pEdit->GetWnd()->ClientToScreen(pVisible->TextToClient(rc.left, rc.top));
        const Win::POINT bottom = pEdit->GetWnd()->ClientToScreen(pVisible->TextToClient(rc.left, rc.bottom));
        return std::pair<int, int>(int(top.y), int(bottom.y));
    };
    const auto PutRowBottomAt = [&](int y)
    {
        const int dy = y - Row().second;
        const Win::RECT rc = pFrame->GetWindowRect();
        pFrame->MoveWindow(Win::RECT{rc.left, rc.top + dy, rc.right, rc.bottom + dy});
        Pump(50);
        EXPECT_NEAR(Row().second, y, 3);
    };
    // The tip the manager shows once the mouse has rested on the argument.
    const auto Rest = [&]() -> Win::RECT
    {
        pTips->Hide();
        Pump(20);
        const Win::POINT pt = CellPoint(pEdit, arg.x, arg.y);
        QWidget* pWidget = pView->GetViewEdit()->GetWnd()->GetCWnd()->GetWidget();
        // The mouse comes to rest on the argument, moving a pixel now and then until the tip
        // shows (a move the view takes for its own first one does not start the rest).
        for (int i = 0; i < 10 && !pTips->IsVisible(); ++i)
        {
            const QPoint at(pt.x + 2 + i % 2, pt.y + 2);
            QCursor::setPos(pWidget->mapToGlobal(at));
            QTest::mouseMove(pWidget, at);
            PumpUntil([&] { return pTips->IsVisible(); }, 1500);
        }
        EXPECT_TRUE(pTips->IsVisible());
        EXPECT_EQ(pTips->GetToolTipSet()->GetType(), QM::SDK::kToolTipMouse);
        CToolTip* pWindow = pTips->GetToolTipSet()->GetCurrentWindow();
        EXPECT_NE(Win::ToUtf8(pWindow ? pWindow->GetHtml() : std::wstring()).find("shop_total"), std::string::npos);
        return pWindow ? pWindow->GetWindowRect() : Win::RECT{};
    };

    // In the middle of the screen: below the row.
    PutRowBottomAt(screen.center().y());
    Win::RECT tip = Rest();
    EXPECT_GE(tip.top, Row().second);
    EXPECT_GT(tip.bottom - tip.top, 30) << "a tip of a few lines";

    // The row's bottom a few pixels above the screen's: above the row, whole on the screen.
    PutRowBottomAt(screen.bottom() + 1 - 4);
    tip = Rest();
    EXPECT_LE(tip.bottom, Row().first) << "the tip covers the row the mouse rests on";
    EXPECT_GE(tip.top, screen.top());
    EXPECT_GT(tip.bottom - tip.top, 30);
    pTips->Hide();
    pFrame->MoveWindow(rcFrame);
    Pump(20);
}

TEST_F(FunctionHelp, AParenthesisAtTheTextStartAndADocumentWithoutParserDocumentShowNothing)
{
    const std::vector<CTTFunctionHelpHandler*> aHandlers = HelpTipHandlers();
    ASSERT_EQ(aHandlers.size(), 1u);
    CTTFunctionHelpHandler* pTip = aHandlers.front();

    CQuillmereDoc* pStart = Open(L"start.php", "(json_encode(1));\n");
    ASSERT_NE(pStart, nullptr);
    PutCaret(pStart, 1, 0);
    Pump(100);
    EXPECT_FALSE(pTip->CheckCaret());
    EXPECT_EQ(pTip->GetText(), L"");

    CQuillmereDoc* pText = Open(L"notes.txt", "Notes\nj = json_encode(data, 1)\n");
    ASSERT_NE(pText, nullptr);
    ASSERT_EQ(SynxOf(pText), nullptr) << "a text file has a parser document";
    PutCaret(pText, 16, 1);
    Pump(100);
    EXPECT_FALSE(pTip->CheckCaret());
    const Win::POINT pt = CellPoint(ViewOf(pText)->GetViewEdit(), 18, 1);
    EXPECT_FALSE(pTip->CheckPosition(pt.x, pt.y));
    EXPECT_EQ(pTip->GetText(), L"");
}

// A document no view shows has nowhere to anchor a tooltip: its calls are no calls to show, with
// or without an application whose view shows another document.
TEST_F(FunctionHelp, ACallWithNoViewToAnchorItsTooltipInIsNoCallToShow)
{
    auto pReader = std::make_shared<QM::SyntaxParser::CSimpleReader>();
    pReader->SetText(L"<?php\nplot(1, 2);\n");
    auto pDocument = Parser().GetSynxDocManager()->CreateLanguageDocument(pReader, L"PHP");
    ASSERT_NE(pDocument, nullptr);
    pDocument->Parse(true);
    ASSERT_TRUE(ProgramParser::RunUntil(
        [&] { return pDocument->GetStructuresKeeper()->GetFunctionCallAt(L"PHP", {8, 1}, true).m_sName == L"plot"; }));
    // The program's active view shows another document, with a call at the same place.
    CQuillmereDoc* pOther = Open(L"other.php", "<?php\nplot(1, 2);\n");
    ASSERT_NE(pOther, nullptr);
    for (QM::SDK::IApplication* pApplication : {static_cast<QM::SDK::IApplication*>(&Host()),
                                                static_cast<QM::SDK::IApplication*>(nullptr)})
    {
        SCOPED_TRACE(pApplication ? "the program, another document in view" : "no application");
        CPhpFunctionDataHandler handler(pApplication, Parser().GetDefRegions(), Parser().GetCodeStructure(),
                                        pDocument.get());
        EXPECT_FALSE(handler.IsInCall(8, 1, true));
        EXPECT_FALSE(handler.IsInCall(2, 1, false));
        EXPECT_EQ(handler.GetToolTip(), L"");
    }
    pDocument->Close();
}

// WordPress's own classes open in the program (their documents feed its code model), a PHP 8 file
// of the user's typed into after it opened: a call typed at the end of a chain shows, as its "("
// is typed, the help of the method of the class the chain ends in.
TEST_F(FunctionHelp, ACallTypedAtTheEndOfAChainOverWordPressShowsTheHelpOfItsMethod)
{
    const std::filesystem::path wordpress = QM::SyntaxParser::Testing::WordPressFolder();
    if (wordpress.empty())
        GTEST_SKIP() << "no WordPress files (tools/common.sh unpacks them)";
    for (const char* szFile : {"class-wp-post.php", "post.php", "class-wp-theme.php", "theme.php"})
    {
        std::ifstream in(wordpress / "wp-includes" / szFile, std::ios::binary);
        const std::string sText((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_FALSE(sText.empty()) << szFile;
        ASSERT_NE(Open(Win::FromUtf8(szFile), sText), nullptr) << szFile;
    }
    const char* const kCards = "<?php\ndeclare(strict_types=1);\n\nfinal class Fh_Card\n{\n"
                               "    public function __construct(public readonly WP_Post $post) {}\n\n"
                               "    public function theme(): WP_Theme\n    {\n        return wp_get_theme();\n    }\n}\n\n";
    CQuillmereDoc* pDoc = Open(L"cards.php", kCards);
    ASSERT_NE(pDoc, nullptr);
    ASSERT_TRUE(ProgramParser::RunUntil(
        [] {
            return ProgramParser::ModelHolds(L"get_instance") && ProgramParser::ModelHolds(L"get_stylesheet") &&
                   ProgramParser::ModelHolds(L"Fh_Card") && ProgramParser::ModelHolds(L"get_post");
        },
        20000));
    CToolTipManager* pTips = FrameTips();
    ASSERT_NE(pTips, nullptr);
    const auto Html = [&]
    {
        CToolTip* pWindow = pTips->GetToolTipSet()->GetCurrentWindow();
        return pTips->IsVisible() && pWindow ? Win::ToUtf8(pWindow->GetHtml()) : std::string();
    };
    const int nLast = int(std::count(kCards, kCards + std::strlen(kCards), '\n'));
    Reveal(pDoc, CTextPoint(0, nLast));
    const auto TypeLine = [&](const std::string& sKeys)
    {
        for (const char ch : sKeys)
        {
            Type(ViewOf(pDoc), std::string(1, ch));
            Pump(15);
        }
    };
    TypeLine("$card = new Fh_Card(get_post(1));");
    QTest::keyClick(ViewOf(pDoc)->GetWidget(), Qt::Key_Return);
    TypeLine("$theme = $card->theme();");
    struct SCase
    {
        const char* pCall;
        const char* pHelp;
    };
    const SCase aCases[] = {
        {"$card->post->filter(", "WP_Post filter (<b>string $filter</b>)<br>"},
        {"$card->theme()->display(", "string|array|false display (<b>string $header</b>, bool $markup, bool $translate)<br>"},
        {"WP_Post::get_instance(3)->filter(", "WP_Post filter (<b>string $filter</b>)<br>"},
        {"(new Fh_Card(get_post(2)))?->theme()->get(", "string|array|false get (<b>string $header</b>)<br>"},
        // Assigned on a line typed a moment ago.
        {"$theme->get_stylesheet(", "string get_stylesheet ()<br>"},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.pCall);
        pTips->Hide();
        QTest::keyClick(ViewOf(pDoc)->GetWidget(), Qt::Key_End);
        QTest::keyClick(ViewOf(pDoc)->GetWidget(), Qt::Key_Return);
        TypeLine(c.pCall);
        // The method's signature first: no function or other class's method of the name before it.
        EXPECT_TRUE(ProgramParser::RunUntil([&] { return Html().rfind(c.pHelp, 0) == 0; }, 5000))
            << Html() << "\n" << Win::ToUtf8(TextOf(pDoc));
    }
    EXPECT_TRUE(pDoc->IsModified()) << "never saved";
    pDoc->SetModifiedFlag(false);
}

} // namespace FunctionHelpKit
