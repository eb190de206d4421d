// The preferences dialog run as the program runs it (modal, answered by a scripted responder
// that works the live dialog): the page tree from the page paths, the first page, OK, Apply,
// Cancel and Default, refused numbers, and values surviving a restart.
#include "Quillmere/Preferences/PreferencesDlg.h"

#include "Interface/SDK/IPreferenceVariable.h"
#include "Quillmere/Preferences/ASManager.h"
#include "Quillmere/Preferences/PreferenceTab.h"
#include "Quillmere/Preferences/tests/FakeStore.h"
#include "Win/Gui/Responder.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace QM::SDK;

namespace
{

using PageTree = CQMPreferencesDlg::PageTree;

std::vector<std::wstring> Names(PageTree& tree, PageTree::iterator parent)
{
    std::vector<std::wstring> a;
    for (auto it = tree.first_of(parent); it.node; it = PageTree::next_sibling(it))
        a.push_back(it->m_strName);
    return a;
}

class PreferencesDlg : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_pManager = std::make_unique<CASManager>(nullptr, &m_store);
        m_pGeneral = m_pManager->AddPreferenceTab(L"IDE/General");
        m_pFlag = m_pManager->AddCheckBoxVariable(L"qm_flag", m_pGeneral, 0, L"Flag", Win::RECT{10, 10, 200, 30});
        m_pSize = m_pManager->AddNumberVariable(L"qm_size", m_pGeneral, 4, L"Size", Win::RECT{10, 40, 200, 60});
        m_pSize->GetViewInfo()->SetLimits(1, 16);
        m_pEditor = m_pManager->AddPreferenceTab(L"Editor/Settings");
        m_pText = m_pManager->AddTextVariable(L"qm_text", m_pEditor, L"abc", L"Text", Win::RECT{10, 10, 300, 30}, false);
        m_pManager->Init();
    }

    // Runs the dialog; fn works the live dialog and ends it.
    int Run(const std::function<void(CQMPreferencesDlg&)>& fn, const std::wstring* pPath = nullptr)
    {
        m_responder.PushHandler(
            [fn](const Win::SDialogRequest& request) -> std::optional<Win::SDialogAnswer>
            {
                auto* pDialog = dynamic_cast<CQMPreferencesDlg*>(request.pDialog);
                EXPECT_NE(pDialog, nullptr);
                if (pDialog)
                    fn(*pDialog);
                return Win::SDialogAnswer{Win::IDCANCEL, {}};
            });
        return pPath ? m_pManager->ShowPreferences(*pPath) : m_pManager->ShowPreferences();
    }
    template <class T> static T* ControlOf(CQMPreferencesDlg& dialog, Win::UINT nID)
    {
        return dynamic_cast<T*>(dialog.GetPageHost()->GetDlgItem(nID));
    }

    Win::CScriptedResponder m_responder;
    PrefsTest::CFakeStore m_store;
    std::unique_ptr<CASManager> m_pManager;
    IPreferenceTab* m_pGeneral = nullptr;
    IPreferenceTab* m_pEditor = nullptr;
    IPreferenceVariable* m_pFlag = nullptr;
    IPreferenceVariable* m_pSize = nullptr;
    IPreferenceVariable* m_pText = nullptr;
};

} // namespace

TEST(PreferencesDlgTree, PagePathsSplitKeepingEmptyComponents)
{
    const std::pair<std::wstring, std::vector<std::wstring>> cases[] = {
        {L"IDE/General", {L"IDE", L"General"}}, {L"a//b", {L"a", L"", L"b"}}, {L"/a", {L"", L"a"}},
        {L"a/", {L"a", L""}},                   {L"Solo", {L"Solo"}}};
    for (const auto& [sPath, aParts] : cases)
        EXPECT_EQ(CQMPreferencesDlg::SplitPagePath(sPath), aParts) << sPath;
}

