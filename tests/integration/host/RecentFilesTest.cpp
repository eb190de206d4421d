// The recent files and projects over a real settings store in a throw-away
// database: the list's limit, order and duplicates, what is stored and read
// back, the list of files open at exit, and the state given back to a view.

#include "Quillmere/Recent/RecentFilesManager.h"
#include "Quillmere/Recent/RecentKeys.h"
#include "Quillmere/Recent/RecentProjectsManager.h"

#include "Interface/SDK/ICodeColapsingManager.h"
#include "Lib/testing/FakeTextView.h"
#include "Lib/testing/TempUserData.h"
#include "tests/integration/host/DocFakes.h"
#include "Quillmere/Encoding/Encoding.h"
#include "Quillmere/Settings/PoVerManager.h"
#include "Quillmere/Settings/tests/SettingsTestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{

// Logs go to a throw-away data folder, never the developer's.
const auto* g_pUserData = ::testing::AddGlobalTestEnvironment(new QM::Testing::CTempUserData);

using QM::Explorer::IRemoteFolders;
using QM::SDK::SFoldRange;
using QM::SDK::SRecentFileInfo;
using SettingsTest::CSettingsTest;
using SettingsTest::kRoot;

SRecentFileInfo File(const std::wstring& sPath)
{
    SRecentFileInfo info;
    info.fileName = sPath;
    return info;
}

std::vector<std::wstring> Names(const std::vector<SRecentFileInfo>& aFiles)
{
    std::vector<std::wstring> aNames;
    for (const SRecentFileInfo& info : aFiles)
        aNames.push_back(info.fileName);
    return aNames;
}

class CRecentTest : public CSettingsTest
{
protected:
    void SetUp() override
    {
        CSettingsTest::SetUp();
        m_pStore = MakeStore();
    }
    void TearDown() override
    {
        m_pFiles.reset();
        m_pProjects.reset();
        m_pStore.reset();
        CSettingsTest::TearDown();
    }

    // A manager as the store hands itself to it at start-up (it loads at once).
    std::unique_ptr<CRecentFilesManager> Files(QM::SDK::IApplication* pApplication = nullptr)
    {
        auto pFiles = std::make_unique<CRecentFilesManager>(pApplication);
        pFiles->SetRegistryManager(m_pStore.get());
        return pFiles;
    }
    std::unique_ptr<CRecentProjectsManager> Projects()
    {
        auto pProjects = std::make_unique<CRecentProjectsManager>();
        pProjects->SetRegistryManager(m_pStore.get());
        return pProjects;
    }

    // Stores an entry as an earlier run left it, past the managers.
    void StoreEntry(const std::wstring& sKey, const std::wstring& sName, const std::wstring& sValue)
    {
        Win::CRegKey key;
        ASSERT_TRUE(key.Create(*m_pRegistry, Win::HKEY_CURRENT_USER, kRoot + sKey));
        ASSERT_TRUE(key.SetString(sName, sValue));
    }
    std::optional<std::wstring> Stored(const std::wstring& sKey, const std::wstring& sName)
    {
        return RawString(Win::HKEY_CURRENT_USER, kRoot + sKey, sName);
    }
    bool KeyStored(const std::wstring& sKey) { return RawKeyExists(Win::HKEY_CURRENT_USER, kRoot + sKey); }

    std::unique_ptr<CQMRegistryManager> m_pStore;
    std::unique_ptr<CRecentFilesManager> m_pFiles;
    std::unique_ptr<CRecentProjectsManager> m_pProjects;
};

// --- the list --------------------------------------------------------------------------------------

TEST_F(CRecentTest, TheListKeepsTheMostRecentFilesUpToItsLimit)
{
    auto pFiles = Files();
    int nChanges = 0;
    pFiles->sigRecentFilesChanged.connect([&] { ++nChanges; });
    EXPECT_EQ(pFiles->GetMaxCount(), 20u);

    pFiles->SetMaxCount(3);
    EXPECT_EQ(nChanges, 1);
    for (const wchar_t* pszPath : {L"/p/a.php", L"/p/b.php", L"/p/c.php", L"/p/d.php", L"/p/e.php"})
        pFiles->AddRecentFile(File(pszPath));
    // Adding fires nothing: its callers do. The list never grows past its limit.
    EXPECT_EQ(nChanges, 1);
    EXPECT_EQ(Names(pFiles->GetRecentFiles()),
              (std::vector<std::wstring>{L"/p/e.php", L"/p/d.php", L"/p/c.php"}));

    pFiles->SetMaxCount(1);
    EXPECT_EQ(Names(pFiles->GetRecentFiles()), std::vector<std::wstring>{L"/p/e.php"});
    EXPECT_EQ(nChanges, 2);

    pFiles->SetMaxCount(0);
    pFiles->AddRecentFile(File(L"/p/f.php"));
    EXPECT_TRUE(pFiles->GetRecentFiles().empty());
}

