#include "Quillmere/Preferences/HelpSettings.h"

#include "Interface/Base/Exception.h"
#include "Interface/SDK/IQMRegistryManager.h"
#include "Lib/helpers/PathHelpers.h"

namespace QM::SDK
{

namespace
{

const char* const kSourceFile = "Components\\QMPreferences\\Help\\HelpSettings";

} // namespace

void CHelpSettings::ResetToDefault()
{
    m_nSource = (m_nSources & kHelpSourceWeb) ? kHelpSourceWeb : kHelpSourceOnlineMsdn;
    m_strChmPath.clear();
}

void CHelpSettings::CheckLanguages(const char* pszExpression) const
{
    if (!m_bHasLangOptions)
        throw QM::Base::CCriticalError(std::string(pszExpression), __LINE__, kSourceFile);
}

void CHelpSettings::SetLanguages(const std::vector<std::wstring>& vLanguages)
{
    m_vLanguages = vLanguages;
    m_bHasLangOptions = true;
    if (vLanguages.empty())
        throw QM::Base::CCriticalError(std::string("vLanguages.size()"), __LINE__, kSourceFile);
    m_strLanguage = vLanguages.front();
}

std::wstring CHelpSettings::GetLanguage()
{
    CheckLanguages("m_bHasLangOptions");
    return m_strLanguage;
}

std::vector<std::wstring> CHelpSettings::GetLanguages() const
{
    CheckLanguages("m_bHasLangOptions");
    return m_vLanguages;
}

void CHelpSettings::SetLanguage(const std::wstring& sLanguage)
{
    CheckLanguages("m_bHasLangOptions");
    m_strLanguage = sLanguage;
}

void CHelpSettings::Init(const std::wstring& sName, int nSources, const std::wstring& sWebAddress)
{
    m_strName = sName;
    m_nSources = nSources;
    m_nSource = nSources;
    m_strWebAddress = sWebAddress;
    m_strChmPath.clear();
    m_bHasLangOptions = false;
    Load();
}

void CHelpSettings::Load()
{
    IQMRegistryManager* pStore = m_fnStore ? m_fnStore() : nullptr;
    m_nSource = pStore ? WideToInt(pStore->ReadString(GetStoreKey(), L"Sel")) : 0;
    if (m_nSource == 0)
        ResetToDefault();
    if (pStore)
        m_strChmPath = pStore->ReadString(GetStoreKey(), L"Path");
}

bool CHelpSettings::Save()
{
    IQMRegistryManager* pStore = m_fnStore ? m_fnStore() : nullptr;
    if (!pStore)
        return false;
    const bool bSel = pStore->WriteString(GetStoreKey(), L"Sel", std::to_wstring(GetSource())) == 0;
    const bool bPath = pStore->WriteString(GetStoreKey(), L"Path", GetChmPath()) == 0;
    return bSel && bPath;
}

} // namespace QM::SDK
