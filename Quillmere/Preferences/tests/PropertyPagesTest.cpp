// Property pages filling real grids: a dialog's grid, a grid on a preferences page made by
// the manager, the "Properties" bar; and password rows kept in the secret store.
#include "Quillmere/Preferences/PropertyPages.h"

#include "Quillmere/PrefControls/PageControls.h"
#include "Quillmere/Preferences/ASManager.h"
#include "Quillmere/Preferences/PreferenceTab.h"
#include "Quillmere/Preferences/PreferenceVariable.h"
#include "Quillmere/Preferences/tests/FakeStore.h"

#include <gtest/gtest.h>

#include <memory>

using namespace QM::SDK;

namespace
{

class PropertyPages : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_host.Create(nullptr, 0, Win::RECT{0, 0, 500, 400}, Win::WS_POPUP | Win::WS_VISIBLE));
    }
    void TearDown() override { m_host.DestroyWindow(); }

    IPreferenceVariable* Text(const std::wstring& sName, const std::wstring& sValue)
    {
        IPreferenceVariable* p = m_manager.RegisterVariable(sName);
        p->SetString(sValue, true, false);
        p->GetPropInfo()->SetName(sName);
        return p;
    }
    static std::vector<std::wstring> Names(Kit::CPropertyGrid& grid, int nGroup)
    {
        std::vector<std::wstring> a;
        for (Kit::IPropertyRow* pRow : grid.GetRows(nGroup))
            a.push_back(pRow->GetName());
        return a;
    }

    PrefsTest::CFakeStore m_store;
    CASManager m_manager{nullptr, &m_store};
    CPFHost m_host;
};

} // namespace

TEST_F(PropertyPages, FillShowsGroupsInFirstUseOrderAndRowsEditInThePageMode)
{
    CQMPropertyList list;
    const Win::RECT rc{0, 0, 400, 300};
    ASSERT_TRUE(list.Create(&m_host, &rc, 5));
    IQMPropertyPage* pPage = list.CreatePage(L"Dialog", 1);
    IPreferenceVariable* pB1 = Text(L"b1", L"x");
    IPreferenceVariable* pA1 = Text(L"a1", L"y");
    pPage->AddVariable(pB1, L"B");
    pPage->AddVariable(pA1, L"A");
    pPage->AddVariable(Text(L"b2", L"z"), L"B");
    pPage->AddVariable(pB1, L"A"); // keeps its first group
    EXPECT_EQ(pPage->GetVariables(L"B").size(), 2u);
    list.SetPage(pPage);
    EXPECT_EQ(list.GetPage(), pPage);
    ASSERT_EQ(list.GetGroupCount(), 2);
    EXPECT_EQ(list.GetGroupCaption(0), L"B");
    EXPECT_TRUE(list.IsGroupExpanded(0) && list.IsGroupExpanded(1));
    EXPECT_EQ(Names(list, 0), (std::vector<std::wstring>{L"b1", L"b2"}));
    EXPECT_EQ(Names(list, 1), std::vector<std::wstring>{L"a1"});

    // Mode 1: the edit waits in the edited copy until the owner applies.
    ASSERT_TRUE(list.EditRow(list.GetRows(1)[0], L"new"));
    EXPECT_EQ(pA1->GetString(true, false), L"new");
    EXPECT_EQ(pA1->GetString(false, false), L"y");
    m_manager.ApplyAll();
    EXPECT_EQ(pA1->GetString(), L"new");
    EXPECT_EQ(m_store.Get(L"Variables", L"a1"), L"new");

    list.Clear();
    EXPECT_EQ(list.GetGroupCount(), 0);
    pPage->Release();
}