TEST_F(CRecentTest, OnlyAbsolutePathsAreRecorded)
{
    auto pFiles = Files();
    for (const wchar_t* pszPath : {L"", L"Untitled1", L"notes/a.txt", L"C:\\x\\a.txt", L"/home/u/a.txt"})
        pFiles->AddRecentFile(File(pszPath));
    EXPECT_EQ(Names(pFiles->GetRecentFiles()), std::vector<std::wstring>{L"/home/u/a.txt"});
}

TEST_F(CRecentTest, APathAlreadyListedMovesToTheFrontOnce)
{
    auto pFiles = Files();
    pFiles->AddRecentFile(File(L"/p/a.txt"));
    pFiles->AddRecentFile(File(L"/p/b.txt"));
    SRecentFileInfo again = File(L"/p//./a.txt"); // the same file as the platform compares paths
    again.cursorY = 9;
    pFiles->AddRecentFile(again);
    pFiles->AddRecentFile(File(L"/p/B.txt")); // another file on this platform

    EXPECT_EQ(Names(pFiles->GetRecentFiles()),
              (std::vector<std::wstring>{L"/p/B.txt", L"/p//./a.txt", L"/p/b.txt"}));
    EXPECT_EQ(pFiles->GetRecentFileInfo(L"/p/a.txt").cursorY, 9);
    EXPECT_EQ(pFiles->GetRecentFileInfo(L"/p/b.txt").fileName, L"/p/b.txt");
    EXPECT_EQ(pFiles->GetRecentFileInfo(L"/p/none.txt"), SRecentFileInfo());

    pFiles->SetRecentFileFtp(L"/p/a.txt", L"ftp://host/a.txt");
    EXPECT_EQ(pFiles->GetRecentFileInfo(L"/p//./a.txt").ftp, L"ftp://host/a.txt");
    EXPECT_EQ(pFiles->GetRecentFileInfo(L"/p/b.txt").ftp, L"");
}

// --- stored and read back -------------------------------------------------------------------------

TEST_F(CRecentTest, EntriesAreStoredAtExitAndReadBackWhole)
{
    SRecentFileInfo full = File(L"/srv/www/index.php");
    full.ftp = L"ftp://example.org/www/index.php";
    full.encoding = -4;
    full.cursorX = 12;
    full.cursorY = 340;
    full.secondTab = true;
    full.blocks = {SFoldRange{0, 3, 1, 9}, SFoldRange{4, 20, 5, 31}};
    SRecentFileInfo plain = File(L"/home/u/Grüße.txt");
    plain.encoding = 1251;
    {
        auto pFiles = Files();
        pFiles->SetLastEncoding(-3);
        pFiles->AddRecentFile(plain);
        pFiles->AddRecentFile(full);
    }
    EXPECT_EQ(Stored(L"RFiles", L"LastEncoding"), L"-3");
    EXPECT_EQ(Stored(L"RFiles\\File0", L"FileName"), L"/srv/www/index.php");
    EXPECT_EQ(Stored(L"RFiles\\File0", L"FTP"), L"ftp://example.org/www/index.php");
    EXPECT_EQ(Stored(L"RFiles\\File0", L"Encoding"), L"-4");
    EXPECT_EQ(Stored(L"RFiles\\File0", L"CursorPos"), L"12:340");
    EXPECT_EQ(Stored(L"RFiles\\File0", L"SecondTab"), L"1");
    EXPECT_EQ(Stored(L"RFiles\\File0", L"Blocks"), L"0:3:1:9;4:20:5:31;");
    EXPECT_EQ(Stored(L"RFiles\\File1", L"SecondTab"), L"0");
    EXPECT_EQ(Stored(L"RFiles\\File1", L"Blocks"), L"");

    auto pFiles = Files();
    EXPECT_EQ(pFiles->GetLastEncoding(), -3);
    EXPECT_EQ(pFiles->GetRecentFiles(), (std::vector<SRecentFileInfo>{full, plain}));
}

