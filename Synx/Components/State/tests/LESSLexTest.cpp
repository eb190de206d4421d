// The LESS lexer on small style sheets (region by region), on random edits of
// real ones (a range re-parse gives what a full parse gives) and on random text.

#include "Lib/SynxBase/RegionMaker.h"
#include "Synx/Components/State/LESSStates.h"
#include "Synx/Components/State/LESSStatesSystem.h"
#include "Synx/Components/State/tests/StyleLexKit.h"

#include <gtest/gtest.h>

using namespace QM::SyntaxParser;
using namespace QM::SyntaxParser::Testing;

namespace
{

std::string LessDump(const std::wstring& s)
{
    return Dump<CLESSStatesSystem>(Regions(), s);
}

const std::vector<std::wstring>& LessPieces()
{
    static const std::vector<std::wstring> pieces{
        L"a",  L"div", L"font-size", L"@import", L"@media", L"media", L"@",        L"@c",     L"@{",    L"#{",
        L"&",  L"&:",  L".mixin()",  L"12",      L"1.5",    L"%",     L"px",       L".",      L"#",     L":",
        L"::", L";",   L"{",         L"}",       L"(",      L")",     L"[",        L"]",      L"=",     L"|=",
        L"~",  L"*",   L"/",         L"//",      L"/*",     L"*/",    L"\"",       L"'",      L"\\",    L",",
        L">",  L"+",   L" ",         L"\n",      L"\t",     L"when",  L"e(\"x\")", L"~\"x\"", L"\u00e9"};
    return pieces;
}

void CheckGoldens(const std::vector<std::pair<const wchar_t*, const char*>>& aCases)
{
    for (const auto& [szText, szRegions] : aCases)
        EXPECT_EQ(LessDump(szText), szRegions) << "text: " << Narrow(szText);
}

} // namespace

