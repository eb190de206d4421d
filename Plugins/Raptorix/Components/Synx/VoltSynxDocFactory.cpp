#include "Plugins/Raptorix/Components/Synx/VoltSynxDocFactory.h"

#include "Interface/Base/Exception.h"
#include "Interface/SDK/IDocument.h"
#include "Interface/SyntaxParser/IHighlightManager.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Interface/SyntaxParser/ISynxStructuresKeeper.h"
#include "Lib/pluginkit/template/GuestPartsJoin.h"
#include "Plugins/Raptorix/Components/Synx/VoltCodeValidator.h"
#include "Plugins/Raptorix/Components/Synx/VoltSemanticParser.h"
#include "Plugins/Raptorix/Components/Synx/parser/VoltStates.h"

CVoltSynxDocFactory::CVoltSynxDocFactory(QM::SDK::IApplication* pApp, const SVoltRegionSet& regions,
                                         const QM::PluginKit::CTemplateKeywords* pKeywords)
    : CGuestDocFactory(pApp, L"Volt", L"Volt"), m_regions(regions), m_pKeywords(pKeywords)
{
}

std::unique_ptr<QM::PluginKit::CGuestStatesSystem> CVoltSynxDocFactory::CreateStatesSystem()
{
    return std::make_unique<CVoltStatesSystem>(m_regions, m_pKeywords);
}

bool CVoltSynxDocFactory::IsGuestHost(QM::SDK::IDocument* pHost)
{
    return pHost->GetPathName().find(L".volt") != std::wstring::npos;
}

void CVoltSynxDocFactory::AddLanguageComponents(const std::shared_ptr<QM::SyntaxParser::ISynxDocument>& pDocument)
{
    const SVoltRegions& r = m_regions.m_regions;
    pDocument->GetStructuresKeeper()->AddLanguage(L"Volt");
    pDocument->AddBracketParser({r.m_pOpenBracket}, {r.m_pCloseBracket}, L"Volt", L"VoltBracketParser");
}

void CVoltSynxDocFactory::AddGuestComponents(const std::shared_ptr<QM::SyntaxParser::ISynxDocument>& pDocument)
{
    AddLanguageComponents(pDocument);
    auto pHighlight =
        std::dynamic_pointer_cast<QM::SyntaxParser::IHighlightManager>(pDocument->GetComponent(L"IHighlightManager"));
    if (!pHighlight)
        throw QM::Base::CCriticalError(L"Can't find component IHighlightManager", __LINE__, __FILE__);
    pHighlight->AddHandler(std::make_shared<CVoltHighlightHandler>(pDocument.get(), GetApplication()));
    auto pValidator = std::make_shared<CVoltCodeValidator>(GetApplication());
    auto pSemantic = std::make_shared<CVoltSemanticParser>(m_regions);
    pDocument->AddComponent(pValidator);
    pDocument->AddComponent(pSemantic);
    // Last: the bracket and code-area parsers, once they have joined the parser, share one walk
    // over each pass's regions.
    pDocument->AddComponent(std::make_shared<QM::PluginKit::CGuestPartsJoin>(
        L"CVoltPartsJoin", std::vector<std::wstring>{L"VoltBracketParser", L"CVoltSemanticParser"}));
}