TEST(PreferencesDlgTree, PageTreeIsSortedByNameWithFoldersMadeFromThePaths)
{
    PrefsTest::CFakeStore store;
    CASManager manager(nullptr, &store); // makes "Context Help/Settings" and "IDE/HotKeys" first
    manager.AddPreferenceTab(L"IDE/General");
    manager.AddPreferenceTab(L"editor/lower");
    manager.AddPreferenceTab(L"Editor/Settings");
    IPreferenceTab* pSolo = manager.AddPreferenceTab(L"Solo");
    manager.AddPreferenceTab(L"Solo/Child");
    auto* pFirst = new CPreferenceTab(L"Dup/Page");
    auto* pSecond = new CPreferenceTab(L"Dup/Page");
    manager.AddCustomPreferenceTab(pFirst);
    manager.AddCustomPreferenceTab(pSecond);
    manager.Init();

    CQMPreferencesDlg* pDialog = manager.GetDialog();
    ASSERT_TRUE(pDialog->IsBuilt());
    PageTree& tree = *pDialog->GetPageTree();
    EXPECT_EQ(Names(tree, tree.end()),
              (std::vector<std::wstring>{L"Context Help", L"Dup", L"Editor", L"IDE", L"Solo", L"editor"}));
    EXPECT_EQ(Names(tree, pDialog->FindNode({L"IDE"})), (std::vector<std::wstring>{L"General", L"HotKeys"}));
    // A page whose path is one component is found as the folder of a longer path.
    const PageTree::iterator solo = pDialog->FindNode({L"Solo"});
    EXPECT_EQ(solo->m_pTab, pSolo);
    EXPECT_EQ(Names(tree, solo), std::vector<std::wstring>{L"Child"});
    // Equal paths both appear, in registration order.
    const PageTree::iterator dup = PageTree::first_child(pDialog->FindNode({L"Dup"}));
    EXPECT_EQ(dup->m_pTab, pFirst);
    EXPECT_EQ(PageTree::next_sibling(dup)->m_pTab, pSecond);
    // The tree is built once: a later page is not in it.
    manager.AddPreferenceTab(L"Late/Page");
    manager.Init();
    EXPECT_EQ(pDialog->FindNode({L"Late"}).node, nullptr);
}

TEST_F(PreferencesDlg, ApplyCommitsFiresTheSignalsAndStoresWhileTheDialogStaysOpen)
{
    int nChanged = 0;
    int nApplied = 0;
    m_pFlag->m_sigChanged.connect([&](IPreferenceVariable*) { ++nChanged; });
    m_pManager->m_sigApplied.connect([&] { ++nApplied; });
    const int nResult = Run(
        [&](CQMPreferencesDlg& dialog)
        {
            // The first opening shows "IDE/General".
            ASSERT_EQ(dialog.GetCurrentPage(), m_pGeneral);
            auto* pCheck = ControlOf<CPFCheckBox>(dialog, 1);
            ASSERT_NE(pCheck, nullptr);
            ASSERT_TRUE(pCheck->Click());
            EXPECT_EQ(m_pFlag->GetInt(), 0);
            dialog.ClickButton(CQMPreferencesDlg::IDC_APPLY);
            EXPECT_EQ(m_pFlag->GetInt(), 1);
            EXPECT_EQ(nChanged, 1);
            EXPECT_EQ(nApplied, 1);
            EXPECT_EQ(m_store.Get(L"Variables", L"qm_flag"), L"INT:1");
            EXPECT_FALSE(dialog.IsEnded());
            dialog.ClickButton(Win::IDCANCEL);
        });
    EXPECT_EQ(nResult, Win::IDCANCEL);
    EXPECT_EQ(m_responder.GetUnexpectedCount(), 0);
}

