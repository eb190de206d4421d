// A file parsed for the code model on a worker thread, as the project's parse threads do: the
// worker's keeper takes the file's members there, and the document manager's listeners hear of
// the document on the user-interface thread. Files in a row share their languages' parsers.

#include "tests/integration/synx/factories/FactoryKit.h"

#include "Interface/SyntaxParser/ISynxDocumentFactory.h"
#include "Interface/SyntaxParser/ITodoHandler.h"
#include "Lib/PhpMember/CodeStructureTree.h"
#include "Lib/PhpMember/CodeStructureTrees.h"
#include "Lib/SynxBase/Reader.h"
#include "Synx/Components/ParserComponent/ParseWorkers.h"
#include "Synx/Components/ParserComponent/ProjectRunFiles.h"
#include "Synx/Components/Semantic/TreeDump.h"
#include "Lib/testing/WordPressKit.h"
#include "Quillmere/TextDocument/QuillmereDoc.h"
#include "Synx/Parser/ParserBase.h"
#include "Win/File.h"
#include "Win/Gui/Wnd.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <iterator>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using namespace FactoryKit;

namespace
{

using FileDocumentWorkerTest = CFactoryFixture;

TEST_F(FileDocumentWorkerTest, AFileParsedOnAWorkerFillsItsKeeperThereAndTheSignalsReachTheUserInterfaceThread)
{
    Win::WriteFileAtomic(File(L"lib.php"), "<?php\nfunction from_worker() {}\nclass Worked {}\n");
    std::vector<std::pair<std::string, bool>> heard;
    boost::signals2::scoped_connection created = m_pManager->sigDocumentCreated.connect(
        [&](std::shared_ptr<ISynxDocument>) { heard.emplace_back("created", Win::IsUIThread()); });
    boost::signals2::scoped_connection initialized = m_pManager->sigDocumentInitialized.connect(
        [&](std::shared_ptr<ISynxDocument>) { heard.emplace_back("initialized", Win::IsUIThread()); });

    QM::SyntaxParser::CCodeStructureTrees keeper;
    std::shared_ptr<ISynxDocument> pDocument;
    std::size_t nHeardOnWorker = 0;
    std::thread worker(
        [&]
        {
            pDocument = m_pManager->GetFileDocument(File(L"lib.php"), &keeper);
            nHeardOnWorker = heard.size();
        });
    worker.join();
    ASSERT_NE(pDocument, nullptr);
    EXPECT_EQ(nHeardOnWorker, 0u);
    std::set<std::wstring> names;
    for (auto* c = keeper.GetPhpTree()->GetRoot()->first_child; c; c = c->next_sibling)
        names.insert(c->data.m_sName);
    EXPECT_EQ(names, (std::set<std::wstring>{L"Worked", L"from_worker"}));

    ASSERT_TRUE(DocTest::PumpUntil([&] { return heard.size() == 2; }, 3000));
    EXPECT_EQ(heard, (std::vector<std::pair<std::string, bool>>{{"created", true}, {"initialized", true}}));
    // On the worker nobody listens to the parse: the code model's feeder is told of it without
    // a slot of its own.
    EXPECT_TRUE(pDocument->sigParsed.empty());
}

// A file's document made on this thread: its parse reaches the code model's feeder where the feeder
// stands among the slots of the parse's signal. A slot connected before the document's parts start
// hears the parse before the file's members are in the code model, one connected once they have
// started after; so too when no slot comes before the feeder (which then needs none of its own).
TEST_F(FileDocumentWorkerTest, AFileParsedHereReachesItsListenersAndTheCodeModelInTheOrderTheyCame)
{
    Win::WriteFileAtomic(File(L"ordered.php"), "<?php\nclass Ordered {}\n");
    for (const bool bSlotBefore : {true, false})
    {
        SCOPED_TRACE(bSlotBefore ? "a slot before the parts" : "no slot before the parts");
        QM::SyntaxParser::CCodeStructureTrees keeper;
        const auto hasMember = [&]
        {
            for (auto* c = keeper.GetPhpTree()->GetRoot()->first_child; c; c = c->next_sibling)
                if (c->data.m_sName == L"Ordered")
                    return true;
            return false;
        };
        std::vector<std::pair<std::string, bool>> heard;
        std::shared_ptr<ISynxDocument> pMade;
        boost::signals2::scoped_connection created = m_pManager->sigDocumentCreated.connect(
            [&](std::shared_ptr<ISynxDocument> pDocument)
            {
                pMade = pDocument;
                // The program's own listeners (the file browser) came first: this one alone stays.
                pDocument->sigParsed.disconnect_all_slots();
                if (bSlotBefore)
                    pDocument->sigParsed.connect([&](ISynxDocument*) { heard.emplace_back("before", hasMember()); });
            });
        boost::signals2::scoped_connection initialized = m_pManager->sigDocumentInitialized.connect(
            [&](std::shared_ptr<ISynxDocument> pDocument)
            { pDocument->sigParsed.connect([&](ISynxDocument*) { heard.emplace_back("after", hasMember()); }); });
        const std::shared_ptr<ISynxDocument> pDocument = m_pManager->GetFileDocument(File(L"ordered.php"), &keeper);
        ASSERT_NE(pDocument, nullptr);
        ASSERT_EQ(pDocument, pMade);
        EXPECT_TRUE(hasMember());
        if (bSlotBefore)
        {
            EXPECT_EQ(heard, (std::vector<std::pair<std::string, bool>>{{"before", false}, {"after", true}}));
            // The feeder among them.
            EXPECT_EQ(pDocument->sigParsed.num_slots(), 3u);
        }
        else
        {
            EXPECT_EQ(heard, (std::vector<std::pair<std::string, bool>>{{"after", true}}));
            EXPECT_EQ(pDocument->sigParsed.num_slots(), 1u);
        }
    }
}

} // namespace

