// Path-based browser items on a real temporary folder tree.
#include "Lib/shellitems/SHItem.h"

#include "Win/File.h"
#include "Win/Gui/QtConvert.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace Win;

namespace
{

class SHItemTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_sRoot = FromQString(m_dir.path());
    }
    std::wstring Path(const std::wstring& sRelative) const { return m_sRoot + L"/" + sRelative; }
    void MakeFile(const std::wstring& sRelative) const
    {
        const std::size_t nSlash = sRelative.rfind(L'/');
        if (nSlash != std::wstring::npos)
            MakeFolder(sRelative.substr(0, nSlash));
        WriteFileAtomic(Path(sRelative), "x");
    }
    void MakeFolder(const std::wstring& sRelative) const { CreateFolder(Path(sRelative), true); }

    static std::vector<std::wstring> Names(const CSHItemsArray& items)
    {
        std::vector<std::wstring> aNames;
        for (int i = 0; i < items.GetCount(); ++i)
            aNames.push_back(items.GetAt(i).GetItemName());
        return aNames;
    }

    QTemporaryDir m_dir;
    std::wstring m_sRoot;
};

} // namespace

TEST_F(SHItemTest, FoldersComeFirstThenNamesCaseSensitively)
{
    MakeFile(L"a");
    MakeFolder(L"b");
    MakeFile(L"a.php");
    MakeFile(L"B.php");
    MakeFolder(L"Zed");
    CSHItemsArray items;
    ASSERT_TRUE(items.AddFolderContents(m_sRoot));
    items.Sort();
    EXPECT_EQ(Names(items), (std::vector<std::wstring>{L"Zed", L"b", L"B.php", L"a", L"a.php"}));

    const CSHItem folder = CSHItem::FromPath(Path(L"b"));
    const CSHItem file = CSHItem::FromPath(Path(L"a"));
    EXPECT_TRUE(file > folder);
    EXPECT_FALSE(folder > file);
    EXPECT_TRUE(CSHItem::FromPath(Path(L"a.php")) > CSHItem::FromPath(Path(L"B.php")));
}

TEST_F(SHItemTest, LookupIgnoresCaseButNotTheFolderFlag)
{
    MakeFolder(L"one/index.php");
    MakeFile(L"two/index.php");
    CSHItemsArray items;
    ASSERT_TRUE(items.AddFolderContents(Path(L"one")));
    ASSERT_TRUE(items.AddFolderContents(Path(L"two")));
    ASSERT_EQ(items.GetCount(), 2);
    EXPECT_EQ(items.FindByFileNameAndDirAttribute(L"INDEX.PHP", 0), 1);
    EXPECT_EQ(items.FindByFileNameAndDirAttribute(L"INDEX.PHP", 1), 0);
    EXPECT_EQ(items.FindByFileNameAndDirAttribute(L"index.inc", 0), -1);
}

TEST_F(SHItemTest, InformationComesFromThePath)
{
    MakeFile(L"src/page.Test.php");
    MakeFile(L"src/.hidden");
    MakeFolder(L"src/sub.d");
    MakeFolder(L"empty");

    const CSHItem file = CSHItem::FromPath(Path(L"src/page.Test.php"));
    EXPECT_EQ(file.GetItemName(), L"page.Test.php");
    EXPECT_EQ(file.GetItemExtension(), L".php");
    EXPECT_EQ(file.GetIsDirectory(), 0);
    EXPECT_FALSE(file.GetItemType().empty());
    EXPECT_EQ(file.GetParentFolder(), Path(L"src"));
    EXPECT_EQ(file.GetPidlRel(), L"page.Test.php");
    EXPECT_EQ(file.GetFullPathNameW(), Path(L"src/page.Test.php"));
    EXPECT_EQ(file.CanRename(), 1);
    EXPECT_EQ(file.GetHasSubFolder(), 0);

    const CSHItem folder = CSHItem::FromPath(Path(L"src/sub.d"));
    EXPECT_EQ(folder.GetIsDirectory(), 1);
    EXPECT_EQ(folder.GetItemExtension(), L""); // folders have none, dots or not
    EXPECT_FALSE(folder.GetItemType().empty());
    EXPECT_EQ(folder.GetHasSubFolder(), 0);
    // A folder whose only entry is hidden still has content.
    EXPECT_EQ(CSHItem::FromPath(Path(L"src")).GetHasSubFolder(), 1);
    EXPECT_EQ(CSHItem::FromPath(Path(L"empty")).GetHasSubFolder(), 0);
    EXPECT_EQ(CSHItem::FromPath(L"/").GetItemName(), L"/");

    // A path that does not exist leaves the item as it was.
    CSHItem missing;
    missing.SetPidlFQ(Path(L"nothing.php"));
    missing.GetAllInfo();
    EXPECT_EQ(missing.GetItemName(), L"");
    EXPECT_EQ(missing.GetIsDirectory(), 0);
    EXPECT_EQ(missing.CanRename(), 0);
    EXPECT_EQ(CSHItem().GetFullPathNameW(), L"");
}

TEST_F(SHItemTest, TheIconIsAskedForOnceAndSharedByCopies)
{
    MakeFile(L"x.php");
    CSHItem item = CSHItem::FromPath(Path(L"x.php"));
    EXPECT_EQ(item.GetIconProtected(), nullptr);
    const HICON hIcon = item.GetIcon();
    ASSERT_NE(hIcon, nullptr);
    EXPECT_EQ(item.GetIcon(), hIcon);
    EXPECT_EQ(item.GetIconProtected(), hIcon);
    const CSHItem copy = item;
    EXPECT_EQ(copy.GetIconProtected(), hIcon);
    EXPECT_EQ(GetIconSize(hIcon), (SIZE{16, 16}));
    DestroyIcon(hIcon); // the owner's business
}

TEST_F(SHItemTest, ArrayBoundsAndRemoval)
{
    MakeFile(L"1");
    MakeFile(L"2");
    MakeFile(L"3");
    CSHItemsArray items;
    ASSERT_TRUE(items.AddFolderContents(m_sRoot));
    EXPECT_THROW(items.GetAt(3), std::invalid_argument);
    EXPECT_THROW(items.GetAt(-1), std::invalid_argument);
    items.RemoveAt(7);
    items.RemoveAt(-1);
    EXPECT_EQ(items.GetCount(), 3);
    items.RemoveAt(1);
    EXPECT_EQ(Names(items), (std::vector<std::wstring>{L"1", L"3"}));
    items.RemoveAll();
    EXPECT_EQ(items.GetCount(), 0);
    EXPECT_FALSE(items.AddFolderContents(Path(L"no-such-folder")));
    EXPECT_EQ(items.GetCount(), 0);
}