TEST_F(PreferencesDlg, CancelLeavesStoredValuesAndOkAppliesThemThroughARestart)
{
    Run(
        [&](CQMPreferencesDlg& dialog)
        {
            ControlOf<CPFCheckBox>(dialog, 1)->Click();
            dialog.ClickButton(Win::IDCANCEL);
        });
    EXPECT_EQ(m_pFlag->GetInt(), 0);
    EXPECT_FALSE(m_store.Has(L"Variables", L"qm_flag"));

    const int nResult = Run(
        [&](CQMPreferencesDlg& dialog)
        {
            ControlOf<CPFEdit>(dialog, 2)->SetWindowText(L"8");
            dialog.ClickButton(Win::IDOK);
        });
    EXPECT_EQ(nResult, Win::IDOK);
    EXPECT_EQ(m_pSize->GetInt(), 8);
    // The check box's edit from the cancelled opening was kept as an edit and applied now.
    EXPECT_EQ(m_pFlag->GetInt(), 1);

    // A new run reads what was stored.
    CASManager restarted(nullptr, &m_store);
    IPreferenceTab* pPage = restarted.AddPreferenceTab(L"IDE/General");
    EXPECT_EQ(restarted.AddNumberVariable(L"qm_size", pPage, 4, L"Size", Win::RECT{})->GetInt(), 8);
    EXPECT_EQ(restarted.AddCheckBoxVariable(L"qm_flag", pPage, 0, L"Flag", Win::RECT{})->GetInt(), 1);
}

TEST_F(PreferencesDlg, NumberOutOfRangeIsRefusedWithAMessageAndTheDialogStaysOpen)
{
    Run(
        [&](CQMPreferencesDlg& dialog)
        {
            ControlOf<CPFEdit>(dialog, 2)->SetWindowText(L"99");
            m_responder.Push(Win::IDOK); // the message
            dialog.ClickButton(Win::IDOK);
            EXPECT_FALSE(dialog.IsEnded());
            dialog.ClickButton(Win::IDCANCEL);
        });
    // The handler ran first; the message came while it clicked OK.
    ASSERT_GE(m_responder.GetRequests().size(), 2u);
    EXPECT_NE(m_responder.GetRequests()[1].sText.find(L"99"), std::wstring::npos);
    EXPECT_EQ(m_pSize->GetInt(), 4);
    EXPECT_FALSE(m_store.Has(L"Variables", L"qm_size"));
}

TEST_F(PreferencesDlg, FolderClickShowsItsFirstPageAndTheNextOpeningReturnsToTheLastPage)
{
    // The manager's own colours page comes before "Settings" in the folder.
    IPreferenceTab* pColors = m_pManager->GetPreferenceTab(L"Editor/Colors");
    ASSERT_NE(pColors, nullptr);
    Run(
        [&](CQMPreferencesDlg& dialog)
        {
            const PageTree::iterator editor = dialog.FindNode({L"Editor"});
            dialog.ClickNode(editor);
            EXPECT_EQ(dialog.GetCurrentPage(), pColors);
            EXPECT_TRUE(dialog.GetTree().IsExpanded(editor));
            // Again: it stays open and shows the first page still.
            dialog.ClickNode(editor);
            EXPECT_TRUE(dialog.GetTree().IsExpanded(editor));
            EXPECT_EQ(dialog.GetCurrentPage(), pColors);
            dialog.ClickButton(Win::IDOK);
        });
    Run(
        [&](CQMPreferencesDlg& dialog)
        {
            EXPECT_EQ(dialog.GetCurrentPage(), pColors);
            // Escape in the tree cancels.
            dialog.GetTree().OnKeyDown(Win::VK_ESCAPE);
            EXPECT_TRUE(dialog.IsEnded());
        });
    const std::wstring sNowhere = L"No/Such page";
    Run([&](CQMPreferencesDlg& dialog) { EXPECT_EQ(dialog.GetCurrentPage(), nullptr); }, &sNowhere);
}

TEST_F(PreferencesDlg, DefaultResetsOnlyTheShownPage)
{
    m_pFlag->SetInt(1);
    m_pText->SetString(L"changed");
    Run(
        [&](CQMPreferencesDlg& dialog)
        {
            dialog.ClickButton(CQMPreferencesDlg::IDC_DEFAULT);
            EXPECT_EQ(ControlOf<CPFCheckBox>(dialog, 1)->GetCheck(), Win::BST_UNCHECKED);
            dialog.ClickButton(Win::IDCANCEL);
        });
    EXPECT_EQ(m_pFlag->GetInt(), 0);
    EXPECT_EQ(m_pText->GetString(), L"changed");
}
