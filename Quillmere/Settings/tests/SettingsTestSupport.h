#pragma once
// A private data folder with its own settings database for each test.

#include "Lib/testing/TempFolder.h"
#include "Quillmere/Settings/QMRegistryManager.h"
#include "Quillmere/Settings/SecretStore.h"
#include "Win/CodePage.h"
#include "Win/File.h"
#include "Win/Registry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace SettingsTest
{

inline const std::wstring kRoot = L"Software\\QmStudio\\Quillmere\\";

class CSettingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(m_temp.Path().empty());
        const char* szTemplate = m_temp.Path().c_str();
        // Nothing of the developer's own: logs, the default secret file and
        // the default registry all land in the private folder, and no keyring is asked.
        setenv("QM_USER_DATA", szTemplate, 1);
        setenv("QM_REGISTRY_FILE", (std::string(szTemplate) + "/default-registry.db").c_str(), 1);
        setenv("QM_SECRETS_BACKEND", "file", 1);
        m_pRegistry = std::make_unique<Win::CRegistry>(RegistryFile());
    }
    void TearDown() override { m_pRegistry.reset(); }

    std::wstring RegistryFile() const { return m_sFolder + L"/registry.db"; }
    std::wstring SecretsFile() const { return m_sFolder + L"/secrets.db"; }

    // A store over the test database, initialised with the host's root; its
    // secrets go to the file in the test folder.
    std::unique_ptr<CQMRegistryManager> MakeStore(bool bInit = true)
    {
        auto pStore = std::make_unique<CQMRegistryManager>(
            *m_pRegistry, std::make_unique<QM::Settings::CFileSecretStore>(SecretsFile()));
        if (bInit)
            pStore->Init(nullptr, kRoot);
        return pStore;
    }

    // The value as the database holds it, read past the store.
    std::optional<Win::SRegValue> RawValue(Win::EHive eHive, const std::wstring& sPath,
                                           const std::wstring& sName)
    {
        Win::CRegKey key;
        if (!key.Open(*m_pRegistry, eHive, sPath))
            return std::nullopt;
        return key.QueryValue(sName);
    }
    std::optional<std::wstring> RawString(Win::EHive eHive, const std::wstring& sPath,
                                          const std::wstring& sName)
    {
        Win::CRegKey key;
        if (!key.Open(*m_pRegistry, eHive, sPath))
            return std::nullopt;
        return key.QueryString(sName);
    }
    bool RawKeyExists(Win::EHive eHive, const std::wstring& sPath)
    {
        return m_pRegistry->KeyExists(eHive, sPath);
    }

    // Every byte the settings database has on disk, its journal files included.
    std::string MainStoreBytes() const
    {
        std::string sAll;
        for (const wchar_t* pszSuffix : {L"", L"-wal", L"-journal", L"-shm"})
        {
            const std::wstring sFile = RegistryFile() + pszSuffix;
            if (Win::FileExists(sFile))
                sAll += Win::ReadWholeFile(sFile);
        }
        return sAll;
    }

    // Points the desktop's folders (XDG) into the test folder: "data", "config",
    // and two system folders, the second with a MIME database that knows sGlobs
    // ("weight:type:glob" lines).
    void UseTemporaryDesktop(const std::string& sGlobs)
    {
        for (const wchar_t* pszFolder : {L"/data", L"/config", L"/system0", L"/system/mime"})
            Win::CreateFolder(m_sFolder + pszFolder, true);
        setenv("XDG_DATA_HOME", Win::ToUtf8(m_sFolder + L"/data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", Win::ToUtf8(m_sFolder + L"/config").c_str(), 1);
        setenv("XDG_DATA_DIRS", Win::ToUtf8(m_sFolder + L"/system0:" + m_sFolder + L"/system").c_str(), 1);
        Win::WriteFileAtomic(m_sFolder + L"/system/mime/globs2", sGlobs);
    }

    std::string LogText() const
    {
        const std::wstring sLog = m_sFolder + L"/quillmere.log";
        return Win::FileExists(sLog) ? Win::ReadWholeFile(sLog) : std::string();
    }

    QM::Testing::CTempFolder m_temp{"qm-settings"};
    std::wstring m_sFolder = m_temp.W();
    std::unique_ptr<Win::CRegistry> m_pRegistry;
};

} // namespace SettingsTest
