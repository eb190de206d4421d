// Incremental equals whole: seeded random edits of real files, lexed by the real lexers and
// followed by the keeper as the editor's buffer makes it follow them, leave the same stored pairs
// (and, for markup, the same element tree) as a fresh document that parses the final text whole.
#include "Synx/Components/Semantic/tests/SemanticHarness.h"

#include "Lib/SynxBase/DefRegions.h"
#include "Synx/Components/Semantic/BracketSemanticParser.h"
#include "Synx/Components/Semantic/PhpSemanticParser.h"
#include "Synx/Components/Semantic/XmlSemanticParser.h"
#include "Synx/Components/State/LanguageParsers.h"
#include "Lib/testing/WordPressKit.h"
#include "Synx/Parser/ParserBase.h"

#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <functional>
#include <mutex>
#include <random>
#include <thread>

using namespace SemanticHarness;

namespace
{

// A parser document of one language as the factories make it for a text no view shows,
// served at once (no worker).
struct SDocument
{
    std::shared_ptr<CSynxDocument> pDocument = std::make_shared<CSynxDocument>();
    std::shared_ptr<CSimpleReader> pReader = std::make_shared<CSimpleReader>();
    std::shared_ptr<CParserBase> pParser;
    std::shared_ptr<CBracketSemanticParser> pBrackets;
    std::shared_ptr<CSemanticParserBase> pSemantic;
    // Passes the semantic parser took part in.
    int nTreePasses = 0;

    SDocument(CParserImpl* pImpl, std::shared_ptr<CBracketSemanticParser> pPairs,
              std::shared_ptr<CSemanticParserBase> pLanguage, const std::wstring& sText)
        : pParser(std::make_shared<CParserBase>(pReader, pImpl)), pBrackets(std::move(pPairs)),
          pSemantic(std::move(pLanguage))
    {
        pParser->SetDocument(pDocument);
        pDocument->AddComponent(pReader);
        pDocument->AddComponent(pParser);
        if (pSemantic)
        {
            pSemantic->SetReader(pReader);
            pSemantic->SetParser(pParser);
            pDocument->AddComponent(pSemantic);
            pSemantic->m_sigTreeChanged.connect([this](ISemanticParserBase*) { ++nTreePasses; });
        }
        pDocument->AddComponent(pBrackets);
        pDocument->InitComponents();
        pReader->SetText(sText);
        pParser->Parse(true);
    }
    ~SDocument() { pDocument->Close(); }

