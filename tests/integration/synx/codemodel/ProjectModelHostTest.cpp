// The code model of the running program over a real project: the project manager's own
// component opens a project folder, the project's run parses it on the program's workers, a
// worker hands the code model its results by posted calls,
// the documents in the editor refresh their members at the run's end, and the close writes the
// project cache.

#include "Interface/Projectory/IPMComponent.h"
#include "Interface/Projectory/IProjectory.h"
#include "Interface/SDK/IDocManager.h"
#include "Interface/SDK/IDocument.h"
#include "Interface/SyntaxParser/ISynRegion.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Interface/SyntaxParser/ISynxStructuresKeeper.h"
#include "Lib/PhpMember/CodeStructureTree.h"
#include "Lib/SynxBase/DefRegions.h"
#include "Lib/SynxStructures/CacheTrees.h"
#include "Lib/testing/PumpUntil.h"
#include "Lib/testing/TempFolder.h"
#include "tests/integration/synx/codemodel/CodeModelHost.h"
#include "Synx/Components/ParserComponent.h"
#include "Synx/Components/ParserComponent/CodeStructureCache.h"
#include "Synx/Components/ParserComponent/PhpComponents.h"
#include "Synx/Components/ParserComponent/ProjectCSLoader.h"
#include "Win/CodePage.h"
#include "Win/File.h"
#include "Win/Gui/App.h"
#include "Win/Gui/Wnd.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <thread>

namespace
{

using QM::SyntaxParser::CLocalCSKeeper;
using QM::SyntaxParser::CPhpCodeStructure;
using CTree = QM::SyntaxParser::CCodeStructureTree<QM::SyntaxParser::CPhpMember>;

using CodeModelHost::Host;

using QM::Testing::Pump;
using QM::Testing::PumpUntil;

QM::SyntaxParser::CParserComponent& Parser()
{
    auto* pParser = dynamic_cast<QM::SyntaxParser::CParserComponent*>(Host().Get().GetComponent(L"IParserComponent").get());
    EXPECT_NE(pParser, nullptr);
    return *pParser;
}

CPhpCodeStructure& Model()
{
    return *Parser().GetPhpComponents()->GetCodeStructure();
}

QM::Projectory::IProjectory& Project()
{
    return *QM::Projectory::FindProjectory(&Host().Get());
}

// The project members of the file: name -> places in it.
std::map<std::wstring, int> MembersOf(CTree& tree, const std::wstring& sFile)
{
    std::lock_guard lock(tree.m_cs);
    std::map<std::wstring, int> members;
    for (auto* c = tree.GetRoot()->first_child; c; c = c->next_sibling)
        for (const auto& location : c->data.m_aLocations)
            if (location.file == sFile)
                ++members[c->data.m_sName];
    return members;
}

class ProjectModelHostTest : public ::testing::Test
{
protected:
    void SetUp() override { Host().Get(); }
    void TearDown() override
    {
        if (Project().IsOpened())
            Project().CloseProject(false);
        Host().Get().GetDocManager()->CloseAll()->Close();
        Pump();
    }
    std::wstring Write(const std::wstring& sName, const std::string& bytes)
    {
        const std::wstring sPath = m_folder.W() + L"/" + sName;
        Win::CreateFolder(sPath.substr(0, sPath.rfind(L'/')), true);
        std::ofstream(Win::ToUtf8(sPath), std::ios::binary) << bytes;
        return sPath;
    }
    // A keeper as a worker's parse leaves it: the file declares the function.
    static std::unique_ptr<CLocalCSKeeper> Keeper(const std::wstring& sFile, const std::wstring& sName)
    {
        auto pKeeper = std::make_unique<CLocalCSKeeper>();
        pKeeper->m_aFiles.push_back(sFile);
        pKeeper->GetPhpTree()->InsertFromNode(
            pKeeper->GetPhpTree()->GetRoot(),
            QM::SyntaxParser::SSemanticTreeNode(sName, Parser().GetDefRegions()->m_pPhp->m_pGlobal->m_pFuncName, 0, 1,
                                                9, 1),
            sFile);
        return pKeeper;
    }

