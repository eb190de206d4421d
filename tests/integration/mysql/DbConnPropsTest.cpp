// A connection on the running program's "Properties" bar: the page "SQL Connection" follows the
// selected connection node, its edits reach every connection of the label and the stored list
// (the password through the secret store only), the label's open databases are closed so that
// they connect again with the new values, and the password is masked and never written among the
// settings.
#include "tests/integration/mysql/DbTreeSupport.h"

#include "Interface/SDK/IASManager.h"
#include "Interface/SDK/IPreferenceVariable.h"
#include "Interface/SDK/IPropertyPage.h"
#include "Interface/SDK/IQMRegistryManager.h"
#include "Plugins/MySQL/SQLPropertyHandler.h"
#include "Quillmere/Preferences/PropertyPages.h"
#include "Win/File.h"
#include "Win/Gui/Clipboard.h"

#include <filesystem>

namespace DbTreeTest
{

namespace
{

QM::SDK::CPropertyBar& PropertyBar()
{
    return *dynamic_cast<QM::SDK::CPropertyBar*>(Host().Get().GetPropertyBar());
}

} // namespace

class DbConnProps : public DbTree
{
protected:
    void SetUp() override
    {
        m_sFirst = Server().NewDatabase("props");
        m_sSecond = Server().NewDatabase("props");
        Server().Sql("CREATE TABLE " + m_sFirst + ".t1 (id INT PRIMARY KEY)");
    }
    void TearDown() override
    {
        for (const wchar_t* pszLabel : {L"Alpha", L"Beta", L"Gamma"})
            Unregister(pszLabel);
        DbTree::TearDown();
    }
    static DbDesk::CSQLPropertyHandler& Handler() { return *Bar().GetPropertyHandler(); }
    static Kit::CPropertyGrid& Grid() { return *PropertyBar().GetGrid(); }
    // The rows of the page's one group, by caption.
    static Kit::IPropertyRow* Row(const std::wstring& sCaption)
    {
        if (Grid().GetGroupCount() != 1)
            return nullptr;
        for (Kit::IPropertyRow* pRow : Grid().GetRows(0))
            if (pRow->GetName() == sCaption)
                return pRow;
        return nullptr;
    }
    static std::wstring Shown(const std::wstring& sCaption)
    {
        Kit::IPropertyRow* pRow = Row(sCaption);
        return pRow ? Grid().GetShownText(pRow) : L"<no row>";
    }
    void SelectLabel(const std::wstring& sLabel)
    {
        const Win::HTREEITEM h = Find(nullptr, sLabel);
        ASSERT_NE(h, nullptr);
        Select(h);
        Pump();
    }
    static std::wstring SecretsFile() { return Host().DataFolder() + L"secrets.db"; }
    static std::wstring SettingsFile() { return Host().DataFolder() + L"registry.db"; }
    // The stored connection records as text (the program's other settings, such as its look or
    // the update check, are written on their own timers and are no part of this).
    static std::wstring StoredConnections()
    {
        std::wstring sAll;
        QM::SDK::IQMRegistryManager* pStore = Host().Get().GetRegistryManager();
        for (int i = 0; i < 4; ++i)
            for (const wchar_t* szName : {L"UserName", L"Host", L"Port", L"Alias", L"Database", L"TLS"})
                sAll += pStore->ReadString(L"MySQL\\Connection" + std::to_wstring(i), szName) + L";";
        return sAll;
    }
    static std::wstring StoredPassword(int i)
    {
        return Host().Get().GetRegistryManager()->ReadScrambledString(
            L"MySQL\\Connection" + std::to_wstring(i), L"Password");
    }

