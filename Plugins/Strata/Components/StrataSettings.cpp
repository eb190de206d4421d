#include "Plugins/Strata/Components/StrataSettings.h"

#include "Interface/SDK/IASManager.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IPreferenceTab.h"
#include "Interface/SDK/IPreferenceVariable.h"

namespace Strata
{

namespace
{

constexpr wchar_t kStrataFileCaption[] = L"Path to strata file:";

} // namespace

void CStrataSettings::Init(QM::SDK::IApplication* pApp)
{
    QM::SDK::IASManager* pPrefs = pApp->GetASManager();
    QM::SDK::IPreferenceTab* pTab = pPrefs->AddPreferenceTab(kSettingsPage);
    pTab->AddGroup(0, L"Settings");
    m_php.Add(pApp, pTab);
    const std::wstring sScriptExtension = L"*.*";
    const std::wstring sScriptFilter = L"All Files (*.*)|*.*||";
    m_pStrataFile = pPrefs->AddFileVariable(kStrataFileVariable, pTab, std::wstring(), kStrataFileCaption,
                                            Win::RECT{10, 60, 425, 95}, &sScriptExtension, &sScriptFilter);
    if (m_pStrataFile)
        m_pStrataFile->GetViewInfo()->SetCaption(kStrataFileCaption, 1);
}

std::wstring CStrataSettings::GetStrataFilePath()
{
    return m_pStrataFile ? m_pStrataFile->GetString() : std::wstring();
}

} // namespace Strata
