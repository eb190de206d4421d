// The code formatter's text entry: the format languages, the bracket re-indentation and the
// clean-up passes, the text they must leave alone, and inputs that would break a naive pass,
// through the parser component's own formatter and its temporary parser documents.

#include "tests/integration/synx/cf/FormatterSupport.h"

#include "Synx/Components/Cf/CodeFormats.h"
#include "Synx/Components/Cf/CommonCFHandler.h"
#include "Synx/Components/Cf/FormatAreas.h"
#include "Synx/Components/SynxDocument/LineEditWriter.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <random>
#include <regex>
#include <string>
#include <utility>
#include <vector>

namespace
{

using QM::SyntaxParser::ISemanticCodeFormater;
using QM::SyntaxParser::kFormatCss;
using QM::SyntaxParser::kFormatHtml;
using QM::SyntaxParser::kFormatJs;
using QM::SyntaxParser::kFormatNone;
using QM::SyntaxParser::kFormatPhp;
using QM::SyntaxParser::kFormatXml;
using TOptions = CfTest::TFormatOptions;
using SCase = CfTest::SFormatCase;

class Formatter : public CfTest::CFormatterFixture
{
};

} // namespace

TEST_F(Formatter, EveryFactoryNameOfTheTableHasItsLanguageAndNoOtherNameIsFormatted)
{
    const std::pair<const wchar_t*, int> cases[] = {
        {L"PHPSynxDocFactory", kFormatPhp},
        {L"HTMLSynxDocFactory", kFormatHtml},
        {L"TwigSynxDocFactory", kFormatHtml},
        {L"Volt", kFormatHtml},
        {L"Blade", kFormatHtml},
        {L"HTML + SmartySynxDocFactory", kFormatHtml},
        {L"XMLSynxDocFactory", kFormatXml},
        {L"CSSSynxDocFactory", kFormatCss},
        {L"LESSSynxDocFactory", kFormatCss},
        {L"SCSSSynxDocFactory", kFormatCss},
        {L"JSSynxDocFactory", kFormatJs},
        // Compared exactly: a plug-in's factory, the common one, near misses.
        {L"CommonSynxDocFactory", kFormatNone},
        {L"PythonSynxDocFactory", kFormatNone},
        {L"phpSynxDocFactory", kFormatNone},
        {L"VoltSynxDocFactory", kFormatNone},
        {L"", kFormatNone},
    };
    for (const auto& [szName, nLanguage] : cases)
        EXPECT_EQ(ISemanticCodeFormater::LanguageOfFactory(szName), nLanguage) << Win::ToUtf8(szName);
    // A language outside the table gives the text back.
    EXPECT_EQ(CodeFormatter().FormatText(L"{\nx;\n}", kFormatNone, 0), L"{\nx;\n}");
}

