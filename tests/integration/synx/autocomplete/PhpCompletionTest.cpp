// PHP completion in the running program: snippets inside a real-size PHP file of a real view,
// the document's completion manager asked as the completion command asks it (after a typed
// character, or on request), and its sorted list judged by the entries that must and must not
// be in it. The classes the snippets complete come from a model file open beside them, fed to
// the program's code model as any open document is; the built-in functions, classes and flag
// values from the committed definition tables.
#include "Quillmere/TextDocument/tests/DocHost.h"
#include "tests/integration/synx/ProgramParser.h"

#include "Interface/Editor/IACItem.h"
#include "Interface/SyntaxParser/IACManager.h"
#include "Interface/SyntaxParser/ICodeStructure.h"
#include "Interface/SyntaxParser/ICommentManager.h"
#include "Interface/SyntaxParser/IParserComponent.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Interface/SyntaxParser/ISynxStructuresKeeper.h"
#include "Lib/PhpMember/CodeStructureTree.h"
#include "Lib/SynxBase/DefRegions.h"
#include "Quillmere/TextDocument/QuillmereDoc.h"
#include "Quillmere/View/QuillmereView.h"
#include "Win/CodePage.h"
#include "Win/Gui/App.h"

#include <boost/signals2.hpp>

#include <QElapsedTimer>
#include <QTest>

#include <algorithm>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

using namespace DocTest;

namespace PhpCompletionTests
{

using CTree = QM::SyntaxParser::CCodeStructureTree<QM::SyntaxParser::CPhpMember>;
using TNames = std::vector<std::wstring>;

using ProgramParser::Parser;
using ProgramParser::PhpTree;

// A member of that name anywhere in the program's PHP model (project, library or tables).
bool ModelHolds(const std::wstring& sName)
{
    std::lock_guard lock(PhpTree().m_cs);
    for (CTree::node* n = PhpTree().GetRoot(); n; n = CTree::next(n))
        if (n->data.m_sName == sName)
            return true;
    return false;
}

using ProgramParser::RunUntil;

// The model the snippets complete against: classes with members of every visibility, static and
// not, constants, a chain of documented types, and an array with keys.
const char* const kModel = R"(<?php
interface Priced
{
    public function price();
}

class Base
{
    const BASE_LIMIT = 3;
    public $baseName;
    protected $baseShared;
    private $baseSecret;
    public static $baseCount = 0;

    public static function baseMake()
    {
        return new Base();
    }

    protected function baseHelper()
    {
    }

    public function baseRun()
    {
    }
}

class Foo extends Base implements Priced
{
    const FOO_LIMIT = 10;
    public static $fooCount = 0;
    public $fooName;
    protected $fooShared;
    private $fooSecret;

    public static function fooMake()
    {
        return new Foo();
    }

    /**
     * @return Bee
     */
    public static function create()
    {
        return new Bee();
    }

    public function price()
    {
        return 1;
    }

    private function fooHidden()
    {
    }
}

class Cee
{
    public $deep;

    public function ceeRun()
    {
    }
}

class Bee
{
    /**
     * @var Cee
     */
    public $c;

    public function beeRun()
    {
    }
}

class Ay
{
    /**
     * @return Bee
     */
    public function b()
    {
        return new Bee();
    }
}
)";

// Ordinary functions around the snippet, so that it sits inside a file of a few hundred lines.
std::string Filler(const std::string& sPrefix, int nCount)
{
    std::string s;
    for (int i = 0; i < nCount; ++i)
    {
        const std::string n = std::to_string(i);
        s += "function " + sPrefix + "_total_" + n + "($aOrder, $nTax = " + n + ")\n";
        s += "{\n";
        s += "    $nSum = 0;\n";
        s += "    foreach ($aOrder as $item) { $nSum += $item['price'] * $item['count']; }\n";
        s += "    return $nSum + $nSum * $nTax / 100;\n";
        s += "}\n\n";
    }
    return s;
}

struct SSnippetFile
{
    std::string sText;
    QM::Base::CTextPoint caret;
    // Where the file's comments lie, start and end (the test's comment handler reports them).
    std::vector<std::pair<QM::Base::CTextPoint, QM::Base::CTextPoint>> aComments;
};

QM::Base::CTextPoint PointAt(const std::string& s, std::size_t nOffset)
{
    const std::string sBefore = s.substr(0, nOffset);
    const int y = int(std::count(sBefore.begin(), sBefore.end(), '\n'));
    const std::size_t nLineStart = sBefore.rfind('\n');
    const int x = int(nLineStart == std::string::npos ? nOffset : nOffset - nLineStart - 1);
    return {x, y};
}

