#include "Plugins/Raptorix/Components/Help/RaptorixDynHelpHandler.h"

namespace
{

QM::PluginKit::SIndexHelpDescription Describe()
{
    QM::PluginKit::SIndexHelpDescription d;
    d.sTitle = L" : Raptorix";
    d.sIndexFile = L"RaptorixData/raptorix_help.xml";
    d.sSettingsSection = L"Raptorix";
    d.sSiteSetting = CRaptorixDynHelpHandler::kApiDocsSetting;
    d.sSiteDefault = CRaptorixDynHelpHandler::kApiDocsDefault;
    d.sSitePath = L"/en/latest/api/";
    d.sPluginName = L"Raptorix";
    return d;
}

} // namespace

CRaptorixDynHelpHandler::CRaptorixDynHelpHandler(QM::SDK::IApplication* pApp) : CClassTopicIndex(pApp, Describe()) {}

void RegisterRaptorixHelp(QM::SDK::IApplication* pApp)
{
    QM::PluginKit::AddHelpProvider<CRaptorixDynHelpHandler>(pApp);
}
