// The tree edits of the project model over real folders, with the bar following them.

#include "tests/integration/projectory/ProjectTreeTestSupport.h"

namespace
{

using namespace ProjectTreeTest;
using VS = std::vector<std::wstring>;
using QM::Projectory::IProjectory;

// Tree editing -----------------------------------------------------------------------------------

class ProjectEdit : public ProjectTree
{
};

TEST_F(ProjectEdit, RemoveAddAndBringBack)
{
    Write(L"notes.zzq", "x");
    Open();
    // Remove with remember: the folder and its project files are kept as removed.
    Model().RemoveItem(Node(Path(L"dir")), true);
    EXPECT_EQ(Item(Path(L"dir")), nullptr);
    EXPECT_TRUE(Model().RemovedSet().count(Path(L"dir")));
    EXPECT_TRUE(Model().RemovedSet().count(Path(L"dir/z/x.php")));
    // Without remember nothing is recorded.
    Model().RemoveItem(Node(Path(L"index.php")), false);
    EXPECT_FALSE(Model().RemovedSet().count(Path(L"index.php")));

    // A file of another type added, then removed: in and out of the added set.
    m_responder.PushPaths({Path(L"notes.zzq")});
    Model().AddExistingFiles(*Model().GetProjectTree()->begin());
    EXPECT_TRUE(Model().AddedSet().count(Path(L"notes.zzq")));
    ASSERT_NE(Item(Path(L"notes.zzq")), nullptr);
    Model().RemoveItem(Node(Path(L"notes.zzq")), true);
    EXPECT_FALSE(Model().AddedSet().count(Path(L"notes.zzq")));
    EXPECT_FALSE(Model().RemovedSet().count(Path(L"notes.zzq")));

    // A removed file added back leaves the removed set and does not join the added one.
    m_responder.PushPaths({Path(L"dir/A.php")});
    Model().AddExistingFiles(*Model().GetProjectTree()->begin());
    EXPECT_FALSE(Model().RemovedSet().count(Path(L"dir/A.php")));
    EXPECT_FALSE(Model().AddedSet().count(Path(L"dir/A.php")));
    EXPECT_NE(Item(Path(L"dir/A.php")), nullptr);
}

TEST_F(ProjectEdit, AddFileAddsTheFirstMissingComponent)
{
    Open();
    VS aAdded;
    boost::signals2::scoped_connection c = Model().sigItemAdded.connect([&](IProjectory::sibling_iterator it) { aAdded.push_back(it->path); });
    Write(L"dir/new/one.php");
    Write(L"dir/new/two.php");
    Model().AddFile(Path(L"dir/new/one.php"));
    ASSERT_EQ(aAdded.size(), 3u);
    EXPECT_EQ(aAdded.front(), Path(L"dir/new"));
    EXPECT_NE(Item(Path(L"dir/new/two.php")), nullptr);

    aAdded.clear();
    Write(L"top.php");
    Model().AddFile(Path(L"top.php"));
    EXPECT_TRUE(aAdded.empty());

    // Whole components: "dirx/a.php" is no file of "dir".
    Write(L"dirx/a.php");
    Model().AddFile(Path(L"dirx/a.php"));
    EXPECT_TRUE(aAdded.empty());
    EXPECT_FALSE(Node(Path(L"dir/x/a.php")).is_valid());
}

TEST_F(ProjectEdit, NewFilesNumberByTheDiskAndFailuresMakeNoNode)
{
    Open();
    QM::SDK::ITemplateManager* pTemplates = Host().Get().GetMainFrame()->GetTemplateManager();
    const std::wstring sTemplate = Win::ToLowerCase(pTemplates->GetTemplates().front().first);
    const std::wstring sExtension = pTemplates->GetTemplateExt(sTemplate);
    EXPECT_TRUE(Model().CreateNewFile(Node(Path(L"dir")), sTemplate));
    EXPECT_TRUE(Model().CreateNewFile(Node(Path(L"dir")), sTemplate));
    EXPECT_TRUE(Win::FileExists(Path(L"dir/Quillmere1." + sExtension)));
    EXPECT_NE(Item(Path(L"dir/Quillmere1." + sExtension)), nullptr);

    // The folder went from the disk: the reason is shown and no node is made.
    Win::RemoveFolder(Path(L"dir/z"), true);
    std::wstring sText;
    ExpectMessage(&sText);
    EXPECT_FALSE(Model().CreateNewFile(Node(Path(L"dir/z")), sTemplate));
    EXPECT_FALSE(sText.empty());
    EXPECT_EQ(Node(Path(L"dir/z")).number_of_children(), 1u); // x.php only
}

TEST_F(ProjectEdit, RenameConflictsAndRefusedNames)
{
    Write(L"dir/folder1/k.php");
    Write(L"dir/a.php");
    Open();
    std::wstring sText;
    struct SCase
    {
        std::wstring sFrom, sTo;
        int nAnswer; // 0: a plain message expected, IDYES/IDNO: the replace question
        std::wstring sMessageStart;
        bool bMoved;
    };
    const std::vector<SCase> cases = {
        {L"dir/z", L"folder1", Win::IDOK, L"Cannot rename folder.\r\n Folder ", false},
        {L"dir/b.php", L"z", Win::IDOK, L"Cannot rename file/folder.", false},
        {L"dir/b.php", L"A.php", Win::IDNO, L"File ", false},
        // Only the letter case differs, but on this system that is another file: asked too.
        {L"dir/a.php", L"A.php", Win::IDYES, L"File ", true},
        {L"dir/b.php", L"../b.php", Win::IDOK, L"Invalid file name.", false},
        {L"dir/b.php", L"..", Win::IDOK, L"Invalid file name.", false},
    };
    for (const SCase& c : cases)
    {
        ExpectMessage(&sText, c.nAnswer);
        Model().RenameItem(Node(Path(c.sFrom)), c.sTo);
        Pump();
        EXPECT_EQ(sText.substr(0, c.sMessageStart.size()), c.sMessageStart) << Win::ToUtf8(c.sFrom + L" " + c.sTo);
        EXPECT_EQ(!Win::FileExists(Path(c.sFrom)), c.bMoved) << Win::ToUtf8(c.sFrom);
    }
    EXPECT_TRUE(Win::FileExists(Path(L"b.php")) == false);
    EXPECT_NE(Item(Path(L"dir/A.php")), nullptr);
}

TEST_F(ProjectEdit, RenamingTheProjectFileReopensItThere)
{
    Open();
    Model().RenameItem(Model().GetProjectTree()->begin(), L"other.qmpprj");
    Pump();
    EXPECT_EQ(Model().GetProjectFilePath(), Path(L"other.qmpprj"));
    EXPECT_TRUE(Win::FileExists(Path(L"other.qmpprj")));
    EXPECT_EQ(Bar().GetItemText(Bar().GetRootItem()), L"other.qmpprj");
}

TEST_F(ProjectEdit, DeletionNeverFollowsLinksAndListsWhatStayed)
{
    const std::wstring sOutside = m_folder.W() + L"/outside";
    Win::CreateFolder(sOutside, true);
    std::ofstream(Win::ToUtf8(sOutside + L"/keep.txt")) << "x";
    Write(L"gone/a.php");
    std::filesystem::create_directory_symlink(Win::ToUtf8(sOutside), Win::ToUtf8(Path(L"gone/link")));
    EXPECT_TRUE(QM::Projectory::CProjectory::DeleteFromDisk(Path(L"gone")).empty());
    EXPECT_FALSE(Win::EntryExists(Path(L"gone")));
    EXPECT_TRUE(Win::FileExists(sOutside + L"/keep.txt"));

    // An entry that resists even root (immutable), where the file system allows it.
    const std::wstring sStuck = Write(L"stuck/s.php");
    Write(L"stuck/t.php");
    if (std::system(("chattr +i '" + Win::ToUtf8(sStuck) + "' 2>/dev/null").c_str()) != 0)
        GTEST_SKIP() << "no immutable files here";
    const auto aFailed = QM::Projectory::CProjectory::DeleteFromDisk(Path(L"stuck"));
    std::system(("chattr -i '" + Win::ToUtf8(sStuck) + "'").c_str());
    EXPECT_EQ(aFailed, VS{sStuck});
    EXPECT_FALSE(Win::FileExists(Path(L"stuck/t.php")));
}


} // namespace
