// The lexer of PHP documents over real code: every PHP file of Debian's
// wordpress package, and random edits of WordPress files, re-parsed by range.

#include "Synx/Components/State/XmlPhpStatesSystem.h"
#include "Synx/Components/State/tests/StyleLexKit.h"
#include "Lib/testing/WordPressKit.h"

#include <algorithm>
#include <filesystem>

using namespace QM::SyntaxParser;
using namespace QM::SyntaxParser::Testing;

namespace
{

namespace fs = std::filesystem;

std::vector<fs::path> PhpFiles(const fs::path& folder)
{
    return FilesEndingWith(folder, {".php"});
}

} // namespace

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
