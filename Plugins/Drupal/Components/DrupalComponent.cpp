#include "Plugins/Drupal/Components/DrupalComponent.h"

#include "Interface/Projectory/IPMComponent.h"
#include "Interface/Projectory/IProjectory.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IBarWnd.h"
#include "Interface/SDK/IDocBarManager.h"
#include "Interface/SDK/IMainFrame.h"
#include "Plugins/Drupal/Components/DrupalLookups.h"
#include "Plugins/Drupal/Components/DrupalModuleCreator.h"
#include "Plugins/Drupal/Components/DrupalVersion.h"
#include "Win/Gui/TreeCtrl.h"

#include <boost/bind/bind.hpp>

#include <utility>

namespace Drupal
{

namespace
{

// The "Drupal" bar's window while no modules bar is built: an empty tree.
class CEmptyModulesBar final : public Win::CTreeCtrl, public QM::SDK::IBarWnd
{
public:
    using Win::CTreeCtrl::Create;
    void Release() override { delete this; }
    Win::BOOL Create(Win::CWnd* pParent) override
    {
        return CreateTree(pParent, 191, Win::RECT{0, 0, 0, 0},
                          Win::WS_CHILD | Win::WS_VISIBLE | Win::WS_TABSTOP | Win::TVS_SHOWSELALWAYS |
                              Win::TVS_LINESATROOT | Win::TVS_HASLINES | Win::TVS_HASBUTTONS)
                   ? 1
                   : 0;
    }
    void Move(int nLeft, int nTop, int nRight, int nBottom) override
    {
        MoveWindow(nLeft, nTop, nRight - nLeft, nBottom - nTop, true);
    }
};

CDrupalComponent& Component(QM::PluginKit::CPluginSpineBase& spine)
{
    return static_cast<CDrupalComponent&>(spine);
}


} // namespace

QM::PluginKit::SPluginDescription SDrupalTraits::Describe()
{
    QM::PluginKit::SPluginDescription d;
    d.sPluginName = L"Drupal Plugin";
    d.sComponentName = L"CDrupalComponent";
    d.sResourceModule = L"Drupal";
    d.nIconBitmap = 11010;
    d.crIconMask = 0x000000FF;
    d.sMenuCaption = L"Drupal";
    d.sSettingsSection = L"Drupal";
    d.sSiteSetting = L"CmsSite";
    d.sSiteDefault = L"https://www.drupal.org";
    d.sNewsPath = L"/node/feed/";
    d.sGoToSiteCaption = L"Drupal Web Site";
    d.sGoToSiteCommandName = L"CGoToDrupalSiteCmd";
    d.sGoToSitePath = L"/";
    d.sBarCaption = L"Drupal";
    d.aLibraries = {{L"Drupal8", L"Drupal 8", L"CDrupal8EnableACCmd", L"DrupalData/drupal8_ac.xml"},
                    {L"Drupal7", L"Drupal 7", L"CDrupal7EnableACCmd", L"DrupalData/drupal7_ac.xml"},
                    {L"Drupal6", L"Drupal 6", L"CDrupal6EnableACCmd", L"DrupalData/drupal6_ac.xml"}};
    return d;
}

void SDrupalTraits::AddCommands(QM::PluginKit::CPluginSpineBase& spine, std::vector<QM::SDK::ICommand*>& aCommands)
{
    CDrupalComponent& component = Component(spine);
    aCommands.push_back(new CCreateDrupalProjectCmd(component));
    aCommands.push_back(new CCreateModuleCmd(component, nullptr));
    aCommands.push_back(new CShowModulesBarCmd(component));
    if (component.m_parts.fnAddCommands)
        component.m_parts.fnAddCommands(component, aCommands);
}

QM::SDK::IBarWnd* SDrupalTraits::CreateBarWindow(QM::PluginKit::CPluginSpineBase& spine)
{
    CDrupalComponent& component = Component(spine);
    if (component.m_parts.fnCreateModulesBar)
        if (QM::SDK::IBarWnd* pWindow = component.m_parts.fnCreateModulesBar(component))
            return pWindow;
    return new CEmptyModulesBar;
}

void SDrupalTraits::OnBarAdded(QM::PluginKit::CPluginSpineBase& spine, QM::SDK::IBar* pBar)
{
    CDrupalComponent& component = Component(spine);
    if (component.m_parts.fnModulesBarAdded)
        component.m_parts.fnModulesBarAdded(component, pBar);
}

void SDrupalTraits::RegisterHelpProviders(QM::PluginKit::CPluginSpineBase& spine)
{
    CDrupalComponent& component = Component(spine);
    if (component.m_parts.fnRegisterHelpHandlers)
        component.m_parts.fnRegisterHelpHandlers(component);
}

void SDrupalTraits::RegisterProjectTypes(QM::PluginKit::CPluginSpineBase& spine)
{
    CDrupalComponent& component = Component(spine);
    component.m_aProjectTypes.clear();
    if (component.m_parts.fnCreateProjectTypes)
        component.m_aProjectTypes = component.m_parts.fnCreateProjectTypes(component);
    // Only the empty-site type is offered; the others are made for the features that use them.
    if (!component.m_aProjectTypes.empty() && component.m_aProjectTypes.front())
        ProjectOf(spine.GetApplication())->RegisterProjectType(component.m_aProjectTypes.front());
}

void SDrupalTraits::OnInitPlugin(QM::PluginKit::CPluginSpineBase& spine)
{
    Component(spine).Start();
}

void SDrupalTraits::HandOverDbConnectionHandler(QM::PluginKit::CPluginSpineBase& spine,
                                                std::shared_ptr<QM::SDK::IComponent1<QM::SDK::IPlugin>> pManager)
{
    CDrupalComponent& component = Component(spine);
    if (pManager && component.m_parts.fnHandOverDbConnector)
        component.m_parts.fnHandOverDbConnector(component, std::move(pManager));
}

void SDrupalTraits::LoadTables(QM::PluginKit::CPluginSpineBase& spine)
{
    if (CDrupalDocComponentsManager* pDocs = Component(spine).GetDocComponentsManager())
        pDocs->LoadTables();
}

void SDrupalTraits::OnCompletionEnabled(QM::PluginKit::CPluginSpineBase& spine, bool bOn)
{
    if (CDrupalDocComponentsManager* pDocs = Component(spine).GetDocComponentsManager())
        pDocs->SetCompletionEnabled(bOn ? 1 : 0);
}

void SDrupalTraits::OnShutdown(QM::PluginKit::CPluginSpineBase& spine)
{
    Component(spine).Stop();
}

CDrupalComponent::CDrupalComponent()
{
    FillDrupalParts(m_parts);
}

CDrupalComponent::~CDrupalComponent()
{
    Stop();
}

void CDrupalComponent::Start()
{
    // A host started again in this process starts from nothing of the one before.
    Stop();
    QM::SDK::IApplication* pApp = GetApplication();
    using boost::placeholders::_1;
    m_projectOpened = ProjectOf(pApp)->sigProjectOpened.connect(boost::bind(&CDrupalComponent::OnProjectOpened, this, _1));
    m_pDocs = std::make_unique<CDrupalDocComponentsManager>(pApp);
    m_pDocs->SetCompletionEnabled(IsCompletionEnabled() ? 1 : 0);
    m_pDocs->Connect();
    m_pLoaders = std::make_unique<CDrupalCSLoaderManager>();
    m_pLoaders->Init(pApp);
    if (m_parts.fnInitFeatures)
        m_parts.fnInitFeatures(*this);
    m_goToSymbol.Init(pApp);
    // The project-parse worker reads the loader list without a lock from here on.
    m_pLoaders->Seal();
}

void CDrupalComponent::Stop()
{
    // A late signal of the code model, the parse worker or the documents finds nothing of the
    // plug-in; the library itself stays loaded.
    m_projectOpened.disconnect();
    for (const auto& fnStop : std::exchange(m_aOnStop, {}))
        fnStop();
    m_goToSymbol.Disconnect();
    if (m_pLoaders)
        m_pLoaders->Disconnect();
    if (m_pDocs)
        m_pDocs->Disconnect();
}

void CDrupalComponent::OnProjectOpened(QM::Projectory::IProjectory* pProject)
{
    if (pProject)
        m_nLastVersion = DetectDrupalVersion(pProject->GetProjectFolder());
}

void CCreateDrupalProjectCmd::Execute(int)
{
    std::vector<std::shared_ptr<QM::Projectory::IProjectType>> aTypes;
    if (!m_component.GetProjectTypes().empty())
        aTypes.push_back(m_component.GetProjectTypes().front());
    ProjectOf(m_component.GetApplication())->ShowNewProjectDialog(aTypes);
}

CCreateModuleCmd::CCreateModuleCmd(CDrupalComponent& component, Win::HICON hIcon)
    : CEmptyCmd(L"Create Module", hIcon), m_component(component)
{
}

CCreateModuleCmd::~CCreateModuleCmd() = default;

void CCreateModuleCmd::Execute(int)
{
    QM::SDK::IApplication* pApp = m_component.GetApplication();
    if (!pApp)
        return;
    if (!m_pCreator)
        m_pCreator = std::make_unique<CDrupalModuleCreator>(pApp);
    m_pCreator->Run();
}

void CShowModulesBarCmd::Execute(int)
{
    QM::SDK::IApplication* pApp = m_component.GetApplication();
    QM::SDK::IBar* pBar = m_component.GetBar();
    if (!pApp || !pBar)
        return;
    if (QM::SDK::IDocBarManager* pBars = pApp->GetMainFrame()->GetDocBarManager())
        pBars->ShowBar(pBar, 1);
}

} // namespace Drupal
