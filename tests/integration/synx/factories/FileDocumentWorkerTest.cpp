// A file parsed for the code model on a worker thread, as the project's parse threads do: the
// worker's keeper takes the file's members there, and the document manager's listeners hear of
// the document on the user-interface thread.

#include "tests/integration/synx/factories/FactoryKit.h"

#include "Lib/PhpMember/CodeStructureTree.h"
#include "Lib/PhpMember/CodeStructureTrees.h"
#include "Win/File.h"
#include "Win/Gui/Wnd.h"

#include <gtest/gtest.h>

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
