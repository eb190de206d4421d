// Re-parsing by range equals a full parse, for every lexer over whole WordPress
// files: seeded random changes (typed pieces, pasted copies of the file's own
// text, deletions up to a few hundred characters, and several edits bracketed as
// one change, as undo and redo send them); after each change the stored regions
// (spans, region objects and contexts) must be those of a fresh full parse.

#include "Synx/Components/State/CSSStatesSystem.h"
#include "Synx/Components/State/HtmlStatesSystem.h"
#include "Synx/Components/State/JSStatesSystem.h"
#include "Synx/Components/State/LESSStatesSystem.h"
#include "Synx/Components/State/SCSSStatesSystem.h"
#include "Synx/Components/State/XmlPhpStatesSystem.h"
#include "Synx/Components/State/XmlStatesSystem.h"
#include "Synx/Components/State/tests/StyleLexKit.h"
#include "Lib/testing/WordPressKit.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <random>

using namespace QM::SyntaxParser;
using namespace QM::SyntaxParser::Testing;

namespace
{

namespace fs = std::filesystem;

class CXmlModeSystem : public CXmlStatesSystem
{
public:
    CXmlModeSystem(CDefRegions* pRegions, CRegionMaker* pMaker) : CXmlStatesSystem(pRegions, pMaker, false) {}
};

// What a change may type: the delimiters, brackets, quotes and words the
// lexers of every language turn on.
const std::vector<std::wstring>& Pieces()
{
    static const std::vector<std::wstring> aPieces = {
        L"<?php ", L"<?= ", L"?>", L"<", L">", L"/>", L"</", L"<p>", L"<script>", L"</script>", L"<style>",
        L"</style>", L"<!--", L"-->", L"<![CDATA[", L"]]>", L"=", L"\"", L"'", L"`", L"${", L"\\", L"/", L"//",
        L"/*", L"*/", L"#", L"#[", L"[", L"]", L"{", L"}", L"(", L")", L";", L":", L",", L".", L"$", L"@", L"&",
        L"\n", L" ", L"<<<EOT\n", L"EOT;\n", L"function", L"class", L"return", L"x", L"a:hover", L"url(",
        L"disabled", L" style=\"", L" href='javascript:", L"-", L"!important"};
    return aPieces;
}

struct SEdit
{
    bool bInsert;
    std::size_t nAt;
    std::wstring sText; // what was typed, or what was deleted
};

// Draws one edit of the text: a piece typed, a copy of the text pasted, or a
// deletion (mostly short, now and then up to a few hundred characters).
SEdit DrawEdit(std::mt19937& random, const std::wstring& sText, std::size_t nNear)
{
    const std::size_t nSize = sText.size();
    auto uniform = [&](std::size_t a, std::size_t b) { return std::uniform_int_distribution<std::size_t>(a, b)(random); };
    // Near the previous edit half of the time, as typing goes on; else anywhere, or
    // where one language gives way to another (markup to PHP, script or style), the
    // places where re-parses that resume inside the text go wrong.
    std::size_t nAt = uniform(0, nSize);
    if (nNear != std::wstring::npos && random() % 2)
        nAt = std::min(nSize, nNear + uniform(0, 40));
    else if (random() % 2)
    {
        static const wchar_t* const aSeams[] = {L"<?", L"<?", L"?>", L"<script", L"<style", L"=\"", L"<!--", L"{"};
        const std::size_t nSeam = sText.find(aSeams[random() % std::size(aSeams)], nAt);
        if (nSeam != std::wstring::npos)
            nAt = std::min(nSize, nSeam + uniform(0, 30));
    }
    const int nKind = int(random() % 10);
    if (nSize == 0 || nKind < 3)
        return {true, nAt, Pieces()[random() % Pieces().size()]};
    if (nKind < 5)
    {
        const std::size_t nSrc = uniform(0, nSize - 1);
        return {true, nAt, sText.substr(nSrc, 1 + uniform(0, random() % 4 ? 12 : 200))};
    }
    if (nAt == nSize)
        nAt = uniform(0, nSize - 1);
    const std::size_t nLength = 1 + (random() % 4 ? uniform(0, 9) : uniform(10, 300));
    return {false, nAt, sText.substr(nAt, nLength)};
}

template <class TDoc> void Apply(TDoc& doc, const SEdit& edit)
{
    if (edit.bInsert)
        doc.Insert(edit.nAt, edit.sText);
    else
        doc.Erase(edit.nAt, edit.sText.size());
}

std::string Describe(const std::vector<SEdit>& aEdits)
{
    std::string s;
    for (const SEdit& edit : aEdits)
        s += std::string(edit.bInsert ? "  insert at " : "  delete at ") + std::to_string(edit.nAt) + ": \"" +
             Narrow(edit.sText.substr(0, 80)) + (edit.sText.size() > 80 ? "...\"" : "\"") + "\n";
    return s;
}

// Seeded changes of whole files, each compared with a full parse. Files are taken
// in a seeded order, nChangesPerFile changes each, until nChanges changes are made.
template <class TSystem>
void CheckWholeFiles(const std::vector<fs::path>& aAllFiles, unsigned nSeed, int nChanges, int nChangesPerFile,
                     bool bContexts = true)
{
    ASSERT_FALSE(aAllFiles.empty());
    // QM_REPARSE_SEED explores other sequences; a failure names the seed to repeat it with.
    if (const char* sz = std::getenv("QM_REPARSE_SEED"))
        nSeed += unsigned(std::strtoul(sz, nullptr, 10));
    std::mt19937 random(nSeed);
    // Half the files come from those where PHP gives way to markup often (templates):
    // most of WordPress's PHP is code alone.
    // Files past 150,000 characters (bundled libraries, minified) are left out: each
    // change is checked with a full parse, and they would take most of the time.
    std::vector<fs::path> aFiles, aMixed;
    for (const fs::path& path : aAllFiles)
    {
        const std::wstring sText = ReadText(path);
        if (sText.size() > 150000)
            continue;
        aFiles.push_back(path);
        std::size_t nBlocks = 0;
        for (std::size_t n = sText.find(L"?>"); n != std::wstring::npos && nBlocks < 5; n = sText.find(L"?>", n + 2))
            ++nBlocks;
        if (nBlocks >= 5)
            aMixed.push_back(path);
    }
    ASSERT_FALSE(aFiles.empty());
    int nDone = 0, nResumed = 0;
    while (nDone < nChanges)
    {
        const fs::path& path =
            !aMixed.empty() && random() % 2 ? aMixed[random() % aMixed.size()] : aFiles[random() % aFiles.size()];
        TStyleDocument<TSystem> doc(Regions(), ReadText(path));
        doc.parser.Parse(true);
        std::size_t nNear = std::wstring::npos;
        for (int nChange = 0; nChange < nChangesPerFile && nDone < nChanges; ++nChange, ++nDone)
        {
            std::vector<SEdit> aEdits;
            // One change in five is a bracket of two to five edits (an undo step).
            const bool bBracket = random() % 5 == 0;
            if (bBracket)
                doc.parser.BeginChange();
            const int nEdits = bBracket ? 2 + int(random() % 4) : 1;
            for (int n = 0; n < nEdits; ++n)
            {
                aEdits.push_back(DrawEdit(random, doc.Text(), nNear));
                Apply(doc, aEdits.back());
                nNear = aEdits.back().nAt;
                if (doc.pImpl->GetCache().GetChangedRange().m_nMode != SChangedRange::Full)
                    ++nResumed;
            }
            if (bBracket)
                doc.parser.EndChange();

            const auto [aStored, aFull] = StoredAndFull(Regions(), doc, bContexts);
            if (aStored == aFull)
                continue;
            std::size_t i = 0;
            while (i < aStored.size() && i < aFull.size() && aStored[i] == aFull[i])
                ++i;
            const std::size_t nFrom = i > 3 ? i - 3 : 0;
            // The text around the first region that differs.
            const SRegionSeen& seen = i < aFull.size() ? aFull[i] : aStored[std::min(i, aStored.size() - 1)];
            std::size_t nOffset = 0;
            for (int y = 0; y < seen.ptStart.y && nOffset < doc.Text().size(); ++nOffset)
                if (doc.Text()[nOffset] == L'\n')
                    ++y;
            nOffset += seen.ptStart.x;
            const std::size_t nShowFrom = nOffset > 150 ? nOffset - 150 : 0;
            FAIL() << path << ", change " << nChange << " (seed " << nSeed << ", QM_REPARSE_SEED adds to it):\n"
                   << Describe(aEdits) << "differs from a full parse at region " << i << " (line "
                   << seen.ptStart.y << "); the text there:\n"
                   << Narrow(doc.Text().substr(nShowFrom, 300)) << "\nre-parsed: "
                   << Format(Regions(), doc.Text(), aStored, nFrom, 8)
                   << "\nfull:      " << Format(Regions(), doc.Text(), aFull, nFrom, 8);
        }
    }
    // Most changes must have resumed inside the text, or the test proves little.
    EXPECT_GT(nResumed, nChanges / 2);
}

} // namespace

