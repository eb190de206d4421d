#include "Lib/pluginkit/FrameworksPage.h"

#include "Interface/SDK/IASManager.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IPreferenceTab.h"
#include "Interface/SDK/IPreferenceVariable.h"
#include "Interface/SDK/IQMRegistryManager.h"
#include "Lib/pluginkit/Download.h"
#include "Win/Gui/MessageBox.h"

namespace QM::PluginKit
{

namespace
{

constexpr const wchar_t* kMessageCaption = L"Frameworks";

std::wstring Trimmed(const std::wstring& s)
{
    const std::size_t nFirst = s.find_first_not_of(L" \t\r\n");
    if (nFirst == std::wstring::npos)
        return {};
    return s.substr(nFirst, s.find_last_not_of(L" \t\r\n") - nFirst + 1);
}

// The variable's applied value goes to the setting, or is refused and the variable shows the
// setting's value again.
void OnIndexUrlApplied(QM::SDK::IApplication* pApp, QM::SDK::IPreferenceVariable* pVariable)
{
    QM::SDK::IQMRegistryManager* pStore = pApp->GetRegistryManager();
    if (!pStore)
        return;
    const std::wstring sStored = pStore->ReadString(kFrameworksSection, kIndexUrlSetting);
    const std::wstring sValue = Trimmed(pVariable->GetString());
    if (sValue == sStored)
        return;
    std::wstring sRefusal;
    if (!sValue.empty() && !IsFetchableIndexUrl(sValue))
        // The message does not repeat the address: it may hold a password.
        sRefusal = L"The download index address is refused: it must be an https address (or http to this "
                   L"machine) without a user name or password. The setting keeps its address.";
    else if (pStore->WriteString(kFrameworksSection, kIndexUrlSetting, sValue) != 0)
        sRefusal = L"The download index address could not be written to the settings. The setting keeps its "
                   L"address.";
    else
    {
        if (sValue != pVariable->GetString())
            pVariable->SetString(sValue);
        return;
    }
    // Set back before the box shows, so that the page holds the kept address whatever happens next.
    pVariable->SetString(sStored);
    Win::MessageBox(nullptr, sRefusal, kMessageCaption, Win::MB_OK | Win::MB_ICONEXCLAMATION);
}

} // namespace

std::wstring FrameworksTrustNote(QM::SDK::IApplication* pApp)
{
    std::wstring sFiles;
    for (const std::wstring& sFile : TrustedKeysFiles(pApp))
        sFiles += (sFiles.empty() ? L"" : L" or ") + sFile;
    return L"An index is trusted only through a key listed in Plugins/trusted-keys (" + sFiles +
           L"), one public key of 64 hexadecimal digits a line. No key is built in: until one is listed, no index "
           L"is used.";
}

void AddFrameworksSettingsPage(QM::SDK::IApplication* pApp)
{
    QM::SDK::IASManager* pPrefs = pApp ? pApp->GetASManager() : nullptr;
    if (!pPrefs || pPrefs->GetVariable(kIndexUrlVariable))
        return;
    QM::SDK::IPreferenceTab* pTab = pPrefs->AddPreferenceTab(kFrameworksPage);
    if (!pTab)
        return;
    pTab->AddGroup(0, L"Settings");
    constexpr const wchar_t* kCaption = L"Download index address:";
    QM::SDK::IPreferenceVariable* pVariable =
        pPrefs->AddTextVariable(kIndexUrlVariable, pTab, std::wstring(), kCaption, Win::RECT{10, 20, 425, 55}, false);
    if (!pVariable)
        return;
    pVariable->GetViewInfo()->SetCaption(kCaption, 1);
    pVariable->SetRuntimeOnly(true);
    QM::SDK::IQMRegistryManager* pStore = pApp->GetRegistryManager();
    pVariable->SetString(pStore ? pStore->ReadString(kFrameworksSection, kIndexUrlSetting) : std::wstring());
    pTab->AddLabel(Win::RECT{10, 65, 425, 145}, FrameworksTrustNote(pApp), 0);
    // The slot holds the application only: the variable outlives every plug-in's component.
    pVariable->m_sigChanged.connect([pApp](QM::SDK::IPreferenceVariable* pChanged)
                                    { OnIndexUrlApplied(pApp, pChanged); });
}

} // namespace QM::PluginKit