    std::wstring Stored()
    {
        CBracketTree tree;
        pDocument->GetStructuresKeeper()->GetBracketTree(pBrackets->GetLanguage(), tree);
        return DumpBrackets(tree);
    }
    std::wstring StoredTree()
    {
        CSemanticTree tree;
        pDocument->GetStructuresKeeper()->GetSemanticTree(pSemantic->GetLanguage(), tree);
        return DumpSemantic(tree);
    }
};

CTextPoint PointAt(const std::wstring& s, std::size_t nOffset)
{
    CTextPoint pt(0, 0);
    for (std::size_t i = 0; i < nOffset; ++i)
        if (s[i] == L'\n')
            pt = CTextPoint(0, pt.y + 1);
        else
            ++pt.x;
    return pt;
}

// Types and deletes at random places, one edit at a time as the editor reports them, and
// compares the pairs with a whole parse every few edits. With bTree the semantic tree is compared
// too, after each edit its parser took part in (a letter it declines leaves the stored names as
// they were until the next pass, while the keeper moves the positions).
void EditAtRandom(const std::function<std::unique_ptr<SDocument>(const std::wstring&)>& fnMake, std::wstring sText,
                  const std::vector<std::wstring>& aTyped, unsigned nSeed, int nEdits, int nCheckEvery,
                  bool bTree = false)
{
    std::mt19937 random(nSeed);
    std::unique_ptr<SDocument> pEdited = fnMake(sText);
    auto& keeper = static_cast<CSynxStructuresKeeper&>(*pEdited->pDocument->GetStructuresKeeper());
    int nPartial = 0;
    int nTreeChecks = 0;
    for (int i = 1; i <= nEdits; ++i)
    {
        const int nTreePasses = pEdited->nTreePasses;
        const std::size_t nAt = std::uniform_int_distribution<std::size_t>(0, sText.size())(random);
        const CTextPoint from = PointAt(sText, nAt);
        if (random() % 3 == 0 && nAt < sText.size())
        {
            const std::size_t nLength = std::min<std::size_t>(1 + random() % 4, sText.size() - nAt);
            const std::wstring sGone = sText.substr(nAt, nLength);
            const CTextPoint to = PointAt(sText, nAt + nLength);
            keeper.OnTextDeleting(from, to);
            sText.erase(nAt, nLength);
            pEdited->pReader->SetText(sText);
            pEdited->pParser->ParseRange(sGone, from, to, false);
        }
        else
        {
            const std::wstring& sNew = aTyped[random() % aTyped.size()];
            sText.insert(nAt, sNew);
            const CTextPoint to = PointAt(sText, nAt + sNew.size());
            pEdited->pReader->SetText(sText);
            keeper.OnTextInserted(from, to);
            pEdited->pParser->ParseRange(sNew, from, to, true);
        }
        nPartial += pEdited->pBrackets->WasFullPass() ? 0 : 1;
        if (i % nCheckEvery == 0 || i == nEdits)
        {
            SCOPED_TRACE("after edit " + std::to_string(i));
            ASSERT_EQ(pEdited->Stored(), fnMake(sText)->Stored());
        }
        if (bTree && pEdited->nTreePasses > nTreePasses)
        {
            SCOPED_TRACE("element tree after edit " + std::to_string(i));
            ASSERT_EQ(pEdited->StoredTree(), fnMake(sText)->StoredTree());
            ++nTreeChecks;
        }
    }
    // The point of the partial passes is that they happen.
    EXPECT_GT(nPartial, 0);
    if (bTree)
    {
        EXPECT_GT(nTreeChecks, nEdits / 4);
    }
}

class BracketIncrementalTest : public ::testing::Test
{
protected:
    CDefRegions m_regions;
};

TEST_F(BracketIncrementalTest, RandomEditsOfJQueryLeaveTheTreeOfAWholeParse)
{
    QM_NEED_WORDPRESS(folder);
    const std::wstring sText = QM::SyntaxParser::Testing::ReadText(folder / "wp-includes/js/jquery/jquery.js");
    ASSERT_FALSE(sText.empty());
    // The script's semantic parser is still to come: a stand-in stores for its language. (Quotes
    // and comment openers are not typed here: they change how the lexer re-lexes, which its own
    // tests look after.)
    EditAtRandom(
        [&](const std::wstring& s)
        {
            return std::make_unique<SDocument>(new CJSParser(&m_regions, false),
                                               std::make_shared<CJSBracketSemanticParser>(&m_regions, L"JS"),
                                               std::make_shared<CStoringParser>(L"JS"), s);
        },
        sText, {L"(", L")", L"{", L"}", L"[", L"]", L"a", L"f(x)", L"});", L"\n", L"{\n}"}, 63, 24, 8);
}

TEST_F(BracketIncrementalTest, RandomEditsOfAnXhtmlPageLeaveTheTreeOfAWholeParse)
{
    std::wstring sText = QM::SyntaxParser::Testing::ReadText(QM_STATE_DATA "/libxslt-index.xhtml");
    ASSERT_FALSE(sText.empty());
    EditAtRandom(
        [&](const std::wstring& s)
        {
            return std::make_unique<SDocument>(new CXmlParser(&m_regions, false),
                                               std::make_shared<CXmlBracketSemanticParser>(&m_regions, L"XML", false),
                                               std::make_shared<CXmlSemanticParser>(&m_regions, false), s);
        },
        sText, {L"<b>", L"</b>", L"<br/>", L"x", L">", L"<", L"</div>", L"<p>", L"\n", L"/", L"\"", L" id='a'"}, 64,
        120, 6, true);
}

// A pass that rebuilds one pair leaves the tree a whole pass gives where a closer that found no
// opener follows the pair among its siblings: such a closer has no opening, and the pair's place
// in the stored tree is not inside it. Each case types a line without brackets into the first
// function's body (so that its pair alone is rebuilt) with a stray closer after the functions, at
// the top level or inside a parenthesis left open.
TEST_F(BracketIncrementalTest, APairRebuiltBeforeAStrayCloserStaysWhereAWholeParsePutsIt)
{
    struct SCase
    {
        const char* szName;
        std::wstring sText;
        CTextPoint at;
    };
    const std::wstring sFunctions = L"function f0($a) {\n    if ($a[0]) { g($a); }\n}\n"
                                    L"function f1($a) {\n    if ($a[0]) { g($a); }\n}\n";
    const SCase aCases[] = {
        {"at the top level", L"<?php\n" + sFunctions + L"}\n", CTextPoint(0, 2)},
        {"a closer of another kind", L"<?php\n" + sFunctions + L")\n", CTextPoint(0, 2)},
        {"inside a parenthesis left open", L"<?php\n(\n" + sFunctions + L"}\n", CTextPoint(0, 3)},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.szName);
        const auto make = [&](const std::wstring& s)
        {
            return std::make_unique<SDocument>(new CXmlPhpParser(&m_regions, false),
                                               std::make_shared<CPhpBracketSemanticParser>(&m_regions, L"PHP"),
                                               std::make_shared<CPhpSemanticParser>(&m_regions, true), s);
        };
        std::wstring sText = c.sText;
        std::unique_ptr<SDocument> pEdited = make(sText);
        auto& keeper = static_cast<CSynxStructuresKeeper&>(*pEdited->pDocument->GetStructuresKeeper());
        const std::wstring sTyped = L"$x = 1;";
        std::size_t nAt = 0;
        for (int y = 0; y < c.at.y; ++y)
            nAt = sText.find(L'\n', nAt) + 1;
        sText.insert(nAt + std::size_t(c.at.x), sTyped);
        const CTextPoint to(c.at.x + int(sTyped.size()), c.at.y);
        pEdited->pReader->SetText(sText);
        keeper.OnTextInserted(c.at, to);
        pEdited->pParser->ParseRange(sTyped, c.at, to, true);
        EXPECT_FALSE(pEdited->pBrackets->WasFullPass()) << "the pass rebuilt the whole text";
        EXPECT_EQ(pEdited->Stored(), make(sText)->Stored());
    }
}

