#pragma once
// A settings store in memory for the preference tests: values by key and name
// (ignoring case, as the real store compares them), a log of every write, and
// names whose writes fail.

#include "Interface/SDK/IQMRegistryManager.h"

#include <algorithm>
#include <cwctype>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace PrefsTest
{

class CFakeStore : public QM::SDK::IQMRegistryManager
{
public:
    static std::wstring Fold(std::wstring s)
    {
        std::transform(s.begin(), s.end(), s.begin(), [](wchar_t c) { return wchar_t(std::towlower(c)); });
        return s;
    }

    void Put(const std::wstring& sKey, const std::wstring& sName, const std::wstring& sValue)
    {
        m_values[{Fold(sKey), Fold(sName)}] = sValue;
    }
    bool Has(const std::wstring& sKey, const std::wstring& sName) const
    {
        return m_values.count({Fold(sKey), Fold(sName)}) != 0;
    }
    std::wstring Get(const std::wstring& sKey, const std::wstring& sName) const
    {
        const auto it = m_values.find({Fold(sKey), Fold(sName)});
        return it == m_values.end() ? std::wstring() : it->second;
    }

    // Every WriteString as "key/name=value", in call order.
    std::vector<std::wstring> m_aWrites;
    // Every ReadString as "key/name", in call order.
    std::vector<std::wstring> m_aReads;
    // Value names whose writes fail (folded).
    std::set<std::wstring> m_failing;

    QM::SDK::IRecentFilesManager* GetRecentFilesManager() override { return nullptr; }
    QM::SDK::IRecentProjectsManager* GetRecentProjectsManager() override { return nullptr; }
    int Init(QM::SDK::IApplication*, const std::wstring&) override { return 0; }
    bool KeyExists(const std::wstring& sKey) override
    {
        for (const auto& entry : m_values)
            if (entry.first.first == Fold(sKey))
                return true;
        return false;
    }
    int WriteString(const std::wstring& sKey, const std::wstring& sName, const std::wstring& sValue) override
    {
        m_aWrites.push_back(sKey + L"/" + sName + L"=" + sValue);
        if (m_failing.count(Fold(sName)))
            return -1;
        Put(sKey, sName, sValue);
        return 0;
    }
    // Secrets are kept apart from the settings, as the real store keeps them.
    int WriteScrambledString(const std::wstring& sKey, const std::wstring& sName,
                             const std::wstring& sText) override
    {
        m_secrets[{Fold(sKey), Fold(sName)}] = sText;
        return 0;
    }
    int WriteBinary(const std::wstring&, const std::wstring&, const void*, int) override { return -1; }
    bool ReadBinary(const std::wstring&, const std::wstring&, void**, int*) override { return false; }
    std::wstring ReadString(const std::wstring& sKey, const std::wstring& sName) override
    {
        m_aReads.push_back(sKey + L"/" + sName);
        return Get(sKey, sName);
    }
    std::wstring ReadScrambledString(const std::wstring& sKey, const std::wstring& sName) override
    {
        const auto it = m_secrets.find({Fold(sKey), Fold(sName)});
        return it == m_secrets.end() ? std::wstring() : it->second;
    }
    int CreateKey(const std::wstring&) override { return 0; }
    int DeleteKey(const std::wstring&) override { return 0; }
    int WriteStringIn(const std::wstring&, const std::wstring&, const std::wstring&, int) override
    {
        return -1;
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

    std::map<std::pair<std::wstring, std::wstring>, std::wstring> m_secrets;

private:
    std::map<std::pair<std::wstring, std::wstring>, std::wstring> m_values;
};

} // namespace PrefsTest
