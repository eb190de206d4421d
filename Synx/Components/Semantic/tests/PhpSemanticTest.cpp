// The PHP semantic tree and call tree as the keeper stores them after the real lexer of PHP
// pages has read a text, in document and in file mode.
#include "Synx/Components/Semantic/tests/PhpDocumentKit.h"

#include "Lib/SynxBase/DefRegions.h"
#include "Synx/Components/State/tests/WordPressKit.h"

#include <gtest/gtest.h>

#include <random>

using namespace SemanticHarness;

namespace
{

std::wstring JoinNames(const std::vector<std::wstring>& a)
{
    std::wstring s;
    for (const std::wstring& x : a)
        s += (s.empty() ? L"" : L",") + x;
    return s;
}

class PhpSemanticTest : public ::testing::Test
{
protected:
    CDefRegions m_regions;

    std::wstring Label(const ISynRegion* p) const
    {
        const SPhpRegions& php = *m_regions.m_pPhp;
        if (p == php.m_pClass->m_pName)
            return L"class";
        if (p == php.m_pInterface->m_pName)
            return L"interface";
        if (p == php.m_pFunction->m_pName)
            return L"function";
        if (p == php.m_pVar->m_pName)
            return L"var";
        if (p == php.m_pBase->m_pWord)
            return L"const";
        if (p == php.m_pBase->m_pInclude)
            return L"include";
        return p ? L"?" : L"-";
    }