namespace
{

using QM::SyntaxParser::CLocalCSKeeper;
using QM::SyntaxParser::ICodeStructureTrees;

// Every member of the five trees in pre-order, one line each with its depth and its whole text
// form (region, places, details): two keepers print alike only when their trees are equal.
std::wstring Dump(CLocalCSKeeper& keeper)
{
    std::wstring sText;
    for (auto* pTree : {keeper.GetPhpTree(), keeper.GetJsTree(), keeper.GetCssTree(), keeper.GetScssTree(),
                        keeper.GetLessTree()})
    {
        sText += L"--\n";
        for (auto* n = pTree->GetRoot(); n; n = pTree->next(n))
        {
            std::size_t nDepth = 0;
            for (auto* p = n->parent; p; p = p->parent)
                ++nDepth;
            sText += std::wstring(nDepth, L' ') + n->data.ToText() + L"\n";
        }
    }
    return sText;
}

using ParallelParseTest = CFactoryFixture;

// Files that declare the same names as each other (a function in several files, a class whose
// methods come from two files, a name declared twice in one file), in every language the
// parse feeds; parsed by several workers they leave the trees one worker leaves.
TEST_F(ParallelParseTest, SeveralWorkersLeaveTheTreesOfOneWorkerInFileOrder)
{
    std::vector<std::wstring> aFiles;
    for (int i = 0; i < 40; ++i)
    {
        const std::string n = std::to_string(i);
        const std::wstring sName = L"f" + std::to_wstring(i) + L".php";
        Win::WriteFileAtomic(File(sName), "<?php\nfunction shared_fn($a) {}\nfunction own_" + n +
                                              "() {}\nclass Shared" + std::to_string(i % 3) + " {\n  public $p" + n +
                                              ";\n  function m" + n + "() { $x = 1; }\n}\nfunction twice() {}\n" +
                                              "function twice() {}\n");
        aFiles.push_back(File(sName));
        if (i % 10 == 0)
        {
            Win::WriteFileAtomic(File(L"s" + std::to_wstring(i) + L".js"),
                                 "function js_" + n + "(a) { return a; }\nvar shared = {k: 1};\n");
            Win::WriteFileAtomic(File(L"s" + std::to_wstring(i) + L".css"), ".menu, #top" + n + " { color: red; }\n");
            aFiles.push_back(File(L"s" + std::to_wstring(i) + L".js"));
            aFiles.push_back(File(L"s" + std::to_wstring(i) + L".css"));
        }
    }
    // Real code besides, where it is installed: a slice of WordPress's own files.
    if (const auto wordpress = QM::SyntaxParser::Testing::WordPressFolder(); !wordpress.empty())
    {
        std::size_t nTaken = 0;
        for (const std::wstring& sFile : QM::SyntaxParser::CollectFolderFiles(
                 Win::FromUtf8(wordpress.string()) + L"/wp-includes",
                 [](const std::wstring& sPath) { return sPath.size() > 4 && sPath.ends_with(L".php"); }, {}))
            if (nTaken++ < 80)
                aFiles.push_back(sFile);
    }
    // A file listed twice (reported changed twice): its later parse replaces the earlier one.
    aFiles.push_back(aFiles[3]);
    const QM::SyntaxParser::FParseFile Parse = [this](const std::wstring& sPath, ICodeStructureTrees& trees)
    { return QM::SyntaxParser::ParseFileForCodeModel(m_pManager, sPath, trees); };

    CLocalCSKeeper one;
    const auto single = QM::SyntaxParser::ParseFilesInto(one, aFiles, 1, Parse);
    ASSERT_EQ(single.nParsed, aFiles.size());
    const std::wstring sOne = Dump(one);
    EXPECT_NE(sOne.find(L"Shared2"), std::wstring::npos);
    EXPECT_NE(sOne.find(L"js_10"), std::wstring::npos);
    for (unsigned nWorkers : {2u, 4u, 7u})
    {
        CLocalCSKeeper several;
        const auto outcome = QM::SyntaxParser::ParseFilesInto(several, aFiles, nWorkers, Parse);
        EXPECT_EQ(outcome.nParsed, aFiles.size()) << nWorkers;
        EXPECT_FALSE(outcome.bStopped);
        EXPECT_EQ(several.m_aFiles, aFiles) << nWorkers;
        // A difference shows as the first line where the two part.
        const std::wstring sSeveral = Dump(several);
        const auto [a, b] = std::mismatch(sOne.begin(), sOne.end(), sSeveral.begin(), sSeveral.end());
        EXPECT_TRUE(a == sOne.end() && b == sSeveral.end())
            << nWorkers << " workers part at: " << Win::ToUtf8(std::wstring(a, std::find(a, sOne.end(), L'\n')))
            << " | " << Win::ToUtf8(std::wstring(b, std::find(b, sSeveral.end(), L'\n')));
    }
}

// A file document parsed on a worker is held by its notices until the user-interface thread
// hears them; the worker that made it frees it then (at its next file), not the
// user-interface thread, and none outlives the run once its notices are heard, on one worker
// (a library thread's own) or several.
TEST_F(ParallelParseTest, FileDocumentsAreFreedByTheirWorkersAndNoneOutlivesTheRun)
{
    std::vector<std::wstring> aFiles;
    for (int i = 0; i < 24; ++i)
    {
        aFiles.push_back(File(L"d" + std::to_wstring(i) + L".php"));
        Win::WriteFileAtomic(aFiles.back(), "<?php\nclass D" + std::to_string(i) + " { function m() {} }\n");
    }
    struct SFreed
    {
        std::mutex mutex;
        std::vector<std::pair<std::wstring, bool>> aFreed; // file, freed on the user-interface thread
        std::vector<std::weak_ptr<ISynxDocument>> aHeard;
        std::size_t nPast = 0; // notices done with, their documents let go of
    };
    for (unsigned nWorkers : {1u, 3u})
    {
        SCOPED_TRACE(nWorkers);
        auto pFreed = std::make_shared<SFreed>();
        // Each document carries a token that tells where the document is freed.
        boost::signals2::scoped_connection heard = m_pManager->sigDocumentInitialized.connect(
            [pFreed](std::shared_ptr<ISynxDocument> pDocument)
            {
                const std::wstring sFile = pDocument->GetFileName();
                pDocument->SetUserData(std::shared_ptr<void>(new int(0),
                                                             [pFreed, sFile](void* p)
                                                             {
                                                                 delete static_cast<int*>(p);
                                                                 std::lock_guard lock(pFreed->mutex);
                                                                 pFreed->aFreed.emplace_back(
                                                                     sFile, Win::IsUIThread());
                                                             }));
                {
                    std::lock_guard lock(pFreed->mutex);
                    pFreed->aHeard.push_back(pDocument);
                }
                // Queued after the notice, which lets go of the document when it is done.
                Win::PostToUIThread(
                    [pFreed]
                    {
                        std::lock_guard lock(pFreed->mutex);
                        ++pFreed->nPast;
                    });
            });
        const auto Heard = [&]
        {
            std::lock_guard lock(pFreed->mutex);
            return pFreed->nPast;
        };
        std::atomic<std::size_t> nStarted{0};
        std::atomic<bool> bEnded{false};
        CLocalCSKeeper keeper;
        std::thread run(
            [&]
            {
                QM::SyntaxParser::ParseFilesInto(
                    keeper, aFiles, nWorkers,
                    [&](const std::wstring& sPath, ICodeStructureTrees& trees)
                    {
                        // One worker waits until every document before is heard
                        // of, so that each is held by the worker alone at its next
                        // file.
                        const std::size_t n = nStarted++;
                        while (nWorkers == 1 && Heard() < n)
                            std::this_thread::sleep_for(std::chrono::milliseconds(1));
                        return QM::SyntaxParser::ParseFileForCodeModel(m_pManager, sPath, trees);
                    });
                bEnded = true;
            });
        ASSERT_TRUE(DocTest::PumpUntil([&] { return bEnded.load() && Heard() == aFiles.size(); }, 20000));
        run.join();
        DocTest::PumpUntil([&] { return false; }, 50);
        std::lock_guard lock(pFreed->mutex);
        for (const auto& pHeard : pFreed->aHeard)
            EXPECT_TRUE(pHeard.expired());
        ASSERT_EQ(pFreed->aFreed.size(), aFiles.size());
        if (nWorkers != 1)
            continue;
        // The last file's notices may come after its worker ended.
        for (const auto& [sFile, bOnUIThread] : pFreed->aFreed)
        {
            if (sFile != aFiles.back())
            {
                EXPECT_FALSE(bOnUIThread) << Win::ToUtf8(sFile);
            }
        }
    }
}

// Files that take their workers very different times, so that they are done far out of order
// (a slow one among quick ones, a run of slow ones at the end): the merge, which waits for a few
// files at once, still takes every file in order and misses no end, whatever the workers, the
// file count and where a stop comes. Seeded, so that a failure repeats.
TEST_F(ParallelParseTest, FilesDoneFarOutOfOrderAreMergedInOrderOnAnyWorkerCount)
{
    std::vector<std::wstring> aFiles;
    for (int i = 0; i < 61; ++i)
    {
        aFiles.push_back(File(L"o" + std::to_wstring(i) + L".php"));
        Win::WriteFileAtomic(aFiles.back(), "<?php\nfunction order_" + std::to_string(i) + "() {}\n");
    }
    for (std::uint32_t nSeed = 1; nSeed <= 6; ++nSeed)
        for (unsigned nWorkers : {2u, 3u, 5u})
            for (const std::size_t nStopAfter : {aFiles.size() + 1, std::size_t(17)})
            {
                SCOPED_TRACE(testing::Message() << "seed " << nSeed << ", " << nWorkers << " workers, stop after "
                                                << nStopAfter);
                // Each file's time, from the seed: mostly none, now and then a few milliseconds,
                // and the last files slow.
                std::vector<int> aMicroseconds(aFiles.size());
                std::uint32_t nState = nSeed * 2654435761u;
                for (std::size_t i = 0; i < aFiles.size(); ++i)
                {
                    nState = nState * 1664525u + 1013904223u;
                    const std::uint32_t r = nState >> 24;
                    aMicroseconds[i] = i + 4 >= aFiles.size() ? 3000 : r < 200 ? 0 : int(r % 4) * 1000;
                }
                std::atomic<std::size_t> nCalls{0};
                CLocalCSKeeper keeper;
                const auto outcome = QM::SyntaxParser::ParseFilesInto(
                    keeper, aFiles, nWorkers,
                    [&](const std::wstring& sPath, ICodeStructureTrees& trees)
                    {
                        ++nCalls;
                        const auto it = std::find(aFiles.begin(), aFiles.end(), sPath);
                        std::this_thread::sleep_for(std::chrono::microseconds(aMicroseconds[it - aFiles.begin()]));
                        return QM::SyntaxParser::ParseFileForCodeModel(m_pManager, sPath, trees);
                    },
                    [&] { return nCalls.load() >= nStopAfter; });
                const bool bStopAsked = nStopAfter <= aFiles.size();
                EXPECT_EQ(outcome.bStopped, bStopAsked);
                if (!bStopAsked)
                {
                    EXPECT_EQ(outcome.nParsed, aFiles.size());
                }
                ASSERT_EQ(keeper.m_aFiles.size(), outcome.nParsed);
                EXPECT_TRUE(std::equal(keeper.m_aFiles.begin(), keeper.m_aFiles.end(), aFiles.begin()));
                // The members are those of the files merged, each once.
                std::multiset<std::wstring> names, expected;
                for (auto* c = keeper.GetPhpTree()->GetRoot()->first_child; c; c = c->next_sibling)
                    names.insert(c->data.m_sName);
                for (std::size_t i = 0; i < outcome.nParsed; ++i)
                    expected.insert(L"order_" + std::to_wstring(i));
                EXPECT_EQ(names, expected);
            }
}

// A stop ends the run early on every worker count; what was merged before is whole, in order.
TEST_F(ParallelParseTest, AStopEndsTheParseWithTheFilesBeforeItMerged)
{
    std::vector<std::wstring> aFiles;
    for (int i = 0; i < 30; ++i)
    {
        aFiles.push_back(File(L"s" + std::to_wstring(i) + L".php"));
        Win::WriteFileAtomic(aFiles.back(), "<?php\nfunction stop_" + std::to_string(i) + "() {}\n");
    }
    for (unsigned nWorkers : {1u, 3u})
    {
        std::atomic<int> nCalls{0};
        CLocalCSKeeper keeper;
        const auto outcome = QM::SyntaxParser::ParseFilesInto(
            keeper, aFiles, nWorkers,
            [&](const std::wstring& sPath, ICodeStructureTrees& trees)
            {
                ++nCalls;
                return QM::SyntaxParser::ParseFileForCodeModel(m_pManager, sPath, trees);
            },
            [&] { return nCalls.load() >= 10; });
        EXPECT_TRUE(outcome.bStopped) << nWorkers;
        EXPECT_LT(outcome.nParsed, aFiles.size()) << nWorkers;
        ASSERT_EQ(keeper.m_aFiles.size(), outcome.nParsed);
        EXPECT_TRUE(std::equal(keeper.m_aFiles.begin(), keeper.m_aFiles.end(), aFiles.begin())) << nWorkers;
        std::size_t nMembers = 0;
        for (auto* c = keeper.GetPhpTree()->GetRoot()->first_child; c; c = c->next_sibling)
            ++nMembers;
        EXPECT_EQ(nMembers, outcome.nParsed) << nWorkers;
    }
}

} // namespace