// The snippet between fillers, its "|" taken out as the caret.
SSnippetFile SnippetFile(const std::string& sSnippet)
{
    SSnippetFile file;
    std::string s = "<?php\n" + Filler("head", 30) + sSnippet + "\n\n" + Filler("tail", 20);
    const std::size_t nCaret = s.find('|');
    s.erase(nCaret, 1);
    file.caret = PointAt(s, nCaret);
    for (std::size_t n = s.find("/*"); n != std::string::npos; n = s.find("/*", n + 2))
        file.aComments.emplace_back(PointAt(s, n), PointAt(s, s.find("*/", n) + 2));
    for (std::size_t n = s.find("//"); n != std::string::npos; n = s.find("//", n + 2))
        file.aComments.emplace_back(PointAt(s, n), PointAt(s, s.find('\n', n)));
    file.sText = s;
    return file;
}

// A comment handler as the document's PHP comment handler will be, over the comments the test
// knows the file to have: the program's own still answers "no comment" everywhere.
class CKnownComments : public QM::SyntaxParser::ICommentHandler
{
public:
    explicit CKnownComments(std::vector<std::pair<QM::Base::CTextPoint, QM::Base::CTextPoint>> aRanges)
        : m_aRanges(std::move(aRanges))
    {
    }
    bool CommentLines(QM::Editor::IViewEdit*) override { return false; }
    bool CommentLinesByLine(QM::Editor::IViewEdit*) override { return false; }
    void UncommentLines(QM::Editor::IViewEdit*) override {}
    bool IsInComment(const QM::Base::CTextPoint* pPos) override
    {
        return std::any_of(m_aRanges.begin(), m_aRanges.end(),
                           [&](const auto& r) { return r.first < *pPos && *pPos < r.second; });
    }

private:
    std::vector<std::pair<QM::Base::CTextPoint, QM::Base::CTextPoint>> m_aRanges;
};

class PhpCompletion : public CDocFixture
{
protected:
    void SetUp() override
    {
        CDocFixture::SetUp();
        // The program reads its tables at the idle moment after a document opened; the model file's classes reach
        // the code model once its document's first parse has settled.
        ASSERT_TRUE(ProgramParser::AskForDefinitionTables(m_folder.W()));
        ASSERT_TRUE(RunUntil([] { return ModelHolds(L"json_encode"); }));
        m_pModel = Open(L"model.php", kModel);
        ASSERT_NE(m_pModel, nullptr);
        ASSERT_TRUE(RunUntil([] { return ModelHolds(L"ceeRun") && ModelHolds(L"fooHidden"); }));
    }

    std::shared_ptr<QM::SyntaxParser::ISynxDocument> ParserDocument(CQuillmereDoc* pDoc)
    {
        return Parser().GetSynxDocManager()->GetDocument(pDoc);
    }

    std::shared_ptr<QM::SyntaxParser::IACManager> ManagerOf(CQuillmereDoc* pDoc)
    {
        return std::dynamic_pointer_cast<QM::SyntaxParser::IACManager>(
            ParserDocument(pDoc)->GetComponent(L"IACManager"));
    }

    // The manager's list at the caret, as the command asks: on the typed character before the
    // caret, or on request (ch 0).
    static TNames Texts(QM::SyntaxParser::IACManager& manager, wchar_t ch, const QM::Base::CTextPoint& caret)
    {
        return ProgramParser::ListTexts(manager, ch, caret);
    }