TEST_F(Formatter, TheBracketPassIndentsByNestingAndBreaksWhereTheOptionsSay)
{
    const std::vector<SCase> aCases = {
        {"a one-line if with a break after its brace",
         kFormatJs,
         {{L"cf_js_newline_ater_open_fig_br", 1}},
         L"if (a) { b(); }",
         L"if (a) {\n\tb(); }"},
        {"the same with the closing brace on a line of its own",
         kFormatJs,
         {{L"cf_js_newline_ater_open_fig_br", 1}, {L"cf_js_close_fig_br_new_line", 1}},
         L"if (a) { b(); }",
         L"if (a) {\n\tb();\n}"},
        {"a closing brace at a line start goes to its block's level",
         kFormatJs,
         {},
         L"if (a) {\n      b();\n           }\n",
         L"if (a) {\n\tb();\n}\n"},
        {"nesting depth only, old indentation discarded",
         kFormatJs,
         {},
         L"function f() {\n        if (a) {\nb();\n  }\n}",
         L"function f() {\n\tif (a) {\n\t\tb();\n\t}\n}"},
        {"the first line keeps its blanks",
         kFormatJs,
         {},
         L"   a();\n   b();",
         L"   a();\nb();"},
        {"empty lines stay empty, blank lines keep their blanks",
         kFormatJs,
         {},
         L"{\n\n   \nx();\n}",
         L"{\n\n   \n\tx();\n}"},
        {"four spaces a level",
         kFormatJs,
         {{L"cf_space_instead_tabs", 1}},
         L"{\nx();\n{\ny();\n}\n}",
         L"{\n    x();\n    {\n        y();\n    }\n}"},
        {"parentheses on one line are no block, over several lines they are",
         kFormatJs,
         {},
         L"f(a, b);\ng(a,\nb);",
         L"f(a, b);\ng(a,\n\tb);"},
        {"the opening brace on a line of its own",
         kFormatJs,
         {{L"cf_js_open_fig_br_new_line", 1}},
         L"function f() {\nx();\n}",
         L"function f()\n{\n\tx();\n}"},
        {"PHP braces with the PHP options",
         kFormatPhp,
         {{L"cf_open_fig_br_new_line", 1}, {L"cf_close_fig_br_new_line", 1}},
         L"<?php\nnamespace A { foo(); }\n",
         L"<?php\nnamespace A\n{ foo();\n}\n"},
        {"the brace of a control structure stays where the PHP pass put it",
         kFormatPhp,
         {{L"cf_open_fig_br_new_line", 1}, {L"cf_close_fig_br_new_line", 1}, {L"cf_space_after_kw", 1},
          {L"cf_before_left_br", 1}},
         L"<?php\nif ($a) { foo(); }\n",
         L"<?php\nif ($a) { foo();\n}\n"},
        {"CSS rules with the CSS options",
         kFormatCss,
         {{L"cf_css_newline_ater_open_fig_br", 1}, {L"cf_css_close_fig_br_new_line", 1}},
         L"a { color: red; }\n",
         L"a {\n\tcolor: red;\n}\n"},
        {"an element that opens after its parent's tag moves to a new line",
         kFormatHtml,
         {{L"cf_html_open_tag_on_newline", 1}},
         L"<div><p>x</p></div>",
         L"<div>\n\t<p>x</p></div>"},
        {"HTML elements nest",
         kFormatHtml,
         {},
         L"<ul>\n<li>a</li>\n<li>\n<b>b</b>\n</li>\n</ul>\n",
         L"<ul>\n\t<li>a</li>\n\t<li>\n\t\t<b>b</b>\n\t</li>\n</ul>\n"},
    };
    RunTable(aCases);
}

TEST_F(Formatter, TheBaseIndentationIsPutInFrontOfEveryLineAfterTheFirst)
{
    const std::vector<SCase> aCases = {
        {"six columns of spaces", kFormatJs, {{L"cf_space_instead_tabs", 1}}, L"a();\nb();\n{\nc();\n}",
         L"a();\n      b();\n      {\n          c();\n      }", 6},
        {"six columns as a tab and two spaces", kFormatJs, {}, L"a();\nb();\n{\nc();\n}",
         L"a();\n\t  b();\n\t  {\n\t  \tc();\n\t  }", 6},
        {"a tab size of eight", kFormatJs, {{L"cf_tab_size", 8}}, L"a();\nb();", L"a();\n\tb();", 8},
    };
    RunTable(aCases);
}

TEST_F(Formatter, TheCommonPassTurnsTabsToSpacesAndTrimsLineEnds)
{
    const std::vector<SCase> aCases = {
        {"both off: nothing", kFormatJs, {}, L"a();\t \nb();", L"a();\t \nb();"},
        {"tabs to four spaces, no tab stops", kFormatJs, {{L"cf_space_instead_tabs", 1}}, L"a\t=\t1;\nb  \t= 2;",
         L"a    =    1;\nb      = 2;"},
        {"trailing blanks go, those at the very end stay",
         kFormatJs,
         {{L"cf_trim_trailing_spaces", 1}},
         L"a();  \t\n\t \nb();  ",
         L"a();\n\nb();  "},
        {"a tab size of two", kFormatJs, {{L"cf_space_instead_tabs", 1}, {L"cf_tab_size", 2}}, L"{\nx\t= 1;\n}",
         L"{\n  x  = 1;\n}"},
    };
    RunTable(aCases);
}