namespace
{

using QM::SyntaxParser::CLocalCSKeeper;
using QM::SyntaxParser::CParserBase;
using QM::SyntaxParser::CSemanticTree;
using QM::SyntaxParser::IStateRegionHandler;

// Every region a parser's cache holds, with the region kind, its span and its context.
class CRegionList : public IStateRegionHandler
{
public:
    bool OnParseBegin(const QM::SyntaxParser::SChangedRange&, std::shared_ptr<QM::SyntaxParser::IReader>) override
    {
        return true;
    }
    void OnParseEnd() override {}
    void OnParseDone() override {}
    bool OnRegion(const QM::SyntaxParser::SStateRegion& r) override
    {
        m_sText += std::to_wstring(reinterpret_cast<std::uintptr_t>(r.m_pRegion)) + L" " +
                   QM::SyntaxParser::DumpPoint(r.m_ptStart) + L"-" + QM::SyntaxParser::DumpPoint(r.m_ptEnd) + L" " +
                   std::to_wstring(r.m_nContext) + L"\n";
        return false;
    }
    std::wstring GetHandlerName() override { return L"CRegionList"; }
    std::wstring m_sText;
};

// What a file's parse leaves: the members its keeper took, each of its semantic parsers' trees
// and, while the document still holds its language parser, that parser's regions.
struct SParsedFile
{
    std::wstring sMembers;
    std::wstring sTrees;
    std::wstring sRegions;
    const void* pLanguageParser = nullptr;
};

SParsedFile Describe(ISynxDocument& document, CLocalCSKeeper& keeper)
{
    SParsedFile parsed;
    parsed.sMembers = Dump(keeper);
    for (const auto& pSemantic : document.GetSemanticParsers())
    {
        CSemanticTree tree;
        document.GetStructuresKeeper()->GetSemanticTree(pSemantic->GetLanguage(), tree);
        parsed.sTrees += pSemantic->GetLanguage() + L":\n" + QM::SyntaxParser::DumpSemanticTree(tree);
    }
    for (const auto& pComponent : document.GetComponents(L"IParser"))
        if (auto* pParser = dynamic_cast<CParserBase*>(pComponent.get()); pParser && pParser->GetImpl())
        {
            CRegionList regions;
            pParser->ReplayCache(&regions);
            parsed.sRegions += regions.m_sText;
            parsed.pLanguageParser = pParser->GetImpl();
        }
    return parsed;
}

// Where two descriptions first part, for the failure message.
std::string FirstDifference(const std::wstring& sOne, const std::wstring& sOther)
{
    const auto [a, b] = std::mismatch(sOne.begin(), sOne.end(), sOther.begin(), sOther.end());
    const auto lineOf = [](const std::wstring& s, std::wstring::const_iterator it)
    {
        const auto from = std::find(std::make_reverse_iterator(it), s.rend(), L'\n').base();
        return Win::ToUtf8(std::wstring(from, std::find(it, s.end(), L'\n')));
    };
    return lineOf(sOne, a) + " | " + lineOf(sOther, b);
}

using ReusedLanguageParserTest = CFactoryFixture;

// The documents of one file each take their language parser from their factory and give it back
// when their parse is done (on a worker) or when they end: the next file of the language is
// lexed by a parser that lexed other files before, which must leave what a new parser leaves.
// The files come in a row of every language, some ending inside a construct (a comment, a
// string, a heredoc, a script, a PHP block in an attribute) so that a parser whose state leaked
// into the next file would show it.
TEST_F(ReusedLanguageParserTest, FilesOfEveryLanguageInARowParseAsWithNewParsers)
{
    const std::vector<std::pair<std::wstring, std::string>> aFixtures = {
        {L"a.php", "<?php\nnamespace App;\nclass Page { public $title; function render($x) { return $x; } }\n"
                   "function helper() {}\n?>\n<div class=\"<?= $c ?>\" onclick=\"go()\"><script>var a = 1;</script>"
                   "<style>.x { color: red; }</style></div>\n"},
        {L"open_comment.php", "<?php\nfunction before() {}\n/* a comment the file never closes\nfunction hidden() {}\n"},
        {L"b.js", "function js_one(a) { return a; }\nvar shared = {k: 1, f: function () {}};\n"},
        {L"open_string.php", "<?php\nclass Open { function m() { $s = \"a string with no end\n"},
        {L"c.css", ".menu, #top { color: red; }\n@media screen { .inner { margin: 0; } }\n"},
        {L"heredoc.php", "<?php\n$t = <<<EOT\nfunction in_heredoc() {}\n"},
        {L"d.scss", "$c: red;\n.nav { .item { color: $c; } &:hover { color: blue; } }\n@mixin m($a) { x: $a; }\n"},
        {L"open_script.php", "<html><body><script>\nfunction in_script() { var s = '"},
        {L"e.less", "@c: red;\n.nav { .item { color: @c; } }\n.mixin(@a) { x: @a; }\n"},
        {L"open_attr.php", "<a href=\"<?php function in_attribute() {} "},
        {L"f.html", "<html><head><style>p { color: red; }</style></head><body><p>text</p><!-- open\n"},
        {L"g.xml", "<?xml version=\"1.0\"?>\n<root><item name=\"a\"/><![CDATA[ open\n"},
        {L"h.js", "/* open comment\nfunction js_hidden() {}\n"},
        {L"i.css", ".open { color: "},
        {L"j.php", "<?php\nfunction after_all() {}\nclass Page { function other() {} }\ninterface Shape {}\n"},
    };
    std::vector<std::wstring> aFiles;
    for (const auto& [sName, sText] : aFixtures)
    {
        Win::WriteFileAtomic(File(sName), sText);
        aFiles.push_back(File(sName));
    }
    // Real code besides, where it is installed, in a row of its languages.
    if (const auto wordpress = QM::SyntaxParser::Testing::WordPressFolder(); !wordpress.empty())
    {
        std::vector<std::wstring> aTaken[3];
        const wchar_t* const aEndings[3] = {L".php", L".js", L".css"};
        for (const std::wstring& sFile :
             QM::SyntaxParser::CollectFolderFiles(Win::FromUtf8(wordpress.string()) + L"/wp-includes",
                                                  [](const std::wstring& sPath) { return Win::IsFile(sPath); }, {}))
            for (std::size_t n = 0; n < 3; ++n)
                if (sFile.ends_with(aEndings[n]) && aTaken[n].size() < (n == 0 ? 40u : 10u) &&
                    Win::GetFileSize(sFile) < 200000)
                    aTaken[n].push_back(sFile);
        for (std::size_t i = 0; i < 40; ++i)
            for (std::size_t n = 0; n < 3; ++n)
                if (i < aTaken[n].size())
                    aFiles.push_back(aTaken[n][i]);
    }

    // New parsers for every file: each document is kept until all are parsed, so none gives its
    // parser back before the next file takes one.
    std::vector<SParsedFile> aFresh;
    {
        std::vector<std::shared_ptr<ISynxDocument>> aKept;
        std::set<const void*> parsers;
        for (const std::wstring& sFile : aFiles)
        {
            CLocalCSKeeper keeper;
            aKept.push_back(m_pManager->GetFileDocument(sFile, &keeper));
            ASSERT_NE(aKept.back(), nullptr) << Win::ToUtf8(sFile);
            aFresh.push_back(Describe(*aKept.back(), keeper));
            parsers.insert(aFresh.back().pLanguageParser);
        }
        ASSERT_EQ(parsers.size(), aFiles.size());
    }
    EXPECT_NE(aFresh.front().sMembers.find(L"render"), std::wstring::npos);
    EXPECT_NE(aFresh.front().sRegions, L"");

    // One document at a time on this thread: each ends before the next file, giving its parser
    // back, so the files of a language share one.
    std::set<const void*> reusedParsers;
    for (std::size_t i = 0; i < aFiles.size(); ++i)
    {
        CLocalCSKeeper keeper;
        std::shared_ptr<ISynxDocument> pDocument = m_pManager->GetFileDocument(aFiles[i], &keeper);
        ASSERT_NE(pDocument, nullptr);
        const SParsedFile parsed = Describe(*pDocument, keeper);
        reusedParsers.insert(parsed.pLanguageParser);
        const std::string sFile = Win::ToUtf8(aFiles[i]);
        EXPECT_EQ(parsed.sRegions, aFresh[i].sRegions)
            << sFile << ": " << FirstDifference(aFresh[i].sRegions, parsed.sRegions);
        EXPECT_EQ(parsed.sTrees, aFresh[i].sTrees) << sFile << ": " << FirstDifference(aFresh[i].sTrees, parsed.sTrees);
        EXPECT_EQ(parsed.sMembers, aFresh[i].sMembers)
            << sFile << ": " << FirstDifference(aFresh[i].sMembers, parsed.sMembers);
    }
    // One per language factory at most (PHP, HTML, XML, CSS, SCSS, LESS, JavaScript).
    EXPECT_LE(reusedParsers.size(), 7u);

    // The same in a row on a worker, where each document lets go of its parser as soon as its
    // parse is done (its regions go with it); its trees and the keeper's members stay.
    std::vector<SParsedFile> aWorker;
    std::thread worker(
        [&]
        {
            for (const std::wstring& sFile : aFiles)
            {
                CLocalCSKeeper keeper;
                std::shared_ptr<ISynxDocument> pDocument = m_pManager->GetFileDocument(sFile, &keeper);
                aWorker.push_back(pDocument ? Describe(*pDocument, keeper) : SParsedFile{});
            }
        });
    worker.join();
    ASSERT_EQ(aWorker.size(), aFiles.size());
    for (std::size_t i = 0; i < aFiles.size(); ++i)
    {
        const std::string sFile = Win::ToUtf8(aFiles[i]);
        EXPECT_EQ(aWorker[i].sRegions, L"") << sFile;
        EXPECT_EQ(aWorker[i].sTrees, aFresh[i].sTrees)
            << sFile << ": " << FirstDifference(aFresh[i].sTrees, aWorker[i].sTrees);
        EXPECT_EQ(aWorker[i].sMembers, aFresh[i].sMembers)
            << sFile << ": " << FirstDifference(aFresh[i].sMembers, aWorker[i].sMembers);
    }
    // The worker's documents' notices, then the documents, go on this thread.
    DocTest::PumpUntil([] { return false; }, 50);
}

} // namespace

