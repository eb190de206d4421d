#include "Plugins/Brisk/Components/BriskDynHelp.h"

#include "Interface/SDK/IApplication.h"
#include "Plugins/Brisk/Components/BriskComponent.h"
#include "Plugins/Brisk/Components/BriskEndpoints.h"

namespace
{

QM::PluginKit::SIndexHelpDescription Describe(const wchar_t* szMajor, bool bLowerCaseWord)
{
    QM::PluginKit::SIndexHelpDescription d;
    d.sTitle = std::wstring(L" : Brisk") + szMajor;
    d.sIndexFile = std::wstring(L"BriskData/briskhelp") + szMajor + L".xml";
    d.sSettingsSection = Brisk::kSettingsSection;
    d.sSiteSetting = Brisk::kSiteUrlSetting;
    d.sSiteDefault = Brisk::kSiteUrlDefault;
    d.sPluginName = L"Brisk Plugin";
    d.bLowerCaseWord = bLowerCaseWord;
    return d;
}


} // namespace

CBriskDynHelpHandler1::CBriskDynHelpHandler1(QM::SDK::IApplication* pApp)
    : CBriskDynHelpHandler(pApp, Describe(L"1", true))
{
}

CBriskDynHelpHandler2::CBriskDynHelpHandler2(QM::SDK::IApplication* pApp)
    : CBriskDynHelpHandler(pApp, Describe(L"2", false))
{
}

void RegisterBrisk1Help(CBriskComponent& component)
{
    QM::PluginKit::AddHelpProvider<CBriskDynHelpHandler1>(component.GetApplication());
}

void RegisterBrisk2Help(CBriskComponent& component)
{
    QM::PluginKit::AddHelpProvider<CBriskDynHelpHandler2>(component.GetApplication());
}
