// The lexer of PHP documents over real code: every PHP file of Debian's
// wordpress package, and random edits of WordPress files, re-parsed by range.

#include "Synx/Components/State/XmlPhpStatesSystem.h"
#include "Synx/Components/State/tests/StyleLexKit.h"
#include "Lib/testing/WordPressKit.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <random>

using namespace QM::SyntaxParser;
using namespace QM::SyntaxParser::Testing;

namespace
{

namespace fs = std::filesystem;

std::vector<fs::path> PhpFiles(const fs::path& folder)
{
    return FilesEndingWith(folder, {".php"});
}

// A reader the tokenizer does not know for one over lines: it reads it a character at a time,
// token by token, where it takes a line reader's plain text (a comment's words, a string's) as
// one stretch. Both ways must make the same regions.
class CCharacterReader : public IReader
{
public:
    explicit CCharacterReader(const std::wstring& sText) { m_lines.SetText(sText); }
    void Reset() override { m_lines.Reset(); }
    bool MoveNext() override { return m_lines.MoveNext(); }
    bool MovePrev() override { return m_lines.MovePrev(); }
    wchar_t GetChar() override { return m_lines.GetChar(); }
    QM::Base::CTextPoint GetPos() override { return m_lines.GetPos(); }
    void SetPos(int x, int y) override { m_lines.SetPos(x, y); }
    std::wstring GetText() override { return m_lines.GetText(); }
    std::wstring GetTextRange(int x1, int y1, int x2, int y2) override
    {
        return m_lines.GetTextRange(x1, y1, x2, y2);
    }
    void SetText(const std::wstring& sText) override { m_lines.SetText(sText); }
    std::wstring GetFirstLine() override { return m_lines.GetFirstLine(); }
    void Release() override {}
    QM::Base::CTextPoint GetEndPos() override { return m_lines.GetEndPos(); }

private:
    CSimpleReader m_lines;
};

// The regions of a full parse of the text read a character at a time.
std::vector<SRegionSeen> CharacterParse(const std::wstring& sText)
{
    CParserBase parser(std::make_shared<CCharacterReader>(sText),
                       new TStyleParser<CXmlPhpStatesSystem>(&Regions()));
    parser.Parse(true);
    CRegionLog log;
    parser.ReplayCache(&log);
    return log.m_aSeen;
}

// The same read by lines, as files are for the code model.
std::vector<SRegionSeen> LineParse(const std::wstring& sText)
{
    TStyleDocument<CXmlPhpStatesSystem> doc(Regions(), sText);
    doc.parser.Parse(true);
    return doc.Stored();
}

// The first region where the two parses differ, shown with its neighbours.
::testing::AssertionResult SameRegions(const std::wstring& sText)
{
    const std::vector<SRegionSeen> aLines = LineParse(sText), aChars = CharacterParse(sText);
    std::size_t i = 0;
    while (i < aLines.size() && i < aChars.size() && aLines[i] == aChars[i])
        ++i;
    if (i == aLines.size() && i == aChars.size())
        return ::testing::AssertionSuccess();
    const std::size_t nFrom = i < 2 ? 0 : i - 2;
    return ::testing::AssertionFailure()
           << "region " << i << " of " << aChars.size()
           << " differs; by lines: " << Format(Regions(), sText, aLines, nFrom, 5)
           << "\n  a character at a time: " << Format(Regions(), sText, aChars, nFrom, 5);
}

// Each text read both ways gives the same regions.
void ExpectSameRegionsEach(const std::vector<std::wstring>& aTexts)
{
    for (const std::wstring& sText : aTexts)
        EXPECT_TRUE(SameRegions(sText)) << Narrow(sText);
}

} // namespace