TEST(WholeFileReparseTest, Php)
{
    QM_NEED_WORDPRESS(folder);
    CheckWholeFiles<CXmlPhpStatesSystem>(FilesEndingWith(folder, {".php"}), 60, 2000, 30);
}

// PHP templates are mostly markup: read as HTML and as XML they are real pages.
TEST(WholeFileReparseTest, Html)
{
    QM_NEED_WORDPRESS(folder);
    CheckWholeFiles<CHtmlStatesSystem>(FilesEndingWith(folder, {".php", ".html"}), 61, 1500, 30);
}

TEST(WholeFileReparseTest, Xml)
{
    QM_NEED_WORDPRESS(folder);
    CheckWholeFiles<CXmlModeSystem>(FilesEndingWith(folder, {".php", ".html"}), 62, 1500, 30);
}

TEST(WholeFileReparseTest, JavaScript)
{
    QM_NEED_WORDPRESS(folder);
    CheckWholeFiles<CJSStatesSystem>(FilesEndingWith(folder, {".js"}), 63, 1000, 30);
}

TEST(WholeFileReparseTest, Css)
{
    QM_NEED_WORDPRESS(folder);
    CheckWholeFiles<CCSSStatesSystem>(FilesEndingWith(folder, {".css"}), 64, 1500, 30);
}

TEST(WholeFileReparseTest, Scss)
{
    QM_NEED_WORDPRESS(folder);
    CheckWholeFiles<CSCSSStatesSystem>(FilesEndingWith(folder, {".scss", ".css"}), 65, 1500, 30);
}

TEST(WholeFileReparseTest, Less)
{
    QM_NEED_WORDPRESS(folder);
    CheckWholeFiles<CLESSStatesSystem>(FilesEndingWith(folder, {".css", ".scss"}), 66, 1500, 30);
}
