// Modern JavaScript and nested style sheets as the lexers read them, in tables of
// small sources with the regions a full parse makes: a "/" decided as a regular
// expression or a division by the token before it, "[...]" classes inside a
// regular expression, template literals with "${...}" code; SCSS and LESS names
// with a glued ":" read as selectors or properties, "url(...)" values holding
// "//"; and random edits of sources full of these, re-parsed by range, against
// fresh full parses.

#include "Synx/Components/State/JSStatesSystem.h"
#include "Synx/Components/State/LESSStatesSystem.h"
#include "Synx/Components/State/SCSSStatesSystem.h"
#include "Synx/Components/State/tests/StyleLexKit.h"

#include <gtest/gtest.h>

using namespace QM::SyntaxParser;
using namespace QM::SyntaxParser::Testing;

// A regular expression follows anything but a name, a number, ")" or "]", a
// string, a regular expression or "++"/"--"; keywords such as "return" and
// "typeof" let one follow. Comments are passed over.
TEST(ScriptFixesTest, RegularExpressionOrDivisionByTheTokenBefore)
{
    CheckDumps<CJSStatesSystem>({
        {L"return /x/", R"~(JSKeyword"return" JSRegexp" /x/")~"},
        {L"x = typeof /x/", R"~(JSVarName"x" JSAssign" =" JSKeyword" typeof" JSRegexp" /x/")~"},
        {L"if (a) {} /re/.test(s)",
         R"~(JSKeyword"if" JSOpenBracket" (" JSVarName"a" JSCloseBracket")" JSOpenBracket" {" JSCloseBracket"}" JSRegexp" /re/" JSDot"." JSFuncCall"test" JSOpenBracket"(" JSVarName"s" JSCloseBracket")")~"},
        {L"x = !/re/.test(s)",
         R"~(JSVarName"x" JSAssign" =" JSBase" !" JSRegexp"/re/" JSDot"." JSFuncCall"test" JSOpenBracket"(" JSVarName"s" JSCloseBracket")")~"},
        {L"a && /b/", R"~(JSVarName"a" JSBase" &&" JSRegexp" /b/")~"},
        {L"c ? /a/ : /b/", R"~(JSVarName"c" JSBase" ?" JSRegexp" /a/" JSColon" :" JSRegexp" /b/")~"},
        {L"/\\//.test(a)",
         R"~(JSRegexp"/\//" JSDot"." JSFuncCall"test" JSOpenBracket"(" JSVarName"a" JSCloseBracket")")~"},
        // Divisions.
        {L"x = a / b / c",
         R"~(JSVarName"x" JSAssign" =" JSVarName" a" JSBase" /" JSVarName" b" JSBase" /" JSVarName" c")~"},
        {L"x = f(a) / 2",
         R"~(JSVarName"x" JSAssign" =" JSFuncCall" f" JSOpenBracket"(" JSVarName"a" JSCloseBracket")" JSBase" /" JSNumber" 2")~"},
        {L"x = a[0] / 2",
         R"~(JSVarName"x" JSAssign" =" JSVarName" a" JSOpenBracket"[" JSNumber"0" JSCloseBracket"]" JSBase" /" JSNumber" 2")~"},
        {L"x = i++ / 2", R"~(JSVarName"x" JSAssign" =" JSVarName" i" JSBase"++" JSBase" /" JSNumber" 2")~"},
        {L"x = 'a' / 2",
         R"~(JSVarName"x" JSAssign" =" JSStringOpen" '" JSString"a" JSStringClose"'" JSBase" /" JSNumber" 2")~"},
        {L"x = /re/g / 2", R"~(JSVarName"x" JSAssign" =" JSRegexp" /re/g" JSBase" /" JSNumber" 2")~"},
        {L"x = `a` / 2",
         R"~(JSVarName"x" JSAssign" =" JSStringOpen" `" JSString"a" JSStringClose"`" JSBase" /" JSNumber" 2")~"},
        // Comments, after an operand and after an operator; a comment between keeps what came before.
        {L"a = b // c", R"~(JSVarName"a" JSAssign" =" JSVarName" b" JSCommentOpen" /" JSComment"/ c")~"},
        {L"x = 1; // c",
         R"~(JSVarName"x" JSAssign" =" JSNumber" 1" JSSemicolon";" JSCommentOpen" /" JSComment"/ c")~"},
        {L"x = 4 /* c */ / 2",
         R"~(JSVarName"x" JSAssign" =" JSNumber" 4" JSCommentOpen" /" JSComment"* c" JSCommentClose" */" JSBase" /" JSNumber" 2")~"},
        // Minified: a regular expression holding "//" is no comment.
        {L"a=b/c,d=/x\\/\\//g;e=f",
         R"~(JSVarName"a" JSAssign"=" JSVarName"b" JSBase"/" JSVarName"c" JSComma"," JSVarName"d" JSAssign"=" JSRegexp"/x\/\//g" JSSemicolon";" JSVarName"e" JSAssign"=" JSVarName"f")~"},
    });
}

// Inside "[...]" a "/" ends nothing; an escaped "]" does not close the class.
TEST(ScriptFixesTest, ClassesInsideRegularExpressions)
{
    CheckDumps<CJSStatesSystem>({
        {L"a = /[/]/", R"~(JSVarName"a" JSAssign" =" JSRegexp" /[/]/")~"},
        {L"x = /[\\]/]+/", R"~(JSVarName"x" JSAssign" =" JSRegexp" /[\]/]+/")~"},
        {L"x = /\\[/ / 2", R"~(JSVarName"x" JSAssign" =" JSRegexp" /\[/" JSBase" /" JSNumber" 2")~"},
        {L"x = /[/\ny", R"~(JSVarName"x" JSAssign" =" JSRegexp" /[/" JSBase"\n" JSVarName"y")~"},
    });
}

// A template literal is a string; "${" opens code up to its matching "}",
// with braces, strings and templates of its own inside.
TEST(ScriptFixesTest, TemplateLiteralsWithCode)
{
    CheckDumps<CJSStatesSystem>({
        {L"x = `a${b}c`",
         R"~(JSVarName"x" JSAssign" =" JSStringOpen" `" JSString"a" JSOpenBracket"${" JSBase"b" JSCloseBracket"}" JSString"c" JSStringClose"`")~"},
        {L"x = `x${ {a: 1}.a }y`",
         R"~(JSVarName"x" JSAssign" =" JSStringOpen" `" JSString"x" JSOpenBracket"${" JSBase" {a: 1}.a" JSCloseBracket" }" JSString"y" JSStringClose"`")~"},
        {L"x = `${ \"}\" }`",
         R"~(JSVarName"x" JSAssign" =" JSStringOpen" `" JSOpenBracket"${" JSString" "}"" JSCloseBracket" }" JSStringClose"`")~"},
        {L"x = `a${`b${c}`}d`",
         R"~(JSVarName"x" JSAssign" =" JSStringOpen" `" JSString"a" JSOpenBracket"${" JSStringOpen"`" JSString"b" JSOpenBracket"${" JSBase"c" JSCloseBracket"}" JSStringClose"`" JSCloseBracket"}" JSString"d" JSStringClose"`")~"},
        {L"x = `\\`` + 1",
         R"~(JSVarName"x" JSAssign" =" JSStringOpen" `" JSString"\`" JSStringClose"`" JSBase" +" JSNumber" 1")~"},
        {L"x = `$ {x} $x`", R"~(JSVarName"x" JSAssign" =" JSStringOpen" `" JSString"$ {x} $x" JSStringClose"`")~"},
        {L"x = `a\n// b\n`", R"~(JSVarName"x" JSAssign" =" JSStringOpen" `" JSString"a\n// b\n" JSStringClose"`")~"},
        {L"x = `a", R"~(JSVarName"x" JSAssign" =" JSStringOpen" `" JSString"a")~"},
        {L"x = `a${b", R"~(JSVarName"x" JSAssign" =" JSStringOpen" `" JSString"a" JSOpenBracket"${" JSBase"b")~"},
    });
}

namespace
{

// SCSS and LESS read these alike.
const std::vector<STextDump>& NestedStyleCases()
{
    static const std::vector<STextDump> cases{
        // A glued ":" after a name in a body: a selector when "{" comes before ";" or "}".
        {L"a { b:hover { c: d; } }",
         R"~(ElementName1"a" B.OpenBracket" {" ElementName1" b" PseudoClassName1":hover" B.OpenBracket" {" ParamName" c" C.Base4":" ParamValue" d" C.Base5";" B.CloseBracket" }" B.CloseBracket" }")~"},
        {L"a { b::before { } }",
         R"~(ElementName1"a" B.OpenBracket" {" ElementName1" b" PseudoClassName1"::before" B.OpenBracket" {" B.CloseBracket" }" B.CloseBracket" }")~"},
        {L"a { b:not(.c) { } }",
         R"~(ElementName1"a" B.OpenBracket" {" ElementName1" b" PseudoClassName1":not(.c)" B.OpenBracket" {" B.CloseBracket" }" B.CloseBracket" }")~"},
        // A class or "&" with a pseudo-class goes on as a selector: a second pseudo-class
        // or a list after it starts no property.
        {L"a { .b:focus:before, .c { d: e; } }",
         R"~(ElementName1"a" B.OpenBracket" {" ClassName" .b" PseudoClassName1":focus" PseudoClassName1":before" ElementName1"," ClassName" .c" B.OpenBracket" {" ParamName" d" C.Base4":" ParamValue" e" C.Base5";" B.CloseBracket" }" B.CloseBracket" }")~"},
        {L"a { &:hover::after { } }",
         R"~(ElementName1"a" B.OpenBracket" {" C.Base1" &" PseudoClassName1":hover" PseudoClassName2"::after" B.OpenBracket" {" B.CloseBracket" }" B.CloseBracket" }")~"},
        {L"a { .b:hover span { } }",
         R"~(ElementName1"a" B.OpenBracket" {" ClassName" .b" PseudoClassName1":hover" ElementName1" span" B.OpenBracket" {" B.CloseBracket" }" B.CloseBracket" }")~"},
        // A pseudo-class's arguments are its own, whatever they hold.
        {L"a { &:not(:disabled):not(.d) { b: c; } }",
         R"~(ElementName1"a" B.OpenBracket" {" C.Base1" &" PseudoClassName1":not" PseudoClassName1"(:disabled)" PseudoClassName1":not" PseudoClassName1"(.d)" B.OpenBracket" {" ParamName" b" C.Base4":" ParamValue" c" C.Base5";" B.CloseBracket" }" B.CloseBracket" }")~"},
        {L"a { .b:nth-child(2n + 1) { } }",
         R"~(ElementName1"a" B.OpenBracket" {" ClassName" .b" PseudoClassName1":nth-child" PseudoClassName1"(2n + 1)" B.OpenBracket" {" B.CloseBracket" }" B.CloseBracket" }")~"},
        // Otherwise a property, also written without spaces.
        {L"a { color:red; }",
         R"~(ElementName1"a" B.OpenBracket" {" ParamName" color" C.Base4":" ParamValue"red" C.Base5";" B.CloseBracket" }")~"},
        {L"a { color:red }",
         R"~(ElementName1"a" B.OpenBracket" {" ParamName" color" C.Base4":" ParamValue"red" B.CloseBracket" }")~"},
        {L"a { content:\"{\"; }",
         R"~(ElementName1"a" B.OpenBracket" {" ParamName" content" C.Base4":" ParamValue""{"" C.Base5";" B.CloseBracket" }")~"},
        {L"a { b:", R"~(ElementName1"a" B.OpenBracket" {" ParamName" b" C.Base4":")~"},
        {L"a { b:c", R"~(ElementName1"a" B.OpenBracket" {" ParamName" b" C.Base4":" ParamValue"c")~"},
        // "url(...)" holds "//" and ";" (a data URL); "url" without a glued "(" is a word.
        {L"a { background: url(data:image/svg+xml;utf8,<svg>//x</svg>); color: red; }",
         R"~(ElementName1"a" B.OpenBracket" {" ParamName" background" C.Base4":" ParamValue" url(data:image/svg+xml;utf8,<svg>//x</svg>)" C.Base5";" ParamName" color" C.Base4":" ParamValue" red" C.Base5";" B.CloseBracket" }")~"},
        {L"a { b: url(\"//x\") c; }",
         R"~(ElementName1"a" B.OpenBracket" {" ParamName" b" C.Base4":" ParamValue" url("//x") c" C.Base5";" B.CloseBracket" }")~"},
        {L"a { b: url (x) // c\n}",
         R"~(ElementName1"a" B.OpenBracket" {" ParamName" b" C.Base4":" ParamValue" url (x)" Comment1" /" Comment2"/ c" C.Base1"\n" B.CloseBracket"}")~"},
    };
    return cases;
}

// A string in a body outside a value is one string, whatever it holds; unclosed, it ends with
// its line. SCSS names its at-rules; LESS reads "@name" as a variable.
std::vector<STextDump> StringInBodyCases(bool bLess)
{
    const wchar_t* const szWarn = L"a { @warn \"x: #{$y} }\"; b: c; }";
    const wchar_t* const szInclude = L"a { @include m('a\\'b:{'); }";
    const wchar_t* const szOpen = L"a { @warn \"x: y\nb: c; }";
    if (bLess)
        return {
            {szWarn, R"~(ElementName1"a" B.OpenBracket" {" LESS.VarAmp" @" LESS.Variable"warn" String1" "" String2"x: #{$y} }" String3""" C.Base1";" ParamName" b" C.Base4":" ParamValue" c" C.Base5";" B.CloseBracket" }")~"},
            {szInclude, R"~(ElementName1"a" B.OpenBracket" {" LESS.VarAmp" @" LESS.Variable"include" ElementName1" m" C.OpenBracket"(" String1"'" String2"a\'b:{" String3"'" C.CloseBracket")" C.Base1";" B.CloseBracket" }")~"},
            {szOpen, R"~(ElementName1"a" B.OpenBracket" {" LESS.VarAmp" @" LESS.Variable"warn" String1" "" String2"x: y" C.Base1"\n" ParamName"b" C.Base4":" ParamValue" c" C.Base5";" B.CloseBracket" }")~"},
        };
    return {
        {szWarn, R"~(ElementName1"a" B.OpenBracket" {" AtRuleName" @warn" String1" "" String2"x: #{$y} }" String3""" C.Base1";" ParamName" b" C.Base4":" ParamValue" c" C.Base5";" B.CloseBracket" }")~"},
        {szInclude, R"~(ElementName1"a" B.OpenBracket" {" AtRuleName" @include" ElementName1" m" C.OpenBracket"(" String1"'" String2"a\'b:{" String3"'" C.CloseBracket")" C.Base1";" B.CloseBracket" }")~"},
        {szOpen, R"~(ElementName1"a" B.OpenBracket" {" AtRuleName" @warn" String1" "" String2"x: y" C.Base1"\n" ParamName"b" C.Base4":" ParamValue" c" C.Base5";" B.CloseBracket" }")~"},
    };
}

std::vector<std::wstring> ModernJsPieces()
{
    return {L"`",  L"${", L"}",  L"{",      L"$",    L"/",  L"//", L"/*", L"*/", L"[",  L"]",
            L"\\", L"'",  L"\"", L"return", L"typeof", L"++", L")",  L"(",  L"=",  L";",  L"\n",
            L" ",  L"a",  L"1",  L"/x/g",   L"/[/]/", L"</script>"};
}

std::vector<std::wstring> NestedStylePieces()
{
    return {L":",     L"::",    L":hover", L"a",  L"{",    L"}",   L";",  L"url(", L"url", L"(",  L")",
            L"data:", L"//",    L"/*",     L"*/", L"\"",   L"'",   L" ",  L"\n",   L"#{",  L"$v", L"@v",
            L"color", L"&",     L".b",     L",",  L"12px", L"\\"};
}

} // namespace

TEST(StyleFixesTest, ScssNestedSelectorsAndDataUrls)
{
    CheckDumps<CSCSSStatesSystem>(NestedStyleCases());
    CheckDumps<CSCSSStatesSystem>(StringInBodyCases(false));
}

TEST(StyleFixesTest, LessNestedSelectorsAndDataUrls)
{
    CheckDumps<CLESSStatesSystem>(NestedStyleCases());
    CheckDumps<CLESSStatesSystem>(StringInBodyCases(true));
}

// Seeded random edits (insertions of the pieces these rules turn on, copies of
// the text, deletions), each re-parsed by range: the store must hold exactly the
// regions, and contexts, of a fresh full parse.
TEST(ScriptFixesTest, RangeReparseOfModernScriptsGivesTheRegionsOfAFullParse)
{
    int nRestarts = CheckRangeReparse<CJSStatesSystem>(Regions(), ReadFixture("modern-excerpt.js"),
                                                       ModernJsPieces(), 601, 60, 40);
    nRestarts += CheckRangeReparse<CJSStatesSystem>(Regions(), ReadFixture("jquery-excerpt.js"),
                                                    ModernJsPieces(), 602, 40, 40);
    // The restarts stay inside the text (at ";" and brackets).
    EXPECT_GT(nRestarts, 1000);
}

TEST(StyleFixesTest, RangeReparseOfNestedStyleSheetsGivesTheRegionsOfAFullParse)
{
    std::wstring sSheet;
    for (const auto& c : NestedStyleCases())
        sSheet += std::wstring(c.szText) + L"\n";
    for (const auto& c : StringInBodyCases(false))
        sSheet += std::wstring(c.szText) + L"\n";
    unsigned nSeed = 611;
    for (const std::wstring& sText : {sSheet, ReadFixture("_buttons.scss")})
        CheckRangeReparse<CSCSSStatesSystem>(Regions(), sText, NestedStylePieces(), nSeed++, 40, 40);
    for (const std::wstring& sText : {sSheet, ReadFixture("mixins.less")})
        CheckRangeReparse<CLESSStatesSystem>(Regions(), sText, NestedStylePieces(), nSeed++, 40, 40);
}
