// The PHP semantic tree and call tree as the keeper stores them after the real lexer of PHP
// pages has read a text, in document and in file mode.
#include "Synx/Components/Semantic/tests/PhpDocumentKit.h"

#include "Lib/SynxBase/DefRegions.h"
#include "Lib/testing/WordPressKit.h"

#include <gtest/gtest.h>

#include "Win/CodePage.h"

#include <cwchar>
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

    // The stored code areas as start-end pairs.
    static std::wstring Areas(SPhpDocument& document)
    {
        std::wstring s;
        for (const SAreaRange& r : document.pDocument->GetStructuresKeeper()->GetCodeArea(L"PHP")->GetRanges())
            s += Pt(r.start) + L"-" + Pt(r.end) + L" ";
        return s;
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
                s += L" value=" + i.m_sValue.Text();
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
        // PHP copies a trait's members into the class that uses it: the traits are bases, with a
        // block of rules after them or not, in a document and in file mode alike.
        {"a class's traits are among its bases", false,
         L"<?php class A extends B {\n  use T1, \\N\\T2 { T1::m insteadof T2; m as n; }\n  use T3;\n  function f() {}\n}",
         L"0 - --PHP-- 0:0-0:0\n"
         L"1 class A 0:6-4:1 bases=B,T1,T2,T3 body=0:24\n"
         L"2 function f 3:2-3:17 body=3:15\n"},
        {"a class's traits are among its bases in file mode", true,
         L"<?php class A extends B {\n  use T1, \\N\\T2 { T1::m insteadof T2; m as n; }\n  use T3;\n  function f() {}\n}",
         L"0 - --PHP-- 0:0-0:0\n"
         L"1 class A 0:6-4:1 bases=B,T1,T2,T3 body=0:24\n"
         L"2 function f 3:2-3:17 body=3:15\n"},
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
        // The call's own closing bracket ends the value, not the first one inside it.
        {"define with a call or an array as its value keeps all of it", false,
         L"<?php define('X', f(1)); define('Y', [g(2), (3)], true); $z = 1;",
         L"0 - --PHP-- 0:0-0:0\n"
         L"1 const X 0:14-0:15 value=f(1)\n"
         L"1 const Y 0:33-0:34 value=[g(2), (3)], true\n"
         L"1 var z 0:57-0:59\n"},
        {"a repeated class constant adds no node and keeps the first value", false,
         L"<?php class A { const A = 1; const A = 2; }",
         L"0 - --PHP-- 0:0-0:0\n"
         L"1 class A 0:6-0:43 body=0:14\n"
         L"2 const A 0:21-0:23 value=1\n"},
        // A value's words (self::class, another constant) are no declarations of their own, and
        // its end is its statement's: read on, the rest of the text would be one long value.
        {"a constant's value of words and brackets ends with its statement", false,
         L"<?php class A {\n const M = array( self::class, 'k' => B, [1, 2] );\n function f() { $v = 1; }\n}\n$w = 2;",
         L"0 - --PHP-- 0:0-0:0\n"
         L"1 class A 0:6-3:1 body=0:14\n"
         L"2 const M 1:6-1:8 value=array( self::class, 'k' => B, [1, 2] )\n"
         L"2 function f 2:1-2:25 body=2:14\n"
         L"3 var v 2:16-2:18\n"
         L"1 var w 4:0-4:2\n"},
        {"one statement of several constants gives each its own value", false,
         L"<?php class B { const X = 1, Y = f(2, 3), Z = [4, 5]; }",
         L"0 - --PHP-- 0:0-0:0\n"
         L"1 class B 0:6-0:55 body=0:14\n"
         L"2 const X 0:21-0:23 value=1\n"
         L"2 const Y 0:28-0:30 value=f(2, 3)\n"
         L"2 const Z 0:41-0:43 value=[4, 5]\n"},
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
        // PHP 8's unions and intersections, 8.2's union of an intersection; an attribute's word or a
        // scalar before a parameter types none.
        {"union, intersection and grouped types of parameters, properties and returns", false,
         L"<?php class P {\n public (A&B)|null $p;\n public \\N\\C|\\N\\D $q;\n}\n"
         L"function f(A&B $s, (C&D)|null $t, #[SensitiveParameter] string $u, #[Attr(X)] $v): (A&B)|null {}",
         L"0 - --PHP-- 0:0-0:0\n"
         L"1 class P 0:6-3:1 body=0:14\n"
         L"2 var p 1:19-1:21 type=(A&B)|null vis=1\n"
         L"2 var q 2:18-2:20 type=C|D vis=1\n"
         L"1 function f 4:0-4:96 params=s,t,u,v body=4:94\n"
         L"2 var s 4:15-4:17 type=A&B\n"
         L"2 var t 4:30-4:32 type=(C&D)|null\n"
         L"2 var u 4:63-4:65\n"
         L"2 var v 4:78-4:80\n"},
        {"a closure's parameters belong to the enclosing scope", false,
         L"<?php $f = function (Foo $a) { return $a; };",
         L"0 - --PHP-- 0:0-0:0\n"
         L"1 var a 0:25-0:27 type=Foo\n"
         L"1 var f 0:6-0:8\n"},
        {"an arrow function's parameters belong to the enclosing scope, at the top and in a body", false,
         L"<?php $f = fn(Foo $a) => $a;\nfunction g() { $h = static fn(?Bar $b, $c) => $b; }",
         L"0 - --PHP-- 0:0-0:0\n"
         L"1 function g 1:0-1:51 body=1:13\n"
         L"2 var b 1:35-1:37 type=Bar\n"
         L"2 var c 1:39-1:41\n"
         L"2 var h 1:15-1:17\n"
         L"1 var a 0:18-0:20 type=Foo\n"
         L"1 var f 0:6-0:8\n"},
        {"a constant whose value is a case of its enumeration is typed by it", false,
         L"<?php enum S: string { case A = 'a'; const W = self::A; const V = S::A; const N = 5; const X = T::A; }",
         L"0 - --PHP-- 0:0-0:0\n"
         L"1 class S 0:6-0:102 bases=UnitEnum,BackedEnum body=0:21\n"
         L"2 const A 0:27-0:29 type=S value='a'\n"
         L"2 const N 0:77-0:79 value=5\n"
         L"2 const V 0:61-0:63 type=S value=S::A\n"
         L"2 const W 0:42-0:44 type=S value=self::A\n"
         L"2 const X 0:90-0:92 value=T::A\n"},
        {"an interface and the code after an unclosed class", false,
         L"<?php interface I extends J { function m(); }\nclass C {\n function n() {",
         L"0 - --PHP-- 0:0-0:0\n"
         L"1 interface I 0:6-0:45 bases=J body=0:28\n"
         L"2 function m 0:30-0:42\n"
         L"1 class C 1:0-2:15 body=1:8\n"
         L"2 function n 2:1-2:15 body=2:14\n"},
        // Declared again (in each branch of an if, or in a stub file joined to the library):
        // one node per declaration, each with its own range, body and members, where one node
        // for both would run from the first to the last and hold all the code between them.
        {"a function declared again is a node of its own", false,
         L"<?php function f($a) { $x = 1; }\n$y = 2;\nfunction f($b) { $z = 3; }",
         L"0 - --PHP-- 0:0-0:0\n"
         L"1 function f 0:6-0:32 params=a body=0:21\n"
         L"2 var a 0:17-0:19\n"
         L"2 var x 0:23-0:25\n"
         L"1 function f 2:0-2:26 params=b body=2:15\n"
         L"2 var b 2:11-2:13\n"
         L"2 var z 2:17-2:19\n"
         L"1 var y 1:0-1:2\n"},
        {"a class and a method declared again, and a variable assigned again", false,
         L"<?php class A { function m() {} function m() {} }\n$v = 1; $v = 2;\nclass A { public $p; }",
         L"0 - --PHP-- 0:0-0:0\n"
         L"1 class A 0:6-0:49 body=0:14\n"
         L"2 function m 0:16-0:31 body=0:29\n"
         L"2 function m 0:32-0:47 body=0:45\n"
         L"1 class A 2:0-2:22 body=2:8\n"
         L"2 var p 2:17-2:19 vis=1\n"
         L"1 var v 1:0-1:2\n"},
        {"an unclosed interface runs to the end of the code, as a class does", false,
         L"<?php interface I {\n function m();",
         L"0 - --PHP-- 0:0-0:0\n"
         L"1 interface I 0:6-1:14 body=0:18\n"
         L"2 function m 1:1-1:13\n"},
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

// Call names as a record holds them: up to 15 narrow characters in the record, a longer one in a
// block of its own; each reads as it stands in the text, after a copy of the tree too.
TEST_F(PhpSemanticTest, CallNamesAtAndPastTheRecordsBoundReadAsTheText)
{
    SPhpDocument document(m_regions,
                          L"<?php esc_html_e_x15_(1);\nesc_html_e_x_16_(2);\napply_filters_ref_array(3);\n__(4);", false);
    const std::wstring sExpected = L"1 esc_html_e_x15_ 0:6-0:23 (0:22-0:23) [0:22-0:23]\n"
                                   L"1 esc_html_e_x_16_ 1:0-1:18 (1:17-1:18) [1:17-1:18]\n"
                                   L"1 apply_filters_ref_array 2:0-2:25 (2:24-2:25) [2:24-2:25]\n"
                                   L"1 __ 3:0-3:4 (3:3-3:4) [3:3-3:4]\n";
    const CFunctionsTree calls = document.StoredCalls();
    EXPECT_EQ(BriefCalls(calls), sExpected);
    const CFunctionsTree copy = calls;
    EXPECT_EQ(BriefCalls(copy), sExpected);
    std::vector<bool> aInline;
    for (CFunctionsTree::iterator n = calls.begin()->first_child; n; n = n->next_sibling)
        aInline.push_back(n->data.m_sName.IsInline());
    EXPECT_EQ(aInline, (std::vector<bool>{true, false, false, true}));
}

TEST_F(PhpSemanticTest, CodeAreasLieBetweenTheTags)
{
    SPhpDocument document(m_regions, L"<p><?php $a; ?></p>\n<?php\n$b;", false);
    const std::unique_ptr<ICodeArea> pArea = document.pDocument->GetStructuresKeeper()->GetCodeArea(L"PHP");
    EXPECT_EQ(Areas(document), L"0:8-0:13 1:5-2:3 ");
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

// A pass after an edit inside a function or class reads again only that scope and stops at its
// closing brace, where the stored tree closes it too; an edit that moves a closing brace, or one
// in the code at the top level, reads the whole text again. Every one leaves the tree, calls and
// code areas of a fresh parse of the edited text.
TEST_F(PhpSemanticTest, PartialPassesReadTheScopeAroundTheChange)
{
    const std::wstring sText = L"<?php\n"
                               L"class A extends B {\n"
                               L"    public $p;\n"
                               L"    public static function a($x) {\n"
                               L"        if ($x) { $y = new C(); }\n"
                               L"        f($x, 1);\n"
                               L"    }\n"
                               L"    protected function b(Foo $q) { return g($q); }\n"
                               L"}\n"
                               L"function h() { $z = 1; }\n"
                               L"$top = 2;\n"
                               L"function k() { function class Q { $a; } }\n";
    struct SCase
    {
        const char* szWhat;
        const wchar_t* szAfter; // the edit goes in front of the first occurrence of this text
        const wchar_t* szTyped; // empty: nDeleted characters are deleted there
        std::size_t nDeleted;
        const wchar_t* szResume; // empty: a full pass
        const wchar_t* szStop;
    } aCases[] = {
        {"a call typed in a method body", L"f($x, 1)", L"k(2); ", 0, L"3:18", L"6:5"},
        {"a call left open is closed by the brace, as before", L"f($x, 1)", L"k(2, ", 0, L"3:18", L"6:5"},
        {"a comma typed in a call's arguments", L", 1);", L",", 0, L"3:18", L"6:5"},
        {"a variable typed in a nested block", L"$y = new", L"$w = new D(); ", 0, L"3:18", L"6:5"},
        {"a statement typed in the last method", L"return g", L"$r = 3; ", 0, L"7:14", L"7:58"},
        {"a function's body", L"$z = 1", L"i(); ", 0, L"9:0", L"9:29"},
        {"a parameter typed in a header: the class is read again", L"$x) {", L"$v, ", 0, L"1:0", L"8:1"},
        {"a modifier in front of a method: the class", L"function b", L"static ", 0, L"1:0", L"8:1"},
        {"an opening brace nests the rest of the text: the whole text", L"f($x, 1)", L"{", 0, L"", L""},
        {"a deleted closing brace: the whole text", L"}\n    protected", L"", 1, L"", L""},
        {"a closing brace typed ends the method early: the whole text", L"f($x, 1)", L"}", 0, L"", L""},
        {"code at the top level", L"$top", L"$t2 = new E(); ", 0, L"", L""},
        // A word after "function" is the name, a keyword too ("function list()"): "class" names a
        // function of the top level, and the function around it is read again.
        {"\"function class\" in a function body", L"$a;", L"$b; ", 0, L"11:0", L"11:45"},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.szWhat);
        std::wstring sEdited = sText;
        SPhpDocument document(m_regions, sEdited, false);
        const std::size_t nAt = sEdited.find(c.szAfter);
        ASSERT_NE(nAt, std::wstring::npos);
        EditAt(document, sEdited, nAt, c.szTyped, c.nDeleted);
        const std::wstring sResume = c.szResume;
        EXPECT_EQ(document.pSemantic->WasFullPass(), sResume.empty());
        if (!sResume.empty())
        {
            EXPECT_EQ(Pt(document.pSemantic->ResumedAt()), sResume);
            EXPECT_EQ(Pt(document.pSemantic->StoppedAt()), c.szStop);
        }
        SPhpDocument fresh(m_regions, sEdited, false);
        EXPECT_EQ(Brief(document.Stored()), Brief(fresh.Stored()));
        EXPECT_EQ(BriefCalls(document.StoredCalls()), BriefCalls(fresh.StoredCalls()));
        EXPECT_EQ(Areas(document), Areas(fresh));
    }
}

// A tag typed or taken away one character at a time, as the user does, moves where the PHP code
// begins or ends however far from the edit: after each character the code areas are those a
// fresh parse of the text finds (the "?" and ">" of a closing tag typed in a function body once
// left the areas running on to the old tag).
TEST_F(PhpSemanticTest, ATagTypedOrErasedACharacterAtATimeMovesTheCodeAreas)
{
    const std::wstring sOriginal = L"<html>\n<?php\n$items = 1;\nfunction total($list) {\n"
                                   L"    foreach ($list as $x) {\n        $sum += $x;\n    }\n    return $sum;\n}\n"
                                   L"echo total($items);\n?>\n<p>Done</p>\n";
    struct SCase
    {
        const char* szWhat;
        const wchar_t* szAfter; // the edit goes after the first occurrence of this text
        const wchar_t* szTyped; // empty: nErased characters before that point, the last first
        std::size_t nErased;
    } aCases[] = {
        {"a closing tag typed in a function body", L"$sum += $x;", L" ?>", 0},
        {"a closing tag typed at the top level", L"$items = 1;", L"?>", 0},
        {"an opening tag typed in the markup after the code", L"?>\n", L"<?php ", 0},
        {"the closing tag erased from its end", L"($items);\n?>", L"", 2},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.szWhat);
        std::wstring sText = sOriginal;
        SPhpDocument document(m_regions, sText, false);
        std::size_t nAt = sText.find(c.szAfter);
        ASSERT_NE(nAt, std::wstring::npos);
        nAt += std::wcslen(c.szAfter);
        const std::wstring sTyped = c.szTyped;
        const std::size_t nEdits = sTyped.empty() ? c.nErased : sTyped.size();
        for (std::size_t i = 0; i < nEdits; ++i)
        {
            if (sTyped.empty())
                EditAt(document, sText, --nAt, L"", 1);
            else
                EditAt(document, sText, nAt++, std::wstring(1, sTyped[i]));
            SPhpDocument fresh(m_regions, sText, false);
            ASSERT_EQ(Areas(document), Areas(fresh)) << "after " << i + 1 << " characters";
        }
    }
}