namespace
{

using QM::SyntaxParser::CSimpleReader;
using QM::SyntaxParser::ITodoHandler;

// A reader of the file documents' own kind that is not of their very type: the consumers read
// their regions' texts from it by copying them, as from any other reader, where from a file
// document's reader they read them in place.
class CCopiedTextReader : public CSimpleReader
{
};

std::wstring DumpTasks(ISynxDocument& document)
{
    std::wstring sText;
    for (const auto& pComponent : document.GetComponents(L"ITodoHandler"))
        if (auto* pTodo = dynamic_cast<ITodoHandler*>(pComponent.get()))
            for (const QM::SyntaxParser::STodoMark& mark : pTodo->GetTodoList())
                sText += std::to_wstring(mark.m_nLine) + L":" + std::to_wstring(mark.m_nColumn) + L" " +
                         mark.m_strText + L"\n";
    return sText;
}

} // namespace

using RegionTextTest = CFactoryFixture;

// The doc comments, the tasks and the members of a file parsed for the code model come out the
// same whether its consumers read their regions' texts in place or as copies: doc comments of
// every tag on one line and over several, tasks in every kind of comment, and WordPress's files.
TEST_F(RegionTextTest, TextsReadInPlaceGiveTheTreesMembersAndTasksOfCopiedTexts)
{
    Win::WriteFileAtomic(
        File(L"doc.php"),
        "<?php\n"
        "/**\n * Sums two numbers. The rest is said here.\n *\n * More words.\n"
        " * @param int $a The first. More.\n * @param  float  $b\n * @return int The sum.\n */\n"
        "function sum($a, $b) { return $a + $b; } // TODO: check overflow\n"
        "/** @var string */\n$name = 'x'; # todo hash task\n"
        "/**\n * @property int $count\n * @property-read string $label\n * @todo document it\n */\n"
        "class Box { /** Short. @return self */ function make() {} /* TODO block task */ }\n"
        "/**  */\nfunction bare() {}\n/** € wide: @param string $s ünïcode */\nfunction wide($s) {}\n"
        "?>\n<p><?php /** @return void */ function inline_fn() {} ?></p>\n");
    std::vector<std::wstring> aFiles = {File(L"doc.php")};
    if (const auto wordpress = QM::SyntaxParser::Testing::WordPressFolder(); !wordpress.empty())
        for (const char* szFolder : {"/wp-includes", "/wp-admin/includes"})
        {
            std::size_t nTaken = 0;
            for (const std::wstring& sFile : QM::SyntaxParser::CollectFolderFiles(
                     Win::FromUtf8(wordpress.string()) + Win::FromUtf8(szFolder),
                     [](const std::wstring& sPath) { return Win::IsFile(sPath); }, {}))
                if (sFile.ends_with(L".php") && nTaken < 40 && Win::GetFileSize(sFile) < 300000)
                {
                    aFiles.push_back(sFile);
                    ++nTaken;
                }
        }

    std::size_t nTasks = 0;
    for (const std::wstring& sFile : aFiles)
    {
        const std::string sName = Win::ToUtf8(sFile);
        CLocalCSKeeper inPlace;
        const std::shared_ptr<ISynxDocument> pInPlace = m_pManager->GetFileDocument(sFile, &inPlace);
        ASSERT_NE(pInPlace, nullptr) << sName;

        CLocalCSKeeper copied;
        auto pReader = std::make_shared<CCopiedTextReader>();
        pReader->SetText(m_pManager->ReadFileText(sFile));
        std::shared_ptr<ISynxDocument> pCopied =
            std::make_shared<QM::SyntaxParser::CSynxDocument>(sFile, nullptr);
        bool bTaken = false;
        for (const auto& pFactory : m_pManager->GetFactories())
            if ((bTaken = pFactory->SetupFileDocument(pCopied, sFile, pReader, &copied)))
                break;
        ASSERT_TRUE(bTaken) << sName;
        for (const auto& pFactory : m_pManager->GetFactories())
            pFactory->OnFileDocumentOpened(pCopied, sFile, pReader);
        pCopied->InitComponents();
        pCopied->Parse(true);

        const SParsedFile a = Describe(*pInPlace, inPlace), b = Describe(*pCopied, copied);
        EXPECT_EQ(a.sMembers, b.sMembers) << sName << ": " << FirstDifference(b.sMembers, a.sMembers);
        EXPECT_EQ(a.sTrees, b.sTrees) << sName << ": " << FirstDifference(b.sTrees, a.sTrees);
        const std::wstring sTasks = DumpTasks(*pInPlace);
        EXPECT_EQ(sTasks, DumpTasks(*pCopied)) << sName;
        nTasks += static_cast<std::size_t>(std::count(sTasks.begin(), sTasks.end(), L'\n'));
        if (sFile == File(L"doc.php"))
        {
            EXPECT_NE(a.sMembers.find(L"Sums two numbers"), std::wstring::npos) << Win::ToUtf8(a.sMembers);
            EXPECT_NE(a.sMembers.find(L"count"), std::wstring::npos) << Win::ToUtf8(a.sMembers);
            EXPECT_NE(sTasks.find(L"TODO: check overflow"), std::wstring::npos) << Win::ToUtf8(sTasks);
            EXPECT_NE(sTasks.find(L"@todo document it"), std::wstring::npos) << Win::ToUtf8(sTasks);
        }
    }
    EXPECT_GE(nTasks, 4u);
    DocTest::PumpUntil([] { return false; }, 50);
}

