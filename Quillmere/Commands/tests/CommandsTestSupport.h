#pragma once
// Commands that record what the storage does with them, and a settings store of its own for
// each test.

#include "Interface/SDK/ICommand.h"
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
#include <vector>

namespace CommandsTest
{

// What the test commands report back.
struct SLog
{
    std::vector<std::wstring> aExecuted;
    std::vector<std::wstring> aUpdated;
};

class CTestCmd : public QM::SDK::CEmptyCmd
{
public:
    CTestCmd(SLog* pLog, const std::wstring& sCaption, const std::wstring& sName = L"CTestCmd",
             std::intptr_t nOwner = 0, std::vector<QM::SDK::SHotKey> vKeys = {},
             const std::wstring& sCategory = L"-")
        : CEmptyCmd(sCaption), m_pLog(pLog), m_sName(sName), m_nOwner(nOwner), m_vKeys(std::move(vKeys)),
          m_sCategory(sCategory)
    {
    }

    std::vector<QM::SDK::SHotKey> GetDefaultHotKeys() override { return m_vKeys; }
    void Execute(int) override { m_pLog->aExecuted.push_back(m_sCaption); }
    void UpdateUI(Win::CCmdUI* pCmdUI) override
    {
        m_pLog->aUpdated.push_back(m_sCaption);
        pCmdUI->SetCheck(1);
    }
    std::wstring GetCommandName() override { return m_sName; }
    std::wstring GetCategory() override { return m_sCategory; }
    std::intptr_t GetOwnerFrame() override { return m_nOwner; }

private:
    SLog* m_pLog;
    std::wstring m_sName;
    std::intptr_t m_nOwner;
    std::vector<QM::SDK::SHotKey> m_vKeys;
    std::wstring m_sCategory;
};

// A settings database in a private folder, reached through the host's settings store.
class CSettingsFixture : public ::testing::Test
{
protected:
    static inline const std::wstring kRoot = L"Software\\QmStudio\\Quillmere\\";

    void SetUp() override
    {
        ASSERT_FALSE(m_temp.Path().empty());
        const char* szTemplate = m_temp.Path().c_str();
        setenv("QM_USER_DATA", szTemplate, 1);
        setenv("QM_REGISTRY_FILE", (std::string(szTemplate) + "/default-registry.db").c_str(), 1);
        m_pRegistry = std::make_unique<Win::CRegistry>(m_sFolder + L"/registry.db");
        m_pSettings = MakeStore();
    }
    void TearDown() override
    {
        m_pSettings.reset();
        m_pRegistry.reset();
    }

    // A fresh store over the same database, as the next start of the program has.
    std::unique_ptr<CQMRegistryManager> MakeStore()
    {
        auto pStore = std::make_unique<CQMRegistryManager>(
            *m_pRegistry, std::make_unique<QM::Settings::CFileSecretStore>(m_sFolder + L"/secrets.db"));
        pStore->Init(nullptr, kRoot);
        return pStore;
    }

    QM::Testing::CTempFolder m_temp{"qm-commands"};
    std::wstring m_sFolder = m_temp.W();
    std::unique_ptr<Win::CRegistry> m_pRegistry;
    std::unique_ptr<CQMRegistryManager> m_pSettings;
};

} // namespace CommandsTest
