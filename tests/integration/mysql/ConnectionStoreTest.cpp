// The MySQL connection list through the host's real settings store, with secrets in the file
// secret store: the count rules, the record's fields and TLS settings, the password kept out of
// the settings database and the portable file, and what a shorter list leaves behind removed.
#include "Lib/testing/FakeApplication.h"
#include "Lib/testing/TempFolder.h"
#include "Plugins/MySQL/Components/MySQLConnection.h"
#include "Plugins/MySQL/Components/SQLConnectionStore.h"
#include "Quillmere/Settings/PoVerManager.h"
#include "Quillmere/Settings/QMRegistryManager.h"
#include "Quillmere/Settings/SecretStore.h"
#include "Win/CodePage.h"
#include "Win/File.h"
#include "Win/Registry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

namespace
{

using DbDesk::CSQLConnection;
using DbDesk::CSQLConnectionStore;
using DbDesk::ETLSMode;
using DbDesk::SSQLConnectionInfo;
using DbDesk::SSQLTLSSettings;

const std::wstring kRoot = L"Software\\QmStudio\\Quillmere\\";

// The application as far as the store asks it: the host's settings store.
class CStoreApplication : public QM::Testing::CFakeApplication
{
public:
    QM::SDK::IQMRegistryManager* GetRegistryManager() override { return m_pRegistry; }
    QM::SDK::IQMRegistryManager* m_pRegistry = nullptr;
};

// The database tree's list, as the store meets it.
class CTreeList : public DbDesk::IDbDeskConnectionList
{
public:
    void AddStoredConnection(const SSQLConnectionInfo& info, const SSQLTLSSettings& tls) override
    {
        m_aConnections.push_back(std::make_unique<CSQLConnection>(nullptr, info, nullptr, tls));
    }
    std::vector<CSQLConnection*> GetConnections() override
    {
        std::vector<CSQLConnection*> a;
        for (auto& p : m_aConnections)
            a.push_back(p.get());
        return a;
    }
    std::vector<std::unique_ptr<CSQLConnection>> m_aConnections;
};

SSQLConnectionInfo Record(const std::wstring& sHost, const std::wstring& sPassword, const std::wstring& sAlias = {})
{
    SSQLConnectionInfo info;
    info.UserName = L"user-" + sHost;
    info.Password = sPassword;
    info.Host = sHost;
    info.Port = L"3307";
    info.Alias = sAlias;
    info.Database = L"db-" + sHost;
    return info;
}

std::string FileBytes(const std::string& sPath)
{
    std::string sAll;
    for (const char* pszSuffix : {"", "-wal", "-journal"})
    {
        std::ifstream in(sPath + pszSuffix, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        sAll += s.str();
    }
    return sAll;
}

class ConnectionStore : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(m_temp.Path().empty());
        setenv("QM_USER_DATA", m_temp.Path().c_str(), 1);
        setenv("QM_REGISTRY_FILE", (m_temp.Path() + "/default-registry.db").c_str(), 1);
        setenv("QM_SECRETS_BACKEND", "file", 1);
        m_pRegistry = std::make_unique<Win::CRegistry>(Win::FromUtf8(RegistryFile()));
        OpenStore();
    }
    void TearDown() override
    {
        m_pStore.reset();
        m_pRegistry.reset();
    }

    std::string RegistryFile() const { return m_temp.Path() + "/registry.db"; }
    std::string SecretsFile() const { return m_temp.Path() + "/secrets.db"; }

    void OpenStore()
    {
        m_pStore.reset();
        m_pStore = std::make_unique<CQMRegistryManager>(
            *m_pRegistry, std::make_unique<QM::Settings::CFileSecretStore>(Win::FromUtf8(SecretsFile())));
        m_pStore->Init(nullptr, kRoot);
        m_app.m_pRegistry = m_pStore.get();
        m_pConnections = std::make_unique<CSQLConnectionStore>();
        m_pConnections->Init(&m_app, &m_tree);
    }

    void Save(const std::vector<SSQLConnectionInfo>& aRecords, const std::vector<SSQLTLSSettings>& aTLS = {})
    {
        m_tree.m_aConnections.clear();
        for (std::size_t i = 0; i < aRecords.size(); ++i)
            m_tree.AddStoredConnection(aRecords[i], i < aTLS.size() ? aTLS[i] : SSQLTLSSettings());
        m_pConnections->SaveConnections();
    }

    QM::Testing::CTempFolder m_temp{"qm_connstore"};
    std::unique_ptr<Win::CRegistry> m_pRegistry;
    std::unique_ptr<CQMRegistryManager> m_pStore;
    CStoreApplication m_app;
    CTreeList m_tree;
    std::unique_ptr<CSQLConnectionStore> m_pConnections;
};

TEST_F(ConnectionStore, CountIsReadByItsLeadingDigits)
{
    for (int i = 0; i < 4; ++i)
        m_pStore->WriteString(L"MySQL\\Connection" + std::to_wstring(i), L"Host", L"host" + std::to_wstring(i));
    const struct
    {
        const wchar_t* pszCount;
        std::size_t nLoaded;
    } aCases[] = {{L"3", 3}, {L"2abc", 2}, {L"abc", 0}, {L"", 0}, {L"-1", 0}, {L" 1", 1}};
    for (const auto& c : aCases)
    {
        m_pStore->WriteString(L"MySQL", L"Count", c.pszCount);
        m_pConnections->LoadConnections();
        ASSERT_EQ(m_pConnections->m_aConnections.size(), c.nLoaded) << Win::ToUtf8(c.pszCount);
        for (std::size_t i = 0; i < c.nLoaded; ++i)
            EXPECT_EQ(m_pConnections->m_aConnections[i].Host, L"host" + std::to_wstring(i));
    }
}

