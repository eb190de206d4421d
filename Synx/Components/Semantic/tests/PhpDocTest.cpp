// What doc comments write into the stored PHP tree, and the ranges they cover as the text is
// edited the way the editor's buffer reports it.
#include "Synx/Components/Semantic/tests/PhpDeclarations.h"
#include "Synx/Components/Semantic/tests/PhpDocumentKit.h"

#include "Lib/SynxBase/DefRegions.h"
#include "Lib/testing/WordPressKit.h"
#include "Synx/Components/Semantic/DocumentedNodes.h"
#include "Synx/Components/Semantic/PhpDocSemanticParser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cwchar>
#include <filesystem>
#include <functional>
#include <random>
#include <tuple>

using namespace SemanticHarness;
using namespace QM::SyntaxParser::Testing;

namespace
{

std::string DocsOf(const CSemanticTree& tree);

class PhpDocTest : public ::testing::Test
{
protected:
    CDefRegions m_regions;
    std::shared_ptr<CPhpDocSemanticParser> m_pDoc = std::make_shared<CPhpDocSemanticParser>(&m_regions);

    // The stored node of that name (first in pre-order).
    static SSemanticTreeNode Node(SPhpDocument& document, const std::wstring& sName)
    {
        const CSemanticTree tree = document.Stored();
        for (auto n = tree.begin(); n; n = CSemanticTree::next(n))
            if (n->data.m_sName == sName)
                return n->data;
        ADD_FAILURE() << "no node " << testing::PrintToString(sName);
        return {};
    }

    struct SRandomEdits
    {
        int nPartial = 0;
        int nCompared = 0;
    };
    // Seeded random edits (EditAtRandom) of sStart, nEdits a seed: after each edit afterEach sees
    // the doc parser, and once the edit's pass has settled the nodes must say what a fresh parse's
    // say. Counts the partial passes and the comparisons made.
    SRandomEdits EditAndCompare(const std::wstring& sStart, unsigned nFirstSeed, unsigned nLastSeed, int nEdits,
                                const std::vector<std::wstring>& aTyped,
                                const std::function<void(const CPhpDocSemanticParser&)>& afterEach = {})
    {
        SRandomEdits counts;
        for (unsigned nSeed = nFirstSeed; nSeed <= nLastSeed; ++nSeed)
        {
            std::mt19937 random(nSeed);
            std::wstring sText = sStart;
            auto pDoc = std::make_shared<CPhpDocSemanticParser>(&m_regions);
            SPhpDocument edited(m_regions, sText, false, {pDoc});
            std::string sEdits;
            for (int i = 0; i < nEdits; ++i)
            {
                sEdits += EditAtRandom(edited, sText, random, aTyped);
                SCOPED_TRACE("seed " + std::to_string(nSeed) + ", after " + sEdits);
                counts.nPartial += edited.pSemantic->WasFullPass() ? 0 : 1;
                if (afterEach)
                    afterEach(*pDoc);
                if (::testing::Test::HasFatalFailure())
                    return counts;
                if (!edited.pDocument->GetStructuresKeeper()->GetStructures(L"PHP").IsClear())
                    continue;
                auto pFresh = std::make_shared<CPhpDocSemanticParser>(&m_regions);
                SPhpDocument fresh(m_regions, sText, false, {pFresh});
                EXPECT_EQ(DocsOf(edited.Stored()), DocsOf(fresh.Stored()));
                if (::testing::Test::HasFailure())
                    return counts;
                ++counts.nCompared;
            }
        }
        return counts;
    }

