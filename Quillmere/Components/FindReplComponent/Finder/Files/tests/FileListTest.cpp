// The names a search walks: the ";" split, the masks, the folder walk in the file system's own
// order (a subfolder's files before the rest of its parent), the scopes over the running host's
// documents and a project, and the entries a walk must pass over.
#include "Quillmere/TextDocument/tests/DocHost.h"

#include "Quillmere/Components/FindReplComponent/Finder/FindData.h"
#include "Quillmere/Components/FindReplComponent/Finder/Files/FileList.h"
#include "Quillmere/Components/FindReplComponent/Finder/Files/tests/FakeProjectory.h"
#include "Quillmere/Components/FindReplComponent/Finder/FindText/tests/FileSourceSupport.h"
#include "Interface/SDK/IDocManager.h"
#include "Interface/SDK/IDocument.h"
#include "Lib/helpers/Wildcard.h"
#include "Win/File.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace DocTest;
using QM::Find::CMainFileList;
using VS = std::vector<std::wstring>;

namespace
{

VS Drain(QM::Find::IFileList& list)
{
    VS aNames;
    for (std::wstring s = list.GetNextFile(); !s.empty(); s = list.GetNextFile())
        aNames.push_back(s);
    return aNames;
}

// The folder's names as the file system lists them (readdir's order), without the dot entries.
std::vector<std::string> SystemOrder(const std::string& sFolder)
{
    std::vector<std::string> aNames;
    DIR* pDir = ::opendir(sFolder.c_str());
    while (const dirent* p = pDir ? ::readdir(pDir) : nullptr)
        if (std::string(p->d_name) != "." && std::string(p->d_name) != "..")
            aNames.emplace_back(p->d_name);
    if (pDir)
        ::closedir(pDir);
    return aNames;
}

class FileLists : public CDocFixture
{
protected:
    std::wstring Write(const std::wstring& sName, const std::string& bytes = "x")
    {
        const std::wstring sPath = File(sName);
        Win::CreateFolder(sPath.substr(0, sPath.rfind(L'/')), true);
        Win::WriteFileAtomic(sPath, bytes);
        return sPath;
    }
    VS Walk(int nScope, const std::wstring& sFolder, const std::wstring& sMasks, bool bSubfolders)
    {
        CMainFileList list;
        list.Init(&Host(), nScope, sFolder, sMasks, bSubfolders);
        VS aNames = Drain(list);
        EXPECT_EQ(list.GetNextFile(), L"") << "stays exhausted";
        return aNames;
    }
    // The depth-first walk of a folder as the system lists it.
    void Expected(const std::string& sFolder, bool bSubfolders, VS& aOut)
    {
        for (const std::string& sName : SystemOrder(sFolder))
        {
            const std::string sPath = sFolder + "/" + sName;
            struct stat st;
            if (::stat(sPath.c_str(), &st) != 0)
                continue;
            if (S_ISREG(st.st_mode))
                aOut.push_back(Win::FromUtf8(sPath));
            else if (S_ISDIR(st.st_mode) && bSubfolders)
                Expected(sPath, true, aOut);
        }
    }
};

} // namespace

TEST(FileListSplit, SplitsAtEverySemicolon)
{
    const std::pair<std::wstring, VS> cases[] = {
        {L"a;;b", {L"a", L"", L"b"}}, {L"a;", {L"a"}}, {L";a", {L"", L"a"}}, {L"", {}}, {L"a", {L"a"}}, {L";", {L""}},
    };
    for (const auto& [sText, aParts] : cases)
        EXPECT_EQ(QM::Find::SplitList(sText), aParts) << Win::ToUtf8(sText);
}