    QM::Testing::CTempFolder m_folder{"qm_codemodel"};
};

TEST_F(ProjectModelHostTest, AWorkersResultsReachTheModelOnTheUserInterfaceThreadAndTheCloseWritesTheCache)
{
    const std::wstring sProject = Write(L"site/site.qmpprj", "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\r\n"
                                                             "<project name=\"x\"><settings></settings></project>");
    const std::wstring sOnDisk = Write(L"site/disk.php", "<?php\nfunction disk_fn() {}\n");
    const std::wstring sLive = Write(L"site/live.php", "<?php\nfunction live_fn() {}\n");
    Project().OpenProject(sProject);
    ASSERT_TRUE(Project().IsOpened());
    CPhpCodeStructure& model = Model();
    ASSERT_TRUE(model.IsProjectOpen());
    // The project's own run parses both files on its workers and ends.
    ASSERT_TRUE(PumpUntil([&] { return !model.IsRunActive(); }));
    EXPECT_EQ(MembersOf(*model.GetPhpTree(), sOnDisk), (std::map<std::wstring, int>{{L"disk_fn", 1}}));
    EXPECT_EQ(MembersOf(*model.GetPhpTree(), sLive), (std::map<std::wstring, int>{{L"live_fn", 1}}));

    // An editor holds one project file; its members come from its own parse.
    QM::SDK::IDocument* pLive = Host().Get().GetDocManager()->OpenDocument(sLive, nullptr, true);
    ASSERT_NE(pLive, nullptr);
    EXPECT_TRUE(model.IsDocumentOpened(sLive));
    const std::map<std::wstring, int> live = {{L"live_fn", 1}};
    // The run gave the file its members already; the document's own parse is waited for.
    ASSERT_TRUE(PumpUntil(
        [&]
        {
            std::shared_ptr<QM::SyntaxParser::ISynxDocument> pParser = Parser().GetSynxDocManager()->GetDocument(pLive);
            QM::SyntaxParser::CSemanticTree tree;
            if (QM::SyntaxParser::ISynxStructuresKeeper* pKeeper = pParser ? pParser->GetStructuresKeeper() : nullptr)
                pKeeper->GetSemanticTree(L"PHP", tree);
            return tree.size() > 1;
        }));
    ASSERT_TRUE(PumpUntil([&] { return MembersOf(*model.GetPhpTree(), sLive) == live; }));

    bool bParsed = false;
    bool bOnUIThread = false;
    boost::signals2::scoped_connection c = model.sigProjectParsed.connect(
        [&]
        {
            bParsed = true;
            bOnUIThread = Win::IsUIThread();
        });
    const unsigned nRun = model.GetRunTag();
    bool bPosted = false;
    // The run's result holds the files the editor does not: replacing the project members takes
    // the open document's too, and the run's end gives them back from the document.
    std::thread worker(
        [&]
        {
            bPosted = model.Post(CPhpCodeStructure::kRunResult, Keeper(sOnDisk, L"disk_fn"), nRun) &&
                      model.Post(CPhpCodeStructure::kRunDone, nullptr, nRun);
        });
    worker.join();
    ASSERT_TRUE(bPosted);
    ASSERT_TRUE(PumpUntil([&] { return bParsed; }));
    EXPECT_TRUE(bOnUIThread);
    EXPECT_EQ(MembersOf(*model.GetPhpTree(), sOnDisk), (std::map<std::wstring, int>{{L"disk_fn", 1}}));
    EXPECT_EQ(MembersOf(*model.GetPhpTree(), sLive), live);

    // A project file keeps its members when its editor closes, and is no longer counted open.
    Host().Get().GetDocManager()->CloseAll()->Close();
    EXPECT_FALSE(model.IsDocumentOpened(sLive));
    EXPECT_EQ(MembersOf(*model.GetPhpTree(), sLive), live);

    Project().CloseProject(false);
    EXPECT_FALSE(model.IsProjectOpen());
    EXPECT_TRUE(MembersOf(*model.GetPhpTree(), sOnDisk).empty());
    QM::SyntaxParser::CCodeStructureTrees back;
    QM::SyntaxParser::CProjectCSLoader loader(&back, Parser().GetDefRegions()->GetRegions());
    ASSERT_TRUE(loader.Read(m_folder.W() + L"/site/site_qmcs.csprj", false));
    EXPECT_EQ(MembersOf(*back.GetPhpTree(), sOnDisk), (std::map<std::wstring, int>{{L"disk_fn", 1}}));
    EXPECT_EQ(MembersOf(*back.GetPhpTree(), sLive), live);

    // A result posted for the closed project's run changes nothing.
    ASSERT_TRUE(model.Post(CPhpCodeStructure::kRunResult, Keeper(sOnDisk, L"late_fn"), nRun));
    Pump(50);
    EXPECT_TRUE(MembersOf(*model.GetPhpTree(), sOnDisk).empty());
}

// "Parser"/"Source Directory" is read at start: the files directly in the folder it names go
// to the parser, and the code model holds their members (not those of its subfolders). A
// folder that cannot be listed leaves the start as it is.
TEST_F(ProjectModelHostTest, TheSourceDirectoryOfTheSettingsIsInTheModelAfterTheStart)
{
    const std::wstring sA = Write(L"src/a.php", "<?php\nfunction src_alpha() {}\nclass SrcThing {}\n");
    const std::wstring sB = Write(L"src/b.php", "<?php\nfunction src_beta() {}\n");
    const std::wstring sDeep = Write(L"src/deep/c.php", "<?php\nfunction src_deep() {}\n");
    const auto Restart = [](const std::wstring& sSetting)
    {
        Host().Get().WriteProfileString(L"Parser", L"Source Directory", sSetting);
        Host().Stop();
        return Host().Get().GetMainFrame() != nullptr;
    };
    ASSERT_TRUE(Restart(m_folder.W() + L"/src/"));
    CTree& tree = *Model().GetPhpTree();
    EXPECT_EQ(MembersOf(tree, sA), (std::map<std::wstring, int>{{L"SrcThing", 1}, {L"src_alpha", 1}}));
    EXPECT_EQ(MembersOf(tree, sB), (std::map<std::wstring, int>{{L"src_beta", 1}}));
    EXPECT_TRUE(MembersOf(tree, sDeep).empty());
    // The files are no project's: no document of them was opened for it.
    EXPECT_FALSE(Model().IsDocumentOpened(sA));

    EXPECT_TRUE(Restart(m_folder.W() + L"/no such folder/"));
    EXPECT_TRUE(MembersOf(*Model().GetPhpTree(), sA).empty());
    EXPECT_TRUE(Restart(L""));
}

} // namespace