    std::wstring Ranges()
    {
        std::wstring s;
        for (const TDocRange& range : m_pDoc->GetDocRanges())
            s += Pt(range.first) + L"-" + Pt(range.second) + L" ";
        return s;
    }
};

TEST_F(PhpDocTest, AFunctionGetsItsReturnTypeHelpAndParameterTexts)
{
    SPhpDocument document(m_regions,
                          L"<?php\n"
                          L"/**\n"
                          L" * Adds two numbers.\n"
                          L" *\n"
                          L" * @param int $a First value. More text.\n"
                          L" * @param int $b Second.\n"
                          L" * @return int The sum.\n"
                          L" */\n"
                          L"function add($a, $b) { return $a + $b; }\n",
                          false, {m_pDoc});
    const SSemanticTreeNode add = Node(document, L"add");
    EXPECT_EQ(add.m_Info->m_sReturnType, L"int");
    EXPECT_EQ(add.m_Info->m_aParams, (std::vector<std::wstring>{L"int $a", L"int $b"}));
    EXPECT_EQ(add.m_Info->m_sValue, L"\nDefinition\n    add($a, $b)\n"
                                   L"\nDescription\n     Adds two numbers."
                                   L"\n\nParameters:\n    int $a - First value\n    int $b - Second"
                                   L"\n\nReturn:\n   The sum");
}

TEST_F(PhpDocTest, ATagsTextOnTheLinesAfterItAndAfterTheSummaryReachesTheHelp)
{
    // Past the summary's blank line most content lines tell nothing; the ones a tag waits for
    // (a parameter's or the return's text on the next line) still do, after a long description.
    SPhpDocument document(m_regions,
                          L"<?php\n"
                          L"/**\n"
                          L" * Counts.\n"
                          L" *\n"
                          L" * A longer description\n"
                          L" * over two lines.\n"
                          L" *\n"
                          L" * @param int $a\n"
                          L" *     The first. Not this.\n"
                          L" *     Nor this.\n"
                          L" * @return int\n"
                          L" *     The count.\n"
                          L" *     Not this.\n"
                          L" */\n"
                          L"function f($a) {}\n",
                          false, {m_pDoc});
    const SSemanticTreeNode f = Node(document, L"f");
    EXPECT_EQ(f.m_Info->m_sReturnType, L"int");
    EXPECT_EQ(f.m_Info->m_aParams, (std::vector<std::wstring>{L"int $a"}));
    EXPECT_EQ(f.m_Info->m_sValue, L"\nDefinition\n    f($a)\n"
                                 L"\nDescription\n     Counts."
                                 L"\n\nParameters:\n    int $a - The first"
                                 L"\n\nReturn:\n   The count");
}

TEST_F(PhpDocTest, PropertiesVariablesAndMoreTagsThanParameters)
{
    SPhpDocument document(m_regions,
                          L"<?php\n"
                          L"/**\n"
                          L" * @property Foo $bar\n"
                          L" */\n"
                          L"class K { public $own; }\n"
                          L"/**\n"
                          L" * @var Foo\n"
                          L" */\n"
                          L"\n"
                          L"$x = 1;\n"
                          L"/**\n"
                          L" * Two in, three told.\n"
                          L" * @param int $a\n"
                          L" * @param int $b\n"
                          L" * @param int $c\n"
                          L" */\n"
                          L"function two($a, $b) {}\n",
                          false, {m_pDoc});
    const CSemanticTree tree = document.Stored();
    auto k = tree.begin()->first_child;
    while (k && k->data.m_sName != L"K")
        k = k->next_sibling;
    ASSERT_TRUE(k);
    auto last = k->first_child;
    while (last && last->next_sibling)
        last = last->next_sibling;
    ASSERT_TRUE(last);
    EXPECT_EQ(last->data.m_sName, L"bar");
    EXPECT_EQ(last->data.m_pRegion, m_regions.m_pPhp->m_pVar->m_pName);
    EXPECT_EQ(last->data.m_Info->m_sType, L"Foo");

    const SSemanticTreeNode x = Node(document, L"x");
    EXPECT_EQ(x.m_Info->m_sType, L"Foo");
    EXPECT_EQ(x.m_Info->m_sValue, L"");

    const SSemanticTreeNode two = Node(document, L"two");
    EXPECT_EQ(two.m_Info->m_aParams, (std::vector<std::wstring>{L"a", L"b"}));
    EXPECT_EQ(two.m_Info->m_sValue, L"\nDefinition\n    two($a, $b)\n\nDescription\n     Two in, three told."
                                   L"\n\nParameters:\n    int $a\n    int $b\n    int $c");
}

// The lexer's type regions end at the first word (or are not made before "?" and "\\"): the
// whole type reaches the tree, a list told from an object, and the description stays the rest.
TEST_F(PhpDocTest, ATagsWholeTypeReachesTheTree)
{
    const struct
    {
        const wchar_t* szTag;
        const wchar_t* szReturn;
        std::vector<std::wstring> aParams;
        const wchar_t* szHelpEnd;
    } aCases[] = {
        {L"@return WP_Post[]|int[] The posts.", L"WP_Post[]|int[]", {L"a"}, L"Return:\n   The posts"},
        {L"@return array<int, Cee> By id.", L"array<int, Cee>", {L"a"}, L"Return:\n   By id"},
        {L"@return list<Foo>", L"list<Foo>", {L"a"}, L"Does."},
        {L"@return iterable<string, Foo|Bar> Each.", L"iterable<string, Foo|Bar>", {L"a"}, L"Return:\n   Each"},
        {L"@return ?Foo Or none.", L"?Foo", {L"a"}, L"Return:\n   Or none"},
        {L"@return \\NS\\Foo|null", L"\\NS\\Foo|null", {L"a"}, L"Does."},
        {L"@return array{a: int, b: Foo} A shape.", L"array{a: int, b: Foo}", {L"a"}, L"Return:\n   A shape"},
        {L"@return int|null desc", L"int|null", {L"a"}, L"Return:\n   desc"},
        {L"@return (A&B)|null", L"(A&B)|null", {L"a"}, L"Does."},
        {L"@return", L"", {L"a"}, L"Does."},
        {L"@return $this", L"$this", {L"a"}, L"Does."},
        {L"@param ?Foo $a The foo.", L"", {L"?Foo $a"}, L"?Foo $a - The foo"},
        {L"@param array<int, Foo> $a The foos.", L"", {L"array<int, Foo> $a"}, L"array<int, Foo> $a - The foos"},
        {L"@param \\NS\\Foo[] ...$a", L"", {L"\\NS\\Foo[] ...$a"}, L"\\NS\\Foo[] ...$a"},
        {L"@param $a Untyped.", L"", {L"$a"}, L"$a - Untyped"},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(Win::ToUtf8(c.szTag));
        SPhpDocument document(m_regions,
                              std::wstring(L"<?php\n/**\n * Does.\n *\n * ") + c.szTag +
                                  L"\n */\nfunction f($a) {}\n",
                              false, {m_pDoc});
        const SSemanticTreeNode f = Node(document, L"f");
        EXPECT_EQ(f.m_Info->m_sReturnType, c.szReturn);
        EXPECT_EQ(f.m_Info->m_aParams, c.aParams);
        const std::wstring sHelp = f.m_Info->m_sValue;
        EXPECT_TRUE(sHelp.ends_with(c.szHelpEnd)) << Win::ToUtf8(sHelp);
    }

    // A variable's and a property's type alike.
    SPhpDocument document(m_regions,
                          L"<?php\n"
                          L"/**\n"
                          L" * @property ?Foo $maybe\n"
                          L" * @property Foo[] $many\n"
                          L" */\n"
                          L"class K {}\n"
                          L"/**\n"
                          L" * @var WP_Post[]\n"
                          L" */\n"
                          L"$posts = 1;\n"
                          L"/**\n"
                          L" * @var ?WP_Term The term.\n"
                          L" */\n"
                          L"$term = 1;\n",
                          false, {m_pDoc});
    EXPECT_EQ(Node(document, L"posts").m_Info->m_sType, L"WP_Post[]");
    EXPECT_EQ(Node(document, L"term").m_Info->m_sType, L"?WP_Term");
    const SSemanticTreeNode maybe = Node(document, L"maybe");
    EXPECT_EQ(maybe.m_Info->m_sType, L"?Foo");
    EXPECT_EQ(Pt(maybe.m_ptStart) + L"-" + Pt(maybe.m_ptEnd), L"2:18-2:24");
    EXPECT_EQ(Node(document, L"many").m_Info->m_sType, L"Foo[]");
}

// A global a function's comment documents is a variable of the file's top level with that type:
// once a name, and a top-level variable the file has takes the type.
TEST_F(PhpDocTest, ADocumentedGlobalTypesTheTopLevelVariable)
{
    SPhpDocument document(m_regions,
                          L"<?php\n"
                          L"$wp_query = null;\n"
                          L"/**\n"
                          L" * @global wpdb $wpdb WordPress database abstraction object.\n"
                          L" * @global WP_Query $wp_query\n"
                          L" */\n"
                          L"function a() { global $wpdb, $wp_query; }\n"
                          L"/**\n"
                          L" * @global wpdb $wpdb\n"
                          L" * @global $untyped\n"
                          L" */\n"
                          L"function b() { global $wpdb; }\n",
                          false, {m_pDoc});
    const CSemanticTree tree = document.Stored();
    std::wstring sTop;
    for (auto n = tree.begin()->first_child; n; n = n->next_sibling)
        if (n->data.m_pRegion == m_regions.m_pPhp->m_pVar->m_pName)
            sTop += n->data.m_sName + L":" + n->data.m_Info->m_sType + L"@" + Pt(n->data.m_ptStart) + L" ";
    EXPECT_EQ(Win::ToUtf8(sTop), "wp_query:WP_Query@1:0 wpdb:wpdb@3:16 ");
}

// A doc comment on one line ("/**" and a blank, as PHP's tokenizer has it) tells as much as one on
// several; "@var Type $name" types the variable it names in the comment's scope, wherever the
// scope assigns it, and in code declares one the scope lacks (a template's variables come from the
// file that includes it). In a class body an unknown name types what follows, as without a name.
TEST_F(PhpDocTest, AVarTagTypesTheVariableItNamesOnOneLineAsOnSeveral)
{
    const struct
    {
        const char* szName;
        const wchar_t* szText;
        // Each variable of the tree as "scope.name:type", the scope "" for the top level.
        const char* szVariables;
    } aCases[] = {
        {"above its assignment", L"<?php\n/** @var WP_Post $p */\n$p = apply_filters('x', null);\n", ".p:WP_Post "},
        {"several lines above its assignment", L"<?php\n/**\n * @var WP_Post $p\n */\n$p = f();\n",
         ".p:WP_Post "},
        {"a tab after the opener", L"<?php\n/**\t@var WP_Post $p */\n$p = f();\n", ".p:WP_Post "},
        {"a union and a namespace", L"<?php\n/** @var bool|\\WP_Error $ok */\n$ok = f();\n",
         ".ok:bool|\\WP_Error "},
        {"inside a loop over it, in a function",
         L"<?php\nfunction g($all) {\n  foreach ($all as $post) {\n    /** @var WP_Post $post */\n"
         L"    echo $post->ID;\n  }\n}\n",
         "g.all: g.post:WP_Post "},
        {"a name the scope lacks, in a template", L"<?php /** @var WP_Post $post */ ?>\n<h1><?php echo 1; ?></h1>\n",
         ".post:WP_Post "},
        {"a name another scope holds", L"<?php\n$q = 1;\nfunction h() {\n  /** @var WP_Query $q */\n}\n",
         "h.q:WP_Query .q: "},
        {"glued to its opener, a plain comment", L"<?php\n/**@var WP_Post $p */\n$p = f();\n", ".p: "},
        {"a property named", L"<?php\nclass K {\n  /** @var WP_Post[] $posts */\n  public $posts;\n}\n",
         "K.posts:WP_Post[] "},
        {"a property unnamed", L"<?php\nclass K {\n  /** @var WP_Post[] */\n  public $posts;\n}\n",
         "K.posts:WP_Post[] "},
        {"a property misnamed", L"<?php\nclass K {\n  /** @var WP_Post[] $post */\n  public $posts;\n}\n",
         "K.posts:WP_Post[] "},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.szName);
        auto pDoc = std::make_shared<CPhpDocSemanticParser>(&m_regions);
        SPhpDocument document(m_regions, c.szText, false, {pDoc});
        const CSemanticTree tree = document.Stored();
        std::wstring sVariables;
        for (auto n = tree.begin(); n; n = CSemanticTree::next(n))
            if (n->data.m_pRegion == m_regions.m_pPhp->m_pVar->m_pName)
                sVariables += (n->parent == tree.begin() ? L"" : n->parent->data.m_sName) + L"." + n->data.m_sName +
                              L":" + n->data.m_Info->m_sType + L" ";
        EXPECT_EQ(Win::ToUtf8(sVariables), c.szVariables);
    }
}