// The passes change white space between tokens only: the text of strings, of pre elements and
// of line comments stays as it is.
TEST_F(Formatter, StringsPreElementsAndLineCommentsKeepTheirText)
{
    const std::vector<SCase> aCases = {
        {"a PHP string over two lines",
         kFormatPhp,
         {{L"cf_trim_trailing_spaces", 1}, {L"cf_space_instead_tabs", 1}, {L"cf_space_after_kw", 1}, {L"cf_before_left_br", 1}},
         L"<?php\nif ($a) {\n$s = \"a  \n   b\t\";\n}\n",
         L"<?php\nif ($a) {\n    $s = \"a  \n   b\t\";\n}\n"},
        {"a single-quoted PHP string with a brace in it",
         kFormatPhp,
         {{L"cf_newline_ater_open_fig_br", 1}, {L"cf_space_after_kw", 1}, {L"cf_before_left_br", 1}},
         L"<?php\nif ($a) {\n$s = '{ x\n  }';\n}\n",
         L"<?php\nif ($a) {\n\t$s = '{ x\n  }';\n}\n"},
        {"a heredoc whose closing marker is indented",
         kFormatPhp,
         {{L"cf_space_after_kw", 1}, {L"cf_before_left_br", 1}},
         L"<?php\nfunction f() {\n$a = <<<EOT\n    x {\n      y\n    EOT;\nreturn $a;\n}\n",
         L"<?php\nfunction f() {\n\t$a = <<<EOT\n    x {\n      y\n    EOT;\n\treturn $a;\n}\n"},
        {"a nowdoc",
         kFormatPhp,
         {{L"cf_trim_trailing_spaces", 1}, {L"cf_space_after_kw", 1}, {L"cf_before_left_br", 1}},
         L"<?php\nif ($a) {\n$a = <<<'EOT'\n  x  \n  EOT;\n}\n",
         L"<?php\nif ($a) {\n\t$a = <<<'EOT'\n  x  \n  EOT;\n}\n"},
        {"a JavaScript template literal",
         kFormatJs,
         {{L"cf_trim_trailing_spaces", 1}},
         L"function f() {\nreturn `a  \n   b`;\n}",
         L"function f() {\n\treturn `a  \n   b`;\n}"},
        {"a JavaScript string continued with a backslash",
         kFormatJs,
         {},
         L"if (a) {\nx = \"a\\\n   b\";\n}",
         L"if (a) {\n\tx = \"a\\\n   b\";\n}"},
        {"the brace of a template literal's ${ stays after its $",
         kFormatJs,
         {{L"cf_js_open_fig_br_new_line", 1}, {L"cf_js_newline_ater_open_fig_br", 1}},
         L"if (a) {\nx = `a ${b} c`;\n}",
         L"if (a)\n{\n\tx = `a ${b} c`;\n}"},
        {"return keeps its object on its line",
         kFormatJs,
         {{L"cf_js_open_fig_br_new_line", 1}},
         L"function f() {\nreturn {\na: 1\n};\n}",
         L"function f()\n{\n\treturn {\n\t\ta: 1\n\t};\n}"},
        {"throw and yield too",
         kFormatJs,
         {{L"cf_js_open_fig_br_new_line", 1}},
         L"function* f() {\nyield {\na: 1\n};\nthrow {\nb: 2\n};\n}",
         L"function* f()\n{\n\tyield {\n\t\ta: 1\n\t};\n\tthrow {\n\t\tb: 2\n\t};\n}"},
        {"a CSS string with a tab in it",
         kFormatCss,
         {{L"cf_space_instead_tabs", 1}, {L"cf_trim_trailing_spaces", 1}},
         L"a {\ncontent: \"\t\";\n}\n",
         L"a {\n    content: \"\t\";\n}\n"},
        {"a pre element",
         kFormatHtml,
         {{L"cf_trim_trailing_spaces", 1}, {L"cf_space_instead_tabs", 1}},
         L"<div>\n<pre>\n  a  \n\tb\n</pre>\n</div>\n",
         L"<div>\n    <pre>\n  a  \n\tb\n</pre>\n</div>\n"},
        {"a textarea",
         kFormatHtml,
         {{L"cf_newline_ater_html_open_tag", 1}},
         L"<form>\n<textarea>  x\n  <b>y</b></textarea>\n</form>\n",
         L"<form>\n\t<textarea>  x\n  <b>y</b></textarea>\n</form>\n"},
    };
    RunTable(aCases);
}

