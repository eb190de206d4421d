// The lexer of PHP documents: PHP blocks in markup, tags, values and style
// sheets and the way back; PHP code, strings, heredoc and nowdoc, comments and
// PHPDoc; restarts inside a block; re-parse by range and random input on a
// mixed page; the language parsers.

#include "Interface/SyntaxParser/StateRegion.h"
#include "Lib/SynxBase/RegionMaker.h"
#include "Lib/SynxBase/StateRules.h"
#include "Lib/SynxBase/TokenComparer.h"
#include "Lib/SynxBase/Tokenizer.h"
#include "Lib/SynxBase/Tokens.h"
#include "Lib/SynxBase/tests/LexTestKit.h"
#include "Synx/Components/State/LanguageParsers.h"
#include "Synx/Components/State/PhpStates.h"
#include "Synx/Components/State/XmlPhpStatesSystem.h"
#include "Synx/Components/State/XmlStates.h"
#include "Synx/Components/State/XmlTagStates.h"
#include "Synx/Components/State/tests/StyleLexKit.h"

#include <clocale>
#include <cwctype>
#include <random>
#include <thread>
#include <typeinfo>

using namespace QM::SyntaxParser;
using namespace QM::SyntaxParser::Testing;

namespace
{

void CheckGoldens(const std::vector<STextDump>& aCases)
{
    CheckDumps<CXmlPhpStatesSystem>(aCases);
}

} // namespace

