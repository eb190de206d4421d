// The confined tree writer on a real folder: every kind of name that would leave the root is
// refused, and so is a link on the way or at the end, planted before; what it writes lands below
// the root with the modes asked for.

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

} // namespace