TEST_F(Formatter, ALineCommentOfLessAndScssGetsNoBreakInside)
{
    SetOptions({{L"cf_css_newline_ater_open_fig_br", 1}, {L"cf_css_close_fig_br_new_line", 1}});
    const std::wstring sInput = L"a {\n// a:b; c:d { e }\ncolor: red;\n}\n";
    const std::wstring sOnce = CodeFormatter().FormatText(sInput, kFormatCss, 0);
    EXPECT_NE(sOnce.find(L"// a:b; c:d { e }\n"), std::wstring::npos) << Win::ToUtf8(sOnce);
    EXPECT_EQ(CodeFormatter().FormatText(sOnce, kFormatCss, 0), sOnce);
}

TEST_F(Formatter, PathologicalInputIsFormattedOrLeftAloneNeverACrash)
{
    SetAllOptions();
    // Nesting far deeper than any source: the text comes back whole.
    const std::wstring sDeep = std::wstring(100000, L'{') + std::wstring(100000, L'}');
    const std::wstring sDeepOut = CodeFormatter().FormatText(sDeep, kFormatJs, 0);
    std::wstring sBare;
    for (wchar_t c : sDeepOut)
        if (c != L' ' && c != L'\t' && c != L'\n')
            sBare += c;
    EXPECT_EQ(sBare, sDeep);
    // Arrays nested as deep, in PHP: the PHP pass's walk stops descending, the text stays whole.
    std::wstring sArrays = L"<?php\n$a = ";
    for (int i = 0; i < 20000; ++i)
        sArrays += L"array('k' => ";
    sArrays += L"1" + std::wstring(20000, L')') + L";\n";
    std::wstring sArraysBare;
    for (wchar_t c : CodeFormatter().FormatText(sArrays, kFormatPhp, 0))
        if (c != L' ' && c != L'\t' && c != L'\n')
            sArraysBare += c;
    std::wstring sArraysIn;
    for (wchar_t c : sArrays)
        if (c != L' ' && c != L'\t' && c != L'\n')
            sArraysIn += c;
    EXPECT_EQ(sArraysBare, sArraysIn);
    // A megabyte of blanks on one line: cleaned, without a pattern matcher to overflow.
    const std::wstring sBlanks = L"<?php\n" + std::wstring(1 << 20, L' ') + L"\n$a = 1;\n";
    EXPECT_EQ(CodeFormatter().FormatText(sBlanks, kFormatPhp, 0), L"<?php\n\n$a = 1;\n");
}

namespace
{

struct SDocCase
{
    const char* szName;
    std::wstring sInput;
    std::wstring sExpected;
    int nFlag = 0;
};

template <class THandler> void RunDocTable(const std::vector<SDocCase>& aCases)
{
    for (const SDocCase& c : aCases)
    {
        THandler handler(nullptr);
        std::wstring sText = c.sInput;
        handler.Format(sText, c.nFlag);
        EXPECT_EQ(Win::ToUtf8(sText), Win::ToUtf8(c.sExpected)) << c.szName;
        std::wstring sAgain = sText;
        handler.Format(sAgain, c.nFlag);
        EXPECT_EQ(Win::ToUtf8(sAgain), Win::ToUtf8(sText)) << c.szName << " (formatted twice)";
    }
}

} // namespace

TEST(DocumentFormats, TheXmlHandlerPutsEveryTagOnALineAndIndentsByNesting)
{
    RunDocTable<QM::SyntaxParser::CXMLCodeFormat>({
        {"nested elements", L"<a><b>x</b></a>", L"<a>\n\t<b>\n\t\tx\n\t</b>\n</a>\n"},
        {"empty elements and the declaration open nothing",
         L"<?xml version=\"1.0\"?><r><e/><f>y</f></r>",
         L"<?xml version=\"1.0\"?>\n<r>\n\t<e/>\n\t<f>\n\t\ty\n\t</f>\n</r>\n"},
        {"a '>' in a quoted value is no tag end", L"<r><a title=\"1 > 0\">t</a></r>",
         L"<r>\n\t<a title=\"1 > 0\">\n\t\tt\n\t</a>\n</r>\n"},
        {"comments and CDATA keep their text and open nothing",
         L"<r><!-- a<b> --><c><![CDATA[ x<y>\n   z ]]></c></r>",
         L"<r>\n\t<!-- a<b> -->\n\t<c>\n\t\t<![CDATA[ x<y>\n   z ]]>\n\t</c>\n</r>\n"},
        {"old indentation goes", L"<r>\n      <a/>\n   </r>\n", L"<r>\n\t<a/>\n</r>\n"},
    });
}