// A stand-in declared before the real function (a file of stubs, then the library): each comment
// describes its own declaration, whose head is the text from its name to its body.
TEST_F(PhpDocTest, EachDeclarationOfAFunctionDeclaredAgainGetsItsOwnComment)
{
    SPhpDocument document(m_regions,
                          L"<?php\n"
                          L"/**\n"
                          L" * Stands in.\n"
                          L" */\n"
                          L"function f() {}\n"
                          L"$between = 1;\n"
                          L"/**\n"
                          L" * The real one.\n"
                          L" * @return int The count.\n"
                          L" */\n"
                          L"function f($x) { return 1; }\n",
                          false, {m_pDoc});
    const CSemanticTree tree = document.Stored();
    std::vector<SSemanticTreeNode> aDeclared;
    for (auto n = tree.begin()->first_child; n; n = n->next_sibling)
        if (n->data.m_sName == L"f")
            aDeclared.push_back(n->data);
    ASSERT_EQ(aDeclared.size(), 2u);
    EXPECT_EQ(aDeclared[0].m_Info->m_sReturnType, L"");
    EXPECT_EQ(aDeclared[0].m_Info->m_sValue, L"\nDefinition\n    f()\n\nDescription\n     Stands in.");
    EXPECT_EQ(aDeclared[1].m_Info->m_sReturnType, L"int");
    EXPECT_EQ(aDeclared[1].m_Info->m_sValue,
              L"\nDefinition\n    f($x)\n\nDescription\n     The real one.\n\nReturn:\n   The count");
}

