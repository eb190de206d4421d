#include "Plugins/Raptorix/RaptorixComponent.h"

#include "Interface/SDK/IApplication.h"
#include "Interface/SyntaxParser/IParserComponent.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Lib/SynxBase/KeywordTable.h"
#include "Lib/pluginkit/DataTables.h"
#include "Lib/pluginkit/template/TemplateKeywords.h"
#include "Plugins/Raptorix/Components/Synx/VoltSynxDocFactory.h"

CRaptorixComponent::CRaptorixComponent() = default;

CRaptorixComponent::~CRaptorixComponent() = default;

void CRaptorixComponent::InitPlugin(QM::SDK::IApplication* pApp)
{
    m_pApp = pApp;
    // The storage raises "Can't find component" when the parser component is missing.
    auto pParser = std::dynamic_pointer_cast<QM::SyntaxParser::IParserComponent>(pApp->GetComponent(L"IParserComponent"));
    if (!pParser)
        return;
    // Read at the first Volt document, once for the run.
    m_pKeywords = std::make_unique<QM::PluginKit::CTemplateKeywords>(
        VoltKeywordFile(pApp), QM::SyntaxParser::CKeywordTable::FromRegion(m_regions.m_regions.m_pKeyWord));
    m_pFactory = std::make_shared<CVoltSynxDocFactory>(pApp, m_regions, m_pKeywords.get());
    pParser->GetSynxDocManager()->AddFactory(m_pFactory);
    LoadVoltColorProfile(pApp);
}

void CRaptorixComponent::OnShutdown()
{
    m_styles.Unbind();
}

void CRaptorixComponent::LoadVoltColorProfile(QM::SDK::IApplication* pApp)
{
    m_styles.Bind(pApp, m_regions.GetAll(), L"Volt", L"Volt", QM::PluginKit::DataFile(pApp, L"RaptorixData/cp_volt.xml"));
}
