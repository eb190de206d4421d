// The confined tree writer on a real folder: every kind of name that would leave the root is
// refused, and so is a link on the way or at the end, planted before; what it writes lands below
// the root with the modes asked for. A file written whole replaces its target only once complete,
// and its folder is walked anew for each file.

#include "Win/CodePage.h"
#include "Win/ConfinedTree.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>

namespace
{

struct STempRoot
{
    std::string sPath;
    STempRoot()
    {
        std::string sTemplate = "/tmp/qm_confined_XXXXXX";
        sPath = mkdtemp(sTemplate.data()) ? sTemplate : std::string();
    }
    ~STempRoot()
    {
        std::error_code error;
        std::filesystem::remove_all(sPath, error);
    }
};

TEST(ConfinedTreeTest, NamesThatWouldLeaveTheRootAreRefused)
{
    const std::pair<const wchar_t*, bool> aNames[] = {
        {L"a/b/c.txt", true},   {L"a", true},        {L"", false},          {L"/etc/passwd", false},
        {L"../x", false},       {L"a/../../x", false}, {L"a/./b", false},   {L"a//b", false},
        {L"a/", false},         {L"C:\\x", false},   {L"c:x", false},       {L"a\\..\\x", false},
        {L"..", false},         {L".", false},
    };
    for (const auto& [pszName, bSafe] : aNames)
    {
        EXPECT_EQ(Win::CConfinedTree::IsSafePath(pszName), bSafe) << Win::ToUtf8(pszName);
    }
    EXPECT_FALSE(Win::CConfinedTree::IsSafePath(std::wstring(L"a\0b", 3)));
}

TEST(ConfinedTreeTest, WritesStayBelowTheRootAndNoLinkIsFollowed)
{
    STempRoot root, outside;
    ASSERT_FALSE(root.sPath.empty());
    umask(022);
    Win::CConfinedTree tree(Win::FromUtf8(root.sPath));
    tree.MakeFolder(L"a/b", 0750);
    {
        Win::CFile file = tree.CreateFile(L"a/b/run.sh", 0755);
        file.Write(std::string_view("#!/bin/sh\n"));
    }
    struct stat st{};
    ASSERT_EQ(stat((root.sPath + "/a/b/run.sh").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0755u);
    ASSERT_EQ(stat((root.sPath + "/a/b").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0750u);
    tree.SetTimes(L"a/b/run.sh", 1600000000);
    ASSERT_EQ(stat((root.sPath + "/a/b/run.sh").c_str(), &st), 0);
    EXPECT_EQ(st.st_mtime, 1600000000);

    // Links planted before: a folder on the way, a file at the end, a target of a rename.
    std::filesystem::create_directory_symlink(outside.sPath, root.sPath + "/sites");
    std::ofstream(outside.sPath + "/settings.php") << "outside";
    std::filesystem::create_symlink(outside.sPath + "/settings.php", root.sPath + "/a/settings.php");
    EXPECT_THROW(tree.MakeFolder(L"sites/default"), Win::CFileError);
    EXPECT_THROW(tree.CreateFile(L"sites/settings.php"), Win::CFileError);
    EXPECT_THROW(tree.CreateFile(L"a/settings.php"), Win::CFileError);
    tree.CreateFile(L"a/new.php").Write(std::string_view("new"));
    EXPECT_THROW(tree.Rename(L"a/new.php", L"a/settings.php"), Win::CFileError);
    EXPECT_THROW(tree.SetTimes(L"sites/settings.php", 0), Win::CFileError);
    EXPECT_EQ(tree.FindLinkOnPath(L"sites/default/x.php"), L"sites");
    EXPECT_EQ(tree.FindLinkOnPath(L"a/b/run.sh"), L"");
    EXPECT_THROW(tree.CreateFile(L"../escape.txt"), Win::CFileError);
    EXPECT_TRUE(std::filesystem::is_empty(outside.sPath) ||
                std::filesystem::directory_iterator(outside.sPath)->path().filename() == "settings.php");
    std::ifstream in(outside.sPath + "/settings.php");
    std::string sText;
    std::getline(in, sText);
    EXPECT_EQ(sText, "outside");
    EXPECT_FALSE(std::filesystem::exists(root.sPath + "/../escape.txt"));
    EXPECT_GT(Win::GetFreeSpace(Win::FromUtf8(root.sPath)), 0u);
    EXPECT_THROW(Win::GetFreeSpace(L"/nonexistent/folder"), Win::CFileError);
}

std::string ReadText(const std::string& sPath)
{
    std::ifstream in(sPath);
    std::string sText;
    std::getline(in, sText);
    return sText;
}

TEST(ConfinedTreeTest, AFileWrittenWholeReplacesItsTargetOnlyWhenPutInPlace)
{
    STempRoot root;
    ASSERT_FALSE(root.sPath.empty());
    umask(022);
    Win::CConfinedTree tree(Win::FromUtf8(root.sPath));
    tree.MakeFolder(L"wp/inc");
    const std::string sTarget = root.sPath + "/wp/inc/load.php";
    const std::string sTemp = root.sPath + "/wp/inc/.tmp-1";
    {
        Win::CConfinedFile file(tree, L"wp/inc/load.php", L".tmp-1", 0640);
        EXPECT_TRUE(file.IsNew());
        file.Write("first", 5);
        EXPECT_FALSE(std::filesystem::exists(sTarget));
        file.PutInPlace(1600000000);
    }
    struct stat st{};
    ASSERT_EQ(stat(sTarget.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(st.st_mtime, 1600000000);
    EXPECT_EQ(st.st_atime, 1600000000);
    EXPECT_FALSE(std::filesystem::exists(sTemp));

    // Over the old file: the old one stays whole until the new one is in place; dropped, the new
    // one leaves nothing.
    {
        Win::CConfinedFile file(tree, L"wp/inc/load.php", L".tmp-1");
        EXPECT_FALSE(file.IsNew());
        file.Write("second", 6);
        EXPECT_EQ(ReadText(sTarget), "first");
    }
    EXPECT_EQ(ReadText(sTarget), "first");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(root.sPath + "/wp/inc"), {}), 1);

    // A temporary left by an unpacking cut short is replaced; one that is a link is not followed.
    STempRoot outside;
    std::ofstream(sTemp) << "leftover";
    std::ofstream(outside.sPath + "/victim") << "outside";
    {
        Win::CConfinedFile file(tree, L"wp/inc/load.php", L".tmp-1");
        file.Write("third", 5);
        file.PutInPlace(1600000001);
    }
    EXPECT_EQ(ReadText(sTarget), "third");
    std::filesystem::create_symlink(outside.sPath + "/victim", sTemp);
    {
        Win::CConfinedFile file(tree, L"wp/inc/load.php", L".tmp-1");
        file.Write("fourth", 6);
        file.PutInPlace(1600000002);
    }
    EXPECT_EQ(ReadText(sTarget), "fourth");
    EXPECT_EQ(ReadText(outside.sPath + "/victim"), "outside");
    EXPECT_FALSE(std::filesystem::is_symlink(sTarget));
}

TEST(ConfinedTreeTest, AFileWrittenWholeNeverGoesThroughALinkNorAFolderMovedOut)
{
    STempRoot root, outside;
    ASSERT_FALSE(root.sPath.empty());
    Win::CConfinedTree tree(Win::FromUtf8(root.sPath));
    tree.MakeFolder(L"a/b");
    std::filesystem::create_directory_symlink(outside.sPath, root.sPath + "/sites");
    std::ofstream(outside.sPath + "/settings.php") << "outside";
    std::filesystem::create_symlink(outside.sPath + "/settings.php", root.sPath + "/a/settings.php");
    // Each refused before anything is created: a link on the way, a link as the target, a missing
    // folder, a temporary name that is a path or would leave the root.
    const std::pair<const wchar_t*, const wchar_t*> aRefused[] = {
        {L"sites/settings.php", L".tmp"}, {L"a/settings.php", L".tmp"}, {L"a/c/x.php", L".tmp"},
        {L"a/x.php", L"b/.tmp"},          {L"a/x.php", L".."},          {L"../x.php", L".tmp"},
    };
    for (const auto& [pszTarget, pszTemp] : aRefused)
    {
        EXPECT_THROW(Win::CConfinedFile(tree, pszTarget, pszTemp), Win::CFileError) << Win::ToUtf8(pszTarget);
    }
    EXPECT_FALSE(std::filesystem::exists(root.sPath + "/a/.tmp"));
    EXPECT_EQ(ReadText(outside.sPath + "/settings.php"), "outside");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(outside.sPath), {}), 1);

    // A folder moved out of the tree between two files takes no write with it: the second file
    // walks from the root again and finds it gone.
    {
        Win::CConfinedFile file(tree, L"a/b/one.php", L".tmp");
        file.Write("one", 3);
        file.PutInPlace(1600000000);
    }
    std::filesystem::rename(root.sPath + "/a/b", outside.sPath + "/b");
    EXPECT_THROW(Win::CConfinedFile(tree, L"a/b/two.php", L".tmp"), Win::CFileError);
    EXPECT_EQ(ReadText(outside.sPath + "/b/one.php"), "one");
    EXPECT_FALSE(std::filesystem::exists(outside.sPath + "/b/two.php"));
    EXPECT_FALSE(std::filesystem::exists(outside.sPath + "/b/.tmp"));
}

} // namespace
