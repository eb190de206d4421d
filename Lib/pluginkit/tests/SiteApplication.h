#pragma once
// For the tests of site creation: the program's settings (a map) and a thread manager running each
// task on a thread of its own, the program folder a test folder.

#include "Interface/SDK/IQMRegistryManager.h"
#include "Lib/pluginkit/tests/ThreadsApplication.h"

#include <map>
#include <string>
#include <utility>

namespace PluginKitTests
{

// The few settings the acquisition reads (the sites' addresses, the index's), by key and name.
class CSettings final : public QM::SDK::IQMRegistryManager
{
public:
    void Put(const std::wstring& sKey, const std::wstring& sName, const std::wstring& sValue)
    {
        m_values[{sKey, sName}] = sValue;
    }
    std::wstring ReadString(const std::wstring& sKey, const std::wstring& sName) override
    {
        const auto it = m_values.find({sKey, sName});
        return it == m_values.end() ? std::wstring() : it->second;
    }
    int WriteString(const std::wstring& sKey, const std::wstring& sName, const std::wstring& sValue) override
    {
        Put(sKey, sName, sValue);
        return 0;
    }
    QM::SDK::IRecentFilesManager* GetRecentFilesManager() override { return nullptr; }
    QM::SDK::IRecentProjectsManager* GetRecentProjectsManager() override { return nullptr; }
    int Init(QM::SDK::IApplication*, const std::wstring&) override { return 0; }
    bool KeyExists(const std::wstring&) override { return false; }
    int WriteScrambledString(const std::wstring&, const std::wstring&, const std::wstring&) override
    {
        return 1;
    }
    int WriteBinary(const std::wstring&, const std::wstring&, const void*, int) override { return 1; }
    bool ReadBinary(const std::wstring&, const std::wstring&, void**, int*) override { return false; }
    std::wstring ReadScrambledString(const std::wstring&, const std::wstring&) override { return {}; }
    int CreateKey(const std::wstring&) override { return 0; }
    int DeleteKey(const std::wstring&) override { return 0; }
    int WriteStringIn(const std::wstring&, const std::wstring&, const std::wstring&, int) override
    {
        return 1;
    }
    std::wstring ReadStringIn(const std::wstring&, const std::wstring&, int) override { return {}; }
    int CreateKeyIn(const std::wstring&, int) override { return 0; }
    int AssociateExtension(const std::wstring&) override { return 0; }
    int RestoreAssociation(const std::wstring&) override { return 0; }
    bool IsExtensionAssociated(const std::wstring&) override { return false; }
    int GetValueCount(const std::wstring&) override { return 0; }
    void SetPortableMode(bool) override {}
    void ArmPortableSave() override {}
    bool IsPortableMode() override { return false; }

private:
    std::map<std::pair<std::wstring, std::wstring>, std::wstring> m_values;
};

// The program's settings and thread manager, its folder a test folder.
class CSiteApplication final : public QM::Testing::CFakeApplication
{
public:
    CSiteApplication() { m_pThreadManager = &m_threads; }
    QM::SDK::IQMRegistryManager* GetRegistryManager() override { return &m_store; }
    CThreads m_threads;
    CSettings m_store;
};

} // namespace PluginKitTests