TEST_F(ConnectionStore, RecordsAndTheirTlsComeBackInOrder)
{
    SSQLTLSSettings required;
    required.eMode = ETLSMode::Required;
    required.sCA = L"/etc/ssl/mine.pem";
    SSQLTLSSettings off;
    off.eMode = ETLSMode::Off;
    Save({Record(L"a.example", L"pw-a", L"Shop"), Record(L"b.example", L"pw-b"), Record(L"c.example", L"")},
         {required, off});
    EXPECT_EQ(m_pStore->ReadString(L"MySQL", L"Count"), L"3");
    EXPECT_EQ(m_pStore->ReadString(L"MySQL\\Connection0", L"TLS"), L"2");
    EXPECT_EQ(m_pStore->ReadString(L"MySQL\\Connection2", L"TLS"), L"");

    OpenStore();
    m_tree.m_aConnections.clear();
    m_pConnections->LoadConnections();
    EXPECT_EQ(m_pConnections->FillTree(), 3);
    ASSERT_EQ(m_tree.m_aConnections.size(), 3u);
    const SSQLConnectionInfo& first = m_tree.m_aConnections[0]->m_info;
    EXPECT_EQ(first.UserName, L"user-a.example");
    EXPECT_EQ(first.Password, L"pw-a");
    EXPECT_EQ(first.Host, L"a.example");
    EXPECT_EQ(first.Port, L"3307");
    EXPECT_EQ(first.Alias, L"Shop");
    EXPECT_EQ(first.Database, L"db-a.example");
    EXPECT_EQ(first.GetDisplayName(), L"Shop");
    EXPECT_EQ(m_tree.m_aConnections[1]->m_info.GetDisplayName(), L"b.example");
    EXPECT_EQ(m_tree.m_aConnections[1]->m_info.Password, L"pw-b");
    EXPECT_EQ(m_tree.m_aConnections[0]->m_tls.eMode, ETLSMode::Required);
    EXPECT_EQ(m_tree.m_aConnections[0]->m_tls.sCA, L"/etc/ssl/mine.pem");
    EXPECT_EQ(m_tree.m_aConnections[1]->m_tls.eMode, ETLSMode::Off);
    EXPECT_EQ(m_tree.m_aConnections[2]->m_tls.eMode, ETLSMode::ByHost);
    EXPECT_FALSE(m_tree.m_aConnections[0]->m_bConnected);
}

TEST_F(ConnectionStore, PasswordsStayOutOfTheSettingsAndThePortableFile)
{
    const std::wstring sPassword = L"Pw-Zq81-unique-secret";
    Save({Record(L"a.example", sPassword)});
    EXPECT_EQ(FileBytes(RegistryFile()).find(Win::ToUtf8(sPassword)), std::string::npos);
    EXPECT_NE(FileBytes(RegistryFile()).find("a.example"), std::string::npos);
    EXPECT_EQ(m_pStore->ReadScrambledString(L"MySQL\\Connection0", L"Password"), sPassword);

    // A portable installation keeps its settings in its own file, and the password still not.
    const std::wstring sProgram = Win::FromUtf8(m_temp.Path()) + L"/program";
    Win::CreateFolder(sProgram + L"/Portable", true);
    Win::WriteFileAtomic(sProgram + L"/Portable/Portable.hed", "");
    auto pPortable = std::make_unique<QM::SDK::CPoVerManager>(sProgram);
    pPortable->ArmSave();
    m_pStore->SetPortableStore(std::move(pPortable));
    ASSERT_TRUE(m_pStore->IsPortableMode());
    const std::wstring sPortablePassword = L"Pw-Portable-9931-secret";
    Save({Record(L"p.example", sPortablePassword)});
    EXPECT_EQ(m_pStore->ReadScrambledString(L"MySQL\\Connection0", L"Password"), sPortablePassword);
    m_pStore.reset();
    const std::string sPortableFile = Win::ReadWholeFile(sProgram + L"/Portable/Portable.qmv");
    EXPECT_NE(sPortableFile.find("p.example"), std::string::npos);
    EXPECT_EQ(sPortableFile.find(Win::ToUtf8(sPortablePassword)), std::string::npos);
    EXPECT_EQ(FileBytes(RegistryFile()).find(Win::ToUtf8(sPortablePassword)), std::string::npos);
}

TEST_F(ConnectionStore, AShorterListRemovesWhatItLeftBehind)
{
    Save({Record(L"a.example", L"pw-1"), Record(L"b.example", L"pw-2"), Record(L"c.example", L"pw-3")});
    // A section beyond the count, left by an older program, goes too.
    m_pStore->WriteString(L"MySQL\\Connection3", L"Host", L"older.example");
    Save({Record(L"a.example", L"pw-1")});
    EXPECT_EQ(m_pStore->ReadString(L"MySQL", L"Count"), L"1");
    for (int i = 1; i < 4; ++i)
        EXPECT_FALSE(m_pStore->KeyExists(L"MySQL\\Connection" + std::to_wstring(i))) << i;
    OpenStore();
    EXPECT_EQ(m_pStore->ReadScrambledString(L"MySQL\\Connection1", L"Password"), L"");
    EXPECT_EQ(m_pStore->ReadScrambledString(L"MySQL\\Connection2", L"Password"), L"");
    EXPECT_EQ(m_pStore->ReadScrambledString(L"MySQL\\Connection0", L"Password"), L"pw-1");

    Save({});
    EXPECT_EQ(m_pStore->ReadString(L"MySQL", L"Count"), L"0");
    EXPECT_FALSE(m_pStore->KeyExists(L"MySQL\\Connection0"));
    m_pConnections->LoadConnections();
    EXPECT_TRUE(m_pConnections->m_aConnections.empty());
}

} // namespace
