#include "Plugins/Emberline/Components/Help/EMDynHelpHandler.h"

#include "Interface/SDK/IApplication.h"
#include "Plugins/Emberline/EmberlineComponent.h"

namespace
{

QM::PluginKit::SIndexHelpDescription Describe()
{
    QM::PluginKit::SIndexHelpDescription d;
    d.sTitle = L" : Emberline";
    d.sIndexFile = L"EmberlineData/emhelp.xml";
    d.sSettingsSection = L"Emberline";
    d.sSiteSetting = L"UserGuide";
    d.sSiteDefault = L"https://emberline.example";
    d.sPluginName = L"Emberline Plugin";
    return d;
}

} // namespace

CEMDynHelpHandler::CEMDynHelpHandler(QM::SDK::IApplication* pApp) : CClassTopicIndex(pApp, Describe()) {}

void RegisterEMHelpHandler(CEMComponent& component)
{
    QM::PluginKit::AddHelpProvider<CEMDynHelpHandler>(component.GetApplication());
}