// PHP blocks in markup text, tags, quoted values and style sheets return to the state
// the "<" was read in; "?>" in a line comment ends the block, in a block comment it
// does not; in a script element's string the block is PHP and the string goes on.
TEST(PhpLexTest, BlocksInMarkup)
{
    CheckGoldens({
        {L"a<?php echo 1; ?>b",
         R"~(XML.Text"a"@c600 PHP.Begin"<?php"@c600 PHP.Keyword" echo"@c600 PHP.Number" 1"@c600 PHP.Semicolon";"@c600 PHP.End" ?>"@c600 XML.Text"b"@c600)~"},
        {L"<a href='<?= $u ?>'>x</a>",
         R"~(XML.Tag1"<"@c600 XML.TagName"a"@c600 XML.AttrName" href"@c600 XML.AttrEq"="@c600 XML.Val1"'"@c600 PHP.Begin"<?="@c603 PHP.Dollar" $"@c603 PHP.VarName"u"@c603 PHP.End" ?>"@c603 XML.Val2"'"@c603 XML.Tag2">"@c603 XML.Text"x"@c600 XML.TagBracket"</"@c600 XML.CloseName"a"@c600 XML.Close2">"@c600)~"},
        {L"<? x ?>", R"~(PHP.Begin"<?"@c600 PHP.Word" x"@c600 PHP.End" ?>"@c600)~"},
        {L"<p><?PHP x ?></p><?php",
         R"~(XML.Tag1"<"@c600 XML.TagName"p"@c600 XML.Tag2">"@c600 PHP.Begin"<?PHP"@c600 PHP.Word" x"@c600 PHP.End" ?>"@c600 XML.TagBracket"</"@c600 XML.CloseName"p"@c600 XML.Close2">"@c600 PHP.Begin"<?php"@c600)~"},
        {L"<script>var s = '<?php echo 1; ?>';</script>",
         R"~(XML.Tag1"<"@c600 XML.TagName"script"@c600 XML.Tag2">"@c600 XML.Script1">" JSVarKeyword"var"@c600 JSVarName" s"@c600 JSAssign" ="@c600 JSStringOpen" '"@c600 PHP.Begin"<?php"@100c600 PHP.Keyword" echo"@100c600 PHP.Number" 1"@100c600 PHP.Semicolon";"@100c600 PHP.End" ?>"@100c600 JSStringClose"'"@c600 JSSemicolon";"@c600 XML.TagBracket"</"@c600 XML.CloseName"script" XML.Close2">")~"},
        {L"<style>a { color: <?php echo $c; ?>; }</style>",
         R"~(XML.Tag1"<"@c600 XML.TagName"style"@c600 XML.Tag2">"@c600 XML.Style1">" ElementName1"a"@c600 B.OpenBracket" {"@c600 ParamName" color"@c600 C.Base4":"@c600 PHP.Begin" <?php"@9403 PHP.Keyword" echo"@9403 PHP.Dollar" $"@9403 PHP.VarName"c"@9403 PHP.Semicolon";"@9403 PHP.End" ?>"@9403 C.Base5";"@9403 B.CloseBracket" }"@9403 XML.TagBracket"</"@9400 XML.CloseName"style" XML.Close2">")~"},
        {L"<style>p { <?php echo 1 ?> }</style><p style=\"<?= $s ?>\">",
         R"~(XML.Tag1"<"@c600 XML.TagName"style"@c600 XML.Tag2">"@c600 XML.Style1">" ElementName1"p"@c600 B.OpenBracket" {"@c600 PHP.Begin" <?php"@9401 PHP.Keyword" echo"@9401 PHP.Number" 1"@9401 PHP.End" ?>"@9401 B.CloseBracket" }"@9401 XML.TagBracket"</"@9400 XML.CloseName"style" XML.Close2">" XML.Tag1"<"@c600 XML.TagName"p"@c600 XML.AttrName" style"@c600 XML.AttrEq"="@c600 B.Base2"""@c600 PHP.Begin"<?="@9404 PHP.Dollar" $"@9404 PHP.VarName"s"@9404 PHP.End" ?>"@9404 B.Base3""" XML.Tag2">"@c600)~"},
        {L"<?php // a ?> <b>",
         R"~(PHP.Begin"<?php"@c600 PHP.Comment1" /"@c600 PHP.Comment3"/ a"@c600 PHP.End" ?>"@c600 XML.Tag1" <"@c600 XML.TagName"b"@c600 XML.Tag2">"@c600)~"},
        {L"<?php /* ?> */ $x ?>",
         R"~(PHP.Begin"<?php"@c600 PHP.Comment1" /*"@c600 PHP.Comment3" ?>"@c600 PHP.Comment2" */"@c600 PHP.Dollar" $"@c600 PHP.VarName"x"@c600 PHP.End" ?>"@c600)~"},
        {L"<div class=\"<?php echo $c ?>\">", R"~(XML.Tag1"<"@c600 XML.TagName"div"@c600 XML.AttrName" class"@c600 XML.AttrEq"="@c600 XML.Val1"""@c600 PHP.Begin"<?php"@c603 PHP.Keyword" echo"@c603 PHP.Dollar" $"@c603 PHP.VarName"c"@c603 PHP.End" ?>"@c603 XML.Val2"""@c603 XML.Tag2">"@c603)~"},
        {L"<div <?php echo $a; ?>>",
         R"~(XML.Tag1"<"@c600 XML.TagName"div"@c601 PHP.Begin" <?php"@c601 PHP.Keyword" echo"@c601 PHP.Dollar" $"@c601 PHP.VarName"a"@c601 PHP.Semicolon";"@c601 PHP.End" ?>"@c601 XML.Tag2">"@c601)~"},
    });
}

// Operators, fixed words, declarations, variables and calls.
TEST(PhpLexTest, CodeStates)
{
    CheckGoldens({
        {L"<?php $a => 5;",
         R"~(PHP.Begin"<?php"@c600 PHP.Dollar" $"@c600 PHP.VarName"a"@c600 PHP.EqualMore" =>"@c600 PHP.Number" 5"@c600 PHP.Semicolon";"@c600)~"},
        {L"<?php $a = $b;",
         R"~(PHP.Begin"<?php"@c600 PHP.Dollar" $"@c600 PHP.VarName"a"@c600 PHP.Assign" ="@c600 PHP.Dollar" $"@c600 PHP.VarName"b"@c600 PHP.Semicolon";"@c600)~"},
        {L"<?php if ($a === $b)",
         R"~(PHP.Begin"<?php"@c600 PHP.Keyword" if"@c600 PHP.Open" ("@c600 PHP.Dollar"$"@c600 PHP.VarName"a"@c600 PHP.Base" ==="@c600 PHP.Dollar" $"@c600 PHP.VarName"b"@c600 PHP.Close")"@c600)~"},
        {L"<?php CLASS Foo {}",
         R"~(PHP.Begin"<?php"@c600 PHP.ClassKeyword" CLASS"@c600 PHP.ClassName" Foo"@c600 PHP.Open" {"@c600 PHP.Close"}"@c600)~"},
        {L"<?php Var $x; var $y;",
         R"~(PHP.Begin"<?php"@c600 PHP.Keyword" Var"@c600 PHP.Dollar" $"@c600 PHP.VarName"x"@c600 PHP.Semicolon";"@c600 PHP.VarKeyword" var"@c600 PHP.Dollar" $"@c600 PHP.VarName"y"@c600 PHP.Semicolon";"@c600)~"},
        {L"<?php foo ($x);",
         R"~(PHP.Begin"<?php"@c600 PHP.FuncCall" foo"@c600 PHP.Open" ("@c600 PHP.Dollar"$"@c600 PHP.VarName"x"@c600 PHP.Close")"@c600 PHP.Semicolon";"@c600)~"},
        {L"<?php class A extends B {",
         R"~(PHP.Begin"<?php"@c600 PHP.ClassKeyword" class"@c600 PHP.ClassName" A"@c600 PHP.Extends" extends"@c600 PHP.Word" B"@c600 PHP.Open" {"@c600)~"},
        {L"<?php $a--; $b - -$c; $c->d;",
         R"~(PHP.Begin"<?php"@c600 PHP.Dollar" $"@c600 PHP.VarName"a"@c600 PHP.Base"--"@c600 PHP.Semicolon";"@c600 PHP.Dollar" $"@c600 PHP.VarName"b"@c600 PHP.Base" -"@c600 PHP.Base" -"@c600 PHP.Dollar"$"@c600 PHP.VarName"c"@c600 PHP.Semicolon";"@c600 PHP.Dollar" $"@c600 PHP.VarName"c"@c600 PHP.Arrow"->"@c600 PHP.Word"d"@c600 PHP.Semicolon";"@c600)~"},
        {L"<?php $this->x; $$v; $ 1;",
         R"~(PHP.Begin"<?php"@c600 PHP.Dollar" $"@c600 PHP.VarName"this"@c600 PHP.Arrow"->"@c600 PHP.Word"x"@c600 PHP.Semicolon";"@c600 PHP.Dollar" $$"@c600 PHP.VarName"v"@c600 PHP.Semicolon";"@c600 PHP.Base" $"@c600 PHP.Number" 1"@c600 PHP.Semicolon";"@c600)~"},
        {L"<?php new Foo(); include 'a.php'; Require_Once \"b\";",
         R"~(PHP.Begin"<?php"@c600 PHP.New" new"@c600 PHP.FuncCall" Foo"@c600 PHP.Open"("@c600 PHP.Close")"@c600 PHP.Semicolon";"@c600 PHP.Include" include"@c600 PHP.StringBegin" '"@c600 PHP.String"a.php"@c600 PHP.StringEnd"'"@c600 PHP.Semicolon";"@c600 PHP.Include" Require_Once"@c600 PHP.StringBegin" ""@c600 PHP.String"b"@c600 PHP.StringEnd"""@c600 PHP.Semicolon";"@c600)~"},
        {L"<?php interface I {} static::x(); function &f() {} function () {}",
         R"~(PHP.Begin"<?php"@c600 PHP.InterfaceKeyword" interface"@c600 PHP.InterfaceName" I"@c600 PHP.Open" {"@c600 PHP.Close"}"@c600 PHP.Static" static"@c600 PHP.Base"::"@c600 PHP.FuncCall"x"@c600 PHP.Open"("@c600 PHP.Close")"@c600 PHP.Semicolon";"@c600 PHP.FuncKeyword" function"@c600 PHP.FuncBase2" &"@c600 PHP.FuncName"f"@c600 PHP.Open"("@c600 PHP.Close")"@c600 PHP.Open" {"@c600 PHP.Close"}"@c600 PHP.FuncKeyword" function"@c600 PHP.Open" ("@c600 PHP.Close")"@c600 PHP.Open" {"@c600 PHP.Close"}"@c600)~"},
        {L"<?php class function",
         R"~(PHP.Begin"<?php"@c600 PHP.ClassKeyword" class"@c600 PHP.FuncKeyword" function"@c600)~"},
        {L"<?php a::b; !$a; $a != $b; $a !== $b; $a <> $b; $a <= $b; $a >= $b; $a >> 1;",
         R"~(PHP.Begin"<?php"@c600 PHP.Word" a"@c600 PHP.Base"::"@c600 PHP.Word"b"@c600 PHP.Semicolon";"@c600 PHP.Base" !"@c600 PHP.Dollar"$"@c600 PHP.VarName"a"@c600 PHP.Semicolon";"@c600 PHP.Dollar" $"@c600 PHP.VarName"a"@c600 PHP.Base" !="@c600 PHP.Dollar" $"@c600 PHP.VarName"b"@c600 PHP.Semicolon";"@c600 PHP.Dollar" $"@c600 PHP.VarName"a"@c600 PHP.Base" !=="@c600 PHP.Dollar" $"@c600 PHP.VarName"b"@c600 PHP.Semicolon";"@c600 PHP.Dollar" $"@c600 PHP.VarName"a"@c600 PHP.Base" <>"@c600 PHP.Dollar" $"@c600 PHP.VarName"b"@c600 PHP.Semicolon";"@c600 PHP.Dollar" $"@c600 PHP.VarName"a"@c600 PHP.Base" <="@c600 PHP.Dollar" $"@c600 PHP.VarName"b"@c600 PHP.Semicolon";"@c600 PHP.Dollar" $"@c600 PHP.VarName"a"@c600 PHP.Base" >="@c600 PHP.Dollar" $"@c600 PHP.VarName"b"@c600 PHP.Semicolon";"@c600 PHP.Dollar" $"@c600 PHP.VarName"a"@c600 PHP.Base" >>"@c600 PHP.Number" 1"@c600 PHP.Semicolon";"@c600)~"},
    });
}