TEST_F(CRecentTest, CaretAndBlocksAreParsedAsStored)
{
    struct SCase
    {
        const wchar_t* pszCursor;
        const wchar_t* pszBlocks;
        int nX, nY;
        std::vector<SFoldRange> aBlocks;
    };
    const SCase aCases[] = {
        // No ":" gives the start of the file; numbers read up to the first non-digit.
        {L"17", L"", 0, 0, {}},
        {L" +4:7x", L"1:2:3:4;", 4, 7, {{1, 2, 3, 4}}},
        {L"-1:5", L"1:2:3:4;5:6:7:8", -1, 5, {{1, 2, 3, 4}}}, // the last group lacks its ';'
        {L"a:b", L"x:y:z:w;", 0, 0, {{0, 0, 0, 0}}},
        {L"99999999999:-99999999999", L"1:2;3:4;", INT_MAX, INT_MIN, {}},
        {L"3:", L"0:1:2", 3, 0, {}},
    };
    for (std::size_t i = 0; i < std::size(aCases); ++i)
    {
        const std::wstring sKey = L"RFiles\\File" + std::to_wstring(i);
        StoreEntry(sKey, L"FileName", L"/f/" + std::to_wstring(i));
        StoreEntry(sKey, L"CursorPos", aCases[i].pszCursor);
        StoreEntry(sKey, L"Blocks", aCases[i].pszBlocks);
    }
    auto pFiles = Files();
    const auto aFiles = pFiles->GetRecentFiles();
    ASSERT_EQ(aFiles.size(), std::size(aCases));
    for (std::size_t i = 0; i < std::size(aCases); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(aFiles[i].cursorX, aCases[i].nX);
        EXPECT_EQ(aFiles[i].cursorY, aCases[i].nY);
        EXPECT_EQ(aFiles[i].blocks, aCases[i].aBlocks);
        // Missing values read as empty.
        EXPECT_EQ(aFiles[i].ftp, L"");
        EXPECT_EQ(aFiles[i].encoding, 0);
        EXPECT_FALSE(aFiles[i].secondTab);
    }
}

TEST_F(CRecentTest, LoadingSkipsPathsSeenBeforeAndStopsAtTwentyOrAGap)
{
    // An earlier version compared paths without regard to case, and once
    // saved the list under a larger limit.
    for (int i = 0; i < 30; ++i)
        StoreEntry(L"RFiles\\File" + std::to_wstring(i), L"FileName", L"/f/" + std::to_wstring(i % 25));
    StoreEntry(L"RFiles\\File1", L"FileName", L"/f/./0");
    auto pFiles = Files();
    const auto aNames = Names(pFiles->GetRecentFiles());
    ASSERT_EQ(aNames.size(), 20u);
    EXPECT_EQ(aNames[0], L"/f/0");
    EXPECT_EQ(aNames[1], L"/f/2");
    EXPECT_EQ(aNames[19], L"/f/20");
    // A larger limit set afterwards loads nothing more.
    pFiles->SetMaxCount(50);
    EXPECT_EQ(pFiles->GetRecentFiles().size(), 20u);

    // Loading stops at the first entry that is missing or has no name.
    m_pStore->DeleteKey(L"RFiles");
    StoreEntry(L"RFiles\\File0", L"FileName", L"/a");
    StoreEntry(L"RFiles\\File1", L"FileName", L"");
    StoreEntry(L"RFiles\\File2", L"FileName", L"/c");
    EXPECT_EQ(Names(Files()->GetRecentFiles()), std::vector<std::wstring>{L"/a"});
    m_pStore->DeleteKey(L"RFiles\\File1");
    EXPECT_EQ(Names(Files()->GetRecentFiles()), std::vector<std::wstring>{L"/a"});
    // Looking did not create the missing key.
    EXPECT_FALSE(KeyStored(L"RFiles\\File1"));
}

TEST_F(CRecentTest, SavingRemovesTheEntriesOfALongerEarlierList)
{
    for (int i = 0; i < 12; ++i)
        StoreEntry(L"RFiles\\File" + std::to_wstring(i), L"FileName", L"/f/" + std::to_wstring(i));
    {
        auto pFiles = Files();
        pFiles->SetMaxCount(2);
    }
    EXPECT_EQ(Stored(L"RFiles\\File1", L"FileName"), L"/f/1");
    for (int i = 2; i < 12; ++i)
        EXPECT_FALSE(KeyStored(L"RFiles\\File" + std::to_wstring(i))) << i;
    EXPECT_EQ(Names(Files()->GetRecentFiles()), (std::vector<std::wstring>{L"/f/0", L"/f/1"}));
}

TEST_F(CRecentTest, WithoutTheStoreNothingIsReadOrWritten)
{
    {
        CRecentFilesManager files(nullptr);
        files.AddRecentFile(File(L"/a"));
        files.SaveOpenedFiles({File(L"/b")});
        EXPECT_TRUE(files.LoadOpenedFiles().empty());
        CRecentProjectsManager projects;
        projects.AddRecentProject(L"/p.qmpprj");
        projects.SetLastOpenedProject(L"/p.qmpprj");
        EXPECT_EQ(projects.GetLastOpenedProject(), L"");
    }
    EXPECT_FALSE(KeyStored(L"RFiles"));
    EXPECT_FALSE(KeyStored(L"WFiles"));
}

