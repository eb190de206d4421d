// The parsers of a language's editor documents run on lexers they take for a run and give back:
// documents of WordPress typed into in turns, or on several threads at once, each keep exactly the
// regions a fresh parser of their own gives their text, and re-parses by range still resume
// inside the text. A run whose lexer another run has is a full parse; a parser asked for its
// lexer's parts keeps one of its own.

#include "Lib/SynxBase/RegionMaker.h"
#include "Lib/testing/WordPressKit.h"
#include "Synx/Components/State/LanguageParsers.h"
#include "Synx/Components/State/XmlPhpStatesSystem.h"
#include "Synx/Components/State/tests/StyleLexKit.h"
#include "Synx/Parser/ParserImplPool.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

using namespace QM::SyntaxParser;
using namespace QM::SyntaxParser::Testing;

namespace SharedLexersTesting
{

namespace fs = std::filesystem;

std::shared_ptr<CSharedLexers> PhpLexers()
{
    return std::make_shared<CSharedLexers>([] { return new CXmlPhpParser(&Regions(), false); });
}

// A PHP document whose parser runs on the shared lexers.
struct SSharedDoc : TParsedText<CParserImpl>
{
    SSharedDoc(const std::shared_ptr<CSharedLexers>& pLexers, const std::wstring& sText)
        : TParsedText<CParserImpl>(sText, pLexers, false)
    {
    }
    std::vector<SRegionSeen> Stored()
    {
        CRegionLog log;
        parser.ReplayCache(&log);
        return log.m_aSeen;
    }
    bool LastRunResumed() { return pImpl->GetCache().GetChangedRange().m_nMode != SChangedRange::Full; }
};

// Empty when the document holds what a fresh parser of its own makes of its text; else where the
// two part.
std::string DiffersFromFresh(SSharedDoc& doc)
{
    TStyleDocument<CXmlPhpStatesSystem> fresh(Regions(), doc.Text());
    fresh.parser.Parse(true);
    const std::vector<SRegionSeen> aStored = doc.Stored(), aFull = fresh.Stored();
    if (aStored == aFull)
        return {};
    std::size_t i = 0;
    while (i < aStored.size() && i < aFull.size() && aStored[i] == aFull[i])
        ++i;
    const std::size_t nFrom = i > 3 ? i - 3 : 0;
    return "differs at region " + std::to_string(i) + " of " + std::to_string(aFull.size()) +
           "\nshared: " + Format(Regions(), doc.Text(), aStored, nFrom, 8) +
           "\nfresh:  " + Format(Regions(), doc.Text(), aFull, nFrom, 8);
}

// What is typed: the delimiters where PHP, markup, script and style give way to each other.
const wchar_t* const kPieces[] = {L"<?php ", L"?>", L"<", L">", L"</", L"<script>", L"</script>", L"<style>",
                                  L"\"", L"'", L"/*", L"*/", L"//", L"#", L"{", L"}", L"(", L")", L";", L"\n",
                                  L" ", L"<<<EOT\n", L"EOT;\n", L"$x", L"function f() ", L"<!--", L"-->"};

// One edit, drawn near the last one half of the time: a piece typed, a copy of the text pasted,
// or up to a few dozen characters deleted.
void EditAtRandom(std::mt19937& random, SSharedDoc& doc, std::size_t& nNear)
{
    const std::size_t nSize = doc.Text().size();
    auto uniform = [&](std::size_t a, std::size_t b) { return std::uniform_int_distribution<std::size_t>(a, b)(random); };
    std::size_t nAt = nNear < nSize && random() % 2 ? std::min(nSize, nNear + uniform(0, 30)) : uniform(0, nSize);
    nNear = nAt;
    const int nKind = int(random() % 10);
    if (nSize < 2 || nKind < 5)
        doc.Insert(nAt, kPieces[random() % std::size(kPieces)]);
    else if (nKind < 7)
        doc.Insert(nAt, doc.Text().substr(uniform(0, nSize - 1), 1 + uniform(0, 40)));
    else
    {
        nAt = std::min(nAt, nSize - 1);
        doc.Erase(nAt, std::min(nSize - nAt, 1 + uniform(0, random() % 4 ? 6 : 60)));
    }
}

// WordPress's PHP files of a size a full parse after every edit can afford, half of them
// templates (PHP and markup taking turns).
std::vector<std::wstring> PhpTexts(const fs::path& folder, std::size_t nCount, unsigned nSeed)
{
    std::vector<std::wstring> aCode, aMixed;
    for (const fs::path& path : FilesEndingWith(folder, {".php"}))
    {
        std::wstring sText = ReadText(path);
        if (sText.size() < 2000 || sText.size() > 40000)
            continue;
        std::size_t nBlocks = 0;
        for (std::size_t n = sText.find(L"?>"); n != std::wstring::npos && nBlocks < 5; n = sText.find(L"?>", n + 2))
            ++nBlocks;
        (nBlocks >= 5 ? aMixed : aCode).push_back(std::move(sText));
    }
    std::mt19937 random(nSeed);
    std::vector<std::wstring> aTexts;
    for (std::size_t i = 0; i < nCount && !(aCode.empty() && aMixed.empty()); ++i)
    {
        std::vector<std::wstring>& from = (i % 2 && !aMixed.empty()) || aCode.empty() ? aMixed : aCode;
        aTexts.push_back(from[random() % from.size()]);
    }
    return aTexts;
}

} // namespace SharedLexersTesting

