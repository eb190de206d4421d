#include "Plugins/Brisk/Components/BriskDynHelp.h"

#include "Interface/DynHelp/IHelpLensComponent.h"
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

template <class THandler> void Register(CBriskComponent& component)
{
    QM::SDK::IApplication* pApp = component.GetApplication();
    if (QM::DynHelp::IHelpLensManager* pManager = QM::PluginKit::FindHelpManager(pApp))
        pManager->AddHandler(std::make_shared<THandler>(pApp));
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
    Register<CBriskDynHelpHandler1>(component);
}

void RegisterBrisk2Help(CBriskComponent& component)
{
    Register<CBriskDynHelpHandler2>(component);
}