    // One node per line: depth, what it is, name, start-end, then the details that are set.
    std::wstring Brief(const CSemanticTree& tree) const
    {
        std::wstring s;
        for (auto n = tree.begin(); n; n = CSemanticTree::next(n))
        {
            const SSemanticTreeNode& d = n->data;
            const SPhpMemberInfo& i = d.m_Info;
            s += std::to_wstring(CSemanticTree::depth(n)) + L" " + Label(d.m_pRegion) + L" " + d.m_sName + L" " +
                 Pt(d.m_ptStart) + L"-" + Pt(d.m_ptEnd);
            if (!i.m_sType.empty())
                s += L" type=" + i.m_sType;
            if (!i.m_aBases.empty())
                s += L" bases=" + JoinNames(i.m_aBases);
            if (!i.m_aParams.empty())
                s += L" params=" + JoinNames(i.m_aParams);
            if (i.m_ptBody != CTextPoint(-1, -1))
                s += L" body=" + Pt(i.m_ptBody);
            if (i.m_nVisibility)
                s += L" vis=" + std::to_wstring(i.m_nVisibility);
            if (i.m_nStatic)
                s += L" static=" + std::to_wstring(i.m_nStatic);
            if (!i.m_sValue.empty())
                s += L" value=" + i.m_sValue;
            s += L"\n";
        }
        return s;
    }
};

TEST_F(PhpSemanticTest, TreesOfDeclarations)
{
    struct SCase
    {
        const char* szWhat;
        bool bFileMode;
        const wchar_t* szText;
        const wchar_t* szTree;
    } aCases[] = {
        {"an empty document", false, L"", L"0 - --PHP-- 0:0-0:0\n"},
        {"a class with extends and implements", false, L"<?php class A extends B implements C, D {}",
         L"0 - --PHP-- 0:0-0:0\n"
         L"1 class A 0:6-0:42 bases=B,C,D body=0:40\n"},
        {"new A\\B types the variable B, new Foo Foo", false, L"<?php $x = new A\\B(); $y = new Foo;",
         L"0 - --PHP-- 0:0-0:0\n"
         L"1 var x 0:6-0:8 type=B\n"
         L"1 var y 0:22-0:24 type=Foo\n"},
        {"an abstract method ends at its \";\" and the class goes on", false,
         L"<?php abstract class K {\n  abstract protected function m();\n  public $p;\n}",
         L"0 - --PHP-- 0:0-0:0\n"
         L"1 class K 0:15-3:1 body=0:23\n"
         L"2 function m 1:21-1:33 vis=2\n"
         L"2 var p 2:9-2:11 vis=1\n"},
        {"public static, then a semicolon resets the modifiers", false,
         L"<?php class S {\n  public static function f() {}\n  static $n;\n  function g() {}\n}",
         L"0 - --PHP-- 0:0-0:0\n"
         L"1 class S 0:6-4:1 body=0:14\n"
         L"2 function f 1:16-1:31 body=1:29 vis=1 static=5\n"
         L"2 function g 3:2-3:17 body=3:15\n"
         L"2 var n 2:9-2:11 static=5\n"},
        {"define inside a function adds the constant under the root", false,
         L"<?php function f() { define('NAME', 5); }",
         L"0 - --PHP-- 0:0-0:0\n"
         L"1 const NAME 0:29-0:33 value=5\n"
         L"1 function f 0:6-0:41 body=0:19\n"},
        {"a repeated class constant adds no node and keeps the first value", false,
         L"<?php class A { const A = 1; const A = 2; }",
         L"0 - --PHP-- 0:0-0:0\n"
         L"1 class A 0:6-0:43 body=0:14\n"
         L"2 const A 0:21-0:23 value=1\n"},
        {"an include of a string adds it, one of a variable nothing", false,
         L"<?php include 'x.php'; require_once $v; function f() { include \"y.php\"; }",
         L"0 - --PHP-- 0:0-0:0\n"
         L"1 include x.php 0:15-0:20\n"
         L"1 function f 0:40-0:73 body=0:53\n"
         L"2 include y.php 0:64-0:69\n"
         L"1 var v 0:36-0:38\n"},
        {"file mode records no locals", true, L"<?php function f($a) { $x = 1; } $y = 2;",
         L"0 - --PHP-- 0:0-0:0\n"
         L"1 function f 0:6-0:32 params=a body=0:21\n"
         L"2 var a 0:17-0:19\n"
         L"1 var y 0:33-0:35\n"},
        {"document mode records them", false, L"<?php function f($a) { $x = 1; } $y = 2;",
         L"0 - --PHP-- 0:0-0:0\n"
         L"1 function f 0:6-0:32 params=a body=0:21\n"
         L"2 var a 0:17-0:19\n"
         L"2 var x 0:23-0:25\n"
         L"1 var y 0:33-0:35\n"},
        {"a type word types only the parameter it stands before", false,
         L"<?php function f(Foo $a, $b, ?\\N\\Bar $c = PHP_EOL, $d) {}",
         L"0 - --PHP-- 0:0-0:0\n"
         L"1 function f 0:6-0:57 params=a,b,c,d body=0:55\n"
         L"2 var a 0:21-0:23 type=Foo\n"
         L"2 var b 0:25-0:27\n"
         L"2 var c 0:37-0:39 type=Bar\n"
         L"2 var d 0:51-0:53\n"},
        {"a closure's parameters belong to the enclosing scope", false,
         L"<?php $f = function (Foo $a) { return $a; };",
         L"0 - --PHP-- 0:0-0:0\n"
         L"1 var a 0:25-0:27 type=Foo\n"
         L"1 var f 0:6-0:8\n"},
        {"an interface and the code after an unclosed class", false,
         L"<?php interface I extends J { function m(); }\nclass C {\n function n() {",
         L"0 - --PHP-- 0:0-0:0\n"
         L"1 interface I 0:6-0:45 bases=J body=0:28\n"
         L"2 function m 0:30-0:42\n"
         L"1 class C 1:0-2:15 body=1:8\n"
         L"2 function n 2:1-2:15 body=2:14\n"},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.szWhat);
        SPhpDocument document(m_regions, c.szText, c.bFileMode);
        EXPECT_EQ(Brief(document.Stored()), c.szTree);
    }
}

