// The file-list runner over a project manager of the tests' own and real folders: which files it
// hands to the document manager, and when.

#include "Synx/Components/ParserComponent/FileListParserRunner.h"
#include "Synx/Components/ParserComponent/PhpComponents.h"

#include "Interface/Base/Exception.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Lib/PhpMember/CodeStructureTrees.h"
#include "Lib/testing/FakeApplication.h"
#include "Lib/testing/FakeProjectory.h"
#include "Lib/SynxBase/DefRegions.h"
#include "Lib/testing/NullDocument.h"
#include "Lib/testing/ParserComponentStub.h"
#include "Lib/testing/TempFolder.h"
#include "Win/CodePage.h"
#include "Win/File.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace QM::SyntaxParser
{
namespace
{

// Records what it is asked to parse, and into which trees.
class CRecordingDocuments : public ISynxDocumentManager
{
public:
    std::shared_ptr<ISynxDocument> GetDocument(QM::SDK::IDocument*) override { return nullptr; }
    std::shared_ptr<ISynxDocument> GetFileDocument(const std::wstring& sPath, ICodeStructureTrees* pTrees) override
    {
        m_aParsed.push_back(sPath);
        m_pTrees = pTrees;
        return nullptr;
    }
    std::vector<std::wstring> m_aParsed;
    ICodeStructureTrees* m_pTrees = nullptr;
};

class FileListParserRunnerTest : public ::testing::Test
{
protected:
    FileListParserRunnerTest()
    {
        m_app.AddComponent(m_pPM);
        Project().m_sFolder = m_folder.W();
    }
    QM::Testing::CFakeProjectory& Project() { return m_pPM->m_project; }
    std::wstring Write(const std::wstring& sName)
    {
        const std::wstring sPath = m_folder.W() + L"/" + sName;
        Win::CreateFolder(sPath.substr(0, sPath.rfind(L'/')), true);
        std::ofstream(Win::ToUtf8(sPath), std::ios::binary) << "<?php\n";
        return sPath;
    }

    QM::Testing::CTempFolder m_folder;
    QM::Testing::CFakeApplication m_app;
    std::shared_ptr<QM::Testing::CFakePMComponent<>> m_pPM = std::make_shared<QM::Testing::CFakePMComponent<>>();
    CRecordingDocuments m_documents;
    CCodeStructureTrees m_trees;
};

TEST_F(FileListParserRunnerTest, AddedItemsAndClosedProjectDocumentsAreHandedOverAndOpeningParsesNothing)
{
    // The project's tree is built before the runner hears of additions, as a project file is read.
    const std::wstring sA = Write(L"a.php");
    auto root = Project().Root();
    Project().Add(root, sA, QM::Projectory::kProjectFileNode);
    CFileListParserRunner runner(&m_app, &m_documents, &m_trees);
    Project().OpenProject(m_folder.W() + L"/site.qmpprj");
    EXPECT_EQ(runner.GetProjectFiles(), std::vector<std::wstring>{sA});
    EXPECT_TRUE(m_documents.m_aParsed.empty());

    // A folder with a nested folder joins: its files, in pre-order, not the folders.
    const std::wstring sB = Write(L"inc/b.php");
    const std::wstring sC = Write(L"inc/deep/c.php");
    const std::wstring sD = Write(L"inc/d.php");
    QM::Testing::CFakeProjectory::CProjectTree staging;
    auto inc = staging.append_child(staging.head(), {m_folder.W() + L"/inc", nullptr, QM::Projectory::kProjectFolderNode, 0});
    staging.append_child(inc, {sB, nullptr, QM::Projectory::kProjectFileNode, 0});
    auto deep = staging.append_child(inc, {m_folder.W() + L"/inc/deep", nullptr, QM::Projectory::kProjectFolderNode, 0});
    staging.append_child(deep, {sC, nullptr, QM::Projectory::kProjectFileNode, 0});
    staging.append_child(inc, {sD, nullptr, QM::Projectory::kProjectFileNode, 0});
    runner.OnItemAdded(inc);
    EXPECT_EQ(m_documents.m_aParsed, (std::vector<std::wstring>{sB, sC, sD}));
    EXPECT_EQ(m_documents.m_pTrees, &m_trees);
    // A single file, and a path that does not exist, count as files.
    m_documents.m_aParsed.clear();
    Project().Add(root, m_folder.W() + L"/later.php", QM::Projectory::kProjectFileNode);
    EXPECT_EQ(m_documents.m_aParsed, std::vector<std::wstring>{m_folder.W() + L"/later.php"});
    EXPECT_EQ(runner.GetProjectFiles(), (std::vector<std::wstring>{sA, sB, sC, sD, m_folder.W() + L"/later.php"}));

    // Closing documents: a project file is handed over again; another file, or one whose name
    // differs in letter case, is not.
    const struct
    {
        std::wstring sPath;
        bool bHanded;
    } aCases[] = {{sC, true}, {m_folder.W() + L"/outside.php", false}, {m_folder.W() + L"/A.php", false}};
    for (const auto& c : aCases)
    {
        m_documents.m_aParsed.clear();
        QM::Testing::CNullDocument<> document(c.sPath);
        runner.OnDocumentClosing(&document);
        EXPECT_EQ(m_documents.m_aParsed.size(), c.bHanded ? 1u : 0u) << Win::ToUtf8(c.sPath);
    }

    // After the close nothing is a project file.
    Project().CloseProject(false);
    m_documents.m_aParsed.clear();
    QM::Testing::CNullDocument<> document(sA);
    runner.OnDocumentClosing(&document);
    EXPECT_TRUE(m_documents.m_aParsed.empty());
}

TEST_F(FileListParserRunnerTest, TheSourceDirectoryHandsOverTheFilesDirectlyInItsFolder)
{
    const std::wstring sA = Write(L"src/a.php");
    const std::wstring sB = Write(L"src/b.inc");
    Write(L"src/sub/deeper.php");
    const std::wstring sSrc = m_folder.W() + L"/src";
    const struct
    {
        std::wstring sSetting;
        std::vector<std::wstring> aParsed;
    } aCases[] = {
        {L"", {}},
        {sSrc + L"/", {sA, sB}},
        {sSrc + L"\\", {sA, sB}},
        {sSrc + L"/*.php", {sA}},
        // The folder without a separator names itself, which is no file.
        {sSrc, {}},
    };
    for (const auto& c : aCases)
    {
        CFileListParserRunner runner(&m_app, &m_documents, &m_trees);
        m_documents.m_aParsed.clear();
        runner.ParseSourceDirectory(c.sSetting);
        EXPECT_EQ(m_documents.m_aParsed, c.aParsed) << Win::ToUtf8(c.sSetting);
        // They are no project files.
        m_documents.m_aParsed.clear();
        QM::Testing::CNullDocument<> document(sA);
        runner.OnDocumentClosing(&document);
        EXPECT_TRUE(m_documents.m_aParsed.empty());
    }

    CFileListParserRunner runner(&m_app, &m_documents, &m_trees);
    m_documents.m_aParsed.clear();
    try
    {
        runner.ParseSourceDirectory(m_folder.W() + L"/missing/");
        ADD_FAILURE() << "a folder that cannot be listed was taken";
    }
    catch (const QM::Base::CCriticalError& e)
    {
        EXPECT_EQ(e.GetMessage(), L"Critical error: hSearch != INVALID_HANDLE_VALUE");
    }
    EXPECT_TRUE(m_documents.m_aParsed.empty());
}

TEST_F(FileListParserRunnerTest, AWatchedDocumentsEndReachesTheRunnerOnlyWhileItLives)
{
    const std::wstring sA = Write(L"a.php");
    Project().Add(Project().Root(), sA, QM::Projectory::kProjectFileNode);
    QM::Testing::CNullDocument<> first(sA);
    QM::Testing::CNullDocument<> second(sA);
    {
        CFileListParserRunner runner(&m_app, &m_documents, &m_trees);
        Project().OpenProject(m_folder.W() + L"/site.qmpprj");
        runner.WatchDocument(&first);
        runner.WatchDocument(&second);
        first.sigDestroying(&first);
        EXPECT_EQ(m_documents.m_aParsed, std::vector<std::wstring>{sA});
    }
    m_documents.m_aParsed.clear();
    second.sigDestroying(&second);
    EXPECT_TRUE(m_documents.m_aParsed.empty());
}

} // namespace
} // namespace QM::SyntaxParser