// What a comment ending at p documents, by walks over the siblings: the first child around p, as
// deep as they go, and below the innermost the nearest child starting after p (lines first, then
// columns, a column left of p's as near as p's own), the first in sibling order of equals; a
// child of the root that starts after p within the innermost's range when it is nearer still
// (a function declared in a function's body).
CDocumentedNodes::iterator WalkedDocumentedNode(const tree<SSemanticTreeNode>& t, const CTextPoint& p)
{
    CDocumentedNodes::iterator scope = t.begin();
    for (CDocumentedNodes::iterator parent = scope; parent;)
    {
        CDocumentedNodes::iterator found = nullptr;
        for (auto c = parent->first_child; c && !found; c = c->next_sibling)
            if (c->data.m_ptStart <= p && p <= c->data.m_ptEnd)
                found = c;
        if (found)
            scope = found;
        parent = found;
    }
    const auto Nearest = [&](CDocumentedNodes::iterator parent, std::pair<int, int>& bestDistance)
    {
        CDocumentedNodes::iterator best = nullptr;
        for (auto c = parent->first_child; c; c = c->next_sibling)
        {
            if (!(c->data.m_ptStart > p))
                continue;
            const std::pair<int, int> distance(c->data.m_ptStart.y - p.y, std::max(c->data.m_ptStart.x - p.x, 0));
            if (!best || distance < bestDistance)
            {
                best = c;
                bestDistance = distance;
            }
        }
        return best;
    };
    std::pair<int, int> distance, topDistance;
    CDocumentedNodes::iterator best = Nearest(scope, distance);
    if (scope != t.begin())
        if (const auto top = Nearest(t.begin(), topDistance);
            top && top->data.m_ptStart < scope->data.m_ptEnd && (!best || topDistance < distance))
            best = top;
    return best;
}