// PHP takes every letter above U+007F into a name; so does the lexer, whatever locale the
// process runs under (a tool or a test runs in "C"). The dump writes each such letter as "?".
TEST(PhpLexTest, NamesWithLettersAboveAscii)
{
    const std::string sBefore = std::setlocale(LC_CTYPE, nullptr);
    std::setlocale(LC_CTYPE, "C");
    CheckGoldens({
        {L"<?php function gr\u00f6\u00dfe($n) {} $stra\u00dfe = gr\u00f6\u00dfe(4); echo $\u043f\u0440\u0438;",
         R"~(PHP.Begin"<?php"@c600 PHP.FuncKeyword" function"@c600 PHP.FuncName" gr??e"@c600 PHP.Open"("@c600 PHP.Dollar"$"@c600 PHP.VarName"n"@c600 PHP.Close")"@c600 PHP.Open" {"@c600 PHP.Close"}"@c600 PHP.Dollar" $"@c600 PHP.VarName"stra?e"@c600 PHP.Assign" ="@c600 PHP.FuncCall" gr??e"@c600 PHP.Open"("@c600 PHP.Number"4"@c600 PHP.Close")"@c600 PHP.Semicolon";"@c600 PHP.Keyword" echo"@c600 PHP.Dollar" $"@c600 PHP.VarName"???"@c600 PHP.Semicolon";"@c600)~"},
    });
    std::setlocale(LC_CTYPE, sBefore.c_str());
}

