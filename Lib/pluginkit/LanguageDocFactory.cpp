#include "Lib/pluginkit/LanguageDocFactory.h"

#include "Interface/Base/Exception.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IDocument.h"
#include "Interface/SyntaxParser/IParserComponent.h"
#include "Interface/SyntaxParser/IReader.h"
#include "Interface/SyntaxParser/IStatesSystem.h"
#include "Interface/SyntaxParser/ISynxDocument.h"

namespace QM::PluginKit
{

using namespace QM::SyntaxParser;

std::wstring DocumentName(QM::SDK::IDocument* pHost)
{
    std::wstring sName = pHost->GetPathName();
    if (sName.empty())
        sName = pHost->GetTitle();
    return sName;
}

CLanguageDocFactory::SDocumentParts
CLanguageDocFactory::MakeDocumentParts(const std::shared_ptr<ISynxDocument>& pDocument, QM::SDK::IStandartDocument* pHost,
                                       CStatesSystemBase* pSystem)
{
    std::unique_ptr<CStatesSystemBase> pOwned(pSystem);
    auto pComponent = std::dynamic_pointer_cast<IParserComponent>(m_pApplication->GetComponent(L"IParserComponent"));
    if (!pComponent)
        throw QM::Base::CCriticalError(L"Can't find component IParserComponent", __LINE__, __FILE__);
    pComponent->GetSynxDocManager()->AddCommonComponents(pDocument);
    SDocumentParts parts;
    parts.pReader = m_pConstructor->CreateReader(pHost);
    parts.parser = m_pConstructor->CreateDocumentParser(parts.pReader, pOwned.release(), pDocument);
    parts.pColorizer = m_pConstructor->CreateColorizer(parts.parser.m_pParser, pHost);
    return parts;
}

void CLanguageDocFactory::AddDocumentParts(ISynxDocument& document, const SDocumentParts& parts)
{
    document.AddComponent(parts.pReader);
    document.AddComponent(parts.parser.m_pParser);
    document.AddComponent(parts.pColorizer);
}

void CLanguageDocFactory::EquipLanguageDocument(ISynxDocument& document, std::shared_ptr<IReader> pReader,
                                                CStatesSystemBase* pSystem)
{
    SCreatedParser created = m_pConstructor->CreateParser(pReader, pSystem);
    document.AddComponent(std::move(pReader));
    document.AddComponent(created.m_pParser);
}

} // namespace QM::PluginKit