// Trees of few lines and columns, so that starts meet and ranges overlap, children in no order of
// their places (a PHP tree sorts them by name), members added to nodes between the questions.
TEST(DocumentedNodes, FindWhatWalksOverTheSiblingsFind)
{
    for (unsigned nSeed = 1; nSeed <= 40; ++nSeed)
    {
        SCOPED_TRACE(nSeed);
        std::mt19937 random(nSeed);
        const auto Pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
        const auto Point = [&] { return CTextPoint(Pick(6), Pick(12)); };
        tree<SSemanticTreeNode> t;
        t.append_top(SSemanticTreeNode(L"--PHP--", nullptr, 0, 0, 0, 0));
        std::vector<CDocumentedNodes::iterator> aNodes = {t.begin()};
        const auto AddUnder = [&](CDocumentedNodes::iterator parent)
        {
            CTextPoint a = Point(), b = Point();
            if (b < a)
                std::swap(a, b);
            aNodes.push_back(t.append_child(parent, SSemanticTreeNode(L"n", nullptr, a.x, a.y, b.x, b.y)));
        };
        for (int n = 0, nCount = 1 + Pick(60); n < nCount; ++n)
            AddUnder(aNodes[static_cast<std::size_t>(Pick(static_cast<int>(aNodes.size())))]);
        CDocumentedNodes documented(t);
        for (int nAsk = 0; nAsk < 200; ++nAsk)
        {
            const CTextPoint p = Point();
            ASSERT_EQ(documented.Of(p), WalkedDocumentedNode(t, p)) << "at " << p.y << ":" << p.x;
            if (Pick(10) == 0)
            {
                const auto parent = aNodes[static_cast<std::size_t>(Pick(static_cast<int>(aNodes.size())))];
                AddUnder(parent);
                documented.Forget(parent);
            }
        }
    }
}