    // The list at the snippet's caret in a file of its own, once the document's parse and the
    // code model have settled (aWaitFor in the list, or a moment when nothing is awaited). The
    // file's comments are reported by a comment handler of the test on the real manager.
    TNames ListFor(const std::string& sSnippet, wchar_t ch, const TNames& aWaitFor)
    {
        const SSnippetFile file = SnippetFile(sSnippet);
        CQuillmereDoc* pDoc = Open(L"snippet.php", file.sText);
        if (!pDoc)
            return {L"(the file did not open)"};
        auto pDocument = ParserDocument(pDoc);
        auto pComments =
            std::dynamic_pointer_cast<QM::SyntaxParser::ICommentManager>(pDocument->GetComponent(L"ICommentManager"));
        auto pKnown = std::make_shared<CKnownComments>(file.aComments);
        pComments->AddHandler(pKnown);
        auto pManager = ManagerOf(pDoc);
        PutCaret(pDoc, file.caret.x, file.caret.y);
        // The document's first parse after the view shows it gives the language at the caret;
        // the snippet's own classes reach the code model a moment later.
        RunUntil([&] {
            return pDocument->GetStructuresKeeper()->GetLanguageAt(file.caret.x, file.caret.y) == L"PHP";
        });
        const auto hasAll = [&] {
            const TNames aTexts = Texts(*pManager, ch, file.caret);
            return std::all_of(aWaitFor.begin(), aWaitFor.end(), [&](const std::wstring& s) {
                return std::find(aTexts.begin(), aTexts.end(), s) != aTexts.end();
            });
        };
        if (aWaitFor.empty())
            RunUntil([] { return false; }, 700);
        else
            RunUntil(hasAll, 5000);
        const TNames aTexts = Texts(*pManager, ch, file.caret);
        pComments->RemoveHandler(pKnown);
        pDoc->Close();
        return aTexts;
    }

    CQuillmereDoc* m_pModel = nullptr;
};

std::string Joined(const TNames& aNames)
{
    std::string s;
    for (const std::wstring& sName : aNames)
        s += (s.empty() ? "" : " ") + Win::ToUtf8(sName);
    return s;
}

void ExpectList(const TNames& aTexts, const TNames& aMust, const TNames& aMustNot)
{
    for (const std::wstring& s : aMust)
        EXPECT_NE(std::find(aTexts.begin(), aTexts.end(), s), aTexts.end())
            << Win::ToUtf8(s) << " missing from: " << Joined(aTexts);
    for (const std::wstring& s : aMustNot)
        EXPECT_EQ(std::find(aTexts.begin(), aTexts.end(), s), aTexts.end())
            << Win::ToUtf8(s) << " offered in: " << Joined(aTexts);
}

TEST_F(PhpCompletion, TheManagersListOffersWhatTheContextAtTheCaretCalls)
{
    struct SCase
    {
        const char* pName;
        const char* pSnippet;
        // The character typed just before the caret; 0 when the list is asked for.
        wchar_t ch;
        TNames must;
        TNames mustNot;
        // Nothing at all is offered.
        bool bEmpty = false;
    };
    const SCase aCases[] = {
        {"Foo:: offers static members and constants, its own and its parent's", "Foo::|;", L':',
         {L"fooMake", L"create", L"FOO_LIMIT", L"baseMake", L"BASE_LIMIT"},
         {L"fooName", L"price", L"fooHidden", L"baseRun", L"baseSecret"}},
        {"self:: in a method offers every member of the class and its constants",
         "class Own\n{\n    const OWN_LIMIT = 1;\n    private $ownSecret;\n"
         "    private static function ownHidden() {}\n    public function run()\n    {\n        self::|;\n"
         "    }\n}",
         L':', {L"OWN_LIMIT", L"ownSecret", L"ownHidden", L"run"}, {L"fooMake"}},
        {"parent:: offers the public and protected members of the parents, no constants",
         "class Kid extends Foo\n{\n    public function run()\n    {\n        parent::|;\n    }\n}", L':',
         {L"fooMake", L"price", L"fooName", L"fooShared"}, {L"FOO_LIMIT", L"fooSecret", L"fooHidden"}},
        {"static:: outside a class names no class", "static::|;", L':', {}, {L"fooMake", L"FOO_LIMIT"}, true},
        {"$this-> in a method offers the private members too",
         "class Own2\n{\n    private $secret2;\n    private function hidden2() {}\n    public function run()\n"
         "    {\n        $this->|;\n    }\n}",
         L'>', {L"secret2", L"hidden2", L"run"}, {L"fooName"}},
        {"new offers the classes but not the one around it",
         "class Maker\n{\n    public function make()\n    {\n        return new |;\n    }\n}", 0,
         {L"Foo", L"Bee", L"DateTime"}, {L"Maker", L"json_encode"}},
        {"extends offers the classes but not the one declared", "class Mine extends | {}", 0,
         {L"Foo", L"Base", L"ArrayObject"}, {L"Mine"}},
        {"a chain of a call and a property resolves through the documented types",
         "$a = new Ay();\n$a->b()->c->|;", L'>', {L"deep", L"ceeRun"}, {L"beeRun", L"b"}},
        {"a built-in class of the tables", "$d = new DateTime();\n$d->|;", L'>', {L"format", L"modify"},
         {L"fooName"}},
        {"the keys of an array", "$arr['first'] = 1;\n$arr['second'] = 2;\necho $arr['|'];", 0,
         {L"'first'", L"'second'"}, {}},
        {"a flag argument offers the function's flag values", "$x = 1;\necho json_encode($x, |);", 0,
         {L"JSON_PRETTY_PRINT", L"JSON_THROW_ON_ERROR"}, {L"json_decode", L"Foo"}},
        {"$ in a string offers the variables", "$total = 5;\necho \"Sum: $|\";", L'$', {L"total"},
         {L"json_encode", L"Foo"}},
        {"plain code offers functions by their initial, keywords and classes in full", "$y = 2;\nj|", L'j',
         {L"json_encode", L"json_decode", L"echo", L"Foo"}, {L"strlen", L"head_total_1"}},
        {"plain code on request offers every function", "$y = 2;\n|", 0, {L"json_encode", L"strlen", L"tail_total_3"},
         {}},
        {"a comment offers nothing", "$seen = 1;\n// see $| here", L'$', {}, {L"seen"}, true},
        {"nor the end of a line comment, where the caret stands while it is typed", "$seen = 1;\n// see $|", L'$', {},
         {L"seen"}, true},
        {"right after a closed comment is code again", "$seen = 1;\n/* see */$|", L'$', {L"seen"}, {}},
        {"@ in a doc comment offers the documentation tags", "/**\n * @|\n */\nfunction documented() {}", L'@',
         {L"param", L"return"}, {L"json_encode"}},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.pName);
        const TNames aTexts = ListFor(c.pSnippet, c.ch, c.must);
        ExpectList(aTexts, c.must, c.mustNot);
        if (c.bEmpty)
        {
            EXPECT_TRUE(aTexts.empty()) << Joined(aTexts);
        }
    }
}