using namespace SharedLexersTesting;

// Four documents typed into in turns, a change at a time (one in five a bracket of several
// edits, as an undo step sends them), on one pool: after every change the document changed holds
// the regions of a fresh parse, one lexer serves them all and none is held between runs, and
// most changes still resume inside the text.
TEST(SharedLexersTest, DocumentsTypedInTurnsShareOneLexerAndEachGetsTheRegionsOfAFreshParse)
{
    QM_NEED_WORDPRESS(folder);
    const std::vector<std::wstring> aTexts = PhpTexts(folder, 4, 81);
    ASSERT_EQ(aTexts.size(), 4u);
    const std::shared_ptr<CSharedLexers> pLexers = PhpLexers();
    std::vector<std::unique_ptr<SSharedDoc>> aDocs;
    for (const std::wstring& sText : aTexts)
    {
        aDocs.push_back(std::make_unique<SSharedDoc>(pLexers, sText));
        aDocs.back()->parser.Parse(true);
        ASSERT_EQ(DiffersFromFresh(*aDocs.back()), "");
    }
    std::mt19937 random(82);
    std::vector<std::size_t> aNear(aDocs.size(), std::wstring::npos);
    constexpr int kChanges = 320;
    int nResumed = 0;
    for (int nChange = 0; nChange < kChanges; ++nChange)
    {
        const std::size_t nDoc = random() % aDocs.size();
        SSharedDoc& doc = *aDocs[nDoc];
        const bool bBracket = random() % 5 == 0;
        if (bBracket)
            doc.parser.BeginChange();
        for (int n = 0, nEdits = bBracket ? 2 + int(random() % 3) : 1; n < nEdits; ++n)
        {
            EditAtRandom(random, doc, aNear[nDoc]);
            nResumed += doc.LastRunResumed() ? 1 : 0;
        }
        if (bBracket)
            doc.parser.EndChange();
        ASSERT_EQ(DiffersFromFresh(doc), "") << "document " << nDoc << ", change " << nChange;
        ASSERT_EQ(pLexers->GetTakenCount(), 0u) << "a lexer is held between runs";
    }
    EXPECT_EQ(pLexers->GetCount(), 1u) << "runs one after another took more than one lexer";
    EXPECT_GT(nResumed, kChanges / 2) << "re-parses by range no longer resume inside the text";
    for (const auto& pDoc : aDocs)
        EXPECT_FALSE(pDoc->pImpl->HoldsSharedLexer());
}

