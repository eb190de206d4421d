#include "Plugins/Raptorix/RaptorixComponent.h"

#include "Interface/SDK/IApplication.h"
#include "Interface/SyntaxParser/IParserComponent.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Lib/SynxBase/KeywordTable.h"
#include "Lib/pluginkit/DataTables.h"
#include "Lib/pluginkit/template/TemplateKeywords.h"
#include "Lib/pluginkit/template/TemplateWordsProvider.h"
#include "Plugins/Raptorix/Components/Help/RaptorixDynHelpHandler.h"
#include "Plugins/Raptorix/Components/Synx/VoltSynxDocFactory.h"

namespace
{

CRaptorixComponent& Component(QM::PluginKit::CPluginSpineBase& spine)
{
    return static_cast<CRaptorixComponent&>(spine);
}

} // namespace

QM::PluginKit::SPluginDescription SRaptorixTraits::Describe()
{
    QM::PluginKit::SPluginDescription d;
    d.sPluginName = L"Raptorix";
    d.sComponentName = L"CRaptorixComponent";
    d.sResourceModule = L"Raptorix";
    d.nIconBitmap = 3001;
    d.crIconMask = 0x000000FF; // red
    d.sMenuCaption = L"Raptorix";
    d.sSettingsSection = L"Raptorix";
    d.sSiteSetting = L"WebSite";
    // A placeholder under the reserved domain until the owner sets the framework's real site.
    d.sSiteDefault = L"https://raptorix.example";
    d.sGoToSiteCaption = L"Go to ";
    d.bGoToSiteCaptionNamesHost = true;
    d.sGoToSiteCommandName = L"CGoToRaptorixSiteCmd";
    d.sGoToSitePath = L"/";
    d.aLibraries = {{CRaptorixComponent::kLibraryName, L"Raptorix", CRaptorixComponent::kToggleCommandName,
                     L"RaptorixData/raptorix_ac.xml"}};
    return d;
}

void SRaptorixTraits::RegisterHelpProviders(QM::PluginKit::CPluginSpineBase& spine)
{
    RegisterRaptorixHelp(spine.GetApplication());
}

void SRaptorixTraits::OnInitPlugin(QM::PluginKit::CPluginSpineBase& spine)
{
    Component(spine).Start();
}

void SRaptorixTraits::SwitchLibrary(QM::PluginKit::CPluginSpineBase& spine, const QM::PluginKit::SPreparsedLibrary&,
                                    bool bOn)
{
    // The open Raptorix project may hold the same library: the document manager attaches it
    // while either holds it.
    Component(spine).m_docManager.HoldByToggle(bOn);
}

void SRaptorixTraits::OnShutdown(QM::PluginKit::CPluginSpineBase& spine)
{
    Component(spine).Stop();
}

CRaptorixComponent::CRaptorixComponent() = default;

CRaptorixComponent::~CRaptorixComponent()
{
    Stop();
}

void CRaptorixComponent::Start()
{
    // A program started again in this process starts from nothing of the one before.
    Stop();
    QM::SDK::IApplication* pApp = GetApplication();
    // The storage raises "Can't find component" when the parser component is missing.
    auto pParser = std::dynamic_pointer_cast<QM::SyntaxParser::IParserComponent>(pApp->GetComponent(L"IParserComponent"));
    if (!pParser)
        return;
    // Both read at their first use, once for the run: the lexer's keywords at the first Volt
    // document, the completion words at the first completion in one.
    m_pKeywords = std::make_unique<QM::PluginKit::CTemplateKeywords>(
        VoltKeywordFile(pApp), QM::SyntaxParser::CKeywordTable::FromRegion(m_regions.m_regions.m_pKeyWord));
    m_pWords = std::make_unique<QM::PluginKit::CTemplateWordsProvider>(VoltKeywordFile(pApp));
    m_pFactory = std::make_shared<CVoltSynxDocFactory>(pApp, m_regions, m_pKeywords.get());
    pParser->GetSynxDocManager()->AddFactory(m_pFactory);
    m_correspondingFile.Init(pApp);
    LoadVoltColorProfile(pApp);
    // Last: a program without a project manager raises here, and still colours Volt files.
    m_docManager.Init(pApp, GetIcon(), m_pWords.get());
}

void CRaptorixComponent::Stop()
{
    // The component is the library's own and lives on if the program starts again in the same
    // process: nothing of this program's preferences, parser and projects may stay bound to it.
    m_styles.Unbind();
    m_docManager.Disconnect();
    m_correspondingFile.Disconnect();
}

void CRaptorixComponent::LoadVoltColorProfile(QM::SDK::IApplication* pApp)
{
    m_styles.Bind(pApp, m_regions.GetAll(), L"Volt", L"Volt", QM::PluginKit::DataFile(pApp, L"RaptorixData/cp_volt.xml"));
}