// A component that keeps no tasks of the files parsed for the code model (the headless
// indexer's) gives their documents no task handler, and the members and semantic trees of a
// component that keeps them, for PHP and for JavaScript.
TEST_F(RegionTextTest, FilesParsedWithoutTheirTasksGiveTheSameMembersAndTrees)
{
    Win::WriteFileAtomic(File(L"tasks.php"),
                         "<?php\n// TODO: one\n/** Doc. @todo two @return int */\nfunction f() { return 1; }\n"
                         "class C { /* TODO three */ public $p; function m() {} }\n");
    Win::WriteFileAtomic(File(L"tasks.js"), "// TODO: four\nfunction g() { /* TODO five */ }\nvar v = {a: 1};\n");
    for (const wchar_t* szFile : {L"tasks.php", L"tasks.js"})
    {
        const std::string sName = Win::ToUtf8(szFile);
        m_component.SetKeepsFileTasks(true);
        CLocalCSKeeper withTasks;
        const std::shared_ptr<ISynxDocument> pWith = m_pManager->GetFileDocument(File(szFile), &withTasks);
        ASSERT_NE(pWith, nullptr) << sName;
        EXPECT_NE(DumpTasks(*pWith), L"") << sName;

        m_component.SetKeepsFileTasks(false);
        CLocalCSKeeper without;
        const std::shared_ptr<ISynxDocument> pWithout = m_pManager->GetFileDocument(File(szFile), &without);
        ASSERT_NE(pWithout, nullptr) << sName;
        ASSERT_NE(pWithout, pWith) << sName;
        EXPECT_TRUE(pWithout->GetComponents(L"ITodoHandler").empty()) << sName;
        const SParsedFile a = Describe(*pWith, withTasks), b = Describe(*pWithout, without);
        EXPECT_NE(a.sMembers, L"") << sName;
        EXPECT_EQ(a.sMembers, b.sMembers) << sName << ": " << FirstDifference(b.sMembers, a.sMembers);
        EXPECT_EQ(a.sTrees, b.sTrees) << sName << ": " << FirstDifference(b.sTrees, a.sTrees);
    }
    m_component.SetKeepsFileTasks(true);
    DocTest::PumpUntil([] { return false; }, 50);
}

