// The code formatter keeps a project's style: a block comment's continuation lines keep their
// " * " under its "/**" wherever the comment goes, a file written in the style of a built-in
// standard formatted with that standard stays as it is (WordPress's PHP files with "WordPress",
// every token kept to php-cli's tokenizer; a PSR-12 file of classes, enums, closures, match and
// attributes with "PSR-12"), and with every option on the arrows of an array, "array(...)" or
// "[...]", stand one space after its longest key.

#include "tests/integration/synx/cf/FormatPropertiesSupport.h"

#include "Synx/Components/Cf/CodeFormats.h"
#include "Synx/Components/SynxDocument/LineEditWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <filesystem>
#include <string>
#include <vector>

namespace
{

namespace fs = std::filesystem;
using QM::SyntaxParser::kFormatJs;
using QM::SyntaxParser::kFormatPhp;
using SCase = CfTest::SFormatCase;

// Headers spaced as the comments' projects write them.
const CfTest::TFormatOptions kHeaders = {{L"cf_space_after_kw", 1}, {L"cf_before_left_br", 1}};
const CfTest::TFormatOptions kHeadersInSpaces = {{L"cf_space_after_kw", 1}, {L"cf_before_left_br", 1},
                                        {L"cf_space_instead_tabs", 1}};

class FormatStyle : public CfTest::CFormatPropertiesFixture
{
protected:
    // The values of the shipped standard of that name.
    QM::SyntaxParser::CFValues Standard(const std::wstring& sName)
    {
        for (const auto& [sShipped, values] : ShippedStandards())
            if (sShipped == sName)
                return values;
        ADD_FAILURE() << "no built-in standard " << Win::ToUtf8(sName);
        return {};
    }

    // The lines of the old text a line diff replaces (or the new lines it puts in their place,
    // where there are more of those).
    static std::size_t ChangedLines(const std::wstring& sOld, const std::wstring& sNew)
    {
        std::size_t n = 0;
        for (const QM::SyntaxParser::SLineEdit& edit :
             QM::SyntaxParser::DiffLines(QM::SyntaxParser::SplitLines(sOld), QM::SyntaxParser::SplitLines(sNew)))
            n += static_cast<std::size_t>(
                std::max(edit.m_nOldTo - edit.m_nOldFrom, edit.m_nNewTo - edit.m_nNewFrom));
        return n;
    }
};

} // namespace