TEST_F(PropertyPages, ManagerListIsACustomControlOfThePageAndEditsAtOnce)
{
    IPreferenceTab* pTab = m_manager.AddPreferenceTab(L"Tools/Grid");
    pTab->AddVariable(Text(L"on_page", L"p")); // one variable before: the grid's identifier is 2
    IPreferencesPropertyList* pFace = m_manager.CreatePropertyList(pTab, Win::RECT{10, 10, 300, 200});
    std::unique_ptr<CQMPreferencesPropertyList> pList(dynamic_cast<CQMPreferencesPropertyList*>(pFace));
    ASSERT_NE(pList, nullptr);
    // The faces a component's own page works through are the host's grid itself.
    EXPECT_EQ(pFace->GetGrid(), static_cast<IDlgPropertyCtrl*>(pList.get()));
    EXPECT_EQ(pFace->GetCustomControl(), static_cast<IPFCustomControl*>(pList.get()));
    EXPECT_EQ(&pFace->GetCreatedSignal(), &pList->m_sigCreated);
    int nCreated = 0;
    pList->m_sigCreated.connect([&] { ++nCreated; });
    std::unique_ptr<CPreferencesPropertyPage> pPage(pList->CreatePreferencesPage(L"Settings"));
    IPreferenceVariable* pVar = Text(L"php_path", L"/usr/bin/php");
    pPage->AddVariable(pVar, L"PHP");

    pTab->OrderByPosition();
    std::vector<Win::CWnd*> aOut;
    pTab->CreateControls(&m_host, aOut);
    EXPECT_EQ(nCreated, 1);
    ASSERT_TRUE(pList->IsWindow());
    EXPECT_EQ(pList->GetDlgCtrlID(), 2u);
    pList->SetPage(pPage.get());
    ASSERT_TRUE(pList->EditRow(pList->GetRows(0)[0], L"/opt/php"));
    EXPECT_EQ(pVar->GetString(), L"/opt/php"); // mode 0
    pTab->DestroyControls();
    static_cast<IPFCustomControl*>(pList.get())->Release();
    EXPECT_FALSE(pList->IsWindow());
}

TEST_F(PropertyPages, PropertyBarFillsItsGridAndAsksToBeShown)
{
    int nShown = 0;
    auto* pBar = new CPropertyBar([&] { ++nShown; });
    ASSERT_TRUE(static_cast<IBarWnd*>(pBar)->Create(&m_host));
    pBar->Move(0, 0, 250, 300);
    EXPECT_EQ(pBar->GetBarWindow()->GetDlgCtrlID(), 1100u);
    IQMPropertyPage* pPage = pBar->CreatePage(L"Connection");
    pPage->AddVariable(Text(L"host", L"localhost"), L"Server");
    pBar->ShowPage(pPage);
    EXPECT_EQ(nShown, 1);
    EXPECT_EQ(pBar->GetPage(), pPage);
    ASSERT_EQ(pBar->GetGrid()->GetGroupCount(), 1);
    EXPECT_EQ(Names(*pBar->GetGrid(), 0), std::vector<std::wstring>{L"host"});
    pBar->ShowPage(nullptr); // shows the bar, keeps the page
    EXPECT_EQ(nShown, 2);
    EXPECT_EQ(pBar->GetPage(), pPage);
    pBar->Clear();
    EXPECT_EQ(pBar->GetGrid()->GetGroupCount(), 0);
    pPage->Release();
    pBar->Destroy();
}

TEST_F(PropertyPages, PasswordsLiveInTheSecretStoreNotAmongTheSettings)
{
    // An older version left the password among the settings.
    m_store.Put(L"Variables", L"ftp_password", L"old-secret");
    {
        CASManager manager(nullptr, &m_store);
        IPreferenceVariable* pPassword = manager.RegisterVariable(L"ftp_password");
        pPassword->SetString(L"", true, false);
        pPassword->GetPropInfo()->SetPasswordChar(L'*');
        EXPECT_EQ(pPassword->GetString(), L"old-secret");
        pPassword->SetString(L"s3cret", false, true);
        manager.ApplyAll();
    }
    EXPECT_EQ(m_store.ReadScrambledString(L"Variables", L"ftp_password"), L"s3cret");
    EXPECT_EQ(m_store.Get(L"Variables", L"ftp_password"), L"");
    for (const std::wstring& sWrite : m_store.m_aWrites)
        EXPECT_EQ(sWrite.find(L"s3cret"), std::wstring::npos) << "written among the settings: " << sWrite.size();

    // After a restart the value comes back from the secret store.
    CASManager manager(nullptr, &m_store);
    IPreferenceVariable* pPassword = manager.RegisterVariable(L"ftp_password");
    pPassword->SetString(L"", true, false);
    pPassword->GetPropInfo()->SetPasswordChar(L'*');
    EXPECT_EQ(pPassword->GetString(), L"s3cret");
}