// A project file's document, parsed on a worker or on this thread, is never attached to a host:
// none of its parts waits for a host's view or closing, and its task list's signal is not made until
// someone connects (a project's thousands of files pay for none of it); it still gives its members
// and its tasks, and the listeners on the user-interface thread can connect to its task handler
// when they hear of it. The same text opened in an editor is listened to for its view and its
// closing.
TEST_F(RegionTextTest, AProjectFilesDocumentWaitsForNoHostYetGivesItsMembersAndTasks)
{
    const std::string sText = "<?php\n// TODO: mend the loop\nclass Mended { function go() {} } # todo: hash task\n";
    Win::WriteFileAtomic(File(L"host.php"), sText);
    CLocalCSKeeper keeper;
    std::shared_ptr<ISynxDocument> pFile;
    std::thread worker([&] { pFile = m_pManager->GetFileDocument(File(L"host.php"), &keeper); });
    worker.join();
    ASSERT_NE(pFile, nullptr);
    EXPECT_EQ(pFile->GetDocument(), nullptr);
    EXPECT_EQ(pFile->sigHostViewAttached.num_slots(), 0u);
    EXPECT_EQ(pFile->sigHostClosing.num_slots(), 0u);
    const auto aHandlers = pFile->GetComponents(L"ITodoHandler");
    ASSERT_EQ(aHandlers.size(), 1u);
    auto* pTodo = dynamic_cast<ITodoHandler*>(aHandlers.front().get());
    ASSERT_NE(pTodo, nullptr);
    EXPECT_TRUE(pTodo->sigTodoChanged.empty());
    EXPECT_EQ(DumpTasks(*pFile), L"1:3 TODO: mend the loop\n2:36 todo: hash task\n");
    std::set<std::wstring> names;
    for (auto* c = keeper.GetPhpTree()->GetRoot()->first_child; c; c = c->next_sibling)
        names.insert(c->data.m_sName);
    EXPECT_EQ(names, std::set<std::wstring>{L"Mended"});
    // A listener connecting once it hears of the document (as the task list does) is called.
    std::atomic<int> nChanged = 0;
    boost::signals2::scoped_connection heard =
        pTodo->sigTodoChanged.connect([&](ITodoHandler* p) { nChanged += p == pTodo ? 1 : 100; });
    pTodo->sigTodoChanged(pTodo);
    EXPECT_EQ(nChanged, 1);

    CLocalCSKeeper here;
    const std::shared_ptr<ISynxDocument> pHere = m_pManager->GetFileDocument(File(L"host.php"), &here);
    ASSERT_NE(pHere, nullptr);
    // Made here, the document is heard of before its parts start (the task list and the file
    // browser connect to its closing then); none of its own parts waits for a view.
    EXPECT_EQ(pHere->sigHostViewAttached.num_slots(), 0u);
    EXPECT_EQ(DumpTasks(*pHere), DumpTasks(*pFile));

    QM::SDK::IDocument* pHost = Open(L"edited.php", sText);
    ASSERT_NE(pHost, nullptr);
    const std::shared_ptr<ISynxDocument> pEdited = m_pManager->OpenDocument(pHost);
    ASSERT_NE(pEdited, nullptr);
    pEdited->Parse(true);
    EXPECT_GE(pEdited->sigHostViewAttached.num_slots(), 1u);
    EXPECT_GE(pEdited->sigHostClosing.num_slots(), 1u);
    EXPECT_EQ(DumpTasks(*pEdited), DumpTasks(*pFile));
    DocTest::PumpUntil([] { return false; }, 50);
}