TEST_F(PhpCompletion, AVariableTypedAMomentAgoIsKnownBeforeTheCodeModelFollows)
{
    // The code model follows a document only once the user pauses; typing straight on, the
    // variable's class comes from the document's own last parse.
    CQuillmereDoc* pDoc = Open(L"typed.php", "<?php\n\n");
    ASSERT_NE(pDoc, nullptr);
    auto pDocument = ParserDocument(pDoc);
    auto pManager = ManagerOf(pDoc);
    PutCaret(pDoc, 0, 1);
    ASSERT_TRUE(RunUntil([&] { return pDocument->GetStructuresKeeper()->GetLanguageAt(0, 1) == L"PHP"; }));
    // At a typist's pace: the document parses between the keys.
    const auto typeKeys = [&](const std::string& sKeys) {
        for (char ch : sKeys)
        {
            Type(ViewOf(pDoc), std::string(1, ch));
            Pump(40);
        }
    };
    typeKeys("$typedNow = new DateTime();");
    QTest::keyClick(ViewOf(pDoc)->GetWidget(), Qt::Key_Return);
    typeKeys("$typedNow->");
    ASSERT_EQ(CaretOf(pDoc), QM::Base::CTextPoint(11, 2));
    const auto modelKnows = [] { return ModelHolds(L"$typedNow") || ModelHolds(L"typedNow"); };
    // A machine so loaded that a key took half a second let the code model follow during the
    // typing: the list would then prove nothing of the document's own parse.
    const bool bFollowedEarly = modelKnows();
    // The list is right once the document's parse of the last keys has been delivered, a moment
    // later; the code model's countdown restarts at that parse and runs 500 ms.
    const auto offersFormat = [&] {
        const TNames aTexts = Texts(*pManager, L'>', {11, 2});
        return std::find(aTexts.begin(), aTexts.end(), L"format") != aTexts.end();
    };
    ASSERT_TRUE(RunUntil([&] { return offersFormat() || modelKnows(); }, 5000)) << Win::ToUtf8(TextOf(pDoc));
    if (bFollowedEarly)
        GTEST_SKIP() << "the code model had followed the typing already";
    EXPECT_FALSE(modelKnows()) << "the list waited for the code model";
    ExpectList(Texts(*pManager, L'>', {11, 2}), {L"format", L"modify"}, {L"json_encode"});
}

