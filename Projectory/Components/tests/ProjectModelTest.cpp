// The project model over real folders: the tree and its order, the filters, reloads, names and
// the close with its veto.

#include "Projectory/Components/tests/ProjectTestSupport.h"

#include <map>
#include <random>

namespace ProjectTest
{

namespace
{

using QM::Projectory::IProjectory;
using QM::Projectory::SProjectNode;

class ProjectModel : public CProjectFixture
{
protected:
    // Every node as "kind path" in pre-order.
    std::vector<std::wstring> Walk()
    {
        std::vector<std::wstring> aNodes;
        Model().GetProjectTree()->pre_order([&](IProjectory::sibling_iterator it)
                                            { aNodes.push_back(std::to_wstring(it->kind) + L" " + it->path); });
        return aNodes;
    }
};

TEST_F(ProjectModel, RootHoldsFoldersFirstThenFilesInDescendingOrder)
{
    const std::wstring sProject = WriteProject(L"p/p.qmpprj");
    Write(L"p/a.php");
    Write(L"p/b.php");
    Write(L"p/lib/x.php");
    Write(L"p/Lib2/y.css");
    Model().OpenProject(sProject);
    ASSERT_EQ(Root()->kind, QM::Projectory::kProjectRootNode);
    EXPECT_EQ(Root()->path, sProject);
    EXPECT_EQ(Children(Root()), (std::vector<std::wstring>{L"p/Lib2", L"p/lib", L"p/b.php", L"p/a.php"}));
    std::vector<std::wstring> aFiles;
    Model().GetFiles(aFiles);
    EXPECT_EQ(aFiles, (std::vector<std::wstring>{Path(L"p/Lib2/y.css"), Path(L"p/lib/x.php"), Path(L"p/b.php"),
                                                 Path(L"p/a.php")}));
}

TEST_F(ProjectModel, IncludeAndIgnoreFilters)
{
    struct SCase
    {
        std::wstring sExtensions;
        std::wstring sIgnore;
        std::map<std::wstring, bool> projectFiles; // file name -> is a project file
        std::map<std::wstring, bool> ignored;      // folder name -> ignored
    };
    const SCase aCases[] = {
        {L"*.PHP;css", L".hg;.git", {{L"x.Php", true}, {L"y.css", false}, {L"z.php", true}},
         {{L".hg", true}, {L".git", true}, {L".GIT", true}, {L"git", false}, {L"", false}}},
        {L"*.htaccess;*.engine;", L";;.svn;", {{L".htaccess", true}, {L"a.engine", true}, {L"htaccess", false}},
         {{L".svn", true}, {L"", false}}},
        {L"*.*", L"", {{L"a.b", false}, {L"ab", false}, {L"a.*", true}}, {{L".hg", false}}},
    };
    for (const SCase& test : aCases)
    {
        SetPreference(L"project_extensions", test.sExtensions);
        SetPreference(L"project_ignore_folders", test.sIgnore);
        for (const auto& [sName, bProject] : test.projectFiles)
            EXPECT_EQ(Model().IsProjectFileType(L"/q/" + sName), bProject)
                << Win::ToUtf8(test.sExtensions) << " " << Win::ToUtf8(sName);
        for (const auto& [sName, bIgnored] : test.ignored)
            EXPECT_EQ(Model().IsIgnoredFolder(sName), bIgnored)
                << Win::ToUtf8(test.sIgnore) << " " << Win::ToUtf8(sName);
    }
    SetPreference(L"project_extensions", L"*.PHP;css");
    EXPECT_EQ(Model().ExtensionsManager().Extensions(), std::set<std::wstring>{L"php"});

    // In a tree: ignored folders and other types stay out.
    SetPreference(L"project_ignore_folders", L".hg;.git");
    const std::wstring sProject = WriteProject(L"f/f.qmpprj");
    Write(L"f/.git/config.php");
    Write(L"f/.hg/store.php");
    Write(L"f/x.Php");
    Write(L"f/y.css");
    Model().OpenProject(sProject);
    EXPECT_EQ(Children(Root()), std::vector<std::wstring>{L"f/x.Php"});
}

TEST_F(ProjectModel, ProjectFileNeverInItsTree)
{
    SetPreference(L"project_extensions", L"*.php;*.qmpprj;");
    const std::wstring sProject = WriteProject(L"own/own.qmpprj");
    Write(L"own/other.qmpprj");
    Write(L"own/a.php");
    Model().OpenProject(sProject);
    EXPECT_EQ(Children(Root()), (std::vector<std::wstring>{L"own/other.qmpprj", L"own/a.php"}));
}

TEST_F(ProjectModel, AddedFileComesAndGoesWithReloads)
{
    const std::wstring sProject = WriteProject(L"add/add.qmpprj");
    Write(L"add/a.php");
    const std::wstring sText = Write(L"add/notes.txt");
    Model().OpenProject(sProject);
    EXPECT_EQ(Children(Root()), std::vector<std::wstring>{L"add/a.php"});

    std::vector<std::wstring> aAdded, aRemoved;
    auto added = Model().sigItemAdded.connect([&](IProjectory::sibling_iterator it) { aAdded.push_back(it->path); });
    auto removed =
        Model().sigItemRemoved.connect([&](IProjectory::sibling_iterator it) { aRemoved.push_back(it->path); });
    Model().AddedSet().insert(sText);
    Model().ReloadProject();
    EXPECT_EQ(Children(Root()), (std::vector<std::wstring>{L"add/notes.txt", L"add/a.php"}));
    EXPECT_EQ(aAdded, std::vector<std::wstring>{sText});

    Model().AddedSet().erase(sText);
    Model().ReloadProject();
    EXPECT_EQ(Children(Root()), std::vector<std::wstring>{L"add/a.php"});
    EXPECT_EQ(aRemoved, std::vector<std::wstring>{sText});
}

TEST_F(ProjectModel, RenameOutsideIsOneRemovalAndOneAddition)
{
    const std::wstring sProject = WriteProject(L"r/r.qmpprj");
    const std::wstring sOld = Write(L"r/a.php");
    Write(L"r/b.php");
    Model().OpenProject(sProject);
    Root().begin()->expanded = 1; // b.php, kept by the reload
    const std::wstring sNew = Path(L"r/A.php");
    Win::RenameFile(sOld, sNew);

    std::vector<std::wstring> aEvents;
    auto added = Model().sigItemAdded.connect([&](IProjectory::sibling_iterator it) { aEvents.push_back(L"+" + it->path); });
    auto removed =
        Model().sigItemRemoved.connect([&](IProjectory::sibling_iterator it) { aEvents.push_back(L"-" + it->path); });
    Model().ReloadProject();
    EXPECT_EQ(aEvents, (std::vector<std::wstring>{L"-" + sOld, L"+" + sNew}));
    EXPECT_EQ(Children(Root()), (std::vector<std::wstring>{L"r/b.php", L"r/A.php"}));
    EXPECT_EQ(Root().begin()->expanded, 1);

    // Nothing changed: nothing announced.
    aEvents.clear();
    Model().ReloadProject();
    EXPECT_TRUE(aEvents.empty());
}

TEST_F(ProjectModel, LinksBackUpTheTreeAreShownButNotEntered)
{
    const std::wstring sProject = WriteProject(L"p/p.qmpprj");
    Write(L"p/a.php");
    Write(L"p/sub/deep/b.php");
    Write(L"shared/c.php");
    namespace fs = std::filesystem;
    const fs::path base(Win::ToUtf8(Path(L"")));
    fs::create_directory_symlink(base / "p", base / "p/sub/deep/to-project");
    fs::create_directory_symlink(base / "p/sub", base / "p/sub/deep/to-parent");
    fs::create_directory_symlink(base / "p/sub/deep", base / "p/sub/deep/to-itself");
    // Two links to one folder that does not enclose them: both are entered.
    fs::create_directory_symlink(base / "shared", base / "p/shared1");
    fs::create_directory_symlink(base / "shared", base / "p/shared2");
    Model().OpenProject(sProject);
    const std::vector<std::wstring> aExpected = {
        L"2 " + sProject,
        L"1 " + Path(L"p/sub"),
        L"1 " + Path(L"p/sub/deep"),
        L"1 " + Path(L"p/sub/deep/to-project"),
        L"1 " + Path(L"p/sub/deep/to-parent"),
        L"1 " + Path(L"p/sub/deep/to-itself"),
        L"0 " + Path(L"p/sub/deep/b.php"),
        L"1 " + Path(L"p/shared2"),
        L"0 " + Path(L"p/shared2/c.php"),
        L"1 " + Path(L"p/shared1"),
        L"0 " + Path(L"p/shared1/c.php"),
        L"0 " + Path(L"p/a.php"),
    };
    EXPECT_EQ(Walk(), aExpected);
    // A reload scans the same way and finds nothing changed.
    Model().ReloadProject();
    EXPECT_EQ(Walk(), aExpected);
}

TEST_F(ProjectModel, NamesAndFolders)
{
    const std::pair<const wchar_t*, const wchar_t*> aNames[] = {
        {L"Shop.QMPPRJ", L"Shop.QMPPRJ"}, {L"shop.qmpprj", L"shop"}, {L"a.qmpprj.qmpprj", L"a"}};
    for (const auto& [pszFile, pszName] : aNames)
    {
        const std::wstring sProject = WriteProject(std::wstring(L"names/") + pszFile);
        Model().OpenProject(sProject);
        EXPECT_EQ(Model().GetProjectName(), pszName);
        EXPECT_EQ(Model().GetProjectFolder(), Path(L"names"));
    }
    const std::wstring sProject = WriteProject(L"proj/p.qmpprj");
    Model().OpenProject(sProject);
    const std::pair<std::wstring, bool> aPaths[] = {
        {Path(L"proj"), true},         {Path(L"proj/a.php"), true}, {Path(L"proj2/a.php"), false},
        {Path(L"proj2"), false},       {Path(L"pro"), false},       {Path(L"Proj/a.php"), false},
        {Path(L"proj/../x"), false},
    };
    for (const auto& [sPath, bIn] : aPaths)
        EXPECT_EQ(Model().IsInProjectFolder(sPath), bIn) << Win::ToUtf8(sPath);
}

TEST_F(ProjectModel, MissingFileShowsTwoLinesAndLeavesThePreviousProjectClosed)
{
    const std::wstring sProject = WriteProject(L"m/m.qmpprj");
    Model().OpenProject(sProject);
    ASSERT_TRUE(Model().IsOpened());
    m_responder.Push(Win::IDOK);
    Model().OpenProject(Path(L"m/none.qmpprj"));
    ASSERT_EQ(m_responder.GetRequests().size(), 1u);
    EXPECT_EQ(m_responder.GetRequests()[0].sText, L"Cannot open project\r\nProject file is not exist");
    EXPECT_FALSE(Model().IsOpened());
    EXPECT_TRUE(Model().GetProjectTree()->empty());
}

TEST_F(ProjectModel, VetoKeepsTreeAndPathWithoutClosedSignal)
{
    const std::wstring sProject = WriteProject(L"v/v.qmpprj");
    Write(L"v/a.php");
    Model().OpenProject(sProject);
    int nClosed = 0;
    auto closed = Model().sigProjectClosed.connect([&](IProjectory*) { ++nClosed; });
    auto veto = Model().sigProjectClosing.connect([](IProjectory*, int& nGoOn) { nGoOn = 0; });
    Model().CloseProject(false);
    EXPECT_EQ(nClosed, 0);
    EXPECT_EQ(Model().GetProjectFilePath(), sProject);
    EXPECT_EQ(Children(Root()), std::vector<std::wstring>{L"v/a.php"});
    veto.disconnect();
    Model().CloseProject(true);
    EXPECT_EQ(nClosed, 1);
    EXPECT_EQ(Model().GetCloseFlag(), 1);
    EXPECT_FALSE(Model().IsOpened());
    EXPECT_TRUE(Model().GetProjectTree()->empty());
}

TEST_F(ProjectModel, LibraryPaths)
{
    std::vector<std::wstring> aCalls;
    int nChanged = 0;
    auto libs = Model().sigLibrariesChanged.connect([&] { ++nChanged; });
    Model().AddLibraryPath(L" /lib/ ");
    EXPECT_EQ(Setting(L"PM_LIBS")->GetString(), L"/lib;");
    Setting(L"PM_LIBS")->SetString(L"/a;;/b");
    Model().AddLibraryPath(L"/c");
    EXPECT_EQ(Setting(L"PM_LIBS")->GetString(), L"/a;;/b;/c;");
    EXPECT_EQ(Model().GetLibraryPaths(), (std::vector<std::wstring>{L"/a", L"/b", L"/c"}));
    Model().AddLibraryPath(L"  ");
    EXPECT_EQ(nChanged, 3);
}

// Random changes on disk, each followed by a reload: the tree is always the one a fresh open
// builds, and every node that stayed keeps what the tree bar wrote into it.
TEST_F(ProjectModel, ReloadsFollowRandomChangesOnDisk)
{
    const std::wstring sProject = WriteProject(L"rnd/rnd.qmpprj");
    std::mt19937 random(20261218);
    const std::vector<std::wstring> aNames = {L"a.php", L"B.php", L"b.php", L"c.css", L"d.txt", L"e.js", L"sub",
                                              L"Sub",   L"x.PHP"};
    auto pick = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
    auto randomPath = [&]()
    {
        std::wstring sPath = L"rnd";
        for (std::size_t nDepth = 1 + pick(3); nDepth > 0; --nDepth)
            sPath += L"/" + aNames[pick(aNames.size())];
        return sPath;
    };
    Model().OpenProject(sProject);
    for (int nStep = 0; nStep < 150; ++nStep)
    {
        // Mark every node, then change the disk.
        std::map<std::wstring, int> marks;
        Model().GetProjectTree()->pre_order(
            [&](IProjectory::sibling_iterator it)
            {
                it->expanded = static_cast<int>(random() % 1000) + 1;
                marks[std::to_wstring(it->kind) + it->path] = it->expanded;
            });
        const std::wstring sPath = randomPath();
        const std::string osPath = Win::ToUtf8(Path(sPath));
        std::error_code error;
        switch (pick(3))
        {
        case 0:
            if (!std::filesystem::exists(osPath, error))
            {
                std::filesystem::create_directories(std::filesystem::path(osPath).parent_path(), error);
                if (!error)
                    Win::WriteFileAtomic(Path(sPath), "x");
            }
            break;
        case 1:
            std::filesystem::remove_all(osPath, error);
            break;
        default:
            std::filesystem::create_directories(osPath, error);
            break;
        }
        Model().ReloadProject();
        const std::vector<std::wstring> aReloaded = Walk();
        Model().GetProjectTree()->pre_order(
            [&](IProjectory::sibling_iterator it)
            {
                const auto found = marks.find(std::to_wstring(it->kind) + it->path);
                if (found != marks.end())
                    EXPECT_EQ(it->expanded, found->second) << Win::ToUtf8(it->path);
                else
                    EXPECT_EQ(it->expanded, 0) << Win::ToUtf8(it->path);
            });
        // A second model with preferences of its own: the same filters, a fresh open.
        QM::Testing::CFakeApplication freshApp;
        QM::Projectory::CProjectory fresh;
        fresh.Initialise(&freshApp);
        freshApp.GetASManager()->GetVariable(L"project_extensions")->SetString(L"*.php;*.css;*.js;*.htaccess;");
        fresh.OpenProject(sProject);
        std::vector<std::wstring> aFresh;
        fresh.GetProjectTree()->pre_order([&](IProjectory::sibling_iterator it)
                                          { aFresh.push_back(std::to_wstring(it->kind) + L" " + it->path); });
        ASSERT_EQ(aReloaded, aFresh) << "step " << nStep;
    }
}

} // namespace

} // namespace ProjectTest