TEST_F(PhpDocTest, RangesFollowEditsAndGoWithTheirComment)
{
    std::wstring sText = L"<?php\n"
                         L"/**\n"
                         L" * Says hi.\n"
                         L" */\n"
                         L"function hi() {}\n";
    SPhpDocument document(m_regions, sText, false, {m_pDoc});
    EXPECT_EQ(Ranges(), L"1:3-3:0 ");
    EXPECT_FALSE(m_pDoc->IsInDocComment(2, 1));
    EXPECT_TRUE(m_pDoc->IsInDocComment(3, 1));
    EXPECT_TRUE(m_pDoc->IsInDocComment(0, 3));
    EXPECT_FALSE(m_pDoc->IsInDocComment(1, 3));
    EXPECT_FALSE(m_pDoc->IsInDocComment(0, 4));

    // A line above moves the range a line down; typing inside it leaves it where it is.
    EditAt(document, sText, 6, L"$a = 1;\n");
    EXPECT_EQ(Ranges(), L"2:3-4:0 ");
    EditAt(document, sText, sText.find(L"Says"), L"x");
    EXPECT_EQ(Ranges(), L"2:3-4:0 ");
    EXPECT_TRUE(m_pDoc->IsInDocComment(3, 3));

    // Deleting the whole comment leaves no range behind: "@" completion stays out of the code.
    const std::size_t nAt = sText.find(L"/**");
    EditAt(document, sText, nAt, L"", sText.find(L"*/") + 3 - nAt);
    EXPECT_EQ(sText, L"<?php\n$a = 1;\nfunction hi() {}\n");
    EXPECT_EQ(Ranges(), L"");
    EXPECT_FALSE(m_pDoc->IsInDocComment(3, 2));
}

// The code model's parse of a file is made once, and its regions reach the PHP and doc-comment
// parsers a run of thousands at a time instead of one by one: the tree, what the comments wrote
// into it and the comments' ranges are those of the region-by-region reading.
TEST_F(PhpDocTest, RegionsHandedOverInRunsGiveTheTreeAndDocsOfRegionsHandedOverOneByOne)
{
    // The fixtures joined several times over, so that the runs' bounds fall inside the text.
    std::wstring sText;
    std::vector<std::filesystem::path> aFiles = FilesEndingWith(Php8Fixtures(), {".php"});
    aFiles.push_back(Php8Fixtures().parent_path() / "declarations.php");
    for (int i = 0; i < 8; ++i)
    {
        for (const std::filesystem::path& file : aFiles)
            sText += ReadText(file) + L"\n";
        // Documented declarations among them (the fixtures have none).
        for (int j = 0; j < 40; ++j)
        {
            const std::wstring sN = std::to_wstring(i * 40 + j);
            sText += L"<?php\n/**\n * Function " + sN + L".\n * @param int $a First.\n * @return Foo" + sN +
                     L" The thing.\n */\nfunction f" + sN + L"($a) { return $a; }\n"
                     L"class C" + sN + L" {\n    /** @var Bar" + sN + L" */\n    public $p;\n"
                     L"    /**\n     * @param string $s\n     */\n    function m($s) {}\n}\n";
            // Comments between the declarations of a class body and the top level, properties
            // typed with marks, and a doc comment where a keyword asks what came before it.
            sText += L"<?php\nclass U" + sN + L" {\n    /** Doc. */\n    public A|B $p;\n    // note\n"
                     L"    protected ?\\NS\\C $q;\n    # hash\n    private (A&B)|null $r;\n"
                     L"    public static function s(): A|B { return $this->p; }\n}\n/* top */\n"
                     L"new/** d */class { function m" + sN + L"() {} };\nU" + sN + L"::/** d */function;\n";
        }
    }
    const auto read = [](SPhpDocument& document, CPhpDocSemanticParser& doc)
    {
        const CSemanticTree tree = document.Stored();
        std::vector<SPhpMemberInfo> aInfo;
        for (auto n = tree.begin(); n; n = CSemanticTree::next(n))
            aInfo.push_back(*n->data.m_Info);
        return std::make_tuple(DumpSemantic(tree), aInfo, doc.GetDocRanges());
    };
    for (const bool bFileMode : {false, true})
    {
        SCOPED_TRACE(bFileMode ? "file mode" : "document mode");
        auto pAlone = std::make_shared<CPhpDocSemanticParser>(&m_regions);
        SPhpDocument alone(m_regions, sText, bFileMode, {pAlone});
        auto pInRuns = std::make_shared<CPhpDocSemanticParser>(&m_regions);
        SPhpDocument inRuns(m_regions, L"", bFileMode, {pInRuns});
        ASSERT_TRUE(inRuns.pParser->ParseOnce());
        inRuns.Reparse(sText);
        const auto expected = read(alone, *pAlone);
        const auto got = read(inRuns, *pInRuns);
        ASSERT_GT(std::get<0>(expected).size(), 10000u);
        ASSERT_GT(std::get<2>(expected).size(), 300u);
        EXPECT_EQ(std::get<0>(got), std::get<0>(expected));
        EXPECT_TRUE(std::get<1>(got) == std::get<1>(expected));
        EXPECT_EQ(std::get<2>(got), std::get<2>(expected));
    }
}