// Comments and strings whose words the line reader takes as stretches of text, against the
// same texts read a character at a time: what ends a stretch (the closer, a "$", a "<" the
// markup may take, a line's end, the end of the text) and what a token may go on with
// (names with "_", "-", ":" and letters outside ASCII, numbers with "." and "x").
TEST(PhpTextRuns, StretchesOfTextGiveTheRegionsOfTheirTokens)
{
    const std::vector<std::wstring> aCases = {
        L"<?php\n/**\n * Gets the post. @since 2.0 {@see x}\n * @param int $id_x the ID\t \n */\n",
        L"<?php /* a_b-c:d 0x1f.5e caf\u00e9 \u2014 na\u00efve\t*/ $x;",
        L"<?php /* a *\n b **/ /***/ /** */ /**\n*/",
        L"<?php // a line ?> <p>text</p><?php # more_words\n$y = 1;",
        L"<?php $s = 'it\\'s a_b <b>bold</b> \u00fcber'; $t = \"a $b {$c['d']} \\\" e-f: <i>\";",
        L"<?php $h = <<<EOT\nheredoc words $x and_more\nEOT;\n",
        L"<?php /* runs to the end of the text without a closer",
        L"<?php 'a string to the end   ",
        L"<?php // trailing blanks   \n// \t\n/*   \n   */",
        L"<?php /* controls \x01\x07 and \x7f */ \"\x02\"",
        L"<?php echo \"<a href='x'>\" . '<?php' . \"?>\"; ?>\n<div>\n<?php /* in markup */ ?>\n",
        L"<?php\n/** \u00e9t\u00e9 @return \\Foo\\Bar|null x-y */\nfunction f() {}",
    };
    ExpectSameRegionsEach(aCases);
}

// Runs of blanks and tabs, which the line reader passes over as the lead of the token after
// them, against the same texts read a character at a time: indentation, blanks before a line
// break (CR LF too), after a stretch of text, in markup, and blanks that end the text (then a
// token of their own).
TEST(PhpTextRuns, BlanksBetweenTokensGiveTheRegionsOfACharacterAtATime)
{
    const std::vector<std::wstring> aCases = {
        L"<?php\n\tif ($a) {\n\t\t  return  $b ;\n    }\n",
        L"<?php $a = 1;   \r\n \t \r\n\t$b\t=\t2;",
        L"<?php /* words */   $c; // text  \n  'str'  .  \"x\"  ;",
        L"  \t<p>  a  </p>  <?php   echo  1 ;  ?>   <b> </b>  \n  ",
        L"<?php $d = 3 ;   ",
        L"<?php $d = 3 ;\n\t \t",
        L"<?php\n   \n\t\n",
    };
    ExpectSameRegionsEach(aCases);
}

// Seeded random texts of PHP pieces, comments and strings in them with every kind of character
// a stretch of text meets: both readings agree.
TEST(PhpTextRuns, RandomTextsGiveTheSameRegionsBothWays)
{
    const std::vector<std::wstring> aPieces = {
        L"/*",  L"*/",  L"/**\n", L" * ",      L"@param", L"//",   L"#", L"\n",        L" ",      L"\t",
        L"'",   L"\"",  L"\\",    L"$x",       L"{$",     L"}",    L"<", L"?>",        L"<?php ", L"word",
        L"a_b", L"x-y", L"p:q",   L"0x1f",     L"1.5",    L".",    L"_", L"caf\u00e9", L"\u2014", L"\u00e9",
        L"*",   L"/",   L"@",     L"<<<EOT\n", L"EOT;\n", L"\x01", L"(", L")"};
    std::mt19937 random(20261231);
    std::uniform_int_distribution<std::size_t> piece(0, aPieces.size() - 1);
    for (int n = 0; n < 400; ++n)
    {
        std::wstring sText = L"<?php ";
        const std::size_t nPieces = 5 + random() % 60;
        for (std::size_t i = 0; i < nPieces; ++i)
            sText += aPieces[piece(random)];
        ASSERT_TRUE(SameRegions(sText)) << "text " << n << ": " << Narrow(sText);
    }
}

