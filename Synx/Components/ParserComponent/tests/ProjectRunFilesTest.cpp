// The files the project's own parse takes: the name filter, the size limit, and the list over a
// project tree of real files, whole and after a current cache was read.

#include "Synx/Components/ParserComponent/ProjectRunFiles.h"

#include "Lib/testing/FakeProjectory.h"
#include "Lib/testing/TempFolder.h"
#include "Win/CodePage.h"
#include "Win/File.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace QM::SyntaxParser
{
namespace
{

TEST(ProjectRunFilesTest, TheFileNameAloneDecidesWhatTheProjectParseLeavesOut)
{
    const struct
    {
        const wchar_t* szPath;
        bool bLeftOut;
    } aCases[] = {
        {L"/srv/site/index.php", false},
        {L"/srv/site/report.html.php", true},
        {L"/srv/site/page.htm", true},
        {L"/srv/site/app.js", true},
        {L"/srv/site/theme.css", true},
        {L"/srv/site/dump.sql", true},
        // Folders named like such files hold files the parse reads.
        {L"/srv/my.css/index.php", false},
        {L"/srv/lib.js/inc/db.sql.bak/a.php", false},
        // Letter case counts as written.
        {L"/srv/site/THEME.CSS", false},
        {L"/srv/site/json.php", false},
    };
    for (const auto& c : aCases)
        EXPECT_EQ(IsLeftOutOfProjectRun(c.szPath), c.bLeftOut) << Win::ToUtf8(c.szPath);
}

TEST(ProjectRunFilesTest, FilesAboveTheLimitAreTooLargeAndAFileThatCannotBeOpenedIsNot)
{
    QM::Testing::CTempFolder folder;
    const std::wstring sAt = folder.W() + L"/at.php";
    const std::wstring sAbove = folder.W() + L"/above.php";
    std::ofstream(Win::ToUtf8(sAt), std::ios::binary) << std::string(kProjectRunFileLimit, 'x');
    std::ofstream(Win::ToUtf8(sAbove), std::ios::binary) << std::string(kProjectRunFileLimit + 1, 'x');
    EXPECT_FALSE(IsTooLargeForProjectRun(sAt));
    EXPECT_TRUE(IsTooLargeForProjectRun(sAbove));
    EXPECT_FALSE(IsTooLargeForProjectRun(folder.W() + L"/missing.php"));
}

TEST(ProjectRunFilesTest, TheListTakesTheTreesExistingFilesAndAfterACacheTheChangesFirst)
{
    QM::Testing::CTempFolder folder;
    const auto Write = [&](const std::wstring& sName)
    {
        const std::wstring sPath = folder.W() + L"/" + sName;
        std::ofstream(Win::ToUtf8(sPath), std::ios::binary) << "<?php\n";
        return sPath;
    };
    Win::CreateFolder(folder.W() + L"/inc", false);
    QM::Testing::CFakeProjectory project;
    project.m_sFolder = folder.W();
    const std::wstring sA = Write(L"a.php");
    const std::wstring sB = Write(L"inc/b.php");
    const std::wstring sC = Write(L"c.php");
    // The project file exists but is the root; a node whose file is gone counts for nothing.
    Write(L"site.qmpprj");
    auto root = project.Root();
    project.Add(root, sA, QM::Projectory::kProjectFileNode);
    auto inc = project.Add(root, folder.W() + L"/inc", QM::Projectory::kProjectFolderNode);
    project.Add(inc, sB, QM::Projectory::kProjectFileNode);
    project.Add(root, folder.W() + L"/gone.php", QM::Projectory::kProjectFileNode);
    project.Add(root, sC, QM::Projectory::kProjectFileNode);

    EXPECT_EQ(ProjectRunList(*project.GetProjectTree(), nullptr, {}), (std::vector<std::wstring>{sA, sB, sC}));

    QM::Projectory::SExternalChanges changes;
    changes.bHadCache = true;
    changes.aNew = {sC};
    changes.aChanged = {sA};
    // After a cache, the tree's files come only where someone wants them parsed again.
    EXPECT_EQ(ProjectRunList(*project.GetProjectTree(), &changes, {}), (std::vector<std::wstring>{sC, sA}));
    EXPECT_EQ(ProjectRunList(*project.GetProjectTree(), &changes,
                             [&](const std::wstring& sPath) { return sPath == sB ? 2 : 0; }),
              (std::vector<std::wstring>{sC, sA, sB}));
}

} // namespace
} // namespace QM::SyntaxParser
