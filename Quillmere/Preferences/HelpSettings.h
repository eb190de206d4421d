#pragma once
// The help-settings record of one topic, read from the settings store when it
// is made and written at every save of the preferences. The language is not
// stored: after a restart it is the first offered one again.

#include "Interface/SDK/IHelpSettings.h"

#include <functional>
#include <string>
#include <vector>

namespace QM::SDK
{

class IQMRegistryManager;

class CHelpSettings : public IHelpSettings
{
public:
    // fnStore gives the settings store (null: nothing is read or written).
    explicit CHelpSettings(std::function<IQMRegistryManager*()> fnStore) : m_fnStore(std::move(fnStore)) {}

    std::wstring GetWebAddress() override { return m_strWebAddress; }
    std::wstring GetChmPath() override { return m_strChmPath; }
    int GetSources() override { return m_nSources; }
    int GetSource() override { return m_nSource; }
    void SetSource(int nSource) override { m_nSource = nSource; }
    void SetChmPath(const std::wstring& sPath) override { m_strChmPath = sPath; }
    void ResetToDefault() override;
    void SetLanguages(const std::vector<std::wstring>& vLanguages) override;
    std::wstring GetLanguage() override;

    void Init(const std::wstring& sName, int nSources, const std::wstring& sWebAddress);
    // "Sel" (a stored 0, nothing or no number: the default source) and "Path".
    void Load();
    // False when the store refused a value.
    bool Save();
    std::wstring GetName() const { return m_strName; }
    bool HasLangOptions() const { return m_bHasLangOptions; }
    std::vector<std::wstring> GetLanguages() const;
    void SetLanguage(const std::wstring& sLanguage);
    // "Help\" + the topic.
    std::wstring GetStoreKey() const { return L"Help\\" + m_strName; }

private:
    void CheckLanguages(const char* pszExpression) const;

    std::function<IQMRegistryManager*()> m_fnStore;
    std::wstring m_strName;
    int m_nSources = 0;
    int m_nSource = 0;
    std::wstring m_strChmPath;
    std::wstring m_strWebAddress;
    bool m_bHasLangOptions = false;
    std::wstring m_strLanguage;
    std::vector<std::wstring> m_vLanguages;
};

} // namespace QM::SDK