TEST_F(PhpSemanticTest, CallsWithTheirArgumentRanges)
{
    SPhpDocument document(m_regions, L"<?php f(1, g(2));\nh();\nk(a(), [1, 2]);", false);
    EXPECT_EQ(BriefCalls(document.StoredCalls()),
              L"1 f 0:6-0:15 (0:8-0:15) [0:8-0:9] [0:10-0:15]\n"
              L"2 g 0:11-0:14 (0:13-0:14) [0:13-0:14]\n"
              L"1 h 1:0-1:2 (1:2-1:2) [1:2-1:2]\n"
              L"1 k 2:0-2:13 (2:2-2:13) [2:2-2:5] [2:6-2:13]\n"
              L"2 a 2:2-2:4 (2:4-2:4) [2:4-2:4]\n");
    // A file parsed for the code model keeps no calls.
    SPhpDocument file(m_regions, L"<?php f(1, g(2));", true);
    EXPECT_EQ(BriefCalls(file.StoredCalls()), L"");
}

TEST_F(PhpSemanticTest, CodeAreasLieBetweenTheTags)
{
    SPhpDocument document(m_regions, L"<p><?php $a; ?></p>\n<?php\n$b;", false);
    const std::unique_ptr<ICodeArea> pArea = document.pDocument->GetStructuresKeeper()->GetCodeArea(L"PHP");
    std::wstring s;
    for (const SAreaRange& r : pArea->GetRanges())
        s += Pt(r.start) + L"-" + Pt(r.end) + L" ";
    EXPECT_EQ(s, L"0:8-0:13 1:5-2:3 ");
    EXPECT_TRUE(pArea->IsInArea(10, 0));
    EXPECT_FALSE(pArea->IsInArea(1, 0));
}

TEST_F(PhpSemanticTest, OnlyStructuralChangesInsidePhpReparse)
{
    // Asked of a document parsed whole, as the keeper holds it before the edit.
    const auto Takes = [&](CTextPoint at, std::wstring sText)
    {
        SPhpDocument document(m_regions, L"<p>x</p><?php function f() { $a; }", false);
        return document.pSemantic->OnParseBegin(
            Inserted(at, CTextPoint(at.x + int(sText.size()), at.y), sText), document.pReader);
    };
    EXPECT_FALSE(Takes({20, 0}, L"a"));
    EXPECT_TRUE(Takes({20, 0}, L"{"));
    EXPECT_TRUE(Takes({20, 0}, L"ab"));
    // Outside the PHP code even a brace is not PHP's business.
    EXPECT_FALSE(Takes({3, 0}, L"{"));
}

// Seeded random edits of real files, told to the keeper and lexed as the editor's buffer makes
// them, leave the stored tree and calls that a fresh document makes of the final text.
TEST_F(PhpSemanticTest, RandomEditsOfWordPressFilesLeaveTheTreeOfAWholeParse)
{
    QM_NEED_WORDPRESS(folder);
    const std::vector<std::wstring> aTyped = {L"(", L")", L"{", L"}", L"a", L"$x", L"f(x)", L";", L"\n",
                                              L"function g($p) {", L"class Q extends R {", L"$y = new Z();"};
    unsigned nSeed = 72;
    for (const char* szFile : {"wp-includes/class-wp-error.php", "wp-includes/class-wp-hook.php"})
    {
        SCOPED_TRACE(szFile);
        std::wstring sText = QM::SyntaxParser::Testing::ReadText(folder / szFile);
        ASSERT_FALSE(sText.empty());
        std::mt19937 random(nSeed++);
        SPhpDocument edited(m_regions, sText, false);
        for (int i = 1; i <= 30; ++i)
        {
            const std::size_t nAt = std::uniform_int_distribution<std::size_t>(0, sText.size())(random);
            if (random() % 3 == 0 && nAt < sText.size())
                EditAt(edited, sText, nAt, L"", std::min<std::size_t>(1 + random() % 6, sText.size() - nAt));
            else
                EditAt(edited, sText, nAt, aTyped[random() % aTyped.size()]);
            if (i % 6 == 0)
            {
                SCOPED_TRACE("after edit " + std::to_string(i));
                SPhpDocument fresh(m_regions, sText, false);
                ASSERT_EQ(Brief(edited.Stored()), Brief(fresh.Stored()));
                ASSERT_EQ(BriefCalls(edited.StoredCalls()), BriefCalls(fresh.StoredCalls()));
            }
        }
    }
}

} // namespace