// The worker reads a copy of the text taken when its run began; the user may have gone on editing
// before the semantic pass starts on it (the keeper follows each edit at once). A command that
// replaces lines deletes and then inserts them: the copy can be the text between the two. The pass
// reads that copy whole and stamps its results with the copy's version, so the keeper moves them by
// the insertion: the tree, calls and code areas are those of the text as it is now.
TEST_F(PhpSemanticTest, APassOverAnOlderCopyOfTheTextStoresWhatTheTextIsNow)
{
    const std::wstring sLines = L"$a = 1;\n$b = 2;\n$c = 3;\n";
    std::wstring sText = L"<?php\n" + sLines + L"class A { function f() { g($x); } }\n";
    SPhpDocument document(m_regions, sText, false);
    auto& keeper = static_cast<CSynxStructuresKeeper&>(*document.pDocument->GetStructuresKeeper());
    EditAt(document, sText, sText.find(sLines), L"", sLines.size());
    const TTextVersion nCopy = keeper.GetTextVersion();
    // Only the keeper hears of the insertion: the reader and the lexer still hold the copy.
    keeper.OnTextInserted({0, 1}, {0, 4});
    sText.insert(sText.find(L"class"), sLines);

    // The worker's delivery of the copy's regions.
    struct CWorkerCopy : IStateRegionHandler
    {
        IStateRegionHandler& pass;
        SChangedRange change;
        CWorkerCopy(IStateRegionHandler& p, SChangedRange c) : pass(p), change(std::move(c)) {}
        bool OnParseBegin(const SChangedRange&, std::shared_ptr<IReader> pReader) override
        {
            return pass.OnParseBegin(change, std::move(pReader));
        }
        void OnParseEnd() override { pass.OnParseEnd(); }
        void OnParseDone() override { pass.OnParseDone(); }
        bool OnRegion(const SStateRegion& region) override { return pass.OnRegion(region); }
        std::wstring GetHandlerName() override { return L"worker copy"; }
    };
    SChangedRange inserted = Inserted({0, 1}, {0, 4}, sLines);
    inserted.m_nTextVersion = nCopy;
    CWorkerCopy copy(*document.pSemantic, inserted);
    ASSERT_TRUE(document.pParser->ReplayCache(&copy));
    EXPECT_TRUE(document.pSemantic->WasFullPass());
    copy.OnParseDone();

    // What the copy held stands where the text has it now, and the inserted lines are still to
    // be read.
    SPhpDocument fresh(m_regions, sText, false);
    EXPECT_EQ(Areas(document), Areas(fresh));
    EXPECT_EQ(keeper.GetLanguageAt(2, 2), L"PHP");
    EXPECT_NE(Brief(document.Stored()).find(L"\n1 class A 4:0-4:35 body=4:8\n"), std::wstring::npos)
        << Brief(document.Stored());
    EXPECT_EQ(keeper.GetStructures(L"PHP").ChangedFrom, CTextPoint(0, 1));
    // Then the parser hears of the insertion.
    document.pReader->SetText(sText);
    document.pParser->ParseRange(sLines, {0, 1}, {0, 4}, true);
    EXPECT_EQ(Brief(document.Stored()), Brief(fresh.Stored()));
    EXPECT_EQ(BriefCalls(document.StoredCalls()), BriefCalls(fresh.StoredCalls()));
    EXPECT_EQ(Areas(document), Areas(fresh));
}