// Documents typed into from several threads at once, each document by one thread at a time but
// by any of them, each change against what the text gives a parser of its own on that thread:
// runs that overlap each take a lexer, never one another's, and lexers pass from thread to thread.
TEST(SharedLexersTest, DocumentsTypedOnSeveralThreadsAtOnceEachGetTheRegionsOfAFreshParse)
{
    QM_NEED_WORDPRESS(folder);
    constexpr std::size_t kThreads = 4;
    constexpr std::size_t kDocs = 6;
    const std::vector<std::wstring> aTexts = PhpTexts(folder, kDocs, 91);
    ASSERT_EQ(aTexts.size(), kDocs);
    const std::shared_ptr<CSharedLexers> pLexers = PhpLexers();
    struct SDocSlot
    {
        std::mutex mutex;
        std::unique_ptr<SSharedDoc> pDoc;
        std::size_t nNear = std::wstring::npos;
    };
    std::vector<SDocSlot> aSlots(kDocs);
    for (std::size_t d = 0; d < kDocs; ++d)
    {
        aSlots[d].pDoc = std::make_unique<SSharedDoc>(pLexers, aTexts[d]);
        aSlots[d].pDoc->parser.Parse(true);
    }
    std::vector<std::string> aFailures(kThreads);
    std::vector<int> aResumed(kThreads, 0);
    std::vector<std::thread> aThreads;
    constexpr int kChanges = 60;
    for (std::size_t t = 0; t < kThreads; ++t)
        aThreads.emplace_back(
            [&, t]
            {
                std::mt19937 random(unsigned(92 + t));
                for (int nChange = 0; nChange < kChanges && aFailures[t].empty(); ++nChange)
                {
                    const std::size_t d = random() % kDocs;
                    std::lock_guard lock(aSlots[d].mutex);
                    SSharedDoc& doc = *aSlots[d].pDoc;
                    EditAtRandom(random, doc, aSlots[d].nNear);
                    aResumed[t] += doc.LastRunResumed() ? 1 : 0;
                    if (std::string s = DiffersFromFresh(doc); !s.empty())
                        aFailures[t] = "document " + std::to_string(d) + ", change " + std::to_string(nChange) + ": " + s;
                }
            });
    for (std::thread& thread : aThreads)
        thread.join();
    std::printf("%zu threads typing into %zu documents made %zu lexers\n", kThreads, kDocs, pLexers->GetCount());
    for (std::size_t t = 0; t < kThreads; ++t)
        EXPECT_EQ(aFailures[t], "") << "thread " << t;
    EXPECT_GE(pLexers->GetCount(), 1u);
    EXPECT_LE(pLexers->GetCount(), kThreads) << "more lexers than runs at once";
    EXPECT_EQ(pLexers->GetTakenCount(), 0u);
    for (std::size_t t = 0; t < kThreads; ++t)
        EXPECT_GT(aResumed[t], kChanges / 3) << "thread " << t;
}

