// Variables typed by what the user types: WordPress's own classes and functions open in the
// running program (their documents feed its code model), an assignment typed into a file after
// it opened, never saved, and then "$x->" typed on the next line: the document's completion
// manager offers the members of the class the assignment gives, once the re-parse after the
// typing has settled. Beside them the unions of return types and a function of the same file.
#include "Quillmere/TextDocument/tests/DocHost.h"
#include "tests/integration/synx/ProgramParser.h"

#include "Interface/SyntaxParser/IACManager.h"
#include "Interface/SyntaxParser/IParserComponent.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Lib/PhpMember/CodeStructureTree.h"
#include "Lib/testing/WordPressKit.h"
#include "Quillmere/TextDocument/QuillmereDoc.h"
#include "Win/CodePage.h"

#include <gtest/gtest.h>

#include <QTest>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

using namespace DocTest;

namespace TypedVarsTests
{

using CTree = QM::SyntaxParser::CCodeStructureTree<QM::SyntaxParser::CPhpMember>;
using TNames = std::vector<std::wstring>;
using ProgramParser::Parser;
using ProgramParser::PhpTree;
using ProgramParser::RunUntil;

using ProgramParser::ModelHolds;

std::string Joined(const TNames& aNames)
{
    std::string s;
    for (const std::wstring& sName : aNames)
        s += (s.empty() ? "" : " ") + Win::ToUtf8(sName);
    return s;
}

class TypedVars : public CDocFixture
{
protected:
    void SetUp() override
    {
        CDocFixture::SetUp();
        const std::filesystem::path wordpress = QM::SyntaxParser::Testing::WordPressFolder();
        if (wordpress.empty())
            GTEST_SKIP() << "no WordPress files (tools/common.sh unpacks them)";
        ASSERT_TRUE(ProgramParser::AskForDefinitionTables(m_folder.W()));
        ASSERT_TRUE(RunUntil([] { return ModelHolds(L"json_encode"); }));
        // The classes and the functions that return them, as a project's files give them.
        for (const char* szFile : {"class-wp-theme.php", "class-wp-post.php", "theme.php", "post.php", "class-wpdb.php"})
        {
            std::ifstream in(wordpress / "wp-includes" / szFile, std::ios::binary);
            const std::string sText((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            ASSERT_FALSE(sText.empty()) << szFile;
            ASSERT_NE(Open(Win::FromUtf8(szFile), sText), nullptr) << szFile;
        }
        ASSERT_TRUE(RunUntil(
            [] {
                return ModelHolds(L"get_stylesheet") && ModelHolds(L"wp_get_theme") && ModelHolds(L"get_post") &&
                       ModelHolds(L"to_array") && ModelHolds(L"get_results");
            },
            20000));
    }

    // Typed as a quick typist types, a key every few tens of milliseconds, each key's events
    // handled before the next comes; with no pause, as a burst whose keys all come before the
    // event loop runs (a paste of keys, a busy machine).
    static void TypeKeys(CQuillmereDoc* pDoc, const char* szKeys, int nPauseMs)
    {
        for (const char* p = szKeys; *p; ++p)
        {
            Type(ViewOf(pDoc), std::string(1, *p));
            if (nPauseMs > 0)
                Pump(nPauseMs);
        }
    }

    std::shared_ptr<QM::SyntaxParser::IACManager> ManagerOf(CQuillmereDoc* pDoc)
    {
        return std::dynamic_pointer_cast<QM::SyntaxParser::IACManager>(
            Parser().GetSynxDocManager()->GetDocument(pDoc)->GetComponent(L"IACManager"));
    }
};

TEST_F(TypedVars, AnAssignmentTypedAfterOpeningTypesItsVariableForTheNextLine)
{
    static constexpr const char* kPromoted =
        "<?php\nenum TvSuit: string\n{\n    case Hearts = 'H';\n    const First = self::Hearts;\n\n"
        "    public function label(): string\n    {\n"
        "        return ucfirst(strtolower($this->name));\n    }\n\n"
        "    public static function fromLabel(string $s): self\n    {\n        return self::Hearts;\n    }\n}\n\n"
        "enum TvFace\n{\n    case Up;\n}\n\nfinal class TvCard\n{\n"
        "    #[Shown(TvSuit::class)]\n    /** The suit shown first. */\n    public ?TvSuit $shown = null;\n\n"
        "    public function __construct(\n        public readonly TvSuit $suit,\n        public int $rank = 0,\n"
        "    ) {}\n}\n|\n\n";
    // Intersection types, and PHP 8.2's union of an intersection and null.
    static constexpr const char* kIntersection =
        "<?php\ninterface TvArea\n{\n    public function area(): float;\n}\n\n"
        "interface TvNamed\n{\n    public function label(): string;\n}\n\n"
        "function tv_measure(TvArea&TvNamed $shape): TvArea&TvNamed\n{\n    |\n    \n}\n\n"
        "function tv_maybe(): (TvArea&TvNamed)|null\n{\n    return null;\n}\n";
    struct SCase
    {
        const char* szName;
        // The file as it opens: the assignment is typed at "|", the access on the line after it
        // (opened by Return where the file ends on the caret's line).
        const char* szFile;
        const char* szAssignment;
        const char* szAccess;
        TNames must;
        TNames mustNot;
    };
    const SCase aCases[] = {
        {"a library function's class at the top level", "<?php\n|\n\n", "$t = wp_get_theme();", "$t->",
         {L"get_stylesheet", L"get_template", L"display"}, {L"to_array"}},
        {"the same inside a function", "<?php\nfunction tv_probe()\n{\n    |\n    \n}\n", "$t = wp_get_theme();",
         "$t->", {L"get_stylesheet", L"display"}, {}},
        {"inside a method", "<?php\nclass TvProbe\n{\n    public function run()\n    {\n        |\n        \n    }\n}\n",
         "$t = wp_get_theme();", "$t->", {L"get_stylesheet"}, {}},
        {"a union of a class, array and null", "<?php\n|\n\n", "$post = get_post();", "$post->",
         {L"ID", L"post_title", L"to_array", L"filter"}, {L"get_stylesheet"}},
        {"a union of a built-in class and false", "<?php\n|\n\n", "$d = date_create();", "$d->",
         {L"format", L"modify"}, {}},
        {"a function of the same file with @return", "<?php\n/**\n * @return WP_Theme\n */\nfunction tv_theme() {}\n|\n\n",
         "$m = tv_theme();", "$m->", {L"get_stylesheet"}, {L"to_array"}},
        {"a function of the same file with a declared return type",
         "<?php\nfunction tv_post(): ?WP_Post\n{\n    return null;\n}\n|\n\n", "$q = tv_post();", "$q->",
         {L"to_array", L"post_title"}, {}},
        {"a chain through a union", "<?php\n|\n\n", "$e = get_post()->filter('raw');", "$e->", {L"to_array"}, {}},
        // Constructor parameters promoted to properties, PHP 8's commonest way to declare them, and
        // a typed property with a doc comment and an attribute before it.
        {"a class's promoted constructor parameters", kPromoted, "$c = new TvCard(TvSuit::Hearts, 1);", "$c->",
         {L"suit", L"rank", L"__construct"}, {L"label"}},
        {"a chain through a promoted parameter's type", kPromoted, "$c = new TvCard(TvSuit::Hearts, 1);",
         "$c->suit->", {L"label", L"name", L"value"}, {L"rank"}},
        {"a chain through a typed property", kPromoted, "$c = new TvCard(TvSuit::Hearts, 1);", "$c->shown->",
         {L"label"}, {L"suit"}},
        // An enumeration's case is an instance of it, which PHP makes a UnitEnum and, backed, a BackedEnum.
        {"an enumeration's case", kPromoted, "$c = new TvCard(TvSuit::Hearts, 1);", "TvSuit::Hearts->",
         {L"label", L"cases", L"from", L"tryFrom", L"name", L"value"}, {L"rank"}},
        // Every case has its name, a backed one its value too, as PHP gives them.
        {"a constant whose value is a case", kPromoted, "$c = new TvCard(TvSuit::Hearts, 1);", "TvSuit::First->",
         {L"label", L"name", L"value"}, {L"rank"}},
        {"a pure enumeration's case", kPromoted, "$c = new TvCard(TvSuit::Hearts, 1);", "TvFace::Up->",
         {L"name", L"cases"}, {L"value", L"from", L"label"}},
        // What an enumeration's static methods return: PHP's "static" and the file's "self".
        {"a variable assigned from()", kPromoted, "$f = TvSuit::from('H');", "$f->", {L"label", L"value"}, {}},
        {"a variable assigned an own static method's self", kPromoted, "$h = TvSuit::fromLabel('x');", "$h->",
         {L"label", L"name"}, {}},
        {"a chain through tryFrom()", kPromoted, "$c = new TvCard(TvSuit::Hearts, 1);", "TvSuit::tryFrom('H')->",
         {L"label", L"value"}, {}},
        // After "::" the cases and the static methods, the enumeration's own and PHP's.
        {"an enumeration's static members", kPromoted, "$c = new TvCard(TvSuit::Hearts, 1);", "TvSuit::",
         {L"Hearts", L"fromLabel", L"cases", L"from", L"tryFrom"}, {L"label", L"name"}},
        {"a built-in class's static methods", "<?php\n|\n\n", "$d = date_create();", "DateTime::",
         {L"createFromFormat", L"ATOM"}, {L"format"}},
        {"a nullsafe chain", kPromoted, "$c = new TvCard(TvSuit::Hearts, 1);", "$c?->suit?->", {L"label"}, {L"rank"}},
        {"a nullsafe access to a union's class", "<?php\n|\n\n", "$post = get_post();", "$post?->",
         {L"ID", L"to_array"}, {}},
        // A statement ends with its ";": typed key by key, "Hearts" came after the last blank.
        {"a case assigned to a variable", kPromoted, "$s = TvSuit::Hearts;", "$s->", {L"label", L"name", L"value"},
         {L"rank"}},
        // The file ends at the typed line, and Return opens the next one, as at the end of a new file.
        {"the last line of the file", "<?php\nenum TvPip: string\n{\n    case Ace = 'A';\n\n"
         "    public function pips(): int { return 1; }\n}\n\n|",
         "$p = TvPip::from(\"A\");", "$p->", {L"pips", L"value", L"name"}, {}},
        {"a function's call on the last line", "<?php\n|", "$d = date_create();", "$d->", {L"format"}, {}},
        {"an arrow function's typed parameter", kPromoted, "$pick = fn(TvCard $card) => $card;", "$card->",
         {L"suit", L"rank"}, {L"label"}},
        {"a first-class callable", "<?php\n|\n\n", "$len = strlen(...);", "$len->", {L"bindTo", L"call"}, {}},
        {"a match's first arm", "<?php\n$w = match ($k) {\n    1 => new DateTime(),\n    default => null,\n};\n|\n\n",
         "$k = 1;", "$w->", {L"format", L"modify"}, {}},
        {"an intersection's members", kIntersection, "$m = tv_measure($shape);", "$m->", {L"area", L"label"}, {}},
        {"a parameter of an intersection type", kIntersection, "$shape;", "$shape->", {L"area", L"label"}, {}},
        {"an intersection or null", kIntersection, "$q = tv_maybe();", "$q->", {L"area", L"label"}, {}},
        // A list ("@return WP_Post[]|int[]") is no object: foreach takes its elements out.
        {"a list's element in a foreach typed", "<?php\n|\n    \nendforeach;\n", "foreach (get_posts() as $post):",
         "$post->", {L"ID", L"post_title", L"to_array"}, {}},
        {"the value of a foreach over a list variable",
         "<?php\n$posts = get_posts();\nforeach ($posts as $k => &$post) {\n    |\n    \n}\n", "$n = 1;", "$post->",
         {L"ID", L"to_array"}, {}},
        {"an enumeration's cases in a foreach", kPromoted, "foreach (TvSuit::cases() as $each):", "$each->",
         {L"label", L"name", L"value"}, {L"rank"}},
        // WordPress documents its globals in the functions that use them ("@global wpdb $wpdb").
        {"a documented global in a function", "<?php\nfunction tv_db()\n{\n    |\n    \n}\n", "global $wpdb;",
         "$wpdb->", {L"get_results", L"prepare", L"insert"}, {L"to_array"}},
        {"a variable holding a list", "<?php\n|\n\n", "$x = get_posts();", "$x->", {}, {L"ID", L"to_array"}},
        // A doc comment on one line, as WordPress writes 725 of them ("/** @var WP_Post $post */"):
        // above an assignment the type can tell nothing of, and in a loop over values it cannot.
        {"a one-line @var above its assignment", "<?php\n/** @var WP_Theme $t */\n|\n\n",
         "$t = apply_filters('tv_theme', null);", "$t->", {L"get_stylesheet", L"display"}, {L"to_array"}},
        {"a one-line @var in a loop over its variable",
         "<?php\nfunction tv_loop($all)\n{\n    foreach ($all as $post) {\n        /** @var WP_Post $post */\n"
         "        |\n        \n    }\n}\n",
         "$n = count($all);", "$post->", {L"ID", L"to_array"}, {}},
        {"a same-file generic list",
         "<?php\nclass TvCee\n{\n    public function cee() {}\n}\n/**\n * @return array<int, TvCee> By id.\n */\n"
         "function tv_cees() { return []; }\n|\n\n",
         "foreach (tv_cees() as $c):", "$c->", {L"cee"}, {}},
        // PHP copies a trait's members into the class that uses it.
        {"a trait's members in the class that uses it",
         "<?php\ntrait TvGreets\n{\n    public function greet() {}\n}\nclass TvHost\n{\n    use TvGreets;\n\n"
         "    public function own() {}\n}\n|\n\n",
         "$h = new TvHost();", "$h->", {L"greet", L"own"}, {}},
        // A collection class of the user's, documented as Doctrine's and Laravel's are: the object
        // offers its own members, foreach gives its last type argument.
        {"a generic collection's elements",
         "<?php\nclass TvCee\n{\n    public function cee() {}\n}\nclass TvBag implements IteratorAggregate\n{\n"
         "    public function bagged() {}\n    public function getIterator(): Iterator { return new ArrayIterator([]); }\n}\n"
         "/**\n * @return TvBag<int, TvCee>\n */\nfunction tv_bag() { return new TvBag(); }\n|\n\n",
         "foreach (tv_bag() as $c):", "$c->", {L"cee"}, {L"bagged"}},
        {"a generic collection itself",
         "<?php\nclass TvBag\n{\n    public function bagged() {}\n}\n"
         "/**\n * @return TvBag<int, WP_Post>\n */\nfunction tv_bag() { return new TvBag(); }\n|\n\n",
         "$b = tv_bag();", "$b->", {L"bagged"}, {L"ID"}},
    };
    // Each case typed key by key, and then in a burst.
    std::vector<std::pair<const SCase*, int>> aRuns;
    for (const int nPauseMs : {30, 0})
        for (const SCase& c : aCases)
            aRuns.emplace_back(&c, nPauseMs);
    int nFile = 0;
    for (const auto& [pCase, nPauseMs] : aRuns)
    {
        const SCase& c = *pCase;
        SCOPED_TRACE(testing::Message() << c.szName << (nPauseMs > 0 ? ", typed key by key" : ", typed in a burst"));
        std::string sText = c.szFile;
        const std::size_t nCaret = sText.find('|');
        sText.erase(nCaret, 1);
        const int y = int(std::count(sText.begin(), sText.begin() + nCaret, '\n'));
        const int x = int(nCaret - (sText.rfind('\n', nCaret - 1) + 1));
        CQuillmereDoc* pDoc = Open(L"typed" + std::to_wstring(++nFile) + L".php", sText);
        ASSERT_NE(pDoc, nullptr);
        auto pManager = ManagerOf(pDoc);
        ASSERT_NE(pManager, nullptr);
        // The document's first pass is over before the typing starts.
        Pump(300);
        PutCaret(pDoc, x, y);
        TypeKeys(pDoc, c.szAssignment, nPauseMs);
        if (sText.find('\n', nCaret) == std::string::npos)
        {
            QTest::keyClick(ViewOf(pDoc)->GetWidget(), Qt::Key_Return);
            if (nPauseMs > 0)
                Pump(nPauseMs);
        }
        // The access on the next line, whose indent the file holds already.
        const std::wstring sNext = [&] {
            const std::wstring s = TextOf(pDoc);
            std::size_t nAt = 0;
            for (int n = 0; n <= y; ++n)
                nAt = s.find(L'\n', nAt) + 1;
            return s.substr(nAt, s.find(L'\n', nAt) - nAt);
        }();
        PutCaret(pDoc, int(sNext.size()), y + 1);
        TypeKeys(pDoc, c.szAccess, nPauseMs);
        const QM::Base::CTextPoint caret(int(sNext.size() + std::string(c.szAccess).size()), y + 1);
        ASSERT_NE(TextOf(pDoc).find(Win::FromUtf8(c.szAssignment)), std::wstring::npos) << Win::ToUtf8(TextOf(pDoc));
        ASSERT_EQ(CaretOf(pDoc), caret);
        // The list opens on the access's last character, ">" of "->" or ":" of "::".
        const wchar_t chTrigger = wchar_t(c.szAccess[std::strlen(c.szAccess) - 1]);
        const auto List = [&] { return ProgramParser::ListTexts(*pManager, chTrigger, caret); };
        const auto HasAll = [&] {
            const TNames aTexts = List();
            return std::all_of(c.must.begin(), c.must.end(), [&](const std::wstring& s) {
                return std::find(aTexts.begin(), aTexts.end(), s) != aTexts.end();
            });
        };
        // The document is re-parsed half a second after the typing stops; what that gives the
        // list is there well within a few seconds on a busy machine.
        RunUntil(HasAll, 5000);
        // Where nothing must be offered, what would be wrongly offered gets the time to come.
        if (c.must.empty())
            RunUntil(
                [&] {
                    const TNames aTexts = List();
                    return std::any_of(c.mustNot.begin(), c.mustNot.end(), [&](const std::wstring& s) {
                        return std::find(aTexts.begin(), aTexts.end(), s) != aTexts.end();
                    });
                },
                2000);
        const TNames aTexts = List();
        for (const std::wstring& s : c.must)
            EXPECT_NE(std::find(aTexts.begin(), aTexts.end(), s), aTexts.end())
                << Win::ToUtf8(s) << " missing from: " << Joined(aTexts) << "\n" << Win::ToUtf8(TextOf(pDoc));
        for (const std::wstring& s : c.mustNot)
            EXPECT_EQ(std::find(aTexts.begin(), aTexts.end(), s), aTexts.end())
                << Win::ToUtf8(s) << " offered in: " << Joined(aTexts);
        EXPECT_TRUE(pDoc->IsModified()) << "never saved";
        pDoc->SetModifiedFlag(false);
        pDoc->Close();
    }
}

// In a file long enough that the pass after a burst of keys waits for the typing to pause, an
// assignment typed key by key at a quick typist's pace, and the access after it, still give the
// list the assigned class's members once the typing pauses.
TEST_F(TypedVars, AnAssignmentTypedIntoALongFileTypesItsVariableOnceTheTypingPauses)
{
    std::string sText = "<?php\n";
    for (int i = 0; sText.size() < 2000000; ++i)
        sText += i % 4 == 0 ? "function tv_long" + std::to_string(i) + "($a)\n{\n" : i % 4 == 3 ? "}\n" : "    $x = $a . 'b';\n";
    sText += "\n";
    const int nLines = int(std::count(sText.begin(), sText.end(), '\n'));
    ASSERT_GT(nLines, 60000);
    // A file this long makes the program ask whether to go on.
    m_responder.Push(Win::IDYES);
    CQuillmereDoc* pDoc = Open(L"typed-long.php", sText);
    ASSERT_NE(pDoc, nullptr);
    auto pManager = ManagerOf(pDoc);
    ASSERT_NE(pManager, nullptr);
    Pump(1000);
    PutCaret(pDoc, 0, nLines);
    TypeKeys(pDoc, "$d = date_create();", 30);
    QTest::keyClick(ViewOf(pDoc)->GetWidget(), Qt::Key_Return);
    Pump(30);
    TypeKeys(pDoc, "$d->", 30);
    const QM::Base::CTextPoint caret(4, nLines + 1);
    ASSERT_EQ(CaretOf(pDoc), caret);
    const auto List = [&] { return ProgramParser::ListTexts(*pManager, L'>', caret); };
    const auto Has = [&](const wchar_t* sName) {
        const TNames aTexts = List();
        return std::find(aTexts.begin(), aTexts.end(), sName) != aTexts.end();
    };
    RunUntil([&] { return Has(L"format") && Has(L"modify"); }, 10000);
    EXPECT_TRUE(Has(L"format")) << Joined(List());
    EXPECT_TRUE(Has(L"modify")) << Joined(List());
    pDoc->SetModifiedFlag(false);
    pDoc->Close();
}

} // namespace TypedVarsTests
