#include "Plugins/Tortel/Components/SemanticParser/TortelComponentsACHandler.h"

#include "Interface/SyntaxParser/ICSACItemsGetter.h"
#include "Interface/SyntaxParser/IReader.h"
#include "Interface/SyntaxParser/ISemanticParserBase.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Interface/SyntaxParser/ISynxStructuresKeeper.h"
#include "Lib/SynxBase/ACBackParser.h"
#include "Lib/SynxBase/DefRegions.h"
#include "Lib/SynxBase/Reader.h"
#include "Lib/pluginkit/MvcNavigator.h"
#include "Plugins/Tortel/Components/AutoComplete/TortelACItemFactory.h"
#include "Plugins/Tortel/Components/SemanticParser/TortelComponentsSP.h"
#include "Plugins/Tortel/Components/SemanticParser/TortelHandlerParts.h"
#include "Plugins/Tortel/Components/SemanticParser/TortelNameStore.h"

CTortelComponentsACHandler::CTortelComponentsACHandler(std::shared_ptr<CTortelComponentsSP> pComponents,
                                                       CTortelACItemFactory* pFactory, CTortelNameStore* pBehaviours,
                                                       QM::SyntaxParser::ISynxDocument* pDocument,
                                                       QM::SyntaxParser::CDefRegions* pRegions,
                                                       QM::SDK::IApplication* pApp)
    : m_pBehaviours(pBehaviours), m_pFactory(pFactory), m_pComponents(std::move(pComponents)), m_pDocument(pDocument),
      m_pRegions(pRegions)
{
    STortelHandlerParts parts =
        TakeTortelHandlerParts(pApp, pDocument, 33, "..\\Components\\SemanticParser\\TortelComponentsACHandler");
    m_pMembers = parts.pMembers;
    m_pReader = std::move(parts.pReader);
    m_pPhp = std::move(parts.pPhp);
}

CTortelComponentsACHandler::~CTortelComponentsACHandler()
{
    m_nValid = 100;
}

bool CTortelComponentsACHandler::IsInContext(int x, int y)
{
    m_nMode = NoContext;
    QM::SyntaxParser::ISynxStructuresKeeper* pKeeper = m_pDocument ? m_pDocument->GetStructuresKeeper() : nullptr;
    if (!pKeeper || !m_pReader || pKeeper->GetLanguageAt(x, y) != L"PHP")
        return false;
    // The caret line and the two above it: a chain broken over more lines is no chain.
    QM::SyntaxParser::CBackSimpleReader reader;
    reader.SetText(TortelTextBefore(*m_pReader, y - 2, x, y));
    QM::SyntaxParser::CChainNames aChain;
    QM::SyntaxParser::CPhpACBackParser().ReadNameChain(aChain, reader, L"->", L"$", L"");
    if (aChain.empty() || aChain.size() > 2 || aChain.back() != L"this")
        return false;
    const QM::SyntaxParser::ISynRegion* pClassName =
        m_pRegions && m_pRegions->m_pPhp ? m_pRegions->m_pPhp->m_pClass->m_pName : nullptr;
    const std::vector<QM::SyntaxParser::SSemanticTreeNode> aEnclosing =
        QM::PluginKit::EnclosingMembers(*pKeeper, QM::Base::CTextPoint(x, y));
    if (aEnclosing.empty() || !pClassName || aEnclosing.front().m_pRegion != pClassName || !m_pComponents)
        return false;
    m_names = m_pComponents->GetDeclaredNames(aEnclosing.front().m_sName);
    if (m_names.empty())
        return false;
    if (aChain.size() == 1)
    {
        m_nMode = Names;
        return true;
    }
    const std::wstring& sName = aChain.front();
    const auto it = m_names.find(sName);
    if (it == m_names.end())
        return false;
    m_nMode = ClassMembers;
    switch (it->second)
    {
    case CTortelComponentsSP::Uses:
        m_sClass = sName;
        m_nMode = ModelMembers;
        break;
    case CTortelComponentsSP::Components:
        m_sClass = sName + L"Component";
        break;
    default:
        m_sClass = sName + L"Helper";
        break;
    }
    return true;
}

void CTortelComponentsACHandler::CollectItems(QM::SyntaxParser::TACItems& aOut, int, int)
{
    switch (m_nMode)
    {
    case Names:
        if (m_pFactory)
            for (const auto& [sName, nKind] : m_names)
                aOut.push_back(m_pFactory->CreateItem(sName));
        break;
    case ClassMembers:
        if (m_pMembers)
            m_pMembers->CollectClassMembers(aOut, m_sClass, 1, false);
        break;
    case ModelMembers:
        if (!m_pMembers)
            break;
        m_pMembers->CollectClassMembers(aOut, m_sClass, 1, false);
        if (m_pBehaviours)
            for (const std::wstring& sBehaviour : m_pBehaviours->GetList(m_sClass))
                m_pMembers->CollectClassMembers(aOut, sBehaviour + L"Behavior", 1, false);
        break;
    default:
        break;
    }
}