TEST_F(PhpCompletion, TheProgramsOwnHandlerOpensTheListOnTheFourPhpCharactersOnly)
{
    CQuillmereDoc* pDoc = Open(L"triggers.php", "<?php\n$a = 1;\n");
    ASSERT_NE(pDoc, nullptr);
    auto pHandler = ManagerOf(pDoc)->FindHandler(L"CPhpSemanticACHandler");
    ASSERT_NE(pHandler, nullptr);
    EXPECT_EQ(pHandler->GetPriority(), 0);
    EXPECT_FALSE(pHandler->AcceptsItem(nullptr));
    for (wchar_t ch : std::wstring(L"$:>["))
        EXPECT_TRUE(pHandler->IsTriggerChar(ch)) << char(ch);
    for (wchar_t ch : std::wstring(L".@(a_Z0 "))
        EXPECT_FALSE(pHandler->IsTriggerChar(ch)) << char(ch);
}

TEST_F(PhpCompletion, AClassPrefixIsTheTypeTheCodeStructureResolvesItTo)
{
    const char* pSnippet = "Alias::create()->|;";
    // Unresolved, the prefix names no class of the model.
    ExpectList(ListFor(pSnippet, L'>', {}), {}, {L"beeRun", L"c"});
    // A framework's resolver (a namespace alias, a facade) answers the class behind the name.
    std::vector<std::wstring> aAsked;
    boost::signals2::scoped_connection resolve = Parser().GetCodeStructure()->sigResolveClassName.connect(
        [&](const std::wstring& sName) -> std::wstring {
            aAsked.push_back(sName);
            return sName == L"Alias" ? L"Foo" : L"";
        });
    ExpectList(ListFor(pSnippet, L'>', {L"beeRun"}), {L"beeRun", L"c"}, {L"fooMake", L"create"});
    EXPECT_NE(std::find(aAsked.begin(), aAsked.end(), L"Alias"), aAsked.end());
}

TEST_F(PhpCompletion, APlugInThatClaimsAPositionGetsPhpCompletionThereEvenInAComment)
{
    const char* pSnippet = "$seen = 1;\n// {{ $| }}";
    EXPECT_TRUE(ListFor(pSnippet, L'$', {}).empty());
    // A template plug-in answers 1 for its own stretch of the comment line, 0 elsewhere.
    std::vector<std::wstring> aLanguages;
    int nLine = -1;
    boost::signals2::scoped_connection claim =
        Parser().sigIsInContext.connect([&](const std::wstring& sLanguage, const QM::SyntaxParser::CIterator& pos) {
            aLanguages.push_back(sLanguage);
            return pos.y == nLine ? 1 : 0;
        });
    nLine = SnippetFile(pSnippet).caret.y;
    ExpectList(ListFor(pSnippet, L'$', {L"seen"}), {L"seen"}, {});
    ASSERT_FALSE(aLanguages.empty());
    EXPECT_EQ(aLanguages.front(), L"PHP");
}

// PHP 8 declarations complete as PHP reads them: an enumeration's cases, constants and static
// methods after "Suit::", methods named after keywords after "->" (not those of the anonymous
// class a method returns), a function declared in another's body in plain code.
const char* const kPhp8Model = R"(<?php
enum Suit: string
{
    case Hearts = 'H';
    case Spades = 'S';
    const Wild = self::Spades;
    public static function fromChar(string $c): self { return self::from($c); }
    public function color(): string { return 'Red'; }
}
class Collection
{
    public function list() {}
    public function print() {}
    public static function new() { return new static(); }
    public function make(): object
    {
        return new class {
            public function hiddenInAnonymous() {}
        };
    }
}
function export_wp()
{
    function wxr_cdata($s) { return $s; }
}
)";

class PhpCompletionPhp8 : public PhpCompletion
{
protected:
    void SetUp() override
    {
        PhpCompletion::SetUp();
        ASSERT_NE(Open(L"model8.php", kPhp8Model), nullptr);
        ASSERT_TRUE(RunUntil([] { return ModelHolds(L"wxr_cdata") && ModelHolds(L"Spades"); }));
    }
};

TEST_F(PhpCompletionPhp8, EnumCasesKeywordMethodsAndInnerFunctionsAreOffered)
{
    EXPECT_FALSE(ModelHolds(L"hiddenInAnonymous"));
    ExpectList(ListFor("Suit::|;", L':', {L"Hearts"}), {L"Hearts", L"Spades", L"Wild", L"fromChar"}, {L"color"});
    ExpectList(ListFor("$c = new Collection();\n$c->|;", L'>', {L"list"}), {L"list", L"print", L"make"},
               {L"hiddenInAnonymous"});
    ExpectList(ListFor("wxr_|", 0, {L"wxr_cdata"}), {L"wxr_cdata", L"export_wp"}, {});
}

} // namespace PhpCompletionTests