TEST_F(PhpDocTest, WithoutAPhpParserTheDocumentCannotBeSetUp)
{
    auto pDocument = std::make_shared<CSynxDocument>();
    auto pReader = std::make_shared<CSimpleReader>();
    auto pParser = std::make_shared<CParserBase>(pReader, new CXmlPhpParser(&m_regions, false));
    pParser->SetDocument(pDocument);
    pDocument->AddComponent(pReader);
    pDocument->AddComponent(pParser);
    pDocument->AddComponent(m_pDoc);
    struct SClose
    {
        CSynxDocument& document;
        ~SClose() { document.Close(); }
    } close{*pDocument};
    try
    {
        pDocument->InitComponents();
        FAIL() << "set up without a PHP parser";
    }
    catch (const QM::Base::CCriticalError& e)
    {
        EXPECT_EQ(e.GetMessage(), L"Critical error: No php SP!!!");
    }
}

// What the doc comments wrote into every node: the types, the return types and the help texts, with
// the node's name and place, in the order of their places (a pass that read a class again sorts
// the members a class comment adds among the others, a whole pass leaves them last).
std::string DocsOf(const CSemanticTree& tree)
{
    std::vector<std::wstring> aLines;
    for (auto n = tree.begin(); n; n = CSemanticTree::next(n))
    {
        const SPhpMemberInfo& info = *n->data.m_Info;
        if (info.m_sType.empty() && info.m_sReturnType.empty() && info.m_sValue.empty())
            continue;
        aLines.push_back(Pt(n->data.m_ptStart) + L" " + n->data.m_sName + L" " + info.m_sType + L" -> " +
                         info.m_sReturnType + L" [" + std::to_wstring(std::hash<std::wstring>()(info.m_sValue) % 1000) +
                         L"]\n");
    }
    std::sort(aLines.begin(), aLines.end());
    std::wstring s;
    for (const std::wstring& sLine : aLines)
        s += sLine;
    return Win::ToUtf8(s);
}

// An edit inside a scope makes the PHP parser read the scope again from its start, and the nodes
// there are made again: what the comments in it say goes into them again, as a whole pass gives
// it, whether the edit keeps to its line or not.
TEST_F(PhpDocTest, TheNodesOfAScopeReadAgainKeepWhatItsCommentsSay)
{
    const std::wstring sOriginal = L"<?php\nclass K {\n    /**\n     * @return Foo\n     */\n    function m() {}\n"
                                   L"    /** @var WP_Post[] */\n    public $posts;\n    public $a;\n}\n"
                                   L"function g($all) {\n    foreach ($all as $post) {\n        /** @var WP_Post $post */\n"
                                   L"        $x = 1;\n    }\n}\n";
    const struct
    {
        const char* szName;
        const wchar_t* szAfter;
        const wchar_t* szTyped;
    } aEdits[] = {
        {"a blank in a class body", L"public $a;", L" "},
        {"a line in a class body", L"public $a;", L"\n    public $b;"},
        {"a blank in a function body", L"$x = 1;", L" "},
        {"a line in a function body", L"$x = 1;", L"\n        $y = 2;"},
    };
    for (const auto& edit : aEdits)
    {
        SCOPED_TRACE(edit.szName);
        std::wstring sText = sOriginal;
        auto pDoc = std::make_shared<CPhpDocSemanticParser>(&m_regions);
        SPhpDocument document(m_regions, sText, false, {pDoc});
        ASSERT_EQ(Node(document, L"posts").m_Info->m_sType, L"WP_Post[]");
        EditAt(document, sText, sText.find(edit.szAfter) + std::wcslen(edit.szAfter), edit.szTyped);
        ASSERT_FALSE(document.pSemantic->WasFullPass());
        EXPECT_EQ(Node(document, L"m").m_Info->m_sReturnType, L"Foo");
        EXPECT_EQ(Node(document, L"posts").m_Info->m_sType, L"WP_Post[]");
        EXPECT_EQ(Node(document, L"post").m_Info->m_sType, L"WP_Post");
        auto pFresh = std::make_shared<CPhpDocSemanticParser>(&m_regions);
        SPhpDocument fresh(m_regions, sText, false, {pFresh});
        EXPECT_EQ(DocsOf(document.Stored()), DocsOf(fresh.Stored()));
    }

    // Random edits over a WordPress class documented line by line, among them comments typed on
    // one line: once each edit's pass has settled, the nodes say what a fresh parse's say.
    const std::filesystem::path folder = QM::SyntaxParser::Testing::WordPressFolder();
    if (folder.empty())
        GTEST_SKIP() << "no WordPress files";
    const std::vector<std::wstring> aTyped = {L"x",  L" ",  L"\n", L";", L"{", L"}", L"$v = 1;",
                                              L"/** @var WP_Post $v */", L"/**\n * @var Foo\n */\n",
                                              L"public $w;", L"*/", L"/*", L"function f() {}"};
    const std::wstring sClass = QM::SyntaxParser::Testing::ReadText(folder / "wp-includes/class-wp-post.php");
    ASSERT_FALSE(sClass.empty());
    const SRandomEdits edits = EditAndCompare(sClass, 1, 6, 12, aTyped);
    const int nPartial = edits.nPartial, nCompared = edits.nCompared;
    EXPECT_GT(nPartial, 20);
    EXPECT_GT(nCompared, 20);
}