namespace
{

using OnceParseTest = CFactoryFixture;

// A file parsed for the code model on a worker keeps no region store (its regions are handed to
// its consumers from a plain list and go with the parse), where a file document parsed on this
// thread keeps the store it replays from: over every file of WordPress the project's parse
// reads, the two leave the same members, member by member, the same semantic trees and the same
// tasks.
TEST_F(OnceParseTest, EveryWordPressFileParsedOnceGivesTheMembersTreesAndTasksOfTheStoredParse)
{
    QM_NEED_WORDPRESS(wordpress);
    std::vector<std::wstring> aFiles;
    for (const std::wstring& sFile : QM::SyntaxParser::CollectFolderFiles(
             Win::FromUtf8(wordpress.string()),
             [](const std::wstring& sPath)
             { return Win::IsFile(sPath) && Win::GetFileSize(sPath) <= QM::SyntaxParser::kProjectRunFileLimit; },
             {}))
        aFiles.push_back(sFile);
    std::size_t nParsed = 0, nMembers = 0, nTasks = 0;
    for (const std::wstring& sFile : aFiles)
    {
        const std::string sName = Win::ToUtf8(sFile);
        CLocalCSKeeper stored;
        const std::shared_ptr<ISynxDocument> pStored = m_pManager->GetFileDocument(sFile, &stored);
        SParsedFile once;
        std::wstring sOnceTasks;
        bool bOnce = false;
        std::thread worker(
            [&]
            {
                CLocalCSKeeper keeper;
                if (const std::shared_ptr<ISynxDocument> pDocument = m_pManager->GetFileDocument(sFile, &keeper))
                {
                    bOnce = true;
                    once = Describe(*pDocument, keeper);
                    sOnceTasks = DumpTasks(*pDocument);
                }
            });
        worker.join();
        ASSERT_EQ(bOnce, pStored != nullptr) << sName;
        if (!pStored)
            continue;
        ++nParsed;
        const SParsedFile full = Describe(*pStored, stored);
        // The stored parse keeps its regions; the one made once has none left.
        EXPECT_EQ(once.sRegions, L"") << sName;
        EXPECT_EQ(once.sMembers, full.sMembers) << sName << ": " << FirstDifference(full.sMembers, once.sMembers);
        EXPECT_EQ(once.sTrees, full.sTrees) << sName << ": " << FirstDifference(full.sTrees, once.sTrees);
        const std::wstring sTasks = DumpTasks(*pStored);
        EXPECT_EQ(sOnceTasks, sTasks) << sName;
        nMembers += static_cast<std::size_t>(std::count(full.sMembers.begin(), full.sMembers.end(), L'\n'));
        nTasks += static_cast<std::size_t>(std::count(sTasks.begin(), sTasks.end(), L'\n'));
        // The worker's document's notices, and with them the document, go on this thread.
        DocTest::Pump(1);
    }
    // WordPress's own PHP files (and its few style sheets the parse takes) with their members.
    EXPECT_GT(nParsed, 900u);
    EXPECT_GT(nMembers, 25000u);
    EXPECT_GT(nTasks, 0u);
    DocTest::PumpUntil([] { return false; }, 50);
}

} // namespace