TEST(DocumentFormats, TheHtmlHandlerSplitsAtRealTagsOnlyAndLeavesCommentsIslandsAndPreAlone)
{
    RunDocTable<QM::SyntaxParser::CHTMLCodeFormat>({
        {"tags on lines of their own, no indentation", L"<ul><li>a</li>  <li>b</li></ul>",
         L"<ul>\n<li>\na\n</li>\n<li>\nb\n</li>\n</ul>\n"},
        {"a comment end and a PHP island are not split", L"<div><!-- c --><?php echo $a > 1; ?></div>",
         L"<div>\n<!-- c --><?php echo $a > 1; ?>\n</div>\n"},
        {"a '>' in an attribute value", L"<p><a title=\"1 > 0\">t</a></p>", L"<p>\n<a title=\"1 > 0\">\nt\n</a>\n</p>\n"},
        {"pre and textarea keep their content", L"<div><pre>  a\n <b>x</b></pre><textarea> q </textarea></div>",
         L"<div>\n<pre>  a\n <b>x</b></pre>\n<textarea> q </textarea>\n</div>\n"},
        {"script content is no markup", L"<body><script>if (a<b) x = '<i>';</script></body>",
         L"<body>\n<script>if (a<b) x = '<i>';</script>\n</body>\n"},
    });
}

TEST(DocumentFormats, ThePhpHandlerIndentsByBracesWithTabsAndReflowsWhenAsked)
{
    RunDocTable<QM::SyntaxParser::CPHPCodeFormat>({
        {"reflow of a one-line if", L"if (a) { b; }", L"if (a)\n{\n\tb;\n}\n", 1},
        {"'} else {' stays at the level of the block it closes", L"if (a) {\nb;\n} else {\nc;\n}\n",
         L"if (a) {\n\tb;\n\t} else {\n\tc;\n}\n"},
        {"a continuation line after a closing parenthesis", L"if (a)\nb();\nc();\n", L"if (a)\n\tb();\nc();\n"},
        {"a string over two lines keeps its text", L"$s = \"a) {\n  b\";\nif (x) {\ny;\n}",
         L"$s = \"a) {\n  b\";\nif (x)\n{\n\ty;\n}\n", 1},
        {"a line comment keeps its rest of line", L"// x) { y\nz;\n", L"// x) { y\nz;\n", 1},
        {"a heredoc keeps its lines and its marker's indentation",
         L"if (a) {\n$x = <<<EOT\n  body {\n  EOT;\n}\n", L"if (a) {\n\t$x = <<<EOT\n  body {\n  EOT;\n}\n"},
        {"a nowdoc too", L"if (a) {\n$x = <<<'EOT'\n    }\n  EOT;\n}\n", L"if (a) {\n\t$x = <<<'EOT'\n    }\n  EOT;\n}\n"},
    });
}