TEST_F(CRecentTest, InPortableModeTheListLivesInThePortableFile)
{
    const std::wstring sProgram = m_sFolder + L"/program";
    Win::CreateFolder(sProgram + L"/Portable", true);
    Win::WriteFileAtomic(sProgram + L"/Portable/Portable.hed", "");
    Win::WriteFileAtomic(sProgram + L"/Portable/Portable.qmv",
                         "<data><reg path=\"RFiles\\File0@FileName\">/p/a.txt</reg>"
                         "<reg path=\"RFiles\\File1@FileName\">/p/b.txt</reg>"
                         "<reg path=\"RFiles\\File2@FileName\">/p/c.txt</reg></data>");
    auto names = [&](const std::function<void(CRecentFilesManager&)>& fnChange)
    {
        auto pStore = MakeStore(false);
        pStore->SetPortableStore(std::make_unique<QM::SDK::CPoVerManager>(sProgram));
        pStore->ArmPortableSave();
        auto pFiles = std::make_shared<CRecentFilesManager>(nullptr);
        pStore->SetRecentFilesManager(pFiles,
                                      [p = pFiles.get()](QM::SDK::IQMRegistryManager* pSelf)
                                      {
                                          p->SetRegistryManager(pSelf);
                                          return 0;
                                      });
        pStore->Init(nullptr, kRoot);
        EXPECT_TRUE(pStore->IsPortableMode());
        const auto aNames = Names(pFiles->GetRecentFiles());
        fnChange(*pFiles);
        return aNames;
    };
    EXPECT_EQ(names(
                  [](CRecentFilesManager& files)
                  {
                      files.SetMaxCount(1);
                      files.AddRecentFile(File(L"/p/Grüße.txt"));
                  }),
              (std::vector<std::wstring>{L"/p/a.txt", L"/p/b.txt", L"/p/c.txt"}));
    const std::string sFile = Win::ReadWholeFile(sProgram + L"/Portable/Portable.qmv");
    EXPECT_EQ(sFile.find("/p/b.txt"), std::string::npos);
    EXPECT_EQ(sFile.find("/p/c.txt"), std::string::npos);
    EXPECT_EQ(names([](CRecentFilesManager&) {}), std::vector<std::wstring>{L"/p/Grüße.txt"});
}

// --- files open at exit ---------------------------------------------------------------------------

// The remote-folders component as the session load asks it.
class CFakeRemoteFolders : public IRemoteFolders
{
public:
    bool GetRestoreRemoteFiles() override { return m_bRestore; }
    std::vector<std::wstring> GetTemporaryFolders() override
    {
        if (m_bFail)
            throw std::runtime_error("no connections");
        return m_aFolders;
    }

    bool m_bRestore = true;
    bool m_bFail = false;
    std::vector<std::wstring> m_aFolders;
};

TEST_F(CRecentTest, FilesOpenAtExitAreWrittenAtOnceAndReadBack)
{
    SRecentFileInfo second = File(L"/p/b.php");
    second.secondTab = true;
    second.cursorX = 3;
    second.blocks = {{1, 1, 2, 2}};
    auto pFiles = Files();
    EXPECT_TRUE(pFiles->LoadOpenedFiles().empty());

    pFiles->SaveOpenedFiles({File(L"/p/a.php"), second, File(L"/p/c.php")});
    EXPECT_EQ(Stored(L"WFiles", L"Size"), L"3");
    EXPECT_EQ(Stored(L"WFiles\\File1", L"SecondTab"), L"1");
    EXPECT_EQ(pFiles->LoadOpenedFiles(),
              (std::vector<SRecentFileInfo>{File(L"/p/a.php"), second, File(L"/p/c.php")}));

    // A shorter list leaves no entries of the longer one behind.
    pFiles->SaveOpenedFiles({second});
    EXPECT_FALSE(KeyStored(L"WFiles\\File1"));
    EXPECT_FALSE(KeyStored(L"WFiles\\File2"));
    EXPECT_EQ(pFiles->LoadOpenedFiles(), std::vector<SRecentFileInfo>{second});
    // The recent list is another list.
    EXPECT_TRUE(pFiles->GetRecentFiles().empty());

    // A damaged size reads what is there.
    StoreEntry(L"WFiles", L"Size", L"2000000000");
    EXPECT_EQ(pFiles->LoadOpenedFiles(), std::vector<SRecentFileInfo>{second});
    StoreEntry(L"WFiles", L"Size", L"-5");
    EXPECT_TRUE(pFiles->LoadOpenedFiles().empty());
}

// A store that counts the writes made inside and outside a batch of writes.
class CCountingStore : public CQMRegistryManager
{
public:
    using CQMRegistryManager::CQMRegistryManager;
    int m_nBatches = 0, m_nInside = 0, m_nOutside = 0;

    void WriteInOneGo(const std::function<void()>& fnWrites) override
    {
        ++m_nBatches;
        ++m_nDepth;
        CQMRegistryManager::WriteInOneGo(fnWrites);
        --m_nDepth;
    }
    int WriteString(const std::wstring& sKey, const std::wstring& sName, const std::wstring& sValue) override
    {
        ++(m_nDepth > 0 ? m_nInside : m_nOutside);
        return CQMRegistryManager::WriteString(sKey, sName, sValue);
    }
    int DeleteKey(const std::wstring& sKey) override
    {
        ++(m_nDepth > 0 ? m_nInside : m_nOutside);
        return CQMRegistryManager::DeleteKey(sKey);
    }

private:
    int m_nDepth = 0;
};