TEST_F(FormatStyle, ABlockCommentsContinuationLinesKeepTheirStarUnderItsOpeningAtEveryDepth)
{
    RunTable({
        {"a doc comment at the top level stays as it is", kFormatPhp, kHeaders,
         L"<?php\n/**\n * Sums.\n *\n * @param int $a\n */\nfunction f($a) {\n}\n",
         L"<?php\n/**\n * Sums.\n *\n * @param int $a\n */\nfunction f($a) {\n}\n"},
        {"a doc comment goes one level in with its method", kFormatPhp, kHeaders,
         L"<?php\nclass A {\n/**\n * Doc.\n * @return void\n */\nfunction f() {\n}\n}\n",
         L"<?php\nclass A {\n\t/**\n\t * Doc.\n\t * @return void\n\t */\n\tfunction f() {\n\t}\n}\n"},
        {"three levels deep, from a ragged indentation", kFormatPhp, kHeaders,
         L"<?php\nclass A {\nfunction f() {\nif ($a) {\n      /**\n       * Deep.\n       */\nb();\n}\n}\n}\n",
         L"<?php\nclass A {\n\tfunction f() {\n\t\tif ($a) {\n\t\t\t/**\n\t\t\t * Deep.\n\t\t\t */\n\t\t\tb();\n"
         L"\t\t}\n\t}\n}\n"},
        {"a comment too deep comes back out", kFormatPhp, kHeaders,
         L"<?php\n\t\t/**\n\t\t * Out.\n\t\t */\nfunction f() {\n}\n",
         L"<?php\n/**\n * Out.\n */\nfunction f() {\n}\n"},
        {"a one-line doc comment", kFormatPhp, kHeaders,
         L"<?php\nclass A {\n/** @var int */\npublic $a;\n}\n",
         L"<?php\nclass A {\n\t/** @var int */\n\tpublic $a;\n}\n"},
        {"tabs become spaces, the star one column in", kFormatPhp, kHeadersInSpaces,
         L"<?php\nclass A {\n\t/**\n\t * Doc.\n\t */\n\tfunction f() {\n\t}\n}\n",
         L"<?php\nclass A {\n    /**\n     * Doc.\n     */\n    function f() {\n    }\n}\n"},
        {"code in an example keeps its own indentation and braces", kFormatPhp, kHeaders,
         L"<?php\nfunction f() {\n/**\n * @example\n *     if ($x) {\n *         go();\n *     }\n */\n"
         L"return 1;\n}\n",
         L"<?php\nfunction f() {\n\t/**\n\t * @example\n\t *     if ($x) {\n\t *         go();\n\t *     }\n\t */\n"
         L"\treturn 1;\n}\n"},
        {"a plain block comment keeps its lines' offsets", kFormatPhp, kHeaders,
         L"<?php\nif ($a) {\n/* first\n     second\n third\n*/\nb();\n}\n",
         L"<?php\nif ($a) {\n\t/* first\n\t     second\n\t third\n\t*/\n\tb();\n}\n"},
        {"a line less indented than the comment's first keeps the difference, down to none", kFormatPhp, kHeaders,
         L"<?php\nif ($a) {\n        /* a\n      b\n    c */\n}\n", L"<?php\nif ($a) {\n\t/* a\n  b\nc */\n}\n"},
        {"a comment after code on its line moves with that line", kFormatPhp, kHeaders,
         L"<?php\nif ($a) {\n  b(); /* one\n        two */\n}\n",
         L"<?php\nif ($a) {\n\tb(); /* one\n\t      two */\n}\n"},
        {"a blank line inside a comment", kFormatPhp, kHeaders,
         L"<?php\nif ($a) {\n/**\n * a\n\n * b\n */\nb();\n}\n",
         L"<?php\nif ($a) {\n\t/**\n\t * a\n\n\t * b\n\t */\n\tb();\n}\n"},
        {"a doc comment inside an aligned array", kFormatPhp, {{L"cf_align_array", 1}, {L"cf_space_after_kw", 1}, {L"cf_before_left_br", 1}},
         L"<?php\n$a = array(\n\t/**\n\t * Key.\n\t */\n\t'k' => 1,\n\t'long' => 2,\n);\n",
         L"<?php\n$a = array(\n\t/**\n\t * Key.\n\t */\n\t'k'    => 1,\n\t'long' => 2,\n);\n"},
        {"JavaScript's doc comments too", kFormatJs, kHeaders,
         L"function f() {\n/**\n * Doc.\n */\nreturn 1;\n}\n",
         L"function f() {\n\t/**\n\t * Doc.\n\t */\n\treturn 1;\n}\n"},
    });
}

// The bundled libraries (each in its own style: four spaces, braces on lines of their own) and
// the deprecated files, which WordPress's own coding-standard checks leave out; the Akismet plugin
// and Debian's wp-config.php, which are no part of WordPress's code.
bool IsWordPressOwnCode(const std::string& sName)
{
    static const char* const kOthers[] = {
        "wp-includes/sodium_compat/", "wp-includes/SimplePie/", "wp-includes/class-simplepie.php",
        "wp-includes/PHPMailer/", "wp-includes/Requests/", "wp-includes/class-requests.php", "wp-includes/Text/",
        "wp-includes/ID3/", "wp-includes/random_compat/", "wp-includes/IXR/", "wp-includes/class-IXR.php",
        "wp-includes/class-json.php", "wp-includes/class-pop3.php", "wp-includes/class-snoopy.php",
        "wp-includes/atomlib.php", "wp-includes/class-phpass.php", "wp-includes/class-avif-info.php",
        "wp-includes/pomo/", "wp-includes/rss.php", "wp-includes/deprecated.php", "wp-includes/ms-deprecated.php",
        "wp-includes/pluggable-deprecated.php", "wp-admin/includes/class-pclzip.php", "wp-admin/includes/class-ftp",
        "wp-admin/includes/deprecated.php", "wp-admin/includes/ms-deprecated.php", "wp-content/plugins/akismet/",
        "wp-config.php"};
    return std::none_of(std::begin(kOthers), std::end(kOthers),
                        [&](const char* sz) { return sName.compare(0, std::strlen(sz), sz) == 0; });
}

