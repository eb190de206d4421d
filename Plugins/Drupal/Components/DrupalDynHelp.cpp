#include "Plugins/Drupal/Components/DrupalDynHelp.h"

#include "Interface/DynHelp/IHelpLensComponent.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IDocManager.h"
#include "Interface/SDK/IDocument.h"
#include "Plugins/Drupal/Components/DrupalComponent.h"
#include "Win/CharType.h"

#include <memory>

namespace Drupal
{

namespace
{

QM::PluginKit::SIndexHelpDescription Describe(int nVersion)
{
    QM::PluginKit::SIndexHelpDescription d;
    d.sTitle = L" : Drupal" + std::to_wstring(nVersion);
    d.sIndexFile = L"DrupalData/dpl" + std::to_wstring(nVersion) + L".xml";
    d.sSettingsSection = L"Plugins\\Drupal";
    d.sSiteSetting = L"ApiDocs";
    d.sSiteDefault = L"https://api.drupal.org";
    d.sPluginName = L"Drupal";
    // Drupal 6's API has functions only.
    d.bClasses = nVersion != 6;
    return d;
}

} // namespace

CDrupalDynHelpHandler::CDrupalDynHelpHandler(QM::SDK::IApplication* pApp, int nVersion)
    : CIndexHelpProvider(pApp, Describe(nVersion))
{
}

std::wstring CDrupalDynHelpHandler::ExtraTopicName(const std::wstring& sWord)
{
    try
    {
        QM::SDK::IDocManager* pDocs = GetApplication() ? GetApplication()->GetDocManager() : nullptr;
        QM::SDK::IDocument* pDocument = pDocs ? pDocs->GetActiveDocument() : nullptr;
        if (!pDocument)
            return {};
        std::wstring sName = pDocument->GetPathName();
        if (const std::size_t nSlash = sName.find_last_of(L"/\\"); nSlash != std::wstring::npos)
            sName.erase(0, nSlash + 1);
        constexpr std::wstring_view kModule = L".module";
        if (!sName.ends_with(kModule))
            return {};
        const std::wstring sModule = Win::ToLowerCase(sName.substr(0, sName.size() - kModule.size()));
        if (sModule.empty() || !sWord.starts_with(sModule))
            return {};
        return Win::ToLowerCase(L"hook" + sWord.substr(sModule.size()));
    }
    catch (const QM::Base::CException&)
    {
        // No active document or view: no hook.
        return {};
    }
}

void RegisterDrupalHelpHandlers(CDrupalComponent& component)
{
    QM::SDK::IApplication* pApp = component.GetApplication();
    QM::DynHelp::IHelpLensManager* pManager = QM::PluginKit::FindHelpManager(pApp);
    if (!pManager)
        return;
    pManager->AddHandler(std::make_shared<CDrupal8DynHelpHandler>(pApp));
    pManager->AddHandler(std::make_shared<CDrupal7DynHelpHandler>(pApp));
    pManager->AddHandler(std::make_shared<CDrupal6DynHelpHandler>(pApp));
}

} // namespace Drupal