// With thousands of files open at exit, a commit for each of their six values made ending the
// program take minutes: the list of files open at exit is written in one batch, shorter lists
// included, and so is the recent list.
TEST_F(CRecentTest, AListIsWrittenInOneBatch)
{
    CCountingStore store(*m_pRegistry, std::make_unique<QM::Settings::CFileSecretStore>(SecretsFile()));
    store.Init(nullptr, kRoot);
    auto pFiles = std::make_unique<CRecentFilesManager>(nullptr);
    pFiles->SetRegistryManager(&store);
    std::vector<SRecentFileInfo> aFiles;
    for (int i = 0; i < 300; ++i)
        aFiles.push_back(File(L"/site/f" + std::to_wstring(i) + L".php"));
    for (const std::size_t nCount : {std::size_t(300), std::size_t(2)})
    {
        aFiles.resize(nCount);
        store.m_nBatches = store.m_nInside = store.m_nOutside = 0;
        pFiles->SaveOpenedFiles(aFiles);
        EXPECT_EQ(store.m_nBatches, 1) << nCount;
        EXPECT_EQ(store.m_nOutside, 0) << nCount;
        EXPECT_GE(store.m_nInside, int(nCount) * 6) << nCount;
        EXPECT_EQ(pFiles->LoadOpenedFiles(), aFiles) << nCount;
        EXPECT_FALSE(KeyStored(L"WFiles\\File" + std::to_wstring(nCount))) << nCount;
    }

    pFiles->AddRecentFile(File(L"/site/index.php"));
    store.m_nBatches = store.m_nInside = store.m_nOutside = 0;
    pFiles.reset();
    EXPECT_EQ(store.m_nBatches, 1);
    EXPECT_EQ(store.m_nOutside, 0);
    EXPECT_EQ(Stored(L"RFiles\\File0", L"FileName"), L"/site/index.php");
}

TEST_F(CRecentTest, RemoteAndTemporaryFilesFollowTheRemoteFoldersComponent)
{
    SRecentFileInfo remote = File(L"/home/u/site/index.php");
    remote.ftp = L"ftp://example.org/index.php";
    const SRecentFileInfo temporary = File(L"/tmp/wb/conn1/page.php");
    const SRecentFileInfo nearby = File(L"/tmp/wbx/page.php");
    const SRecentFileInfo local = File(L"/home/u/a.php");
    auto pFiles = Files();
    pFiles->SaveOpenedFiles({remote, temporary, nearby, local});

    // Absent (its lookup raises): everything comes back.
    pFiles->SetRemoteFoldersFinder(
        []() -> std::shared_ptr<IRemoteFolders>
        { throw QM::Base::CCriticalError(L"Can't find component IExplorer", 0, ""); });
    EXPECT_EQ(pFiles->LoadOpenedFiles().size(), 4u);

    auto pRemote = std::make_shared<CFakeRemoteFolders>();
    pFiles->SetRemoteFoldersFinder([pRemote] { return pRemote; });
    pRemote->m_aFolders = {L"", L"/tmp/wb/"};
    EXPECT_EQ(pFiles->LoadOpenedFiles(), (std::vector<SRecentFileInfo>{remote, nearby, local}));

    pRemote->m_bRestore = false;
    EXPECT_EQ(pFiles->LoadOpenedFiles(), (std::vector<SRecentFileInfo>{nearby, local}));

    // A component that fails to list its folders keeps no file out.
    pRemote->m_bFail = true;
    EXPECT_EQ(pFiles->LoadOpenedFiles(), (std::vector<SRecentFileInfo>{temporary, nearby, local}));

    // The default looks the component up in the application, where it is absent.
    DocFakes::CFakeApplication app;
    auto pWithApp = Files(&app);
    EXPECT_EQ(pWithApp->LoadOpenedFiles().size(), 4u);

    // Once installed there, the first component of the name is the one asked.
    class CExplorer : public QM::SDK::IComponent1<QM::SDK::IApplication>, public CFakeRemoteFolders
    {
    public:
        void InitComponent(QM::SDK::IApplication*) override {}
        std::wstring GetComponentName() override { return L"IExplorer"; }
    };
    auto pExplorer = std::make_shared<CExplorer>();
    pExplorer->m_aFolders = {L"/tmp/wb/"};
    app.AddComponent(pExplorer);
    app.AddComponent(std::make_shared<CExplorer>());
    EXPECT_EQ(pWithApp->LoadOpenedFiles(), (std::vector<SRecentFileInfo>{remote, nearby, local}));
}