// The lists a pass gathers its comments in are written into the tree at the pass's end and hold
// nothing between passes, whole or partial: an open document keeps only what its nodes say.
// The help the functions of real files show stays as a fresh parse gives it, edit after edit.
TEST_F(PhpDocTest, BetweenPassesTheCommentListsHoldNoRoomAndTheNodesKeepTheirHelp)
{
    QM_NEED_WORDPRESS(folder);
    const struct
    {
        const char* szFile;
        const wchar_t* szFunction;
        const wchar_t* szHelpHas;
    } aFiles[] = {
        {"wp-includes/formatting.php", L"wptexturize", L"Replaces common plain text characters"},
        {"wp-includes/class-wp-post.php", L"get_instance", L"Retrieve WP_Post instance."},
        {"wp-includes/plugin.php", L"add_filter", L"Adds a callback function to a filter hook."},
    };
    for (const auto& file : aFiles)
    {
        SCOPED_TRACE(file.szFile);
        const std::wstring sText = QM::SyntaxParser::Testing::ReadText(folder / file.szFile);
        ASSERT_FALSE(sText.empty());
        auto pDoc = std::make_shared<CPhpDocSemanticParser>(&m_regions);
        SPhpDocument document(m_regions, sText, false, {pDoc});
        EXPECT_EQ(pDoc->PassListBytes(), 0u);
        const SSemanticTreeNode function = Node(document, file.szFunction);
        EXPECT_NE(function.m_Info->m_sValue.Text().find(L"\nDefinition\n    "), std::wstring::npos);
        EXPECT_NE(function.m_Info->m_sValue.Text().find(file.szHelpHas), std::wstring::npos)
            << Win::ToUtf8(function.m_Info->m_sValue.Text());
        int nHelped = 0;
        const CSemanticTree tree = document.Stored();
        for (auto n = tree.begin(); n; n = CSemanticTree::next(n))
            nHelped += n->data.m_Info->m_sValue.empty() ? 0 : 1;
        EXPECT_GT(nHelped, 5);
        // A second whole pass over the same text writes the same into the tree.
        const std::string sDocs = DocsOf(document.Stored());
        document.Reparse(sText);
        EXPECT_EQ(pDoc->PassListBytes(), 0u);
        EXPECT_EQ(DocsOf(document.Stored()), sDocs);
    }

    // Seeded edits over a documented file of functions, comments typed among them: after every
    // pass the lists hold nothing and the nodes say what a fresh parse's say.
    const std::vector<std::wstring> aTyped = {L"x", L"\n", L";", L"}", L"{", L"/**\n * Made.\n * @return int\n */\n",
                                              L"function h($a) {}\n", L"*/", L"/** @param string $s */"};
    const std::wstring sPlugin = QM::SyntaxParser::Testing::ReadText(folder / "wp-includes/plugin.php");
    ASSERT_FALSE(sPlugin.empty());
    const SRandomEdits edits = EditAndCompare(sPlugin, 11, 14, 10, aTyped, [](const CPhpDocSemanticParser& doc) {
        ASSERT_EQ(doc.PassListBytes(), 0u);
    });
    EXPECT_GT(edits.nCompared, 15);
}

} // namespace