// A run whose lexer another run holds takes another and parses the whole text, since the store
// names the states of the one it ran on; its next run keeps to the new lexer and resumes inside
// the text again. Each edit lands where PHP and markup meet.
TEST(SharedLexersTest, ARunWhoseLexerAnotherRunHoldsParsesTheWholeTextAndTheNextResumes)
{
    const std::shared_ptr<CSharedLexers> pLexers = PhpLexers();
    std::wstring sText = L"<html><body>\n";
    for (int i = 0; i < 60; ++i)
        sText += L"<p class=\"c" + std::to_wstring(i) + L"\"><?php echo $rows[" + std::to_wstring(i) +
                 L"]; /* note */ ?></p>\n<script>var s = '<?= $i ?>';</script>\n";
    sText += L"</body></html>\n";
    SSharedDoc doc(pLexers, sText);
    doc.parser.Parse(true);
    ASSERT_EQ(pLexers->GetCount(), 1u);
    struct SStep
    {
        const wchar_t* szAfter;
        const wchar_t* szTyped;
    };
    const SStep aSteps[] = {{L"c30\"><?php", L" $y = \"<?php"}, {L"/* note", L" */ echo 1; /*"},
                            {L"var s = '", L"?>"}, {L"<p class=\"c45", L"'"}, {L"$rows[50", L" ?><b>"}};
    for (const SStep& step : aSteps)
    {
        SCOPED_TRACE(Narrow(step.szTyped));
        const std::size_t nAt = doc.Text().find(step.szAfter);
        ASSERT_NE(nAt, std::wstring::npos);
        const std::size_t nCount = pLexers->GetCount();
        // Other runs hold every lexer made, the one this document ran on last among them.
        std::vector<CParserImpl*> aBusy;
        while (aBusy.size() < nCount)
            aBusy.push_back(pLexers->Take(nullptr));
        doc.Insert(nAt + std::wcslen(step.szAfter), step.szTyped);
        for (CParserImpl* pBusy : aBusy)
            pLexers->Give(pBusy);
        EXPECT_FALSE(doc.LastRunResumed()) << "resumed in the states of a lexer it did not run on";
        EXPECT_EQ(DiffersFromFresh(doc), "");
        EXPECT_EQ(pLexers->GetCount(), nCount + 1);
        // Its lexer free again, the next edit resumes.
        doc.Insert(nAt, L" ");
        EXPECT_TRUE(doc.LastRunResumed());
        EXPECT_EQ(DiffersFromFresh(doc), "");
        EXPECT_EQ(pLexers->GetTakenCount(), 0u);
    }
}

// Asked for its region maker or its states system (a plug-in binds its own lexer to them), the
// parser makes a lexer its own: what it answers stays valid, it takes no shared lexer any more,
// and its first run by range parses the whole text.
TEST(SharedLexersTest, AParserAskedForItsLexersPartsKeepsALexerOfItsOwn)
{
    const std::wstring sText = L"<div><?php $a = ['k' => \"v$x\"]; // c\n?>\n<style>p { color: red; }</style></div>\n";
    const std::pair<const char*, bool> aAsks[] = {{"region maker", true}, {"states system", false}};
    for (const auto& [szAsk, bMaker] : aAsks)
    {
        SCOPED_TRACE(szAsk);
        const std::shared_ptr<CSharedLexers> pLexers = PhpLexers();
        SSharedDoc doc(pLexers, sText);
        doc.parser.Parse(true);
        doc.Insert(sText.find(L"$a"), L"$b = 2; ");
        EXPECT_TRUE(doc.LastRunResumed());
        ASSERT_TRUE(doc.pImpl->RunsOnSharedLexers());
        if (bMaker)
        {
            CRegionMaker* pMaker = doc.pImpl->GetRegionMaker();
            ASSERT_NE(pMaker, nullptr);
            EXPECT_EQ(pMaker->m_nValid, 10);
            EXPECT_EQ(doc.pImpl->GetRegionMaker(), pMaker);
        }
        else
        {
            CStatesSystemBase* pSystem = doc.pImpl->GetStatesSystem();
            ASSERT_NE(pSystem, nullptr);
            EXPECT_NE(pSystem->GetStartState(), nullptr);
            EXPECT_EQ(doc.pImpl->GetStatesSystem(), pSystem);
        }
        EXPECT_FALSE(doc.pImpl->RunsOnSharedLexers());
        doc.Insert(doc.Text().find(L"// c"), L"'");
        EXPECT_FALSE(doc.LastRunResumed()) << "resumed in the states of the shared lexer";
        EXPECT_EQ(DiffersFromFresh(doc), "");
        doc.Insert(doc.Text().find(L"color"), L"x");
        EXPECT_TRUE(doc.LastRunResumed());
        EXPECT_EQ(DiffersFromFresh(doc), "");
        // The shared lexer is free, and no other was made for the parser.
        EXPECT_EQ(pLexers->GetCount(), 1u);
        EXPECT_EQ(pLexers->GetTakenCount(), 0u);
    }
}