TEST(LESSLexTest, SelectorsAndNestedRuleSets)
{
    // Combinators after a class are coloured with the selector; nesting counts its braces; a name with ":" in
    // a body is a property.
    CheckGoldens({
        {L".menu > li { }",
         R"~(ClassName".menu" ElementName1" >" ElementName1" li" B.OpenBracket" {" B.CloseBracket" }")~"},
        {L"a > b", R"~(ElementName1"a" C.Base6" >" ElementName1" b")~"},
        {L"a { b { } }",
         R"~(ElementName1"a" B.OpenBracket" {" ElementName1" b" B.OpenBracket" {" B.CloseBracket" }" B.CloseBracket" }")~"},
        // A name with a glued ":" is a selector when "{" follows before ";" or "}".
        {L"a { color: red; a:hover { } }",
         R"~(ElementName1"a" B.OpenBracket" {" ParamName" color" C.Base4":" ParamValue" red" C.Base5";" ElementName1" a" PseudoClassName1":hover" B.OpenBracket" {" B.CloseBracket" }" B.CloseBracket" }")~"},
        {L"a { .mixin(); }",
         R"~(ElementName1"a" B.OpenBracket" {" ClassName" .mixin" C.OpenBracket"(" C.CloseBracket")" C.Base1";" B.CloseBracket" }")~"},
        {L"[type=text] [lang|=en] [disabled] x",
         R"~(C.OpenBracket"[" AttributeName"type" A.Base"=" AttributeValue"text" C.CloseBracket"]" C.OpenBracket" [" AttributeName"lang" A.Base"|=" AttributeValue"en" C.CloseBracket"]" C.OpenBracket" [" AttributeName"disabled" C.CloseBracket"]" ElementName1" x")~"},
        {L"#{ x } #123 #{",
         R"~(C.Base1"#" C.OpenBracket"{" C.Base1" x" C.CloseBracket" }" ElementID" #123" C.Base1" #" C.OpenBracket"{")~"},
        {L"a { &:hover { } & b }",
         R"~(ElementName1"a" B.OpenBracket" {" C.Base1" &" PseudoClassName1":hover" B.OpenBracket" {" B.CloseBracket" }" C.Base1" &" C.Base1" b" B.CloseBracket" }")~"},
    });
}

TEST(LESSLexTest, DeclarationsVariablesInterpolationAndComments)
{
    // Values with strings and braces are one region, "/" splits them; "@" is a keyword, a variable, an
    // interpolation or plain text.
    CheckGoldens({
        {L"@import url(x); @Import @ name @ import @color: red;",
         R"~(AtRuleName"@import" ElementName1" url" C.OpenBracket"(" ElementName1"x" C.CloseBracket")" C.Base1";" LESS.VarAmp" @" LESS.Variable"Import" C.Base1" @" ElementName1" name" AtRuleName" @ import" LESS.VarAmp" @" LESS.Variable"color" C.Base1":" ElementName1" red" C.Base1";")~"},
        {L"a { margin: 0 auto; font: 12px/1.5 serif; b: \"it's\"; c: \"a\\\"b\" d; }",
         R"~(ElementName1"a" B.OpenBracket" {" ParamName" margin" C.Base4":" ParamValue" 0 auto" C.Base5";" ParamName" font" C.Base4":" ParamValue" 12px" ParamValue"/1.5 serif" C.Base5";" ParamName" b" C.Base4":" ParamValue" "it's"" C.Base5";" ParamName" c" C.Base4":" ParamValue" "a\"b" d" C.Base5";" B.CloseBracket" }")~"},
        {L"a { a: b { c { d } e } f; }",
         R"~(ElementName1"a" B.OpenBracket" {" ParamName" a" C.Base4":" ParamValue" b { c { d } e } f" C.Base5";" B.CloseBracket" }")~"},
        {L"a { a: b { c } }",
         R"~(ElementName1"a" B.OpenBracket" {" ParamName" a" C.Base4":" ParamValue" b { c" B.CloseBracket" }")~"},
        {L"a { a: { b: 1; } }",
         R"~(ElementName1"a" B.OpenBracket" {" ParamName" a" C.Base4":" B.OpenBracket" {" ParamName" b" C.Base4":" ParamValue" 1" C.Base5";" B.CloseBracket" }" B.CloseBracket" }")~"},
        {L"a { color: @c; } @c: #fff;",
         R"~(ElementName1"a" B.OpenBracket" {" ParamName" color" C.Base4":" ParamValue" @c" C.Base5";" B.CloseBracket" }" LESS.VarAmp" @" LESS.Variable"c" C.Base1":" ElementID" #fff" C.Base1";")~"},
        {L"// line\n/* block */ x // eof",
         R"~(Comment1"/" Comment2"/ line" C.Base1"\n" Comment1"/" Comment2"* block" Comment3" */" ElementName1" x" Comment1" /" Comment2"/ eof")~"},
        {L"/**/ /*/ x */ a",
         R"~(Comment1"/" Comment2"*" Comment3"*/" Comment1" /" Comment2"*/ x" Comment3" */" ElementName1" a")~"},
        {L"@{var} @{ a b } @{a-b}",
         R"~(LESS.Variable"@" C.OpenBracket"{" LESS.Variable"var" C.CloseBracket"}" LESS.Variable" @" C.OpenBracket"{" C.Base1" a" C.Base1" b" C.CloseBracket" }" LESS.Variable" @" C.OpenBracket"{" LESS.Variable"a" C.Base1"-" LESS.Variable"b" C.CloseBracket"}")~"},
        {L"a { /* c */ b: 1 // d\n; }",
         R"~(ElementName1"a" B.OpenBracket" {" Comment1" /" Comment2"* c" Comment3" */" ParamName" b" C.Base4":" ParamValue" 1" Comment1" /" Comment2"/ d" C.Base1"\n" C.Base5";" B.CloseBracket" }")~"},
    });
}

TEST(LESSLexTest, RangeReparseGivesTheRegionsOfAFullParse)
{
    int nRestarts = 0;
    unsigned nSeed = 122;
    for (const char* szFixture : {"mixins.less", "variables.less", "selectors.less", "comments.less",
                                  "css-3.less", "media.less", "strings.less", "operations.less"})
        nRestarts += CheckRangeReparse<CLESSStatesSystem>(Regions(), ReadFixture(szFixture), LessPieces(),
                                                          nSeed++, 15, 30);
    EXPECT_GT(nRestarts, 1000);
}

TEST(LESSLexTest, RandomTextNeverRaises)
{
    CheckRandomInput<CLESSStatesSystem>(Regions(), LessPieces(), 9, 1500);
}
