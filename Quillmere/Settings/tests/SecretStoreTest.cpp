#include "SettingsTestSupport.h"

#include "Quillmere/Settings/PortableStore.h"

#include <gmock/gmock.h>

#include <sys/stat.h>

using namespace SettingsTest;
using ::testing::HasSubstr;
using ::testing::Not;

namespace
{

// Distinctive enough that no database page holds it by chance.
const std::wstring kSecret = L"pa55-\u00E9t\u00E9-\U0001F511-zq9Kx";

// The byte-array form of earlier versions: scrambled with the write key, one byte per character.
std::string OldByteForm(const std::wstring& sText)
{
    std::string s;
    for (wchar_t c : CQMRegistryManager::Scramble(sText, CQMRegistryManager::kScrambleWriteKey))
        s.push_back(char(c & 0xFF));
    return s;
}

unsigned FileMode(const std::wstring& sFile)
{
    struct stat st
    {
    };
    if (stat(Win::ToUtf8(sFile).c_str(), &st) != 0)
        return 0;
    return st.st_mode & 07777;
}

} // namespace

TEST_F(CSettingsTest, ASecretNeverReachesTheSettingsDatabase)
{
    auto pStore = MakeStore();
    ASSERT_EQ(pStore->WriteString(L"MySQL\\Connection0", L"Host", L"localhost"), 0);
    EXPECT_EQ(pStore->WriteScrambledString(L"MySQL\\Connection0", L"Password", kSecret), 0);
    EXPECT_EQ(pStore->ReadScrambledString(L"MySQL\\Connection0", L"Password"), kSecret);
    EXPECT_EQ(pStore->ReadScrambledString(L"mysql\\CONNECTION0", L"password"), kSecret);

    // Not a byte of it, plain or scrambled, in the settings database or its journals.
    const std::string sMain = MainStoreBytes();
    ASSERT_THAT(sMain, HasSubstr("localhost")); // the grep does see what the database holds
    EXPECT_THAT(sMain, Not(HasSubstr(Win::ToUtf8(kSecret))));
    EXPECT_THAT(sMain, Not(HasSubstr("zq9Kx")));
    EXPECT_THAT(sMain, Not(HasSubstr(OldByteForm(kSecret))));
    EXPECT_FALSE(RawValue(Win::HKEY_CURRENT_USER, kRoot + L"MySQL\\Connection0", L"Password"));
    EXPECT_EQ(pStore->GetValueCount(L"MySQL\\Connection0"), 1);

    // It is in the private file instead, and a fresh store finds it there.
    EXPECT_EQ(FileMode(SecretsFile()), 0600u);
    pStore.reset();
    auto pAgain = MakeStore();
    EXPECT_EQ(pAgain->ReadScrambledString(L"MySQL\\Connection0", L"Password"), kSecret);
    EXPECT_EQ(pAgain->ReadScrambledString(L"MySQL\\Connection1", L"Password"), L"");
}

TEST_F(CSettingsTest, AnOldScrambledValueMovesToTheSecretStorageOnFirstRead)
{
    const std::wstring sPlain = L"s3cret Pass!"; // earlier versions kept characters below 128 only
    const std::wstring sOldString =
        CQMRegistryManager::Scramble(sPlain, CQMRegistryManager::kScrambleLegacyKey);
    const std::string sOldBytes = OldByteForm(sPlain);
    ASSERT_EQ(std::wstring(CQMRegistryManager::kScrambleWriteKey).size(), 21u);
    ASSERT_EQ(std::wstring(CQMRegistryManager::kScrambleLegacyKey).size(), 11u);
    ASSERT_EQ(CQMRegistryManager::Scramble(sOldString, CQMRegistryManager::kScrambleLegacyKey), sPlain);

    const struct
    {
        const char* pszForm;
        std::function<void(Win::CRegKey&)> fnWrite;
    } aForms[] = {
        {"byte array", [&](Win::CRegKey& key)
         { ASSERT_TRUE(key.SetBinary(L"Password", sOldBytes.data(), sOldBytes.size())); }},
        {"string", [&](Win::CRegKey& key) { ASSERT_TRUE(key.SetString(L"Password", sOldString)); }},
    };
    int i = 0;
    for (const auto& form : aForms)
    {
        SCOPED_TRACE(form.pszForm);
        const std::wstring sKey = L"MySQL\\Connection" + std::to_wstring(i++);
        {
            Win::CRegKey key;
            ASSERT_TRUE(key.Create(*m_pRegistry, Win::HKEY_CURRENT_USER, kRoot + sKey));
            form.fnWrite(key);
            ASSERT_TRUE(key.SetString(L"User", L"root"));
        }
        auto pStore = MakeStore();
        EXPECT_EQ(pStore->ReadScrambledString(sKey, L"Password"), sPlain);
        // Gone from the settings, the rest of the key untouched.
        EXPECT_FALSE(RawValue(Win::HKEY_CURRENT_USER, kRoot + sKey, L"Password"));
        EXPECT_EQ(RawString(Win::HKEY_CURRENT_USER, kRoot + sKey, L"User"), L"root");
        // Read from the secret storage from now on.
        pStore.reset();
        QM::Settings::CFileSecretStore secrets(SecretsFile());
        EXPECT_EQ(secrets.Read({Win::HKEY_CURRENT_USER, kRoot + sKey, L"Password"}), sPlain);
        EXPECT_EQ(MakeStore()->ReadScrambledString(sKey, L"Password"), sPlain);
    }
    EXPECT_THAT(LogText(), HasSubstr("moved the secret"));
}