// The reflow's breaks are those of the regular expressions they were written as, on seeded
// random code of the characters they look at: std::wregex stands for them here, its "\s" the C
// locale's white space (an em space is none), its replacements left to right without overlap.
TEST(DocumentFormats, TheReflowBreaksAreThoseOfTheirPatternsOnRandomCode)
{
    const std::wregex aPatterns[] = {std::wregex(L"\n[\t ]*"), std::wregex(L"\n\\s*"),
                                     std::wregex(L"\\)\\s*\\{\\s*"), std::wregex(L";\\s*\\}\\s*"),
                                     std::wregex(L"\nfunction")};
    auto Model = [&](std::wstring s, bool bReflow)
    {
        s = std::regex_replace(s, aPatterns[bReflow ? 1 : 0], L"\n");
        if (bReflow)
        {
            s = std::regex_replace(s, aPatterns[2], L")\n{\n");
            s = std::regex_replace(s, aPatterns[3], L";\n}\n");
            s = std::regex_replace(s, aPatterns[4], L"\n\nfunction");
        }
        return s;
    };
    const std::wstring aPieces[] = {L")", L"{", L";", L"}", L"\n", L" ", L"\t", L"\v", L"\f", L"\r",
                                    L"x", L"function", L"\nfunction", L"func", L"\u2003", L"\u00a0"};
    std::mt19937 random(20261221);
    for (int nRound = 0; nRound < 3000; ++nRound)
    {
        std::wstring sCode;
        for (int i = static_cast<int>(random() % 40); i > 0; --i)
            sCode += aPieces[random() % std::size(aPieces)];
        for (bool bReflow : {false, true})
        {
            ASSERT_EQ(Win::ToUtf8(QM::SyntaxParser::BreakReflowedCode(sCode, bReflow)),
                      Win::ToUtf8(Model(sCode, bReflow)))
                << "round " << nRound << (bReflow ? ", reflow" : "");
        }
    }
}

// The line diff the format writes with: its edits, applied from the bottom up as the writer
// applies them, turn the old lines into the new ones, and keep lines that did not change.
TEST(FormatLineDiff, SeededRandomEditsTurnTheOldLinesIntoTheNewAndKeepUntouchedLines)
{
    std::mt19937 random(20261219);
    auto Pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    for (int nRound = 0; nRound < 400; ++nRound)
    {
        std::vector<std::wstring> aOld;
        const int nLines = 1 + Pick(60);
        for (int i = 0; i < nLines; ++i)
            aOld.push_back(Pick(4) == 0 ? L"" : L"line " + std::to_wstring(Pick(30)));
        // A format's kind of change: re-indented lines, lines split, lines joined, blank lines.
        std::vector<std::wstring> aNew;
        for (const std::wstring& s : aOld)
        {
            switch (Pick(6))
            {
            case 0:
                aNew.push_back(L"\t" + s);
                break;
            case 1:
                aNew.push_back(s + L" {");
                aNew.push_back(L"}");
                break;
            case 2:
                break;
            default:
                aNew.push_back(s);
            }
        }
        if (aNew.empty())
            aNew.push_back(L"");
        const std::vector<QM::SyntaxParser::SLineEdit> aEdits = QM::SyntaxParser::DiffLines(aOld, aNew);
        std::vector<std::wstring> aModel = aOld;
        int nPrevOldTo = -1;
        for (auto it = aEdits.rbegin(); it != aEdits.rend(); ++it)
        {
            ASSERT_LE(it->m_nOldFrom, it->m_nOldTo);
            ASSERT_LE(it->m_nNewFrom, it->m_nNewTo);
            if (nPrevOldTo >= 0)
            {
                ASSERT_LE(it->m_nOldTo, nPrevOldTo) << "edits overlap";
            }
            nPrevOldTo = it->m_nOldFrom;
            aModel.erase(aModel.begin() + it->m_nOldFrom, aModel.begin() + it->m_nOldTo);
            aModel.insert(aModel.begin() + it->m_nOldFrom, aNew.begin() + it->m_nNewFrom, aNew.begin() + it->m_nNewTo);
        }
        ASSERT_EQ(aModel, aNew) << "round " << nRound;
        // Texts that are the same need no edit.
        EXPECT_TRUE(QM::SyntaxParser::DiffLines(aOld, aOld).empty());
    }
    // Split and joined texts as the writer sees them.
    EXPECT_EQ(QM::SyntaxParser::SplitLines(L""), (std::vector<std::wstring>{L""}));
    EXPECT_EQ(QM::SyntaxParser::SplitLines(L"a\n\nb\n"), (std::vector<std::wstring>{L"a", L"", L"b", L""}));
}