// Every file lexes to the end, and its regions follow each other without overlap.
TEST(PhpWordPressTest, EveryFileLexesWithoutError)
{
    QM_NEED_WORDPRESS(folder);
    const std::vector<fs::path> aFiles = PhpFiles(folder);
    ASSERT_GT(aFiles.size(), 500u) << folder;
    std::size_t nRegions = 0;
    for (const fs::path& path : aFiles)
    {
        const std::wstring sText = ReadText(path);
        TStyleDocument<CXmlPhpStatesSystem> doc(Regions(), sText);
        ASSERT_NO_THROW(doc.parser.Parse(true)) << path;
        const std::vector<SRegionSeen> aSeen = doc.Stored();
        // A few rules hand over a copy of a region (the ">" that opens a script or
        // style element): same span, so no overlap.
        for (std::size_t i = 1; i < aSeen.size(); ++i)
            ASSERT_FALSE(aSeen[i].ptStart < aSeen[i - 1].ptEnd &&
                         !(aSeen[i].ptStart == aSeen[i - 1].ptStart && aSeen[i].ptEnd == aSeen[i - 1].ptEnd))
                << path << ": region " << i
                << " overlaps the one before: " << Format(Regions(), sText, aSeen, i - 1, 2);
        nRegions += aSeen.size();
    }
    EXPECT_GT(nRegions, 1000000u);
}

// Windows of WordPress files (each read as PHP from its first line) under random
// edits: each range re-parse leaves the regions of a full parse.
TEST(PhpWordPressTest, RangeReparseEqualsFullParse)
{
    QM_NEED_WORDPRESS(folder);
    const std::vector<fs::path> aFiles = PhpFiles(folder);
    ASSERT_FALSE(aFiles.empty());
    const std::vector<std::wstring> aPieces = {
        L"<?php ",   L"?>",    L"$",    L"$x", L"{$",
        L"}",        L"{",     L"\"",   L"'",  L"\\",
        L"//",       L"#",     L"/*",   L"*/", L"/**\n * @param int $a\n",
        L"*",        L"/",     L"\n",   L" ",  L"<<<",
        L"EOT\n",    L"(",     L")",    L";",  L"->",
        L"=>",       L"=",     L"<",    L">",  L"<p>",
        L"function", L"class", L"array"};
    int nRestarts = 0, nWindows = 0;
    const std::size_t nStep = std::max<std::size_t>(1, aFiles.size() / 40);
    for (std::size_t n = 0; n < aFiles.size(); n += nStep)
    {
        const std::wstring sText = ReadText(aFiles[n]);
        for (std::size_t nFrom : {std::size_t(0), sText.size() / 3, sText.size() * 2 / 3})
        {
            // From the start of a line, as PHP code.
            std::size_t nLine = sText.rfind(L'\n', nFrom);
            nLine = nLine == std::wstring::npos ? 0 : nLine + 1;
            std::wstring sWindow = sText.substr(nLine, 590);
            if (nLine > 0)
                sWindow = L"<?php\n" + sWindow;
            nRestarts += CheckRangeReparse<CXmlPhpStatesSystem>(Regions(), sWindow, aPieces,
                                                                unsigned(34 + n + nFrom), 1, 20);
            ++nWindows;
            if (HasFailure())
            {
                ADD_FAILURE() << aFiles[n];
                return;
            }
        }
    }
    EXPECT_GT(nRestarts, nWindows * 10) << "re-parses should mostly restart inside the text";
}

// Every WordPress file: read by lines, with its comments' and strings' words taken as stretches,
// it has the regions it has read a character at a time.
TEST(PhpWordPressTest, EveryFileReadByLinesHasTheRegionsOfACharacterAtATime)
{
    QM_NEED_WORDPRESS(folder);
    const std::vector<fs::path> aFiles = PhpFiles(folder);
    ASSERT_GT(aFiles.size(), 500u) << folder;
    for (const fs::path& path : aFiles)
        ASSERT_TRUE(SameRegions(ReadText(path))) << path;
}