// Seeded random edits of real files, told to the keeper and lexed as the editor's buffer makes
// them, leave the stored tree and calls that a fresh document makes of the final text; most of
// the passes are partial.
// Whole texts parsed one after another by one parser, in a seeded order, empty ones and texts with
// no PHP among them: each leaves the tree a new parser's parse of it leaves, in both modes.
TEST_F(PhpSemanticTest, WholeTextsParsedInTurnLeaveTheTreesOfNewParsers)
{
    const std::vector<std::wstring> aTexts = {L"",
                                              L"<?php",
                                              L"<?php\n",
                                              L"<html><body></body></html>",
                                              L"<?php class A { public function f($x) {} }",
                                              L"<?php function g($p) { return 1; }\n$y = 2;",
                                              L"<?php define('D', 2); const K = 1; include 'x.php';",
                                              L"text <?php interface I { function m(); } ?> more",
                                              L"?>"};
    for (const bool bFileMode : {false, true})
        for (unsigned nSeed = 1; nSeed <= 6; ++nSeed)
        {
            SCOPED_TRACE(std::to_string(nSeed) + (bFileMode ? " file mode" : ""));
            std::mt19937 random(nSeed);
            SPhpDocument turns(m_regions, L"", bFileMode);
            for (int i = 0; i < 25; ++i)
            {
                const std::wstring& sText = aTexts[random() % aTexts.size()];
                SCOPED_TRACE(Win::ToUtf8(sText));
                turns.Reparse(sText);
                SPhpDocument fresh(m_regions, sText, bFileMode);
                ASSERT_EQ(Brief(turns.Stored()), Brief(fresh.Stored()));
            }
        }
}

