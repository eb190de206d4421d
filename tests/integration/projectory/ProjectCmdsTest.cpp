// The commands of the project tree as its menus run them.

#include "tests/integration/projectory/ProjectTreeTestSupport.h"

namespace
{

using namespace ProjectTreeTest;
using VS = std::vector<std::wstring>;
using QM::Projectory::IProjectory;

// The commands -----------------------------------------------------------------------------------

class ProjectCmds : public ProjectTree
{
};

TEST_F(ProjectCmds, CollapseAllIsGreyedWithoutAProject)
{
    QM::Projectory::CCollapseAllFolders cmd(&Host().Get(), &Model(), &Bar(), nullptr);
    Win::CCmdUI ui;
    cmd.UpdateUI(&ui);
    EXPECT_FALSE(ui.m_bEnabled);
    EXPECT_EQ(cmd.GetCategory(), L"Project");
    Open();
    Win::CCmdUI open;
    cmd.UpdateUI(&open);
    EXPECT_TRUE(open.m_bEnabled);
}

TEST_F(ProjectCmds, IgnoreHidesAndWithTheBoxDeletes)
{
    Open();
    QM::Projectory::CRemoveFromPrjCmd cmd(&Bar(), &Model(), nullptr);
    ASSERT_EQ(RightClick(Item(Path(L"index.php"))), 1);
    AnswerRemove(1);
    cmd.Execute(0);
    Pump();
    EXPECT_EQ(Item(Path(L"index.php")), nullptr);
    EXPECT_TRUE(Win::FileExists(Path(L"index.php")));

    ASSERT_EQ(RightClick(Item(Path(L"dir"))), 1);
    AnswerRemove(2);
    cmd.Execute(0);
    Pump();
    EXPECT_EQ(Item(Path(L"dir")), nullptr);
    EXPECT_FALSE(Win::EntryExists(Path(L"dir")));
    EXPECT_FALSE(Model().RemovedSet().count(Path(L"dir")));

    ASSERT_EQ(RightClick(Item(Path(L".htaccess"))), 1);
    AnswerRemove(0);
    cmd.Execute(0);
    Pump();
    EXPECT_NE(Item(Path(L".htaccess")), nullptr);
}

TEST_F(ProjectCmds, AddExistingFileOutsideTheProjectIsRefused)
{
    Open();
    const std::wstring sOutside = m_folder.W() + L"/elsewhere/e.php";
    Win::CreateFolder(m_folder.W() + L"/elsewhere", true);
    std::ofstream(Win::ToUtf8(sOutside)) << "x";
    QM::Projectory::CReturnItemCmd cmd(&Bar(), &Model());
    ASSERT_EQ(RightClick(Bar().GetRootItem()), 1);
    m_responder.PushPaths({sOutside});
    std::wstring sText;
    ExpectMessage(&sText);
    cmd.Execute(0);
    EXPECT_EQ(sText, L"This item is not in project folder!");
}

} // namespace