TEST_F(FormatStyle, WordPressFilesFormattedWithTheWordPressStandardChangeFewLinesAndFormatToAFixedPoint)
{
    QM_NEED_WORDPRESS(folder);
    Apply(Standard(L"WordPress"));
    const std::vector<fs::path> aFiles = QM::SyntaxParser::Testing::FilesEndingWith(folder, {".php"});
    ASSERT_GT(aFiles.size(), 100u);
    struct SShare
    {
        std::string sName;
        std::size_t nLines;
        std::size_t nChanged;
    };
    std::vector<SShare> aOwn;
    std::vector<SPair> aPairs;
    aPairs.reserve(aFiles.size());
    std::size_t nLines[2] = {0, 0};
    std::size_t nChanged[2] = {0, 0};
    for (const fs::path& path : aFiles)
    {
        // Twice is once, and only white space changes (FormatOne checks both).
        const SPair& pair =
            aPairs.emplace_back(FormatOne(path.string(), QM::SyntaxParser::Testing::ReadText(path), kFormatPhp));
        const SShare share{fs::relative(path, folder).string(), QM::SyntaxParser::SplitLines(pair.sBefore).size(),
                           ChangedLines(pair.sBefore, pair.sAfter)};
        const bool bOwn = IsWordPressOwnCode(share.sName);
        for (int i = 0; i < (bOwn ? 2 : 1); ++i)
        {
            nLines[i] += share.nLines;
            nChanged[i] += share.nChanged;
        }
        if (bOwn)
            aOwn.push_back(share);
    }
    std::sort(aOwn.begin(), aOwn.end(), [](const SShare& a, const SShare& b)
              { return a.nChanged * b.nLines > b.nChanged * a.nLines; });
    auto Percent = [](std::size_t n, std::size_t nOf) { return 100.0 * static_cast<double>(n) / static_cast<double>(nOf); };
    const auto nOver = std::count_if(aOwn.begin(), aOwn.end(), [](const SShare& x) { return x.nChanged * 50 > x.nLines; });
    std::printf("WordPress standard over all %zu PHP files of WordPress: %zu of %zu lines change (%.3f %%)\n",
                aFiles.size(), nChanged[0], nLines[0], Percent(nChanged[0], nLines[0]));
    std::printf("over the %zu files of WordPress's own code: %zu of %zu lines change (%.3f %%); %td files over 2 %%\n",
                aOwn.size(), nChanged[1], nLines[1], Percent(nChanged[1], nLines[1]), nOver);
    std::printf("over the %zu bundled libraries' and left-out files: %zu of %zu lines change (%.3f %%)\n",
                aFiles.size() - aOwn.size(), nChanged[0] - nChanged[1], nLines[0] - nLines[1],
                Percent(nChanged[0] - nChanged[1], nLines[0] - nLines[1]));
    for (std::size_t i = 0; i < aOwn.size() && i < 20 && aOwn[i].nChanged > 0; ++i)
        std::printf("  %6.3f %%  %zu of %zu lines  %s\n", Percent(aOwn[i].nChanged, aOwn[i].nLines), aOwn[i].nChanged,
                    aOwn[i].nLines, aOwn[i].sName.c_str());
    EXPECT_LT(nChanged[1] * 50, nLines[1]) << "WordPress's own code changes by 2 % or more of its lines";
    // Every file keeps its tokens to php-cli's tokenizer: the shipped standards' property test
    // leaves this standard's pass over WordPress to this one.
    ExpectNoDifferences(TokenDifferences(aPairs));
}