TEST_F(PhpSemanticTest, RandomEditsOfWordPressFilesLeaveTheTreeOfAWholeParse)
{
    QM_NEED_WORDPRESS(folder);
    const std::vector<std::wstring> aTyped = {L"(", L")", L"{", L"}", L"a", L"$x", L"f(x)", L";", L"\n",
                                              L"function g($p) {", L"class Q extends R {", L"$y = new Z();",
                                              L"{}", L"()", L", ", L"public static ", L"?>", L"<?php ",
                                              L"\"", L"'", L"/*", L"*/", L"//", L"const K = 1;",
                                              L"define('D', 2);", L"include 'x.php';", L"abstract function m();",
                                              L"interface I {"};
    unsigned nSeed = 72;
    int nPartial = 0;
    // The last text is two files joined, as a file of stubs and the library meet in a file made
    // of WordPress's: the stubs' functions are declared again.
    const std::vector<std::vector<const char*>> aTexts = {
        {"wp-includes/class-wp-error.php"},
        {"wp-includes/class-wp-hook.php"},
        {"wp-includes/class-wp-post.php"},
        {"wp-includes/cache.php"},
        {"wp-login.php"},
        {"wp-admin/includes/noop.php", "wp-includes/plugin.php"}};
    for (const std::vector<const char*>& aFiles : aTexts)
    {
        SCOPED_TRACE(aFiles.back());
        std::wstring sOriginal;
        for (const char* szFile : aFiles)
        {
            const std::wstring sFile = QM::SyntaxParser::Testing::ReadText(folder / szFile);
            ASSERT_FALSE(sFile.empty());
            sOriginal += sFile;
        }
        // One long run in which the edits pile up, and short ones from the file as it is (whose
        // braces hold).
        for (int nRun = 0; nRun < 4; ++nRun)
        {
            std::mt19937 random(nSeed++);
            std::wstring sText = sOriginal;
            SPhpDocument edited(m_regions, sText, false);
            std::string sEdits;
            bool bOwed = false;
            for (int i = 1; i <= (nRun == 0 ? 40 : 8); ++i)
            {
                // Most edits go inside the code (after the open tag), as typing does.
                sEdits += EditAtRandom(edited, sText, random, aTyped);
                nPartial += edited.pSemantic->WasFullPass() ? 0 : 1;
                // A typed letter leaves the tree to the next pass the parser takes (the keeper keeps
                // the change pending), even where it turns a keyword into a call: the comparison
                // waits for that pass.
                bOwed = bOwed || i % 2 == 0;
                if (bOwed && edited.pDocument->GetStructuresKeeper()->GetStructures(L"PHP").IsClear())
                {
                    bOwed = false;
                    SCOPED_TRACE("run " + std::to_string(nRun) + ", after " + sEdits);
                    SPhpDocument fresh(m_regions, sText, false);
                    ASSERT_EQ(Brief(edited.Stored()), Brief(fresh.Stored()));
                    ASSERT_EQ(BriefCalls(edited.StoredCalls()), BriefCalls(fresh.StoredCalls()));
                    ASSERT_EQ(Areas(edited), Areas(fresh));
                }
            }
        }
    }
    // The point of the partial passes is that they happen.
    EXPECT_GT(nPartial, 40);
}

} // namespace