TEST(FileListSplit, MasksMatchTheWholePathCaseSensitively)
{
    struct SCase
    {
        std::wstring sMask, sName;
        bool bMatch;
    };
    const SCase cases[] = {
        {L"*.php", L"/w/index.php", true},   {L"*.PHP", L"/w/index.php", false},
        {L"", L"/w/anything", true},         {L"*.*", L"/w/Makefile", false},
        {L"*.*", L"/w.d/Makefile", true},    {L"/w/?.js", L"/w/a.js", true},
        {L"/w/?.js", L"/w/ab.js", false},    {L"?", L"", false},
        {L" *.js", L"/w/a.js", false},       {L"*a*b*c", L"xaxxbxxcxc", true},
        {L"*ab", L"aab", true},              {L"a*", L"a", true},
        {L"*x*", L"abc", false},             {L"**", L"", true},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(QM::Base::WildcardMatch(c.sMask, c.sName), c.bMatch)
            << Win::ToUtf8(c.sMask) << " ~ " << Win::ToUtf8(c.sName);
}

TEST_F(FileLists, MaskListsFilterAFolder)
{
    Write(L"m/index.php");
    Write(L"m/app.js");
    Write(L"m/style.css");
    Write(L"m/README");
    auto names = [&](const std::wstring& sMasks)
    {
        VS aNames = Walk(QM::Find::kCustomFolders, File(L"m"), sMasks, false);
        VS aShort;
        for (const std::wstring& s : aNames)
            aShort.push_back(s.substr(s.rfind(L'/') + 1));
        std::sort(aShort.begin(), aShort.end());
        return aShort;
    };
    EXPECT_EQ(names(L"*.php;*.js"), (VS{L"app.js", L"index.php"}));
    EXPECT_EQ(names(L"*.php; *.js"), (VS{L"index.php"}));
    EXPECT_EQ(names(L"*.php;;*.js"), (VS{L"README", L"app.js", L"index.php", L"style.css"}));
    EXPECT_EQ(names(L"*.php;"), (VS{L"index.php"}));
    EXPECT_EQ(names(L"*.PHP"), VS{});
    EXPECT_EQ(names(L""), (VS{L"README", L"app.js", L"index.php", L"style.css"}));
    // A mask is matched against the whole path: "*.*" passes over a name without a dot only where
    // no folder on its way has one (the test's own folder lies wherever the temporary folder does).
    if (File(L"m").find(L'.') == std::wstring::npos)
        EXPECT_EQ(names(L"*.*"), (VS{L"app.js", L"index.php", L"style.css"}));
    else
        EXPECT_EQ(names(L"*.*"), (VS{L"README", L"app.js", L"index.php", L"style.css"}));
    Write(L"m.d/README");
    EXPECT_EQ(Walk(QM::Find::kCustomFolders, File(L"m.d"), L"*.*", false), VS{File(L"m.d/README")});
}

TEST_F(FileLists, AFolderIsWalkedDepthFirstInTheSystemsOrder)
{
    // Enough entries that the file system's order is not the order of creation or of names.
    for (int i = 0; i < 40; ++i)
        Write(L"tree/f" + std::to_wstring((i * 17) % 40) + L".php");
    for (int d = 0; d < 5; ++d)
        for (int i = 0; i < 6; ++i)
            Write(L"tree/d" + std::to_wstring(d) + L"/sub/g" + std::to_wstring(i) + L".php");
    VS aExpected;
    Expected(m_folder.Path() + "/tree", true, aExpected);
    ASSERT_EQ(aExpected.size(), 70u);
    EXPECT_EQ(Walk(QM::Find::kCustomFolders, File(L"tree"), L"*.php", true), aExpected);

    VS aTop;
    Expected(m_folder.Path() + "/tree", false, aTop);
    EXPECT_EQ(Walk(QM::Find::kCustomFolders, File(L"tree"), L"", false), aTop);

    // A subfolder's files come before those of its parent listed after it.
    const VS aAll = Walk(QM::Find::kCustomFolders, File(L"tree"), L"", true);
    const auto order = SystemOrder(m_folder.Path() + "/tree");
    const auto itDir = std::find(order.begin(), order.end(), "d2");
    const auto itAfter = std::find_if(itDir, order.end(), [](const std::string& s) { return s[0] == 'f'; });
    if (itAfter != order.end())
    {
        const auto nSub = std::find(aAll.begin(), aAll.end(), File(L"tree/d2/sub/g0.php")) - aAll.begin();
        const auto nLater = std::find(aAll.begin(), aAll.end(), Win::FromUtf8(m_folder.Path() + "/tree/" + *itAfter)) - aAll.begin();
        EXPECT_LT(nSub, nLater);
    }
}

TEST_F(FileLists, RootsAreWalkedOneAfterTheOtherAndAnEmptyRootIsSkipped)
{
    Write(L"a/1.php");
    Write(L"a/2.php");
    Write(L"b/3.php");
    VS aA, aB;
    Expected(m_folder.Path() + "/a", true, aA);
    Expected(m_folder.Path() + "/b", true, aB);
    VS aBoth = aA;
    aBoth.insert(aBoth.end(), aB.begin(), aB.end());
    EXPECT_EQ(Walk(QM::Find::kCustomFolders, File(L"a") + L";" + File(L"b"), L"", true), aBoth);
    // Not the root of the file system, and a missing root gives nothing.
    EXPECT_EQ(Walk(QM::Find::kCustomFolders, File(L"a") + L";;" + File(L"missing") + L";" + File(L"b"), L"", true), aBoth);
    EXPECT_EQ(Walk(QM::Find::kCustomFolders, L";", L"", true), VS{});
    // Only the scope 3 walks the folder.
    EXPECT_EQ(Walk(QM::Find::kSelectedText, File(L"a"), L"", true), VS{QM::Find::kSelectionFileName});
}

TEST_F(FileLists, LoopsFifosAndUnreadableFoldersArePassedOver)
{
    Write(L"w/a.php");
    Write(L"w/inner/b.php");
    Write(L"w/locked/c.php");
    ASSERT_EQ(::symlink("..", (m_folder.Path() + "/w/inner/up").c_str()), 0);
    ASSERT_EQ(::symlink(".", (m_folder.Path() + "/w/self").c_str()), 0);
    ASSERT_EQ(::mkfifo((m_folder.Path() + "/w/pipe.php").c_str(), 0644), 0);
    ASSERT_EQ(::symlink("nowhere", (m_folder.Path() + "/w/dangling.php").c_str()), 0);
    ASSERT_EQ(::chmod(m_folder.Path().c_str(), 0755), 0);
    ASSERT_EQ(::chmod((m_folder.Path() + "/w/locked").c_str(), 0), 0);
    const int nResult = FileSourceTest::RunAsNobody(
        [&]
        {
            VS aNames = Walk(QM::Find::kCustomFolders, File(L"w"), L"", true);
            std::sort(aNames.begin(), aNames.end());
            return aNames == VS{File(L"w/a.php"), File(L"w/inner/b.php")} ? 0 : 1;
        });
    ::chmod((m_folder.Path() + "/w/locked").c_str(), 0755);
    EXPECT_EQ(nResult, 0);
}

TEST_F(FileLists, TheScopesOverTheOpenDocumentsAndTheProject)
{
    Open(L"one.php", "<?php 1;");
    // A new document goes by the name the document manager gives it.
    Manager().NewDocumentWithText(L"php", L"<?php untitled();");
    const std::wstring sUntitled = Manager().GetActiveDocument()->GetPathName();
    ASSERT_FALSE(sUntitled.empty());
    Open(L"two.js", "2;");
    Open(L"three.php", "<?php 3;");
    // three.php is the active document; the masks do not apply to the first three scopes.
    EXPECT_EQ(Walk(QM::Find::kCurrentDocument, L"", L"*.css", false), VS{File(L"three.php")});
    VS aOpen = Walk(QM::Find::kOpenDocuments, L"", L"*.css", false);
    std::sort(aOpen.begin(), aOpen.end());
    VS aExpected{File(L"one.php"), File(L"three.php"), File(L"two.js"), sUntitled};
    std::sort(aExpected.begin(), aExpected.end());
    EXPECT_EQ(aOpen, aExpected);
    EXPECT_EQ(Walk(QM::Find::kSelectedText, L"", L"*.css", false), VS{QM::Find::kSelectionFileName});

    // Without a project manager, or without an open project, the project gives no names.
    EXPECT_EQ(Walk(QM::Find::kCurrentProject, L"", L"", false), VS{});
    FindFilesTest::CProjectSwap project(Host());
    project.Project().m_aFiles = {File(L"lib/a.php"), File(L"three.php"), File(L"b.js"), File(L"THREE.php")};
    EXPECT_EQ(Walk(QM::Find::kCurrentProject, L"", L"", false),
              (VS{File(L"three.php"), File(L"lib/a.php"), File(L"b.js"), File(L"THREE.php")}));
    EXPECT_EQ(Walk(QM::Find::kCurrentProject, L"", L"*.php", false),
              (VS{File(L"three.php"), File(L"lib/a.php"), File(L"THREE.php")}));
    project.Project().m_bOpen = false;
    EXPECT_EQ(Walk(QM::Find::kCurrentProject, L"", L"", false), VS{});
}

TEST_F(FileLists, TheProjectScopeOverTheRealProjectManager)
{
    QM::Projectory::IProjectory* pProject = QM::Projectory::FindProjectory(&Host());
    if (!pProject)
        GTEST_SKIP() << "the host runs without its project manager";
    Write(L"proj/index.php");
    Write(L"proj/lib/a.php");
    Write(L"proj/site.qmpprj",
          "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\r\n<project name=\"x\"><settings></settings></project>");
    Open(L"proj/lib/a.php", "<?php a();");
    pProject->OpenProject(File(L"proj/site.qmpprj"));
    Pump(30);
    ASSERT_TRUE(pProject->IsOpened());
    VS aFiles;
    pProject->GetFiles(aFiles);
    ASSERT_NE(std::find(aFiles.begin(), aFiles.end(), File(L"proj/lib/a.php")), aFiles.end());
    const VS aNames = Walk(QM::Find::kCurrentProject, L"", L"*.php", false);
    pProject->CloseProject(false);
    Pump(30);
    ASSERT_FALSE(aNames.empty());
    EXPECT_EQ(aNames.front(), File(L"proj/lib/a.php"));
    VS aSorted = aNames, aPhp;
    for (const std::wstring& s : aFiles)
        if (s.size() > 4 && s.substr(s.size() - 4) == L".php")
            aPhp.push_back(s);
    std::sort(aSorted.begin(), aSorted.end());
    std::sort(aPhp.begin(), aPhp.end());
    EXPECT_EQ(aSorted, aPhp);
}
