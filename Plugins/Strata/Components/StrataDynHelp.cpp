#include "Plugins/Strata/Components/StrataDynHelp.h"

#include "Interface/SDK/IApplication.h"
#include "Plugins/Strata/Components/StrataComponent.h"
#include "Plugins/Strata/Components/StrataEndpoints.h"

namespace
{

QM::PluginKit::SIndexHelpDescription Describe(const wchar_t* szMajor)
{
    QM::PluginKit::SIndexHelpDescription d;
    d.sTitle = std::wstring(L" : Strata") + szMajor;
    d.sIndexFile = std::wstring(L"StrataData/strata") + szMajor + L"_help.xml";
    d.sSettingsSection = Strata::kSettingsSection;
    d.sSiteSetting = Strata::kApiDocsUrlSetting;
    d.sSiteDefault = Strata::kApiDocsUrlDefault;
    d.sPluginName = L"Strata Plugin";
    return d;
}


} // namespace

CStrata2DynHelpHandler::CStrata2DynHelpHandler(QM::SDK::IApplication* pApp) : CClassTopicIndex(pApp, Describe(L"2")) {}

CStrata3DynHelpHandler::CStrata3DynHelpHandler(QM::SDK::IApplication* pApp) : CClassTopicIndex(pApp, Describe(L"3")) {}

void RegisterStrata2Help(CStrataComponent& component)
{
    QM::PluginKit::AddHelpProvider<CStrata2DynHelpHandler>(component.GetApplication());
}

void RegisterStrata3Help(CStrataComponent& component)
{
    QM::PluginKit::AddHelpProvider<CStrata3DynHelpHandler>(component.GetApplication());
}