namespace QM::SyntaxParser
{
namespace
{

// The application's profile with the one setting the PHP components read.
class CSourceDirectoryApplication : public QM::Testing::CFakeApplication
{
public:
    std::wstring GetProfileString(const std::wstring& sSection, const std::wstring& sKey,
                                  const std::wstring& sDefault) override
    {
        return sSection == L"Parser" && sKey == L"Source Directory" ? m_sSourceDirectory : sDefault;
    }
    std::wstring m_sSourceDirectory;
};

class CRecordingParser : public QM::Testing::CParserComponentStub
{
public:
    CDefRegions* GetDefRegions() override { return &m_regions; }
    ISynxDocumentManager* GetSynxDocManager() override { return &m_documents; }
    CDefRegions m_regions;
    CRecordingDocuments m_documents;
};

// The PHP components as the main frame's creation brings them up: the runner hands the files of
// the setting to the document manager for the code structure, and a setting that cannot be
// listed leaves start-up going.
TEST(PhpComponentsStartTest, TheSourceDirectoryFeedsTheCodeStructureAndABadOneIsOnlyLogged)
{
    QM::Testing::CTempFolder folder;
    const std::wstring sA = folder.W() + L"/a.php";
    std::ofstream(Win::ToUtf8(sA), std::ios::binary) << "<?php\nfunction from_source() {}\n";
    for (const std::wstring& sSetting : {folder.W() + L"/", folder.W() + L"/missing/"})
    {
        CSourceDirectoryApplication app;
        app.m_sSourceDirectory = sSetting;
        CRecordingParser parser;
        CPhpComponents components(&parser);
        EXPECT_NO_THROW(components.OnMainFrameCreated(&app)) << Win::ToUtf8(sSetting);
        ASSERT_NE(components.GetFileListRunner(), nullptr);
        EXPECT_TRUE(components.GetCodeStructure()->IsInitialised());
        const bool bGood = sSetting == folder.W() + L"/";
        EXPECT_EQ(parser.m_documents.m_aParsed, bGood ? std::vector<std::wstring>{sA} : std::vector<std::wstring>{});
        if (bGood)
        {
            EXPECT_EQ(parser.m_documents.m_pTrees, components.GetCodeStructure());
        }
    }
}

} // namespace
} // namespace QM::SyntaxParser