// Double-quoted strings with escapes, simple variables and "{$" expressions;
// single-quoted strings with their two escapes.
TEST(PhpLexTest, Strings)
{
    CheckGoldens({
        {L"<?php \"\";",
         R"~(PHP.Begin"<?php"@c600 PHP.StringBegin" ""@c600 PHP.StringEnd"""@c600 PHP.Semicolon";"@c600)~"},
        {L"<?php \"a\\\"b\";",
         R"~(PHP.Begin"<?php"@c600 PHP.StringBegin" ""@c600 PHP.String"a\"b"@c600 PHP.StringEnd"""@c600 PHP.Semicolon";"@c600)~"},
        {L"<?php \"a\\ \" . 1;",
         R"~(PHP.Begin"<?php"@c600 PHP.StringBegin" ""@c600 PHP.String"a\"@c600 PHP.StringEnd" ""@c600 PHP.Dot" ."@c600 PHP.Number" 1"@c600 PHP.Semicolon";"@c600)~"},
        {L"<?php \"\\$x $1\";",
         R"~(PHP.Begin"<?php"@c600 PHP.StringBegin" ""@c600 PHP.String"\$x"@c600 PHP.String" $1"@c600 PHP.StringEnd"""@c600 PHP.Semicolon";"@c600)~"},
        {L"<?php \"{$a[{$b}]} x\";",
         R"~(PHP.Begin"<?php"@c600 PHP.StringBegin" ""@c600 PHP.String"{"@c600 PHP.Dollar"$"@c600 PHP.VarName"a"@c600 PHP.String"[{"@c600 PHP.Dollar"$"@c600 PHP.VarName"b"@c600 PHP.String"]} x"@c600 PHP.StringEnd"""@c600 PHP.Semicolon";"@c600)~"},
        {L"<?php \"{ $x}\";",
         R"~(PHP.Begin"<?php"@c600 PHP.StringBegin" ""@c600 PHP.String"{"@c600 PHP.Dollar" $"@c600 PHP.VarName"x"@c600 PHP.String"}"@c600 PHP.StringEnd"""@c600 PHP.Semicolon";"@c600)~"},
        {L"<?php \"a $b->c d\";",
         R"~(PHP.Begin"<?php"@c600 PHP.StringBegin" ""@c600 PHP.String"a"@c600 PHP.Dollar" $"@c600 PHP.VarName"b"@c600 PHP.String"->c d"@c600 PHP.StringEnd"""@c600 PHP.Semicolon";"@c600)~"},
        {L"<?php 'a\\'b\\\\' . '$x {$y} \"';",
         R"~(PHP.Begin"<?php"@c600 PHP.StringBegin" '"@c600 PHP.String"a\'b\\"@c600 PHP.StringEnd"'"@c600 PHP.Dot" ."@c600 PHP.StringBegin" '"@c600 PHP.String"$x {$y} ""@c600 PHP.StringEnd"'"@c600 PHP.Semicolon";"@c600)~"},
    });
}

// "<<<" and a label: one "PHP:Stream" region up to a line that starts with the bare
// label; "<<" before anything else is a shift.
TEST(PhpLexTest, HeredocAndNowdoc)
{
    CheckGoldens({
        {L"<?php $a <<= 2; $b << 1;",
         R"~(PHP.Begin"<?php"@c600 PHP.Dollar" $"@c600 PHP.VarName"a"@c600 PHP.Base" <<"@c600 PHP.Assign"="@c600 PHP.Number" 2"@c600 PHP.Semicolon";"@c600 PHP.Dollar" $"@c600 PHP.VarName"b"@c600 PHP.Base" <<"@c600 PHP.Number" 1"@c600 PHP.Semicolon";"@c600)~"},
        {L"<?php echo <<<'EOT'\nEOTX $a\n  EOT;\n$b;",
         R"~(PHP.Begin"<?php"@c600 PHP.Keyword" echo"@c600 PHP.Base" <<<"@c600 PHP.Stream"'EOT'\nEOTX $a\n  EOT"@c600 PHP.Semicolon";"@c600 PHP.Base"\n"@c600 PHP.Dollar"$"@c600 PHP.VarName"b"@c600 PHP.Semicolon";"@c600)~"},
        {L"<?php echo <<<\"EOT\"\nx\nEOT\n;",
         R"~(PHP.Begin"<?php"@c600 PHP.Keyword" echo"@c600 PHP.Base" <<<"@c600 PHP.Stream""EOT"\nx\nEOT"@c600 PHP.Base"\n"@c600 PHP.Semicolon";"@c600)~"},
        {L"<?php echo <<<EOT\nx",
         R"~(PHP.Begin"<?php"@c600 PHP.Keyword" echo"@c600 PHP.Base" <<<"@c600 PHP.Stream"EOT\nx"@c600)~"},
    });
}

