// The CSS pass of the code formatter: declarations in the form "name: value", each on a line
// of its own, and rules on lines of their own, found through the temporary document's CSS
// tree, so that selectors, strings, comments and nested rules keep their colons. Every row
// runs through the parser component's own formatter, all passes included.

#include "tests/integration/synx/cf/FormatterSupport.h"

#include "Synx/Components/Cf/CSSSemanticCFHandler.h"

#include <gtest/gtest.h>

#include <iostream>
#include <string>
#include <utility>
#include <vector>

namespace
{

using QM::SyntaxParser::CCSSSemanticCFHandler;
using QM::SyntaxParser::kFormatCss;
using QM::SyntaxParser::kFormatHtml;
using QM::SyntaxParser::kFormatPhp;
using TCssOptions = CfTest::TFormatOptions;
using SCssCase = CfTest::SFormatCase;

// Line breaks and tabs made visible for the table the test prints.
std::string CssShown(const std::wstring& s)
{
    std::string sOut;
    for (char c : Win::ToUtf8(s))
    {
        if (c == '\n')
            sOut += "\\n";
        else if (c == '\t')
            sOut += "\\t";
        else
            sOut += c;
    }
    return sOut;
}

std::string CssNamed(const TCssOptions& options)
{
    std::string s;
    for (const auto& [szKey, nValue] : options)
        s += (s.empty() ? "" : " ") + Win::ToUtf8(szKey) + "=" + std::to_string(nValue);
    return s.empty() ? "defaults" : s;
}

const TCssOptions kCssBoth = {{L"cf_css_align_params", 1}, {L"cf_css_param_new_line", 1}};
const TCssOptions kCssNeither = {{L"cf_css_align_params", 0}, {L"cf_css_param_new_line", 0}};

class CssFormat : public CfTest::CFormatterFixture
{
protected:
    void RunTable(const std::vector<SCssCase>& aCases)
    {
        for (const SCssCase& c : aCases)
        {
            SetOptions();
            for (const auto& [szKey, nValue] : kCssBoth)
                Variable(szKey)->SetInt(nValue);
            for (const auto& [szKey, nValue] : c.options)
                Variable(szKey)->SetInt(nValue);
            const std::wstring sOnce = CodeFormatter().FormatText(c.sInput, c.nLanguage, 0);
            std::cout << c.szName << " [" << CssNamed(c.options) << "]\n    " << CssShown(c.sInput) << "  ->  "
                      << CssShown(sOnce) << "\n";
            EXPECT_EQ(CssShown(sOnce), CssShown(c.sExpected)) << c.szName;
            // Formatting the result again changes nothing.
            EXPECT_EQ(CssShown(CodeFormatter().FormatText(sOnce, c.nLanguage, 0)), CssShown(sOnce))
                << c.szName << " (formatted twice)";
        }
    }
};

} // namespace

TEST_F(CssFormat, DeclarationsAndRulesBeforeAndAfter)
{
    RunTable({
        {"every declaration starts a line and reads name: value", kFormatCss, kCssBoth,
         L"a{color:red;margin : 0}", L"a{\n\tcolor: red;\n\tmargin: 0}"},
        {"only the first colon is rewritten", kFormatCss, kCssBoth, L"a{content:'a:b'}",
         L"a{\n\tcontent: 'a:b'}"},
        {"with both options off the declarations stay, the next rule takes a line", kFormatCss, kCssNeither,
         L"a{color:red} b{margin : 0}", L"a{color:red}\nb{margin : 0}"},
        {"a declaration on its own line gets no second break", kFormatCss, kCssBoth,
         L"a {\n    color:red;\n}", L"a {\n\tcolor: red;\n}"},
        {"colons in selectors stay", kFormatCss, kCssBoth, L"a:hover{color:red}",
         L"a:hover{\n\tcolor: red}"},
        {"only the colon form, no line breaks", kFormatCss, {{L"cf_css_param_new_line", 0}},
         L"a{color:red;margin :  0}", L"a{color: red;margin: 0}"},
        {"only the line breaks, colons as written", kFormatCss, {{L"cf_css_align_params", 0}},
         L"a{color:red;margin : 0}", L"a{\n\tcolor:red;\n\tmargin : 0}"},
        {"the blanks before a broken declaration are not left at the line end", kFormatCss, kCssBoth,
         L"a { color:red; margin:0 }", L"a {\n\tcolor: red;\n\tmargin: 0 }"},
        {"a rule after a comment on the line takes its own line", kFormatCss, kCssBoth,
         L"a{color:red} /* x:y */ b{top:0}", L"a{\n\tcolor: red} /* x:y */\nb{\n\ttop: 0}"},
        {"imports one a line stay as they are", kFormatCss, kCssBoth,
         L"@import url(a.css);\n\n@import url(b.css);\n", L"@import url(a.css);\n\n@import url(b.css);\n"},
        {"colons in strings and comments of a value stay", kFormatCss, kCssBoth,
         L"a{background:url(\"x:y\") /* a : b */}", L"a{\n\tbackground: url(\"x:y\") /* a : b */}"},
        {"a style block of a page", kFormatHtml, kCssBoth,
         L"<style>\na{color:red;top:0}\n</style>\n", L"<style>\n\ta{\n\t\tcolor: red;\n\t\ttop: 0}\n</style>\n"},
        {"a style attribute is no rule", kFormatHtml, kCssBoth, L"<p style=\"color:red;top:0\">x</p>\n",
         L"<p style=\"color:red;top:0\">x</p>\n"},
        // The page outputs its style block as it stands: a PHP format leaves it.
        {"a style block in a PHP page stays as the page has it", kFormatPhp, kCssBoth,
         L"<?php $a = 1; ?>\n<style>\nb{top:0;left:1}\n</style>\n",
         L"<?php $a = 1; ?>\n<style>\nb{top:0;left:1}\n</style>\n"},
    });
}

