#include "Plugins/Emberline/Components/SemanticParser/EMACClassCollectorHandler.h"

#include "Interface/Base/Exception.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IMainFrame.h"
#include "Interface/SyntaxParser/ICSACItemsGetter.h"
#include "Interface/SyntaxParser/ICodeStructure.h"
#include "Interface/SyntaxParser/IParserComponent.h"
#include "Lib/SynxBase/DefRegions.h"
#include "Plugins/Emberline/Components/SemanticParser/EMPropertiesTables.h"
#include "Plugins/Emberline/EMLookups.h"

void EMACClassCollectorHandler::Init(QM::SDK::IApplication* pApp, std::shared_ptr<CEMClassPropertiesTable> pClasses)
{
    Disconnect();
    m_pApp = pApp;
    m_pClasses = std::move(pClasses);
    if (QM::SDK::IMainFrame* pFrame = pApp ? pApp->GetMainFrame() : nullptr)
        m_frameCreated = pFrame->sigMainFrameCreated.connect([this](QM::SDK::IMainFrame* p) { OnMainFrameCreated(p); });
}

void EMACClassCollectorHandler::OnMainFrameCreated(QM::SDK::IMainFrame*)
{
    QM::SyntaxParser::ICodeStructure* pModel = EMParserOf(m_pApp)->GetCodeStructure();
    QM::SyntaxParser::ICSACItemsGetter* pGetter = pModel ? pModel->GetMembersGetter() : nullptr;
    if (!pGetter)
        return;
    m_members = pGetter->sigClassMembersListed.connect(
        [this](QM::SyntaxParser::CACItemList& aItems, const std::wstring& sClass) { OnCollectClassMembers(aItems, sClass); });
}

void EMACClassCollectorHandler::OnCollectClassMembers(QM::SyntaxParser::CACItemList& aItems, const std::wstring& sClass)
{
    if (!m_pClasses || !m_pApp)
        return;
    m_pClasses->WithProperties(sClass,
                               [&](const TEMPropertyMap& properties)
                               {
                                   if (properties.empty())
                                       return;
                                   const std::shared_ptr<QM::SyntaxParser::IParserComponent> pParser = EMParserOf(m_pApp);
                                   QM::SyntaxParser::IACItemFactory* pFactory = pParser->GetACItemFactory();
                                   QM::SyntaxParser::CDefRegions* pRegions = pParser->GetDefRegions();
                                   if (!pFactory || !pRegions || !pRegions->m_pPhp)
                                       return;
                                   QM::SyntaxParser::ISynRegion* pVarName = pRegions->m_pPhp->m_pVar->m_pName;
                                   for (const auto& property : properties)
                                       aItems.push_back(pFactory->CreatePhpItem(pVarName, property.first));
                               });
}

void EMACClassCollectorHandler::Disconnect()
{
    m_frameCreated.disconnect();
    m_members.disconnect();
}