TEST_F(FormatStyle, WordPressConstructsKeepTheirIndentationWithTheWordPressStandard)
{
    const QM::SyntaxParser::CFValues values = Standard(L"WordPress");
    const std::vector<std::pair<std::wstring, std::wstring>> aCases = {
        // The alternative syntax indents its bodies.
        {L"<?php\nif ( ! function_exists( 'f' ) ) :\nfunction f() {\nreturn 1;\n}\nendif;\n",
         L"<?php\nif ( ! function_exists( 'f' ) ) :\n\tfunction f() {\n\t\treturn 1;\n\t}\nendif;\n"},
        {L"<?php\nforeach ( $a as $b ) :\nif ( $b ) :\nx();\nelseif ( $c ) :\ny();\nelse :\nz();\nendif;\nendforeach;\n",
         L"<?php\nforeach ( $a as $b ) :\n\tif ( $b ) :\n\t\tx();\n\telseif ( $c ) :\n\t\ty();\n\telse :\n\t\tz();\n"
         L"\tendif;\nendforeach;\n"},
        // A comment after the colon of a header of the alternative syntax (a colon or comment
        // marker in a string is no end of the header).
        {L"<?php\nif ( $a ) : // why\nb();\nelse : # other\nc();\nendif;\nwhile ( $s == '//:' ) : /* x */\nd();\n"
         L"endwhile;\n",
         L"<?php\nif ( $a ) : // why\n\tb();\nelse : # other\n\tc();\nendif;\nwhile ( $s == '//:' ) : /* x */\n\td();\n"
         L"endwhile;\n"},
        // The alternative syntax's switch: labels one level in, what follows them two, also across
        // islands of the page.
        {L"<?php\nswitch ( $a ) :\ncase 1:\nx();\nbreak;\ndefault:\ny();\nendswitch;\n",
         L"<?php\nswitch ( $a ) :\n\tcase 1:\n\t\tx();\n\t\tbreak;\n\tdefault:\n\t\ty();\nendswitch;\n"},
        {L"<?php\nif ( $a ) :\n\tswitch ( $s ) :\n\t\tcase 0:\n\t\t\tf();\n\t\t\t?>\n<h1>x</h1>\n\t\t\t<?php\n"
         L"\t\t\tbreak;\n\t\tcase 1:\n\t\t\tg();\n\tendswitch;\nendif;\n?>\n",
         L"<?php\nif ( $a ) :\n\tswitch ( $s ) :\n\t\tcase 0:\n\t\t\tf();\n\t\t\t?>\n<h1>x</h1>\n\t\t\t<?php\n"
         L"\t\t\tbreak;\n\t\tcase 1:\n\t\t\tg();\n\tendswitch;\nendif;\n?>\n"},
        // An island whose first line is an "else :" of an "if :" whose line has a comment.
        {L"<?php\nif ( $a ) : // top\n\t?>\n\t<p>x</p>\n\t<?php\nelse : // reply\n\t$b = 1;\n\t?>\n\t<p>y</p>\n"
         L"<?php endif; ?>\n",
         L"<?php\nif ( $a ) : // top\n\t?>\n\t<p>x</p>\n\t<?php\nelse : // reply\n\t$b = 1;\n\t?>\n\t<p>y</p>\n"
         L"<?php endif; ?>\n"},
        // Comments on lines of their own between the pieces of a string put together over lines.
        {L"<?php\n$p = 'a' .\n\n\t\t/* why */\n\t\t'b' .\n\n\t\t/*\n\t\t * more\n\t\t */\n\t\t'c' .\n\t\t// last\n"
         L"\t\t'd';\n",
         L"<?php\n$p = 'a' .\n\n\t\t/* why */\n\t\t'b' .\n\n\t\t/*\n\t\t * more\n\t\t */\n\t\t'c' .\n\t\t// last\n"
         L"\t\t'd';\n"},
        // A case body one level in from its label.
        {L"<?php\nswitch ( $a ) {\ncase 'x':\nif ( $b ) {\nc();\n}\nbreak;\ndefault:\nd();\n}\n",
         L"<?php\nswitch ( $a ) {\n\tcase 'x':\n\t\tif ( $b ) {\n\t\t\tc();\n\t\t}\n\t\tbreak;\n\tdefault:\n\t\td();\n}\n"},
        // An empty body, a brace before a comment or a "?>", "<?php }".
        {L"<?php\nfunction f() {}\nif ( $a ) { // why\nb();\n}\n", L"<?php\nfunction f() {}\nif ( $a ) { // why\n\tb();\n}\n"},
        {L"<?php if ( $a ) { ?>\n<p>x</p>\n<?php } ?>\n", L"<?php if ( $a ) { ?>\n<p>x</p>\n<?php } ?>\n"},
        // A line that goes on the statement of the line before.
        {L"<?php\n$a = array(\n'k' =>\n'<p>' . f() . '</p>' .\n'<p>' . g() . '</p>',\n);\n$b = $c\n&& $d;\n",
         L"<?php\n$a = array(\n\t'k' =>\n\t\t'<p>' . f() . '</p>' .\n\t\t'<p>' . g() . '</p>',\n);\n$b = $c\n\t&& $d;\n"},
        // The pieces of a string put together over lines stand under each other; lines aligned
        // by hand further in than their statement keep their offset from it.
        {L"<?php\nfunction f() {\nreturn '<div>' .\n'</div>';\n}\ng(\n'<p>' . a() .\n'<p>' . b()\n);\n",
         L"<?php\nfunction f() {\n\treturn '<div>' .\n\t'</div>';\n}\ng(\n\t'<p>' . a() .\n\t'<p>' . b()\n);\n"},
        {L"<?php\nif (\na() &&\nb() ||\nc()\n) {\nd();\n}\n",
         L"<?php\nif (\n\ta() &&\n\tb() ||\n\tc()\n) {\n\td();\n}\n"},
        {L"<?php\n$h = array(\n'content' =>\n\t\t\t'<ul>' .\n\t\t\t\t'<li>x</li>' .\n\t\t\t'</ul>',\n);\n",
         L"<?php\n$h = array(\n\t'content' =>\n\t\t\t\t'<ul>' .\n\t\t\t\t\t'<li>x</li>' .\n\t\t\t\t'</ul>',\n);\n"},
        // The code of a "<?php" alone on its line (blank lines may follow it) at the tag's
        // indentation or one unit in, as its first line has it, with the "?>" at the tag; the
        // alternative syntax the page opened before is in the tag's indentation already.
        {L"<?php if ( $a ) : ?>\n\t<p>\n\t\t<?php\n\t\tprintf(\n'x'\n);\n?>\n\t</p>\n<?php endif; ?>\n",
         L"<?php if ( $a ) : ?>\n\t<p>\n\t\t<?php\n\t\tprintf(\n\t\t\t'x'\n\t\t);\n\t\t?>\n\t</p>\n<?php endif; ?>\n"},
        {L"<?php if ( $a ) : ?>\n\t<p>\n\t\t<?php\n\n\t\t\t/* why */\n\t\t\tprintf( 'x' );\n\t\t\t?>\n\t</p>\n"
         L"<?php endif; ?>\n",
         L"<?php if ( $a ) : ?>\n\t<p>\n\t\t<?php\n\n\t\t\t/* why */\n\t\t\tprintf( 'x' );\n\t\t?>\n\t</p>\n"
         L"<?php endif; ?>\n"},
        // An island whose first line goes on the page's alternative syntax ("else :").
        {L"<?php if ( $a ) : ?>\n\t<p>x</p>\n\t<?php\nelse :\n$b = 1;\n?>\n\t<p>y</p>\n<?php endif; ?>\n",
         L"<?php if ( $a ) : ?>\n\t<p>x</p>\n\t<?php\nelse :\n\t$b = 1;\n\t?>\n\t<p>y</p>\n<?php endif; ?>\n"},
        // The conditions of a round bracket that ends its line stand one level in, those that
        // begin with "&&" or "||" too (a statement's line that begins with one goes on it).
        {L"<?php\nif (\n$a\n&& $b\n|| (\n$c\n&& $d\n)\n) {\ne();\n$f = $g\n&& $h;\n}\n",
         L"<?php\nif (\n\t$a\n\t&& $b\n\t|| (\n\t\t$c\n\t\t&& $d\n\t)\n) {\n\te();\n\t$f = $g\n\t\t&& $h;\n}\n"},
        // Brackets opened together on one line and closed together on another hold the lines
        // between them one level in, and close where the outer one's line stands.
        {L"<?php\nf( array(\n'a' => 1,\n) );\nf( g( h(\n$x\n) ) );\n",
         L"<?php\nf( array(\n\t'a' => 1,\n) );\nf( g( h(\n\t$x\n) ) );\n"},
        {L"<?php\nforeach ( $c as $d ) {\n$b = ( new W(\n$d,\narray(\n'k' => 1,\n)\n) )->r( array( 'x' => false ) );\n}\n",
         L"<?php\nforeach ( $c as $d ) {\n\t$b = ( new W(\n\t\t$d,\n\t\tarray(\n\t\t\t'k' => 1,\n\t\t)\n\t) )->r( array( "
         L"'x' => false ) );\n}\n"},
        // A brace opened on a line of the page closes at that line's indentation, and the block
        // after it on the same line goes in from there.
        {L"<div>\n\t<?php if ( $a ) { ?>\n\t\t<p>x</p>\n\t\t<?php\n} else {\nb();\n?>\n\t\t<p>y</p>\n\t<?php } ?>\n</div>\n",
         L"<div>\n\t<?php if ( $a ) { ?>\n\t\t<p>x</p>\n\t\t<?php\n\t} else {\n\t\tb();\n\t\t?>\n\t\t<p>y</p>\n\t<?php } ?>\n"
         L"</div>\n"},
    };
    for (const auto& [sInput, sExpected] : aCases)
    {
        Apply(values);
        const std::wstring sOnce = CodeFormatter().FormatText(sInput, kFormatPhp, 0);
        EXPECT_EQ(Win::ToUtf8(sOnce), Win::ToUtf8(sExpected));
        EXPECT_EQ(Win::ToUtf8(CodeFormatter().FormatText(sExpected, kFormatPhp, 0)), Win::ToUtf8(sExpected));
    }
}