// --- projects -------------------------------------------------------------------------------------

TEST_F(CRecentTest, ProjectsKeepTwentyMostRecentAndTheLastOpenedOne)
{
    {
        auto pProjects = Projects();
        for (int i = 0; i < 25; ++i)
            pProjects->AddRecentProject(L"/w/p" + std::to_wstring(i) + L".qmpprj");
        pProjects->AddRecentProject(L"/w//p10.qmpprj");
        const auto aProjects = pProjects->GetRecentProjects();
        ASSERT_EQ(aProjects.size(), 20u);
        EXPECT_EQ(aProjects[0], L"/w//p10.qmpprj");
        EXPECT_EQ(aProjects[1], L"/w/p24.qmpprj");

        EXPECT_EQ(pProjects->GetLastOpenedProject(), L"");
        EXPECT_FALSE(KeyStored(L"WFiles\\Project0"));
        pProjects->SetLastOpenedProject(L"/w/p3.qmpprj");
        EXPECT_EQ(Stored(L"WFiles\\Project0", L"FileName"), L"/w/p3.qmpprj");
        EXPECT_EQ(pProjects->GetLastOpenedProject(), L"/w/p3.qmpprj");
    }
    EXPECT_EQ(Stored(L"RFiles\\Project19", L"FileName"), L"/w/p5.qmpprj");
    {
        auto pProjects = Projects();
        EXPECT_EQ(pProjects->GetRecentProjects().size(), 20u);
        EXPECT_EQ(pProjects->RemoveRecentProject(L"/w/p24.qmpprj"), 19);
        EXPECT_EQ(pProjects->RemoveRecentProject(L"/w/none.qmpprj"), 19);
    }
    // A removed project does not come back from the entry the longer list left.
    EXPECT_FALSE(KeyStored(L"RFiles\\Project19"));
    auto pProjects = Projects();
    const auto aProjects = pProjects->GetRecentProjects();
    ASSERT_EQ(aProjects.size(), 19u);
    EXPECT_EQ(aProjects[0], L"/w//p10.qmpprj");
    EXPECT_EQ(aProjects[1], L"/w/p23.qmpprj");
    EXPECT_EQ(pProjects->GetLastOpenedProject(), L"/w/p3.qmpprj");
}

// A program that dies without its exit keeps the list: each change is in the store at once, in
// one commit, and an unchanged list writes nothing.
TEST_F(CRecentTest, AChangedProjectListIsStoredAtOnce)
{
    CCountingStore store(*m_pRegistry, std::make_unique<QM::Settings::CFileSecretStore>(SecretsFile()));
    store.Init(nullptr, kRoot);
    auto pProjects = std::make_unique<CRecentProjectsManager>();
    pProjects->SetRegistryManager(&store);
    for (const wchar_t* pszPath : {L"/w/caf\u00e9.qmpprj", L"/w/\u03b1.qmpprj", L"/w/\u65e5\u672c.qmpprj"})
    {
        store.m_nBatches = store.m_nOutside = 0;
        pProjects->AddRecentProject(pszPath);
        EXPECT_EQ(store.m_nBatches, 1);
        EXPECT_EQ(store.m_nOutside, 0);
        EXPECT_EQ(Stored(L"RFiles\\Project0", L"FileName"), pszPath);
    }
    store.m_nBatches = 0;
    pProjects->AddRecentProject(L"/w/\u65e5\u672c.qmpprj");
    EXPECT_EQ(pProjects->RemoveRecentProject(L"/w/none.qmpprj"), 3);
    EXPECT_EQ(store.m_nBatches, 0);
    EXPECT_EQ(pProjects->RemoveRecentProject(L"/w/caf\u00e9.qmpprj"), 2);
    EXPECT_EQ(store.m_nBatches, 1);
    EXPECT_FALSE(KeyStored(L"RFiles\\Project2"));
    // What a fresh start reads while the first manager has not been released.
    EXPECT_EQ(Projects()->GetRecentProjects(), (std::vector<std::wstring>{L"/w/\u65e5\u672c.qmpprj", L"/w/\u03b1.qmpprj"}));
}

