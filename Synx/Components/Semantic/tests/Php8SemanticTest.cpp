// PHP 8 declarations in the PHP parser's tree, as the real lexer of pages and the parser make it
// of the fixtures in data/php8 (traits with conflict rules, enumerations, anonymous classes,
// read-only classes and properties, keyword-named members, functions declared in functions):
// every declaration PHP's own tokenizer reads is there with its owner and line, in document and
// in file mode, nothing else is; edits leave the tree a whole parse makes; a doc comment
// documents a function declared in another's body.
#include "Synx/Components/Semantic/tests/PhpDeclarations.h"
#include "Synx/Components/Semantic/tests/PhpDocumentKit.h"

#include "Lib/PhpMember/PhpMember.h"
#include "Lib/SynxBase/DefRegions.h"
#include "Lib/testing/WordPressKit.h"
#include "Synx/Components/Semantic/PhpDocSemanticParser.h"

#include <gtest/gtest.h>

#include <random>

using namespace SemanticHarness;
using namespace QM::SyntaxParser::Testing;

namespace
{

class Php8SemanticTest : public ::testing::Test
{
protected:
    CDefRegions m_regions;

    // Every node with what the parser wrote into it, but the return type: a function read again
    // keeps the one it had (its doc comment may have written it) until the next whole pass.
    static std::wstring Whole(const CSemanticTree& tree)
    {
        std::wstring s;
        for (auto n = tree.begin(); n; n = CSemanticTree::next(n))
        {
            SPhpMemberInfo info = n->data.m_Info;
            info.m_sReturnType.clear();
            s += std::to_wstring(CSemanticTree::depth(n)) + L" " + RegionText(n->data.m_pRegion) + L" " +
                 n->data.m_sName + L" " + Pt(n->data.m_ptStart) + L"-" + Pt(n->data.m_ptEnd) + L" " +
                 MemberInfoToText(info) + L"\n";
        }
        return s;
    }
};

TEST_F(Php8SemanticTest, EveryFixtureHoldsTheDeclarationsOfPhpsTokenizerInDocumentAndFileMode)
{
    const std::vector<std::filesystem::path> aFiles = FilesEndingWith(Php8Fixtures(), {".php"});
    ASSERT_GE(aFiles.size(), 7u);
    const STokenizerRead php = TokenizerDeclarations(aFiles);
    ASSERT_TRUE(php.sError.empty()) << php.sError;
    for (const std::filesystem::path& file : aFiles)
    {
        std::vector<SDeclaration> aExpected;
        std::copy_if(php.aDeclarations.begin(), php.aDeclarations.end(), std::back_inserter(aExpected),
                     [&](const SDeclaration& d) { return d.sFile == file.string(); });
        EXPECT_FALSE(aExpected.empty()) << file;
        for (const bool bFileMode : {false, true})
        {
            SCOPED_TRACE(file.filename().string() + (bFileMode ? ", file mode" : ", document mode"));
            SPhpDocument document(m_regions, ReadText(file), bFileMode);
            const std::vector<SDeclaration> aFound = TreeDeclarations(document.Stored(), *m_regions.m_pPhp,
                                                                      file.string());
            for (const std::string& sKind : DeclarationKinds())
            {
                const SComparison c = Compare(aExpected, aFound, sKind);
                EXPECT_TRUE(c.aMissing.empty()) << sKind << ": missing" << Listed(c.aMissing);
                EXPECT_TRUE(c.aInvented.empty()) << sKind << ": invented" << Listed(c.aInvented);
            }
        }
    }
}

// Seeded random edits of the fixtures and of WordPress's export.php (fifteen functions declared in
// one function's body), PHP 8 declarations typed among them: after each pass the tree is the one
// a fresh document makes of the text, most passes partial.
TEST_F(Php8SemanticTest, RandomEditsAmongPhp8DeclarationsLeaveTheTreeOfAWholeParse)
{
    std::vector<std::filesystem::path> aFiles = FilesEndingWith(Php8Fixtures(), {".php"});
    const std::filesystem::path wordpress = WordPressFolder();
    if (!wordpress.empty())
        aFiles.push_back(wordpress / "wp-admin/includes/export.php");
    const std::vector<std::wstring> aTyped = {
        L"{", L"}", L"(", L")", L";", L"\n", L"a", L"$x", L"enum E: string {", L"case A = 'a';", L"case ",
        L"trait T {", L"use A, B { A::f insteadof B; B::f as protected g; }", L"new class(1) extends X {",
        L"new class {", L"function list() {", L"function readonly() {}", L"function inner() {", L"::class",
        L"->class", L"readonly class R {", L"public readonly int $p;", L"const PRINT = 1;", L"use function f;",
        L"function", L"class", L"enum", L"#[A] ", L"fn($x) => $x", L"static::new()"};
    unsigned nSeed = 808;
    int nPartial = 0;
    for (const std::filesystem::path& file : aFiles)
    {
        SCOPED_TRACE(file.filename().string());
        const std::wstring sOriginal = ReadText(file);
        ASSERT_FALSE(sOriginal.empty());
        for (int nRun = 0; nRun < 3; ++nRun)
        {
            std::mt19937 random(nSeed++);
            std::wstring sText = sOriginal;
            SPhpDocument edited(m_regions, sText, false);
            std::string sEdits;
            for (int i = 1; i <= 24; ++i)
            {
                sEdits += EditAtRandom(edited, sText, random, aTyped);
                nPartial += edited.pSemantic->WasFullPass() ? 0 : 1;
                // A letter typed may wait for the next pass (the keeper keeps it pending).
                if (i % 2 == 0 && edited.pDocument->GetStructuresKeeper()->GetStructures(L"PHP").IsClear())
                {
                    SCOPED_TRACE("run " + std::to_string(nRun) + ", after " + sEdits);
                    SPhpDocument fresh(m_regions, sText, false);
                    ASSERT_EQ(Whole(edited.Stored()), Whole(fresh.Stored()));
                    ASSERT_EQ(BriefCalls(edited.StoredCalls()), BriefCalls(fresh.StoredCalls()));
                }
            }
        }
    }
    EXPECT_GT(nPartial, 40);
}

// What the random edits found, one case each: after the edit the pass is partial and its tree is
// the one a whole pass makes.
TEST_F(Php8SemanticTest, PartialPassesMakeTheTreeOfAWholeParse)
{
    struct SCase
    {
        const char* szWhat;
        const wchar_t* szText;
        const wchar_t* szAfter; // the text is typed in front of the first occurrence of this
        const wchar_t* szTyped;
    } aCases[] = {
        {"a variable typed above its first use is one node", L"<?php\nfunction f() {\n    g();\n    $a = 2;\n}\n",
         L"g();", L"$a = 1; "},
        {"a constant typed above one of its name is one node",
         L"<?php\nfunction f() {\n    g();\n    define('K', 2);\n}\n", L"g();", L"define('K', 1); "},
        {"two declarations of a name go by their places",
         L"<?php\nfunction outer() {\n    g();\n    function zed() {}\n}\n", L"g();", L"function zed() {} "},
        {"a keyword's line break: the class is read again from its keyword",
         L"<?php\nclass\nA {\n    function m() { g(); }\n}\n", L"function m", L"public $p;\n    "},
        {"a function declared in a method: the method is read again",
         L"<?php\nclass A {\n    function m() {\n        function zed() { g(); }\n    }\n}\n", L"g();", L"$v = 1; "},
        {"an anonymous class in a function body", L"<?php\nfunction f() {\n    $o = new class { function m() { g(); } };\n}\n",
         L"g();", L"$w = 2; "},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.szWhat);
        std::wstring sText = c.szText;
        SPhpDocument edited(m_regions, sText, false);
        EditAt(edited, sText, sText.find(c.szAfter), c.szTyped);
        EXPECT_FALSE(edited.pSemantic->WasFullPass());
        SPhpDocument fresh(m_regions, sText, false);
        EXPECT_EQ(Whole(edited.Stored()), Whole(fresh.Stored()));
    }
}