TEST_F(FormatStyle, APsr12FileFormattedWithThePsr12StandardStaysAsItIs)
{
    Apply(Standard(L"PSR-12"));
    const fs::path path = fs::path(QM_FORMAT_STYLE_DATA) / "psr12-style.php";
    const std::wstring sText = QM::SyntaxParser::Testing::ReadText(path);
    ASSERT_GT(std::count(sText.begin(), sText.end(), L'\n'), 250);
    const std::wstring sFormatted = CodeFormatter().FormatText(sText, kFormatPhp, 0);
    EXPECT_EQ(ChangedLines(sText, sFormatted), 0u);
    EXPECT_EQ(Win::ToUtf8(sFormatted), Win::ToUtf8(sText));
}

TEST_F(FormatStyle, WithEveryOptionOnArrowsStandOneSpaceAfterTheLongestKeyAndATrailingCommentKeepsItsSpace)
{
    SetAllOptions();
    const std::vector<std::pair<std::wstring, std::wstring>> aCases = {
        {L"<?php\n$args = array(\n    'label' => 'x',\n    'rest_controller_class' => 'C',\n    'public' => true,\n);\n",
         L"<?php\n$args = array(\n    'label'                 => 'x',\n    'rest_controller_class' => 'C',\n"
         L"    'public'                => true,\n);\n"},
        {L"<?php\n$a = array(\n    'a'   => 1,\n    'bb'=> 2,\n);\n", L"<?php\n$a = array(\n    'a'  => 1,\n    'bb' => 2,\n);\n"},
        {L"<?php\n$a = array(\n    'a'   => 1,  /* one */\n    'bb' => 2,/* two */\n);\n",
         L"<?php\n$a = array(\n    'a'  => 1,  /* one */\n    'bb' => 2,/* two */\n);\n"},
        {L"<?php\n$a = array(\n    'a' => 1, /* one */\n    'bb' => 2, /* two */\n);\n",
         L"<?php\n$a = array(\n    'a'  => 1, /* one */\n    'bb' => 2, /* two */\n);\n"},
        {L"<?php\nf($a, /* why */ $b);\n", L"<?php\nf($a, /* why */ $b);\n"},
        // Arrays in brackets align as array() does, each level on its own.
        {L"<?php\n$args = [\n    'label' => 'x',\n    'rest_controller_class' => 'C',\n];\n",
         L"<?php\n$args = [\n    'label'                 => 'x',\n    'rest_controller_class' => 'C',\n];\n"},
        {L"<?php\n$a = array(\n    'a' => [\n        'x' => 1,\n        'yyy' => 2,\n    ],\n    'bbbb' => 3,\n);\n",
         L"<?php\n$a = array(\n    'a'    => [\n        'x'   => 1,\n        'yyy' => 2,\n    ],\n"
         L"    'bbbb' => 3,\n);\n"},
        {L"<?php\n$a = [\n    'k' => array(\n        'x' => 1,\n        'yy' => 2,\n    ),\n    'long' => [1, 2],\n];\n",
         L"<?php\n$a = [\n    'k'    => array(\n        'x'  => 1,\n        'yy' => 2,\n    ),\n"
         L"    'long' => [1, 2],\n];\n"},
        // An index is no array: its brackets, and the commas and arrows in them, are the
        // element's own.
        {L"<?php\n$a = [\n    'a' => $b['k'],\n    'cc' => $d[f(1, 2)],\n    'e' => $g->h[0]['i'],\n];\n",
         L"<?php\n$a = [\n    'a'  => $b['k'],\n    'cc' => $d[f(1, 2)],\n    'e'  => $g->h[0]['i'],\n];\n"},
        {L"<?php\n$x = $a[\n    'k'\n];\n$y = f(['a' => 1, 'bb' => 2]);\n",
         L"<?php\n$x = $a[\n    'k'\n];\n$y = f(['a' => 1, 'bb' => 2]);\n"},
        // After a word that takes an expression, and in a call's arguments.
        {L"<?php\nfunction f() {\n    return [\n        'a' => 1,\n        'bbb' => 2,\n    ];\n}\n",
         L"<?php\nfunction f()\n{\n    return [\n        'a'   => 1,\n        'bbb' => 2,\n    ];\n}\n"},
        {L"<?php\nregister(\n    'x',\n    [\n        'a' => 1, // one\n        'bbb' => 2,\n    ]\n);\n",
         L"<?php\nregister(\n    'x',\n    [\n        'a'   => 1, // one\n        'bbb' => 2,\n    ]\n);\n"},
    };
    for (const auto& [sInput, sExpected] : aCases)
    {
        const std::wstring sOnce = CodeFormatter().FormatText(sInput, kFormatPhp, 0);
        EXPECT_EQ(Win::ToUtf8(sOnce), Win::ToUtf8(sExpected));
        EXPECT_EQ(Win::ToUtf8(CodeFormatter().FormatText(sOnce, kFormatPhp, 0)), Win::ToUtf8(sOnce));
    }
}