TEST_F(CRecentTest, TheStoreLoadsTheListsAtInitAndSavesThemWhenReleased)
{
    StoreEntry(L"RFiles\\File0", L"FileName", L"/kept.txt");
    StoreEntry(L"RFiles\\Project0", L"FileName", L"/kept.qmpprj");
    auto pStore = MakeStore(false);
    auto pFiles = std::make_shared<CRecentFilesManager>(nullptr);
    auto pProjects = std::make_shared<CRecentProjectsManager>();
    pStore->SetRecentFilesManager(pFiles,
                                  [p = pFiles.get()](QM::SDK::IQMRegistryManager* pSelf)
                                  {
                                      p->SetRegistryManager(pSelf);
                                      return 0;
                                  });
    pStore->SetRecentProjectsManager(pProjects,
                                     [p = pProjects.get()](QM::SDK::IQMRegistryManager* pSelf)
                                     {
                                         p->SetRegistryManager(pSelf);
                                         return 0;
                                     });
    pStore->Init(nullptr, kRoot);
    EXPECT_EQ(Names(pFiles->GetRecentFiles()), std::vector<std::wstring>{L"/kept.txt"});
    EXPECT_EQ(pProjects->GetRecentProjects(), std::vector<std::wstring>{L"/kept.qmpprj"});
    pFiles->AddRecentFile(File(L"/new.txt"));
    pProjects->AddRecentProject(L"/new.qmpprj");
    pFiles.reset();
    pProjects.reset();
    pStore.reset();
    EXPECT_EQ(Stored(L"RFiles\\File0", L"FileName"), L"/new.txt");
    EXPECT_EQ(Stored(L"RFiles\\File1", L"FileName"), L"/kept.txt");
    EXPECT_EQ(Stored(L"RFiles\\Project0", L"FileName"), L"/new.qmpprj");
}

// --- following the views --------------------------------------------------------------------------

// The folding manager of a host view (a later piece of work): it keeps what it is given.
class CFakeFolding : public QM::SDK::ICodeColapsingManager
{
public:
    std::wstring GetPlaceholderText(const QM::Editor::CTextIterator&) override { return L"..."; }
    std::vector<SFoldRange> GetCollapsedRanges() override { return m_aCollapsed; }
    void SetRangesToRestore(std::vector<SFoldRange> aRanges) override
    {
        m_aRestored = std::move(aRanges);
        ++m_nRestores;
    }

    std::vector<SFoldRange> m_aCollapsed;
    std::vector<SFoldRange> m_aRestored;
    int m_nRestores = 0;
};

// A host document with a remote location and an encoding.
class CTextDocument : public DocFakes::CFakeDocument
{
public:
    using CFakeDocument::CFakeDocument;
    std::wstring GetExtraInfo() override { return m_sFtp; }
    void SetExtraInfo(const std::wstring& sFtp) override { m_sFtp = sFtp; }
    QM::Encoding::IEnc* GetEncoding() override { return &m_encoding; }

    std::wstring m_sFtp;
    QM::Encoding::CEncSys m_encoding{L"windows-1251", 1251};
};

// A host text view over a real document buffer and view lines; it announces
// its own destruction as the host's view does.
class CTextView : public QM::SDK::IStandartView
{
public:
    CTextView(QM::SDK::IDocument* pDocument, const std::wstring& sText)
        : m_pDocument(pDocument), m_text(sText)
    {
    }
    ~CTextView() override { sigViewDestroyed(this); }

    void Release() override {}
    QM::SDK::IDocument* GetDocument() override { return m_pDocument; }
    void Activate(bool) override {}
    void Close() override { sigViewClosing(this); }
    QM::SDK::IChildFrame* GetChildFrame() override { return nullptr; }
    QM::SDK::ICodeColapsingManager* GetCodeColapsingManager() override { return &m_folding; }
    QM::Editor::IViewEdit* GetViewEdit() override
    {
        if (!m_bHasEdit)
            throw QM::Base::CAccessViolation(__LINE__, __FILE__);
        return &m_text.view;
    }
    QM::SDK::IStandartDocument* GetStandartDocument() override
    {
        return dynamic_cast<QM::SDK::IStandartDocument*>(m_pDocument);
    }

    QM::Base::CTextPoint Caret() { return m_text.view.m_sel.end.GetPos(); }

    QM::SDK::IDocument* m_pDocument;
    QM::Editor::Test::SFakeTextView m_text;
    CFakeFolding m_folding;
    bool m_bHasEdit = true;
};

// A view of another component's kind.
class CPlainView : public QM::SDK::IView
{
public:
    explicit CPlainView(QM::SDK::IDocument* pDocument) : m_pDocument(pDocument) {}
    void Release() override {}
    QM::SDK::IDocument* GetDocument() override { return m_pDocument; }
    void Activate(bool) override {}
    void Close() override {}
    QM::SDK::IChildFrame* GetChildFrame() override { return nullptr; }

    QM::SDK::IDocument* m_pDocument;
};

class CRecentViewTest : public CRecentTest
{
protected:
    void SetUp() override
    {
        CRecentTest::SetUp();
        m_pFiles = Files(&m_app);
        m_pFiles->sigRecentFilesChanged.connect([this] { ++m_nChanges; });
    }

    // Opens a view of the document, as the host announces a new view.
    std::unique_ptr<CTextView> Open(QM::SDK::IDocument& document)
    {
        auto pView = std::make_unique<CTextView>(&document, L"first line\n\tsecond line\nthird");
        m_app.sigViewCreated(pView.get());
        return pView;
    }

    DocFakes::CFakeApplication m_app;
    int m_nChanges = 0;
};

