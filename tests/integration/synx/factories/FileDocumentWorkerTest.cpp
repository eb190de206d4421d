// A file parsed for the code model on a worker thread, as the project's parse threads do: the
// worker's keeper takes the file's members there, and the document manager's listeners hear of
// the document on the user-interface thread.

#include "tests/integration/synx/factories/FactoryKit.h"

#include "Lib/PhpMember/CodeStructureTree.h"
#include "Lib/PhpMember/CodeStructureTrees.h"
#include "Synx/Components/ParserComponent/ParseWorkers.h"
#include "Synx/Components/State/tests/WordPressKit.h"
#include "Win/File.h"
#include "Win/Gui/Wnd.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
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
