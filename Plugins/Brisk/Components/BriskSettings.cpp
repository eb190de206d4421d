#include "Plugins/Brisk/Components/BriskSettings.h"

#include "Interface/SDK/IASManager.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IPreferenceTab.h"
#include "Interface/SDK/IPreferenceVariable.h"

namespace Brisk
{

namespace
{

constexpr wchar_t kFrameworkCaption[] = L"Path to Brisk framework:";

} // namespace

void CBriskSettings::Init(QM::SDK::IApplication* pApp)
{
    QM::SDK::IASManager* pPrefs = pApp->GetASManager();
    QM::SDK::IPreferenceTab* pTab = pPrefs->AddPreferenceTab(kSettingsPage);
    pTab->AddGroup(0, L"Settings");
    m_php.Add(pApp, pTab);
    m_pFramework = pPrefs->AddTextVariable(kFrameworkVariable, pTab, std::wstring(), kFrameworkCaption,
                                           Win::RECT{10, 60, 425, 95}, true);
    if (m_pFramework)
        m_pFramework->GetViewInfo()->SetCaption(kFrameworkCaption, 1);
}

std::wstring CBriskSettings::GetFrameworkPath()
{
    return m_pFramework ? m_pFramework->GetString() : std::wstring();
}

void CBriskSettings::SetFrameworkPath(const std::wstring& sPath)
{
    if (m_pFramework)
        m_pFramework->SetString(sPath);
}

} // namespace Brisk