    std::string m_sFirst;
    std::string m_sSecond;
};

TEST_F(DbConnProps, ThePropertiesCommandShowsTheSelectedConnectionsPageWithItsFiveRowsInOrder)
{
    ASSERT_TRUE(Bar().AddConnection(Admin(m_sFirst, L"Alpha"), false));
    SelectLabel(L"Alpha");
    DbDesk::CPropertiesCmd cmd(&Bar(), nullptr);
    cmd.Execute(0);
    Pump();
    ASSERT_NE(Handler().GetPage(), nullptr);
    EXPECT_EQ(PropertyBar().GetPage(), Handler().GetPage());
    EXPECT_TRUE(PropertyBar().GetBarWindow()->IsWindowVisible()) << "the bar brought forward";
    ASSERT_EQ(Grid().GetGroupCount(), 1);
    EXPECT_EQ(Grid().GetGroupCaption(0), L"General");
    VS aCaptions;
    for (Kit::IPropertyRow* pRow : Grid().GetRows(0))
        aCaptions.push_back(pRow->GetName());
    EXPECT_EQ(aCaptions, (VS{L"Alias", L"Host", L"Port", L"User name", L"Password"}));
    EXPECT_EQ(Shown(L"Alias"), L"Alpha");
    EXPECT_EQ(Shown(L"Host"), L"127.0.0.1");
    EXPECT_EQ(Shown(L"Port"), std::to_wstring(Server().Port()));
    EXPECT_EQ(Shown(L"User name"), L"qm_admin");
}

TEST_F(DbConnProps, SelectingAnotherConnectionNodeShowsItsValuesWithoutSavingAndNullEmptiesTheBar)
{
    ASSERT_TRUE(Bar().AddConnection(Admin(m_sFirst, L"Alpha"), false));
    DbDesk::SSQLConnectionInfo beta = Admin(QM::Testing::CMariaDbServer::ReaderDatabase(), L"Beta");
    beta.UserName = L"qm_reader";
    beta.Password = Win::FromUtf8(Server().ReaderPassword());
    ASSERT_TRUE(Bar().AddConnection(beta, false));
    SelectLabel(L"Alpha");
    Handler().Show();
    Pump();
    EXPECT_EQ(Shown(L"User name"), L"qm_admin");
    const std::wstring sStored = StoredConnections();
    const std::string sSecrets = FileBytes(SecretsFile());
    int nEdits = 0;
    boost::signals2::scoped_connection counting =
        Handler().sigPropertiesChanged.connect([&nEdits] { ++nEdits; });

    SelectLabel(L"Beta");
    EXPECT_EQ(Shown(L"Alias"), L"Beta");
    EXPECT_EQ(Shown(L"User name"), L"qm_reader");
    EXPECT_EQ(Handler().GetShownConnection(),
              Bar().FindConnectionByLabel(Bar().NodeOf(Find(nullptr, L"Beta"))));
    // A database node leaves the page as it is.
    const Win::HTREEITEM hAlphaDb = Find(Find(nullptr, L"Alpha"), Win::FromUtf8(m_sFirst));
    ASSERT_NE(hAlphaDb, nullptr);
    Select(hAlphaDb);
    Pump();
    EXPECT_EQ(Shown(L"Alias"), L"Beta");
    EXPECT_EQ(nEdits, 0) << "shown values are no edit";
    EXPECT_EQ(StoredConnections(), sStored) << "nothing saved";
    EXPECT_EQ(FileBytes(SecretsFile()), sSecrets);

    Handler().ShowConnection(nullptr);
    Pump();
    EXPECT_EQ(Grid().GetGroupCount(), 0);
    EXPECT_EQ(Handler().GetShownConnection(), nullptr);
    DbDesk::SSQLConnectionInfo info;
    EXPECT_EQ(Handler().GetInfo(info), nullptr);
    // The next connection shown brings the rows back.
    SelectLabel(L"Alpha");
    EXPECT_EQ(Shown(L"Alias"), L"Alpha");
}

TEST_F(DbConnProps, AnEditedPasswordReachesEveryDatabaseOfTheLabelClosesThemAndIsStoredAsASecretOnly)
{
    ASSERT_TRUE(Bar().AddConnection(Admin(m_sFirst, L"Alpha"), false));
    ASSERT_TRUE(Bar().AddConnection(Admin(m_sSecond, L"Alpha"), false));
    ASSERT_TRUE(Bar().AddConnection(Admin(m_sSecond, L"Beta"), false));
    const Win::HTREEITEM hAlpha = Find(nullptr, L"Alpha");
    ASSERT_NE(hAlpha, nullptr);
    ASSERT_EQ(Labels(hAlpha).size(), 2u);
    for (Win::HTREEITEM h = Bar().GetChildItem(hAlpha); h; h = Bar().GetNextSiblingItem(h))
        ASSERT_EQ(Node(h)->Connected, 1);
    SelectLabel(L"Alpha");
    Handler().Show();
    Pump();
    const std::string sSecrets = FileBytes(SecretsFile());
    int nEdits = 0;
    boost::signals2::scoped_connection counting =
        Handler().sigPropertiesChanged.connect([&nEdits] { ++nEdits; });

    const std::wstring sWrong = L"Wr0ng-9k2-unique-secret";
    Kit::IPropertyRow* pPassword = Row(L"Password");
    ASSERT_NE(pPassword, nullptr);
    ASSERT_TRUE(Grid().EditRow(pPassword, sWrong));
    Pump();
    EXPECT_EQ(nEdits, 1);
    EXPECT_EQ(Grid().GetShownText(pPassword), std::wstring(sWrong.size(), L'*'));
    int nAlpha = 0;
    for (DbDesk::CSQLConnection* p : Bar().GetConnections())
    {
        if (p->m_info.Alias == L"Alpha")
        {
            ++nAlpha;
            EXPECT_EQ(p->m_info.Password, sWrong);
        }
        else
        {
            EXPECT_EQ(p->m_info.Password, Win::FromUtf8(Server().AdminPassword())) << "another label";
        }
    }
    EXPECT_EQ(nAlpha, 2);
    // Saved: the secrets changed, the settings file holds no password.
    EXPECT_NE(FileBytes(SecretsFile()), sSecrets);
    EXPECT_EQ(StoredPassword(0), sWrong);
    EXPECT_EQ(StoredPassword(1), sWrong);
    EXPECT_EQ(StoredPassword(2), Win::FromUtf8(Server().AdminPassword()));
    Host().Get().GetASManager()->SaveAll();
    EXPECT_EQ(FileBytes(SettingsFile()).find(Win::ToUtf8(sWrong)), std::string::npos);
    // The label's open databases were closed; the next connect uses the new password.
    for (Win::HTREEITEM h = Bar().GetChildItem(hAlpha); h; h = Bar().GetNextSiblingItem(h))
    {
        EXPECT_EQ(Node(h)->Connected, 0);
        EXPECT_EQ(Bar().GetItemImage(h), DbDesk::kImageDisconnected);
    }
    EXPECT_EQ(Node(Bar().GetChildItem(Find(nullptr, L"Beta")))->Connected, 1) << "another label stays open";
    std::wstring sBox;
    ExpectBox(&sBox);
    Bar().OnConnect(Node(Bar().GetChildItem(hAlpha)));
    Pump();
    EXPECT_NE(sBox.find(L"Access denied"), std::wstring::npos) << Win::ToUtf8(sBox);
    EXPECT_EQ(Node(Bar().GetChildItem(hAlpha))->Connected, 0);

    // The right password again, and an alias: the nodes follow the label and connect.
    ASSERT_TRUE(Grid().EditRow(pPassword, Win::FromUtf8(Server().AdminPassword())));
    ASSERT_TRUE(Grid().EditRow(Row(L"Alias"), L"Gamma"));
    Pump();
    EXPECT_EQ(Find(nullptr, L"Alpha"), nullptr);
    ASSERT_EQ(Find(nullptr, L"Gamma"), hAlpha);
    Bar().OnConnect(Node(Bar().GetChildItem(hAlpha)));
    Pump();
    EXPECT_EQ(Node(Bar().GetChildItem(hAlpha))->Connected, 1);
    EXPECT_EQ(Labels(Bar().GetChildItem(hAlpha)), VS{L"t1"});
    EXPECT_EQ(Host().Get().GetRegistryManager()->ReadString(L"MySQL\\Connection0", L"Alias"), L"Gamma");
}

TEST_F(DbConnProps, ThePasswordIsMaskedNeverCopiedAndItsVariableIsNeverWrittenAmongTheSettings)
{
    const std::wstring sPassword = Win::FromUtf8(Server().AdminPassword());
    ASSERT_TRUE(Bar().AddConnection(Admin(m_sFirst, L"Alpha"), false));
    SelectLabel(L"Alpha");
    Handler().Show();
    Pump();
    Kit::IPropertyRow* pPassword = Row(L"Password");
    ASSERT_NE(pPassword, nullptr);
    EXPECT_EQ(Grid().GetShownText(pPassword), std::wstring(sPassword.size(), L'*'));
    EXPECT_TRUE(Grid().IsEditorMasked(pPassword));
    ASSERT_TRUE(Win::SetClipboardText(L"before"));
    Grid().PressKey(pPassword, L'C', 2);
    Grid().PressKey(pPassword, Win::VK_INSERT, 2);
    Pump();
    // The list's copy leaves a masked row alone; the view beneath copies no more than the shown
    // cell, and the value cell holds no text of its own.
    EXPECT_EQ(Win::GetClipboardText().value_or(L"").find(sPassword), std::wstring::npos);

    QM::SDK::IPreferenceVariable* pVariable = Host().Get().GetASManager()->RegisterVariable(L"SQL_PASSWORD");
    ASSERT_NE(pVariable, nullptr);
    EXPECT_EQ(pVariable->GetString(), sPassword);
    EXPECT_EQ(pVariable->ToRegString(), L"RUNTIME:");
    Host().Get().GetASManager()->SaveAll();
    EXPECT_EQ(FileBytes(SettingsFile()).find(Win::ToUtf8(sPassword)), std::string::npos);
}

} // namespace DbTreeTest
