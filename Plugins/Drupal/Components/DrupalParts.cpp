#include "Plugins/Drupal/Components/DrupalParts.h"

#include "Plugins/Drupal/Components/DrupalBrowseCtrl.h"
#include "Plugins/Drupal/Components/DrupalComponent.h"
#include "Plugins/Drupal/Components/DrupalDBConnector.h"
#include "Plugins/Drupal/Components/DrupalArrayFeature.h"
#include "Plugins/Drupal/Components/DrupalDynHelp.h"
#include "Plugins/Drupal/Components/DrupalHookMenuFeature.h"
#include "Plugins/Drupal/Components/DrupalMenuPathFeature.h"
#include "Plugins/Drupal/Components/DrupalProjectTypes.h"
#include "Plugins/Drupal/Components/DrupalThemes.h"

namespace Drupal
{

void FillDrupalParts(SDrupalParts& parts)
{
    // Each feature sets its factories here as it lands; the commands of later features do
    // nothing until then.
    parts.fnInitFeatures = [](CDrupalComponent& component)
    {
        InitMenuPathFeature(component);
        InitArrayParsersFeature(component);
        InitThemeFeature(component);
        InitHookMenuFeature(component);
    };
    parts.fnRegisterHelpHandlers = RegisterDrupalHelpHandlers;
    parts.fnAddCommands = AddMenuPathCommands;
    parts.fnCreateProjectTypes = CreateSiteProjectTypes;
    parts.fnHandOverDbConnector = HandOverDrupalDbConnector;
    parts.fnCreateModulesBar = [](CDrupalComponent& component) -> QM::SDK::IBarWnd*
    { return new CDrupalBrowseCtrl(component); };
    parts.fnModulesBarAdded = [](CDrupalComponent& component, QM::SDK::IBar* pBar)
    {
        if (CDrupalBrowseCtrl* pModules = component.GetModulesBar())
            pModules->ConnectBar(pBar);
    };
}

} // namespace Drupal