TEST_F(CSettingsTest, AnOldValueInThePortableTableLeavesItToo)
{
    // The portable table of an earlier version carries the byte-array form.
    class CTable : public QM::SDK::IPortableStore
    {
    public:
        bool IsPortable() override { return true; }
        bool IsSaveAnyway() override { return false; }
        void SetActive(bool) override {}
        void ArmSave() override {}
        bool KeyExists(const std::wstring&) override { return true; }
        std::wstring ReadString(const std::wstring&, const std::wstring&) override { return {}; }
        std::vector<std::wstring> GetValueNames(const std::wstring&) override { return {}; }
        bool ReadBinary(const std::wstring& sKey, const std::wstring& sName, void** ppBytes,
                        int* pnCount) override
        {
            if (bDeleted || sKey != L"MySQL\\Connection0" || sName != L"Password")
                return false;
            auto* p = new unsigned char[sBytes.size()];
            std::copy(sBytes.begin(), sBytes.end(), p);
            *ppBytes = p;
            *pnCount = int(sBytes.size());
            return true;
        }
        void WriteString(const std::wstring&, const std::wstring&, const std::wstring&) override {}
        void WriteBinary(const std::wstring&, const std::wstring&, const void*, int) override {}
        void DeleteKey(const std::wstring&) override {}
        void DeleteValue(const std::wstring& sKey, const std::wstring& sName) override
        {
            bDeleted = bDeleted || (sKey == L"MySQL\\Connection0" && sName == L"Password");
        }
        std::string sBytes = OldByteForm(L"portable pw");
        bool bDeleted = false;
    };
    auto pStore = MakeStore();
    auto pOwned = std::make_unique<CTable>();
    CTable* pTable = pOwned.get();
    pStore->SetPortableStore(std::move(pOwned));

    EXPECT_EQ(pStore->ReadScrambledString(L"MySQL\\Connection0", L"Password"), L"portable pw");
    EXPECT_TRUE(pTable->bDeleted);
    EXPECT_EQ(pStore->ReadScrambledString(L"MySQL\\Connection0", L"Password"), L"portable pw");
    // A new secret goes to the secret storage in portable mode as well.
    EXPECT_EQ(pStore->WriteScrambledString(L"MySQL\\Connection1", L"Password", kSecret), 0);
    EXPECT_EQ(pStore->ReadScrambledString(L"MySQL\\Connection1", L"Password"), kSecret);
}

TEST_F(CSettingsTest, DeletingAKeyDeletesTheSecretsBelowIt)
{
    auto pStore = MakeStore();
    ASSERT_EQ(pStore->WriteScrambledString(L"MySQL\\Connection0", L"Password", L"zero"), 0);
    ASSERT_EQ(pStore->WriteScrambledString(L"MySQL\\Connection0\\Tunnel", L"Password", L"tunnel"), 0);
    ASSERT_EQ(pStore->WriteScrambledString(L"MySQLBackup", L"Password", L"other"), 0);

    EXPECT_EQ(pStore->DeleteKey(L"MySQL\\Connection0"), 0);
    EXPECT_EQ(pStore->ReadScrambledString(L"MySQL\\Connection0", L"Password"), L"");
    EXPECT_EQ(pStore->ReadScrambledString(L"MySQL\\Connection0\\Tunnel", L"Password"), L"");
    EXPECT_EQ(pStore->ReadScrambledString(L"MySQLBackup", L"Password"), L"other");
    QM::Settings::CFileSecretStore secrets(SecretsFile());
    EXPECT_FALSE(secrets.Read({Win::HKEY_CURRENT_USER, kRoot + L"MySQL\\Connection0", L"Password"}));
}