// The clean-up and the re-indentation walk the protected areas a run at a time. Over seeded
// random texts and areas (areas over line breaks, past a line's end, touching each other, a text
// that starts inside a line) the walk answers as Contains does at every position, and the
// clean-up gives what a character-by-character reading of its rules gives.
TEST(FormatAreas, SeededRandomTextsWalkAndCleanAsACharacterByCharacterModel)
{
    using QM::Base::CTextPoint;
    using QM::SyntaxParser::CProtectedAreas;
    std::mt19937 random(20261220);
    auto Pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    // The rules, one character at a time: tabs become spaces and blanks before a line break go,
    // unless a protected area holds them or the line break.
    auto Model = [](const std::wstring& sBody, CTextPoint pt, const CProtectedAreas& areas, bool bTabs, int nTab,
                    bool bTrim)
    {
        std::wstring sOut;
        std::size_t nBlanksFrom = std::wstring::npos;
        bool bKept = false;
        for (wchar_t c : sBody)
        {
            const bool bProtected = areas.Contains(pt);
            if (c == L'\n')
            {
                if (bTrim && nBlanksFrom != std::wstring::npos && !bKept && !bProtected)
                    sOut.resize(nBlanksFrom);
                nBlanksFrom = std::wstring::npos;
                bKept = false;
                sOut.push_back(c);
                pt = CTextPoint(0, pt.y + 1);
                continue;
            }
            if (c == L' ' || c == L'\t')
            {
                if (nBlanksFrom == std::wstring::npos)
                    nBlanksFrom = sOut.size();
                bKept = bKept || bProtected;
                if (c == L'\t' && bTabs && !bProtected)
                    sOut.append(static_cast<std::size_t>(nTab), L' ');
                else
                    sOut.push_back(c);
            }
            else
            {
                nBlanksFrom = std::wstring::npos;
                bKept = false;
                sOut.push_back(c);
            }
            ++pt.x;
        }
        return sOut;
    };
    const wchar_t kChars[] = {L'a', L'b', L' ', L' ', L'\t', L'\n', L'\n', L'"'};
    for (int nRound = 0; nRound < 600; ++nRound)
    {
        std::wstring sBody;
        const int nSize = Pick(90);
        for (int i = 0; i < nSize; ++i)
            sBody.push_back(kChars[Pick(8)]);
        const CTextPoint at(Pick(3) == 0 ? Pick(5) : 0, Pick(3));
        CProtectedAreas areas;
        const int nAreas = Pick(6);
        for (int i = 0; i < nAreas; ++i)
        {
            const CTextPoint from(Pick(14), at.y + Pick(6));
            const CTextPoint to = Pick(2) ? CTextPoint(from.x + 1 + Pick(6), from.y) : CTextPoint(Pick(14), from.y + 1 + Pick(2));
            areas.Add(from, to);
        }
        areas.Finish();

        // The walk: in text order with a jump back now and then, and the answer holds up to the
        // limit it gives.
        std::size_t nCursor = 0;
        CTextPoint pt(0, at.y);
        for (int nStep = 0; nStep < 120; ++nStep)
        {
            CTextPoint limit;
            const bool bIn = areas.Walk(pt, nCursor, limit);
            ASSERT_EQ(bIn, areas.Contains(pt)) << "round " << nRound << " at " << pt.x << "," << pt.y;
            ASSERT_LT(pt, limit) << "round " << nRound;
            for (int x = pt.x; x < pt.x + 20 && CTextPoint(x, pt.y) < limit; ++x)
                ASSERT_EQ(areas.Contains(CTextPoint(x, pt.y)), bIn) << "round " << nRound << " before the limit";
            if (Pick(10) == 0)
                pt = CTextPoint(Pick(14), at.y + Pick(6));
            else if (Pick(4) == 0)
                pt = CTextPoint(0, pt.y + 1);
            else
                pt.x += 1 + Pick(3);
        }

        for (const bool bTabs : {false, true})
            for (const bool bTrim : {false, true})
            {
                const int nTab = 1 + Pick(8);
                ASSERT_EQ(Win::ToUtf8(QM::SyntaxParser::CCommonCFHandler::Clean(sBody, at, areas, bTabs, nTab, bTrim)),
                          Win::ToUtf8(Model(sBody, at, areas, bTabs, nTab, bTrim)))
                    << "round " << nRound << " tabs " << bTabs << " trim " << bTrim;
            }
    }
}