TEST_F(CRecentViewTest, AClosingViewRecordsItsFileAndTheNextViewGetsTheStateBack)
{
    CTextDocument document(L"/srv/site/page.php");
    document.m_sFtp = L"ftp://example.org/page.php";
    {
        auto pView = Open(document);
        EXPECT_EQ(m_nChanges, 1);
        pView->m_text.view.Select(2, 1, 5, 1);
        pView->m_folding.m_aCollapsed = {{0, 0, 4, 1}};
        pView->Close();
        EXPECT_EQ(m_nChanges, 2);
        // Destroyed after closing: captured once more, still one entry.
    }
    EXPECT_EQ(m_nChanges, 3);
    SRecentFileInfo expected = File(L"/srv/site/page.php");
    expected.ftp = L"ftp://example.org/page.php";
    expected.encoding = 1251;
    expected.cursorX = 5;
    expected.cursorY = 1;
    expected.blocks = {{0, 0, 4, 1}};
    EXPECT_EQ(m_pFiles->GetRecentFiles(), std::vector<SRecentFileInfo>{expected});

    // Reopened: remote location, blocks (first) and caret come back.
    document.m_sFtp.clear();
    auto pView = Open(document);
    EXPECT_EQ(document.m_sFtp, L"ftp://example.org/page.php");
    EXPECT_EQ(pView->m_folding.m_aRestored, expected.blocks);
    EXPECT_EQ(pView->Caret(), QM::Base::CTextPoint(5, 1));
    EXPECT_EQ(pView->m_text.view.m_scrollModes, std::vector<int>{0});
    EXPECT_EQ(m_nChanges, 4);
}

// The text is "first line\n\tsecond line\nthird": a line's end is a place of its own, and a caret
// past the text (the file shortened on disk since) goes to the nearest place it still has.
TEST_F(CRecentViewTest, AStoredCaretAtALinesEndIsKeptAndOnePastTheTextIsBroughtIntoIt)
{
    struct SCase
    {
        int nX, nY;
        QM::Base::CTextPoint expected;
        bool bFires; // a caret that was never recorded ends the restore before the signal
    };
    const SCase aCases[] = {
        {5, 2, {5, 2}, true},     // the last line's end
        {12, 1, {12, 1}, true},   // a middle line's end
        {11, 2, {5, 2}, true},    // past the last line's end
        {40, 0, {10, 0}, true},   // past a line's end
        {2, 9, {2, 2}, true},     // past the last line: its column kept
        {9, 9, {5, 2}, true},     // past the last line and its end
        {-1, 1, {0, 0}, false},   // none recorded
        {3, -1, {0, 0}, false},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(std::to_string(c.nX) + "," + std::to_string(c.nY));
        SRecentFileInfo info = File(L"/p/a.txt");
        info.cursorX = c.nX;
        info.cursorY = c.nY;
        info.blocks = {{1, 0, 2, 1}};
        m_pFiles->AddRecentFile(info);
        CTextDocument document(L"/p/a.txt");
        m_nChanges = 0;
        auto pView = Open(document);
        // The blocks are given back before the caret is tried.
        EXPECT_EQ(pView->m_folding.m_aRestored, info.blocks);
        EXPECT_EQ(pView->Caret(), c.expected);
        EXPECT_EQ(m_nChanges, c.bFires ? 1 : 0);
        pView->m_bHasEdit = false; // not recorded on closing: the entry stays as it was
        pView.reset();
        EXPECT_EQ(m_pFiles->GetRecentFileInfo(L"/p/a.txt"), info);
    }
}

TEST_F(CRecentViewTest, HiddenUntitledAndForeignViewsChangeNothing)
{
    m_pFiles->AddRecentFile(File(L"/p/old.txt"));
    const auto aBefore = m_pFiles->GetRecentFiles();
    {
        // Opened in the background: never edited in a view.
        CTextDocument hidden(L"/p/hidden.txt");
        hidden.SetHiddenClosed(true);
        auto pView = Open(hidden);
        pView->Close();
    }
    {
        CTextDocument untitled(L"", L"Untitled1");
        auto pView = Open(untitled);
    }
    {
        // A view that is not a text view is not followed.
        CTextDocument document(L"/p/other.txt");
        CPlainView other(&document);
        m_app.sigViewCreated(&other);
        other.sigViewClosing(&other);
    }
    EXPECT_EQ(m_pFiles->GetRecentFiles(), aBefore);
}

TEST_F(CRecentViewTest, AViewThatOutlivesTheManagerCallsNothing)
{
    CTextDocument document(L"/p/a.txt");
    auto pView = Open(document);
    m_pFiles.reset();
    pView->Close();
    pView.reset();
    m_app.sigViewCreated(nullptr);
    EXPECT_EQ(Stored(L"RFiles\\File0", L"FileName"), std::nullopt);
}

} // namespace