// Line comments ("//", "#") and block comments; a "/" not followed by "/" or "*" is a
// division.
TEST(PhpLexTest, Comments)
{
    CheckGoldens({
        {L"<?php // a ?> b",
         R"~(PHP.Begin"<?php"@c600 PHP.Comment1" /"@c600 PHP.Comment3"/ a"@c600 PHP.End" ?>"@c600 XML.Text" b"@c600)~"},
        {L"<?php #\n$x;",
         R"~(PHP.Begin"<?php"@c600 PHP.Comment1" #"@c600 PHP.Base"\n"@c600 PHP.Dollar"$"@c600 PHP.VarName"x"@c600 PHP.Semicolon";"@c600)~"},
        {L"<?php /**/ $x;",
         R"~(PHP.Begin"<?php"@c600 PHP.Comment1" /*"@c600 PHP.Comment2"*/"@c600 PHP.Dollar" $"@c600 PHP.VarName"x"@c600 PHP.Semicolon";"@c600)~"},
        // "/**" glued to its text is a plain comment to PHP.
        {L"<?php /**text @var Foo */ $x;",
         R"~(PHP.Begin"<?php"@c600 PHP.Comment1" /*"@c600 PHP.Comment3"*text @var Foo"@c600 PHP.Comment2" */"@c600 PHP.Dollar" $"@c600 PHP.VarName"x"@c600 PHP.Semicolon";"@c600)~"},
        {L"<?php /* a ***/ $x;",
         R"~(PHP.Begin"<?php"@c600 PHP.Comment1" /*"@c600 PHP.Comment3" a **"@c600 PHP.Comment2"*/"@c600 PHP.Dollar" $"@c600 PHP.VarName"x"@c600 PHP.Semicolon";"@c600)~"},
        {L"<?php 1 / *2;",
         R"~(PHP.Begin"<?php"@c600 PHP.Number" 1"@c600 PHP.Base" /"@c600 PHP.Base" *"@c600 PHP.Number"2"@c600 PHP.Semicolon";"@c600)~"},
    });
}

// PHPDoc blocks ("/**" and a blank, a tab or a line break, as PHP's tokenizer reads them): commands
// with types and names, on the opener's line too.
TEST(PhpLexTest, PhpDoc)
{
    CheckGoldens({
        {L"<?php /** text */ $x;", R"~(PHP.Begin"<?php"@c600 PHP.Comment1" /*"@c600 PHP.Comment4"*"@c600 PHP.DocContent" text"@c600 PHP.Comment2" */"@c600 PHP.Dollar" $"@c600 PHP.VarName"x"@c600 PHP.Semicolon";"@c600)~"},
        {L"<?php /** @var WP_Post $post */\n$post->ID;", R"~(PHP.Begin"<?php"@c600 PHP.Comment1" /*"@c600 PHP.Comment4"*"@c600 PHP.DocCommand" @var"@c600 PHP.DocVarType" WP_Post"@c600 PHP.DocContent" $post"@c600 PHP.Comment2" */"@c600 PHP.Base"\n"@c600 PHP.Dollar"$"@c600 PHP.VarName"post"@c600 PHP.Arrow"->"@c600 PHP.Word"ID"@c600 PHP.Semicolon";"@c600)~"},
        {L"<?php /**\t@return Foo */ function f() {}", R"~(PHP.Begin"<?php"@c600 PHP.Comment1" /*"@c600 PHP.Comment4"*"@c600 PHP.DocCommand"	@return"@c600 PHP.DocReturnType" Foo"@c600 PHP.Comment2" */"@c600 PHP.FuncKeyword" function"@c600 PHP.FuncName" f"@c600 PHP.Open"("@c600 PHP.Close")"@c600 PHP.Open" {"@c600 PHP.Close"}"@c600)~"},
        {L"<?php /** a\n * @param \\A\\B $x The x.\n */", R"~(PHP.Begin"<?php"@c600 PHP.Comment1" /*"@c600 PHP.Comment4"*"@c600 PHP.DocContent" a\n"@c600 PHP.DocContent" *"@c600 PHP.DocCommand" @param"@c600 PHP.DocParamType1" \A\B"@c600 PHP.DocParamName1" $x"@c600 PHP.DocContent" The x.\n"@c600 PHP.Comment2" */"@c600)~"},
        {L"<?php /**\n * @return int|null desc\n * @var Foo\n */",
         R"~(PHP.Begin"<?php"@c600 PHP.Comment1" /*"@c600 PHP.Comment4"*"@c600 PHP.DocContent"\n *"@c600 PHP.DocCommand" @return"@c600 PHP.DocReturnType" int"@c600 PHP.DocContent"|null desc\n"@c600 PHP.DocContent" *"@c600 PHP.DocCommand" @var"@c600 PHP.DocVarType" Foo"@c600 PHP.DocContent"\n"@c600 PHP.Comment2" */"@c600)~"},
        {L"<?php /**\n * @param \\A\\B $x The x.\n * @param int\n * @param $y\n */",
         R"~(PHP.Begin"<?php"@c600 PHP.Comment1" /*"@c600 PHP.Comment4"*"@c600 PHP.DocContent"\n *"@c600 PHP.DocCommand" @param"@c600 PHP.DocParamType1" \A\B"@c600 PHP.DocParamName1" $x"@c600 PHP.DocContent" The x.\n"@c600 PHP.DocContent" *"@c600 PHP.DocCommand" @param"@c600 PHP.DocParamType1" int"@c600 PHP.DocContent"\n"@c600 PHP.DocContent" *"@c600 PHP.DocCommand" @param"@c600 PHP.DocParamName1" $y"@c600 PHP.DocContent"\n"@c600 PHP.Comment2" */"@c600)~"},
        {L"<?php /**\n * @property Foo $bar baz\n * @foo x @ */",
         R"~(PHP.Begin"<?php"@c600 PHP.Comment1" /*"@c600 PHP.Comment4"*"@c600 PHP.DocContent"\n *"@c600 PHP.DocCommand" @property"@c600 PHP.DocParamType2" Foo"@c600 PHP.DocParamName2" $bar"@c600 PHP.DocContent" baz\n"@c600 PHP.DocContent" *"@c600 PHP.DocCommand" @"@c600 PHP.DocContent"foo x"@c600 PHP.DocContent" @"@c600 PHP.Comment2" */"@c600)~"},
    });
}

// "@property Type */" ends the comment at its "*/", and "/***/" and "/** */" are
// closed by their own "*/": none of them takes the code after it into the comment.
TEST(PhpLexTest, MendedCommentEnds)
{
    CheckGoldens({
        {L"<?php /**\n * @property Type */ $x;",
         R"~(PHP.Begin"<?php"@c600 PHP.Comment1" /*"@c600 PHP.Comment4"*"@c600 PHP.DocContent"\n *"@c600 PHP.DocCommand" @property"@c600 PHP.DocParamType2" Type"@c600 PHP.Comment2" */"@c600 PHP.Dollar" $"@c600 PHP.VarName"x"@c600 PHP.Semicolon";"@c600)~"},
        {L"<?php /***/ $x; /** */ $y;",
         R"~(PHP.Begin"<?php"@c600 PHP.Comment1" /*"@c600 PHP.Comment3"*"@c600 PHP.Comment2"*/"@c600 PHP.Dollar" $"@c600 PHP.VarName"x"@c600 PHP.Semicolon";"@c600 PHP.Comment1" /*"@c600 PHP.Comment4"*"@c600 PHP.Comment2" */"@c600 PHP.Dollar" $"@c600 PHP.VarName"y"@c600 PHP.Semicolon";"@c600)~"},
    });
}

namespace
{

// The lexer of PHP documents without the PHP keyword file.
class CXmlPhpWithoutKeywords : public CXmlPhpStatesSystem
{
public:
    CXmlPhpWithoutKeywords(CDefRegions* pRegions, CRegionMaker* pMaker)
        : CXmlPhpStatesSystem(pRegions, pMaker, CJSStatesSystem::DefaultKeywordFile(), L"/nonexistent/kw.xml")
    {
    }
};

std::vector<std::wstring> PhpPieces()
{
    return {L"<?php ",   L"<?=",     L"<?",        L"?>",        L"?",        L">",         L"<",
            L"<<<",      L"EOT",     L"'EOT'",     L"\n",        L" ",        L"\t",        L"$",
            L"$x",       L"{$",      L"{",         L"}",         L"\"",       L"'",         L"\\",
            L"//",       L"#",       L"/*",        L"*/",        L"/**\n",    L"*",         L"/",
            L"@",        L"@param",  L"@var",      L"@property", L"int",      L"=",         L"=>",
            L"->",       L"-",       L"!",         L":",         L"::",       L"(",         L")",
            L"[",        L"]",       L";",         L",",         L".",        L"12",        L"function",
            L"class",    L"extends", L"new",       L"static",    L"var",      L"echo",      L"if",
            L"<p>",      L"</p>",    L"<a href='", L"style=\"",  L"<script>", L"</script>", L"<style>",
            L"</style>", L"color:",  L"\u00e9"};
}

} // namespace

// Without the keyword file the built-in words and rules still colour a
// declaration; no other word is a keyword.
TEST(PhpLexTest, KeywordFileAbsent)
{
    const std::wstring sText = L"<?php function f() { echo $x; }";
    EXPECT_EQ(
        Dump<CXmlPhpWithoutKeywords>(Regions(), sText),
        R"~(PHP.Begin"<?php"@c600 PHP.FuncKeyword" function"@c600 PHP.FuncName" f"@c600 PHP.Open"("@c600 PHP.Close")"@c600 PHP.Open" {"@c600 PHP.Word" echo"@c600 PHP.Dollar" $"@c600 PHP.VarName"x"@c600 PHP.Semicolon";"@c600 PHP.Close" }"@c600)~");
    EXPECT_NE(Dump<CXmlPhpStatesSystem>(Regions(), sText).find(R"~(PHP.Keyword" echo")~"), std::string::npos);
}

// A parse resuming inside a PHP block finds the state the block returns to by
// the record's context: a markup or CSS state, else markup text.
TEST(PhpLexTest, RestartInsideABlock)
{
    TStyleDocument<CXmlPhpStatesSystem> doc(Regions(), L"");
    CXmlPhpStatesSystem& sys = *doc.pImpl->m_pSystem;
    CArmLogTokenizer tokenizer;
    sys.SetActiveObject(&tokenizer);
    SStateRegion record;
    record.m_pRegion = SPhpLabels(Regions()).m_pBase;
    const struct
    {
        std::uint32_t nContext;
        CState* pReturn;
    } aCases[] = {
        {sys.m_xml.Context(13), reinterpret_cast<CState*>(sys.m_xml.m_pScriptComAttrSrcValue)},
        {sys.m_css.m_nBodyParamValueId, sys.m_css.GetStateForRegion(sys.m_css.m_nBodyParamValueId)},
        {0x1234, sys.m_xml.m_pBase},
    };
    for (const auto& c : aCases)
    {
        record.m_nContext = c.nContext;
        sys.OnRegionChange(sys.m_php.m_pBase, &record);
        EXPECT_EQ(sys.m_php.m_pBase->GetParentState(), c.pReturn) << std::hex << c.nContext;
        EXPECT_EQ(sys.m_php.m_pBase->GetContext(), c.nContext);
        EXPECT_EQ(tokenizer.m_classes.m_nKind, TokenIdent);
    }

    // Through a re-parse: an edit inside a block in markup text resumes inside the
    // block; inside a block in a quoted value it resumes before the value, whose
    // closing quote no record shows.
    for (const auto& [szText, bInside] :
         {std::pair{L"<p>a</p>\n<?php echo $base . '/a.js'; ?>\n<p>b</p>", true},
          std::pair{L"<p>a</p>\n<script src=\"<?php echo $base . '/a.js'; ?>\"></script>\n<p>b</p>", false}})
    {
        TStyleDocument<CXmlPhpStatesSystem> page(Regions(), szText);
        page.parser.Parse(true);
        CRegionLog live;
        page.pImpl->AddLiveConsumer(&live);
        page.Insert(page.Text().find(L"base") + 2, L"x");
        ASSERT_FALSE(live.m_aSeen.empty());
        EXPECT_EQ(live.m_aSeen.front().ptStart > page.PointOf(page.Text().find(L"<?php")), bInside)
            << Narrow(szText);
        page.pImpl->RemoveLiveConsumer(&live);
        TStyleDocument<CXmlPhpStatesSystem> fresh(Regions(), page.Text());
        fresh.parser.Parse(true);
        EXPECT_EQ(Format(Regions(), page.Text(), page.Stored()),
                  Format(Regions(), page.Text(), fresh.Stored()));
    }
}

// The PHP states that arm the identifier class for the next token read the
// current token first: after a restart at a markup record the current token may
// be the XML-name class object itself, which arming another class destroys.
TEST(PhpLexTest, TokenIsReadBeforeTheNextClassIsArmed)
{
    TStyleDocument<CXmlPhpStatesSystem> doc(Regions(), L"");
    CXmlPhpStatesSystem& sys = *doc.pImpl->m_pSystem;
    CArmLogTokenizer tokenizer;
    sys.SetActiveObject(&tokenizer);
    for (CState* pState :
         {static_cast<CState*>(sys.m_php.m_pBase), static_cast<CState*>(sys.m_php.m_pVarDollar),
          static_cast<CState*>(sys.m_php.m_pDocCommand),
          static_cast<CState*>(sys.m_xml.m_pPhpBeginQuestMark)})
    {
        tokenizer.m_classes.m_nKind = TokenXmlName;
        CWatchedName name(tokenizer.m_classes);
        name.Set(L"php", {0, 0}, {0, 0});
        sys.OnRegionChange(pState, nullptr);
        pState->FindNextState(name);
        EXPECT_EQ(name.m_nReadAfterReplaced, 0) << typeid(*pState).name();
        EXPECT_EQ(tokenizer.m_classes.m_nKind, TokenIdent) << typeid(*pState).name();
    }
}

TEST(PhpLexTest, RangeReparseEqualsFullParse)
{
    // After inline JavaScript the tag goes on with the context of a tag in text,
    // which is also what a re-parse resuming inside the code gives it: the page
    // with its "javascript:" value is compared with contexts. Blocks in such
    // places do not resume a re-parse (only blocks in markup text do).
    const std::wstring sPage = ReadFixture("mixed-page.php");
    int nRestarts = CheckRangeReparse<CXmlPhpStatesSystem>(Regions(), sPage, PhpPieces(), 134, 30, 25);
    EXPECT_GT(nRestarts, 200) << "re-parses should mostly restart inside the text";
    // Without it.
    std::wstring sPlain = sPage;
    const std::size_t nInline = sPlain.find(L" onclick=");
    sPlain.erase(nInline, sPlain.find(L'>', nInline) - nInline);
    nRestarts = CheckRangeReparse<CXmlPhpStatesSystem>(Regions(), sPlain, PhpPieces(), 135, 30, 25);
    EXPECT_GT(nRestarts, 200);
}

TEST(PhpLexTest, RandomInputNeverRaises)
{
    CheckRandomInput<CXmlPhpStatesSystem>(Regions(), PhpPieces(), 34, 400);
}

namespace
{

// A rule that never answers.
class CSilentRule : public CStateRuleBase
{
public:
    using CStateRuleBase::CStateRuleBase;
    CState* Apply(const CToken&) override { return nullptr; }
};

// The lexer of PHP documents whose PHP states ask every rule for every token: one
// more rule, last and never answering, turns their shortcuts off (the base state's
// dispatch by token, the text of strings and comments going straight to the
// catch-all rule) and changes nothing else.
class CXmlPhpAskingEveryRule : public CXmlPhpStatesSystem
{
public:
    CXmlPhpAskingEveryRule(CDefRegions* pRegions, CRegionMaker* pMaker)
        : CXmlPhpStatesSystem(pRegions, pMaker)
    {
        for (CState* pState : m_php.GetStates())
            pState->AddRule(new CSilentRule(pState, pMaker));
    }
};

} // namespace

// The shortcuts answer every token as asking the rules in order would: random PHP
// with many strings and comments lexes to the same regions either way.
TEST(PhpLexTest, ShortcutsAnswerAsEveryRuleWould)
{
    std::vector<std::wstring> aPieces = PhpPieces();
    for (const wchar_t* sz : {L"/**\n * ", L" * @param int $x ", L"/* ", L" */", L"// ", L"# ", L"'", L"\"",
                              L" word", L"Word2", L"_x", L"9", L"*/ ", L" ? ", L"\n"})
        aPieces.emplace_back(sz);
    // Every punctuation character alone, as the text of comments and strings has them: most are
    // text there, and the few that end or split the text are not.
    for (wchar_t ch = 0x21; ch < 0x7F; ++ch)
        if (!std::iswalnum(ch))
            aPieces.emplace_back(1, ch);
    std::mt19937 random(3434);
    for (int n = 0; n < 300; ++n)
    {
        std::wstring s = L"<?php ";
        const int nPieces = int(random() % 60);
        for (int i = 0; i < nPieces; ++i)
            s += aPieces[random() % aPieces.size()];
        EXPECT_EQ(Dump<CXmlPhpStatesSystem>(Regions(), s), Dump<CXmlPhpAskingEveryRule>(Regions(), s))
            << Narrow(s);
    }
}

// Each language parser builds its own machine over its region maker, and takes
// the worker-thread cache only for background delivery.
TEST(PhpLexTest, LanguageParsers)
{
    const auto firstLanguage = [](auto& doc)
    {
        doc.parser.Parse(true);
        CRegionLog log;
        doc.parser.ReplayCache(&log);
        return log.m_aSeen.empty() || !log.m_aSeen.front().pRegion
                   ? std::wstring()
                   : log.m_aSeen.front().pRegion->GetLanguage();
    };
    TParsedText<CCSSParser> css(L"a { b: c }", &Regions(), false);
    TParsedText<CLESSParser> less(L"@a: 1;", &Regions(), false);
    TParsedText<CSCSSParser> scss(L"$a: 1;", &Regions(), false);
    TParsedText<CJSParser> js(L"var a = 1;", &Regions(), false);
    TParsedText<CHtmlParser> html(L"<p>a</p>", &Regions(), false);
    TParsedText<CXmlPhpParser> php(L"<?php $a;", &Regions(), false);
    EXPECT_EQ(firstLanguage(css), L"CSS");
    EXPECT_EQ(firstLanguage(less), L"CSS");
    EXPECT_EQ(firstLanguage(scss), L"CSS");
    EXPECT_EQ(firstLanguage(js), L"JS");
    EXPECT_EQ(firstLanguage(html), L"XML");
    EXPECT_EQ(firstLanguage(php), L"PHP");
    EXPECT_NE(dynamic_cast<CNonThreadCacher*>(&css.pImpl->GetCache()), nullptr);
    CCSSParser background(&Regions(), true);
    EXPECT_EQ(dynamic_cast<CNonThreadCacher*>(&background.GetCache()), nullptr);

    // XML mode: the XML declaration is one, where HTML mode reads "<" and text.
    TParsedText<CXmlParser> xml(L"<?xml version=\"1.0\"?><a/>", &Regions(), false);
    TParsedText<CHtmlParser> xmlAsHtml(L"<?xml version=\"1.0\"?><a/>", &Regions(), false);
    xml.parser.Parse(true);
    xmlAsHtml.parser.Parse(true);
    CRegionLog xmlLog, htmlLog;
    xml.parser.ReplayCache(&xmlLog);
    xmlAsHtml.parser.ReplayCache(&htmlLog);
    EXPECT_NE(Format(Regions(), xml.Text(), xmlLog.m_aSeen), Format(Regions(), xml.Text(), htmlLog.m_aSeen));
    EXPECT_EQ(Format(Regions(), xml.Text(), htmlLog.m_aSeen).rfind("XML.Tag1\"<\"", 0), 0u);
}

// The parsers of a project's documents share their keyword tables (PHP, JavaScript, markup and
// media-query words): documents lexed on several threads at once, each with a parser of its own,
// colour their keywords as one lexed alone does.
TEST(PhpLexTest, ParsersShareTheirKeywordTablesAndLexAsOneAloneOnThreads)
{
    const std::wstring sText = L"<p>a</p><?php function f() { foreach ($a as $b) echo FALSE; } ?>"
                               L"<script>function g() { if (x) return typeof y; }</script>"
                               L"<style>@media screen and (max-width: 10px) { a { b: c } }</style><?php Class K {}";
    const std::string sAlone = Dump<CXmlPhpStatesSystem>(Regions(), sText);
    for (const char* szWord : {"PHP.Keyword\" echo\"", "PHP.ClassKeyword\" Class\"", "JSKeyword\" return\""})
        EXPECT_NE(sAlone.find(szWord), std::string::npos) << szWord << " in " << sAlone;

    TStyleDocument<CXmlPhpStatesSystem> first(Regions(), sText), second(Regions(), sText);
    const CXmlPhpStatesSystem& a = *first.pImpl->m_pSystem;
    const CXmlPhpStatesSystem& b = *second.pImpl->m_pSystem;
    EXPECT_EQ(a.m_php.m_pKeywords, b.m_php.m_pKeywords);
    EXPECT_EQ(a.m_js.m_pKeywords, b.m_js.m_pKeywords);
    EXPECT_EQ(a.m_xml.m_pKeywords, b.m_xml.m_pKeywords);
    EXPECT_EQ(a.m_css.m_pMediaTypes, b.m_css.m_pMediaTypes);
    EXPECT_NE(a.m_php.m_pKeywords, a.m_js.m_pKeywords);

    std::vector<std::string> aSeen(4 * 6);
    std::vector<std::thread> aThreads;
    for (int nThread = 0; nThread < 4; ++nThread)
        aThreads.emplace_back(
            [&, nThread]
            {
                for (int n = 0; n < 6; ++n)
                    aSeen[nThread * 6 + n] = Dump<CXmlPhpStatesSystem>(Regions(), sText);
            });
    for (std::thread& thread : aThreads)
        thread.join();
    for (const std::string& sSeen : aSeen)
        EXPECT_EQ(sSeen, sAlone);
}