TEST_F(CssFormat, NestedRulesOfScssAndLessAreLeftAsTheyStand)
{
    SetOptions();
    // The nested rules' own lines come through as written (their indentation is the bracket
    // pass's); the declarations around them are still formatted.
    const std::pair<std::wstring, std::vector<std::wstring>> cases[] = {
        {L"a {\n\tcolor:red;\n\t&:hover {\n\t\tcolor: blue;\n\t}\n}\n", {L"color: red;\n", L"&:hover {\n"}},
        {L"ul {\n\tli:hover { color: red }\n}\n", {L"li:hover { color: red }\n"}},
        {L"a{top:0;\n&:focus, &:hover { color: red }\n}\n", {L"top: 0;\n", L"&:focus, &:hover { color: red }\n"}},
        {L"a {\n// a:b; c:d { e }\ncolor: red;\n}\n", {L"// a:b; c:d { e }\n"}},
        {L"a {\n\t@warn \"after '#{$prev-key}' !\";\n}\n", {L"@warn \"after '#{$prev-key}' !\";"}},
        {L"@if $rounded {\n\ttop: 0;\n}\n", {L"@if $rounded {\n"}},
        {L"a {\n\twidth: calc(#{$a} + 1px);\n}\n", {L"width: calc(#{$a} + 1px);\n"}},
        {L"//\n// Base styles\n//\n\n.card{top:0}\n", {L"//\n// Base styles\n//\n\n", L".card{\n\ttop: 0}"}},
        {L".card{color:$main;&:hover{color:darken($main,10%);} .title{@include round(6px);font-weight:bold}}\n",
         {L"@include round(6px);", L"darken($main,10%)"}},
        {L"a{.b{@include m(1px 2px);top:0}}\n", {L"@include m(1px 2px);"}},
    };
    for (const auto& [sInput, aLines] : cases)
    {
        const std::wstring sOnce = CodeFormatter().FormatText(sInput, kFormatCss, 0);
        std::cout << CssShown(sInput) << "  ->  " << CssShown(sOnce) << "\n";
        for (const std::wstring& sLine : aLines)
            EXPECT_NE(sOnce.find(sLine), std::wstring::npos) << CssShown(sOnce) << " lacks " << CssShown(sLine);
        EXPECT_EQ(sOnce.find(L"hover {\n\t\tcolor: red"), std::wstring::npos) << CssShown(sOnce);
        EXPECT_EQ(CssShown(CodeFormatter().FormatText(sOnce, kFormatCss, 0)), CssShown(sOnce)) << "formatted twice";
    }
}

TEST(CssColon, TheFirstColonAndTheSpaceAroundItBecomeColonSpace)
{
    const std::pair<const wchar_t*, const wchar_t*> cases[] = {
        {L"color:red", L"color: red"},
        {L"color \t:\n red", L"color: red"},
        {L"content:'a:b'", L"content: 'a:b'"},
        {L"margin: 0", L"margin: 0"},
        {L"no colon", L"no colon"},
        {L":", L": "},
    };
    for (const auto& [szIn, szOut] : cases)
        EXPECT_EQ(Win::ToUtf8(CCSSSemanticCFHandler::AlignColon(szIn)), Win::ToUtf8(szOut)) << Win::ToUtf8(szIn);
}