// Typing into a real PHP file as the program's documents are served: a worker for the
// background passes, its completion posted, the keeper following each edit. Letters typed one by
// one at a place (the passes of most of them are not made at all), brackets, line breaks, blanks
// and deletions; after each edit settles, the stored pairs are those of a fresh document that
// parses the text whole.
TEST_F(BracketIncrementalTest, TypingWithTheWorkerLeavesThePairsOfAWholeParse)
{
    QM_NEED_WORDPRESS(folder);
    std::wstring sText = QM::SyntaxParser::Testing::ReadText(folder / "wp-includes/class-wp-hook.php");
    ASSERT_FALSE(sText.empty());
    std::mutex mutex;
    std::deque<std::function<void()>> aPosted;
    const CCacher::FPost fnPost = [&](std::function<void()> fn)
    {
        std::lock_guard lock(mutex);
        aPosted.push_back(std::move(fn));
    };
    const auto make = [&](const std::wstring& s, CCacher::FPost fnPoster)
    {
        const bool bWorker = static_cast<bool>(fnPoster);
        return std::make_unique<SDocument>(new CXmlPhpParser(&m_regions, bWorker, fnPoster),
                                           std::make_shared<CPhpBracketSemanticParser>(&m_regions, L"PHP"),
                                           std::make_shared<CPhpSemanticParser>(&m_regions, true), s);
    };
    std::unique_ptr<SDocument> pEdited = make(sText, fnPost);
    int nTold = 0;
    pEdited->pParser->SetOnParsed([&](ISynxDocument*) { ++nTold; });
    auto& keeper = static_cast<CSynxStructuresKeeper&>(*pEdited->pDocument->GetStructuresKeeper());
    const auto settle = [&]
    {
        for (;;)
        {
            // Asked before the queue is looked at: the worker posts its completion before it ends,
            // so a worker seen ended has left its completion there (asked after, a completion
            // posted in between would be left for the next edit to run).
            const bool bBusy = pEdited->pParser->GetImpl()->GetCache().IsWorkerBusy();
            std::function<void()> fn;
            {
                std::lock_guard lock(mutex);
                if (!aPosted.empty())
                {
                    fn = std::move(aPosted.front());
                    aPosted.pop_front();
                }
            }
            if (fn)
                fn();
            else if (bBusy)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            else
                return;
        }
    };
    settle();
    ASSERT_EQ(pEdited->Stored(), make(sText, {})->Stored());
    const auto insert = [&](std::size_t nAt, const std::wstring& sNew)
    {
        const CTextPoint from = PointAt(sText, nAt);
        sText.insert(nAt, sNew);
        pEdited->pReader->SetText(sText);
        keeper.OnTextInserted(from, PointAt(sText, nAt + sNew.size()));
        pEdited->pParser->ParseRange(sNew, from, PointAt(sText, nAt + sNew.size()), true);
    };
    const auto erase = [&](std::size_t nAt, std::size_t nLength)
    {
        const std::wstring sGone = sText.substr(nAt, nLength);
        const CTextPoint from = PointAt(sText, nAt), to = PointAt(sText, nAt + nLength);
        keeper.OnTextDeleting(from, to);
        sText.erase(nAt, nLength);
        pEdited->pReader->SetText(sText);
        pEdited->pParser->ParseRange(sGone, from, to, false);
    };
    // Places to type at: after a blank inside the PHP code (past its opener), so that a letter
    // typed there breaks no token of another kind.
    const std::size_t nCode = sText.find(L"<?php") + 6;
    std::mt19937 random(62);
    const std::vector<std::wstring> aOther = {L"(", L")", L"{", L"}", L"[", L"]", L"\n", L" ", L"f($x);"};
    int nEdits = 0;
    int nNotMade = 0;
    for (int nStep = 0; nStep < 60; ++nStep)
    {
        std::size_t nAt = std::uniform_int_distribution<std::size_t>(nCode, sText.size() - 1)(random);
        while (nAt < sText.size() && sText[nAt] != L' ')
            ++nAt;
        if (nAt >= sText.size())
            continue;
        ++nAt;
        const int nKind = static_cast<int>(random() % 4);
        const int nLetters = 1 + static_cast<int>(random() % 6);
        for (int n = 0; n < nLetters; ++n)
        {
            const std::uint64_t nStores = keeper.GetStoreCount();
            const int nToldBefore = nTold;
            if (nKind == 3 && n > 0)
                erase(nAt + nLetters - 1 - n, 1); // the typed letters taken back one by one
            else
                insert(nAt + n, std::wstring(1, static_cast<wchar_t>(L'a' + random() % 26)));
            settle();
            ++nEdits;
            EXPECT_EQ(nTold, nToldBefore + 1);
            nNotMade += keeper.GetStoreCount() == nStores ? 1 : 0;
        }
        if (nKind == 1)
        {
            insert(nAt, aOther[random() % aOther.size()]);
            settle();
            ++nEdits;
        }
        else if (nKind == 2 && sText[nAt] != L'\n')
        {
            erase(nAt, 1);
            settle();
            ++nEdits;
        }
        if (nStep % 6 == 5)
        {
            SCOPED_TRACE("after edit " + std::to_string(nEdits));
            ASSERT_EQ(pEdited->Stored(), make(sText, {})->Stored());
        }
    }
    ASSERT_EQ(pEdited->Stored(), make(sText, {})->Stored());
    // The point is that most letters' passes are not made.
    EXPECT_GT(nNotMade, nEdits / 3);
}

} // namespace