TEST_F(CSettingsTest, ASecretThatCannotBeStoredFailsWithoutTouchingTheSettings)
{
    // The secret file's folder cannot be made: a file stands in its way.
    Win::WriteFileAtomic(m_sFolder + L"/blocker", "x");
    CQMRegistryManager store(
        *m_pRegistry, std::make_unique<QM::Settings::CFileSecretStore>(m_sFolder + L"/blocker/secrets.db"));
    store.Init(nullptr, kRoot);
    EXPECT_EQ(store.WriteScrambledString(L"MySQL\\Connection0", L"Password", kSecret), -1);
    EXPECT_FALSE(RawKeyExists(Win::HKEY_CURRENT_USER, kRoot + L"MySQL\\Connection0"));
    EXPECT_THAT(MainStoreBytes(), Not(HasSubstr("zq9Kx")));
    EXPECT_EQ(store.ReadScrambledString(L"MySQL\\Connection0", L"Password"), L"");
    EXPECT_THAT(LogText(), HasSubstr("cannot store the secret"));
}

TEST_F(CSettingsTest, TheSecretFileIsPrivateAndAddressedLikeTheRegistry)
{
    // A file left with a wider mode is narrowed when it is opened.
    Win::WriteFileAtomic(SecretsFile(), "");
    ASSERT_EQ(chmod(Win::ToUtf8(SecretsFile()).c_str(), 0644), 0);

    QM::Settings::CFileSecretStore secrets(SecretsFile());
    const QM::Settings::SSecretAddress address{Win::HKEY_CURRENT_USER, L"Software\\Q\\MySQL\\Conn\u00C9",
                                               L"Pw"};
    EXPECT_FALSE(secrets.Read(address));
    secrets.Write(address, kSecret);
    EXPECT_EQ(FileMode(SecretsFile()), 0600u);
    EXPECT_EQ(secrets.Read({Win::HKEY_CURRENT_USER, L"software\\q\\mysql\\conn\u00E9", L"PW"}), kSecret);
    EXPECT_FALSE(secrets.Read({Win::HKEY_LOCAL_MACHINE, address.sKeyPath, address.sName}));

    secrets.Remove(address);
    EXPECT_FALSE(secrets.Read(address));
    secrets.Remove(address); // nothing there: no error
}

TEST_F(CSettingsTest, NoSecretServiceMeansTheFile)
{
    // A bus that is not there: the service fails at once, the file takes the
    // secret, and the service is not asked again. No keyring is ever reached.
    setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + Win::ToUtf8(m_sFolder) + "/no-bus").c_str(), 1);
    QM::Settings::CSecretStore secrets(std::make_unique<QM::Settings::CSecretServiceStore>(1000),
                                       std::make_unique<QM::Settings::CFileSecretStore>(SecretsFile()));
    const QM::Settings::SSecretAddress address{Win::HKEY_CURRENT_USER, kRoot + L"MySQL\\Connection0",
                                               L"Password"};
    EXPECT_EQ(secrets.Describe(), L"the secret service");
    secrets.Write(address, kSecret);
    EXPECT_EQ(secrets.Describe(), L"file " + SecretsFile());
    EXPECT_EQ(secrets.Read(address), kSecret);
    EXPECT_EQ(QM::Settings::CFileSecretStore(SecretsFile()).Read(address), kSecret);
    EXPECT_THAT(LogText(), HasSubstr("the secret service failed to store"));
}

TEST_F(CSettingsTest, TheUsualStoreHonoursTheFileSetting)
{
    // QM_SECRETS_BACKEND=file (set by the fixture): the file in the data folder, no service.
    auto pSecrets = QM::Settings::CSecretStore::CreateDefault();
    EXPECT_EQ(pSecrets->Describe(), L"file " + m_sFolder + L"/secrets.db");
    CQMRegistryManager store(*m_pRegistry);
    store.Init(nullptr, kRoot);
    EXPECT_EQ(store.WriteScrambledString(L"MySQL\\Connection0", L"Password", kSecret), 0);
    EXPECT_TRUE(Win::FileExists(m_sFolder + L"/secrets.db"));
    EXPECT_EQ(store.ReadScrambledString(L"MySQL\\Connection0", L"Password"), kSecret);
}