// A function declared in another's body is a function of the top, and the doc comment in front of
// it is its own, not that of the next variable of the body around it.
TEST_F(Php8SemanticTest, ADocCommentDocumentsTheFunctionDeclaredInAFunctionsBody)
{
    const std::wstring sText = L"<?php\n"
                               L"function outer() {\n"
                               L"    $a = 1;\n"
                               L"    /**\n"
                               L"     * Says who.\n"
                               L"     * @return WP_Post\n"
                               L"     */\n"
                               L"    function inner_doc($x) { return get_post($x); }\n"
                               L"    $b = 2;\n"
                               L"}\n";
    for (const bool bFileMode : {false, true})
    {
        SCOPED_TRACE(bFileMode ? "file mode" : "document mode");
        auto pDoc = std::make_shared<CPhpDocSemanticParser>(&m_regions);
        SPhpDocument document(m_regions, sText, bFileMode, {pDoc});
        const CSemanticTree tree = document.Stored();
        const auto root = tree.begin();
        CSemanticTree::iterator inner = nullptr, outer = nullptr;
        for (auto c = root->first_child; c; c = c->next_sibling)
            (c->data.m_sName == L"inner_doc" ? inner : outer) = c;
        ASSERT_TRUE(inner && outer);
        EXPECT_EQ(outer->data.m_sName, L"outer");
        EXPECT_EQ(inner->data.m_Info->m_sReturnType, L"WP_Post");
        EXPECT_NE(inner->data.m_Info->m_sValue.Text().find(L"Says who."), std::wstring::npos) << inner->data.m_Info->m_sValue.Text();
        for (auto c = outer->first_child; c; c = c->next_sibling)
            EXPECT_TRUE(c->data.m_Info->m_sType.empty()) << Win::ToUtf8(c->data.m_sName);
    }
}

} // namespace
