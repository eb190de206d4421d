// The SCSS lexer on small style sheets (region by region), on random edits of
// real ones (a range re-parse gives what a full parse gives) and on random text.

#include "Lib/SynxBase/RegionMaker.h"
#include "Synx/Components/State/SCSSStates.h"
#include "Synx/Components/State/SCSSStatesSystem.h"
#include "Synx/Components/State/tests/StyleLexKit.h"

#include <gtest/gtest.h>

using namespace QM::SyntaxParser;
using namespace QM::SyntaxParser::Testing;

namespace
{

std::string ScssDump(const std::wstring& s)
{
    return Dump<CSCSSStatesSystem>(Regions(), s);
}

const std::vector<std::wstring>& ScssPieces()
{
    static const std::vector<std::wstring> pieces{
        L"a",       L"div",      L"font-size", L"@include ", L"@media", L"@mixin", L"@",   L"$",  L"$c",
        L"$my-var", L"#{",       L"#{$v}",     L"&",         L"&:",     L"12",     L"1.5", L"%",  L"px",
        L".",       L"#",        L":",         L"::",        L";",      L"{",      L"}",   L"(",  L")",
        L"[",       L"]",        L"=",         L"|=",        L"~",      L"*",      L"/",   L"//", L"/*",
        L"*/",      L"\"",       L"'",         L"\\",        L",",      L">",      L"+",   L" ",  L"\n",
        L"\t",      L"!default", L"map-get(",  L"\u00e9"};
    return pieces;
}

void CheckGoldens(const std::vector<std::pair<const wchar_t*, const char*>>& aCases)
{
    for (const auto& [szText, szRegions] : aCases)
        EXPECT_EQ(ScssDump(szText), szRegions) << "text: " << Narrow(szText);
}

} // namespace

TEST(SCSSLexTest, SelectorsBodiesAndPropertyBlocks)
{
    // Nested rule sets and property blocks count their braces; a name with ":" in a body is a property.
    CheckGoldens({
        {L"a { color: red; }",
         R"~(ElementName1"a" B.OpenBracket" {" ParamName" color" C.Base4":" ParamValue" red" C.Base5";" B.CloseBracket" }")~"},
        {L"a { b { c: d; } }",
         R"~(ElementName1"a" B.OpenBracket" {" ElementName1" b" B.OpenBracket" {" ParamName" c" C.Base4":" ParamValue" d" C.Base5";" B.CloseBracket" }" B.CloseBracket" }")~"},
        {L"a { font: { family: x; } }",
         R"~(ElementName1"a" B.OpenBracket" {" ParamName" font" C.Base4":" B.OpenBracket" {" ParamName" family" C.Base4":" ParamValue" x" C.Base5";" B.CloseBracket" }" B.CloseBracket" }")~"},
        {L"a { .b, .c > d { } }",
         R"~(ElementName1"a" B.OpenBracket" {" ClassName" .b" ElementName1"," ClassName" .c" ElementName1" >" ElementName1" d" B.OpenBracket" {" B.CloseBracket" }" B.CloseBracket" }")~"},
        {L"a { &:hover { } & b }",
         R"~(ElementName1"a" B.OpenBracket" {" C.Base1" &" PseudoClassName1":hover" B.OpenBracket" {" B.CloseBracket" }" C.Base1" &" C.Base1" b" B.CloseBracket" }")~"},
        {L"input[type~=text] x",
         R"~(ElementName1"input" C.OpenBracket"[" AttributeName"type" A.Base"~=" AttributeValue"text" C.CloseBracket"]" ElementName1" x")~"},
        {L"@media screen { a { } } @ x",
         R"~(AtRuleName"@media" ElementName1" screen" B.OpenBracket" {" ElementName1" a" B.OpenBracket" {" B.CloseBracket" }" B.CloseBracket" }" C.Base1" @" ElementName1" x")~"},
        {L"( ) ] } x",
         R"~(C.OpenBracket"(" C.CloseBracket" )" C.CloseBracket" ]" C.CloseBracket" }" ElementName1" x")~"},
    });
}

TEST(SCSSLexTest, VariablesInterpolationStringsAndComments)
{
    // "$" variables and their declarations, "#{...}" with "$name" inside, strings inside values, comments.
    CheckGoldens({
        {L"$x: 1; $y = 2;",
         R"~(SCSS.VarDollar"$" SCSS.Variable"x" C.Base1":" C.Base1" 1" C.Base1";" SCSS.VarDollar" $" SCSS.Variable"y" C.Base1" =" C.Base1" 2" C.Base1";")~"},
        {L"$ x $$z", R"~(C.Base1"$" ElementName1" x" SCSS.VarDollar" $$" SCSS.Variable"z")~"},
        {L"#{$v} #{$my-var} #{ a $ b}",
         R"~(C.Base1"#" C.OpenBracket"{" SCSS.VarDollar"$" SCSS.Variable"v" C.CloseBracket"}" C.Base1" #" C.OpenBracket"{" SCSS.VarDollar"$" SCSS.Variable"my" C.Base1"-" C.Base1"var" C.CloseBracket"}" C.Base1" #" C.OpenBracket"{" C.Base1" a" C.Base1" $" C.Base1" b" C.CloseBracket"}")~"},
        {L"/* a */ // a\nx / * y",
         R"~(Comment1"/" Comment2"* a" Comment3" */" Comment1" /" Comment2"/ a" C.Base1"\n" ElementName1"x" Star" / *" ElementName1" y")~"},
        {L"/* open", R"~(Comment1"/" Comment2"* open")~"},
        {L"a { b: \"x\\\"y\" 'z'; }",
         R"~(ElementName1"a" B.OpenBracket" {" ParamName" b" C.Base4":" ParamValue" "x\"y" 'z'" C.Base5";" B.CloseBracket" }")~"},
        {L"a { b: x { c { d } } e; } a { b: { c: 1; } }",
         R"~(ElementName1"a" B.OpenBracket" {" ParamName" b" C.Base4":" ParamValue" x { c { d } } e" C.Base5";" B.CloseBracket" }" ElementName1" a" B.OpenBracket" {" ParamName" b" C.Base4":" B.OpenBracket" {" ParamName" c" C.Base4":" ParamValue" 1" C.Base5";" B.CloseBracket" }" B.CloseBracket" }")~"},
        {L"a { b: 12px/1.5 $v; c: $d }",
         R"~(ElementName1"a" B.OpenBracket" {" ParamName" b" C.Base4":" ParamValue" 12px" ParamValue"/1.5 $v" C.Base5";" ParamName" c" C.Base4":" ParamValue" $d" B.CloseBracket" }")~"},
    });
}

TEST(SCSSLexTest, RangeReparseGivesTheRegionsOfAFullParse)
{
    int nRestarts = 0;
    unsigned nSeed = 210;
    for (const char* szFixture : {"_buttons.scss", "_card.scss", "_functions.scss", "_mixins-buttons.scss"})
        nRestarts += CheckRangeReparse<CSCSSStatesSystem>(Regions(), ReadFixture(szFixture), ScssPieces(),
                                                          nSeed++, 30, 30);
    EXPECT_GT(nRestarts, 1000);
}

TEST(SCSSLexTest, RandomTextNeverRaises)
{
    CheckRandomInput<CSCSSStatesSystem>(Regions(), ScssPieces(), 9, 1500);
}
