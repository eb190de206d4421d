#include "Synx/Components/BaseParserConstructor.h"

#include "Interface/Base/Exception.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SyntaxParser/IStatesSystem.h"
#include "Synx/Components/ParserComponent.h"
#include "Synx/Components/SynxDocument/Factories/CommonSynxDocFactory.h"
#include "Synx/Components/CharBufferReader.h"
#include "Synx/Components/SynxDocument/Colorizer.h"
#include "Synx/Parser/ParserBase.h"
#include "Synx/Parser/ParserImpl.h"

namespace QM::SyntaxParser
{

std::shared_ptr<IReader> CBaseParserConstructor::CreateReader(QM::SDK::IStandartDocument* pDocument)
{
    return std::make_shared<CCharBufferReader>(pDocument);
}

SCreatedParser CBaseParserConstructor::CreateParser(std::shared_ptr<IReader> pReader, CStatesSystemBase* pSystem)
{
    // A plug-in's system is made before its parser, so it gets the parser's region maker here.
    auto* pImpl = new CParserImpl(pSystem, false);
    pSystem->SetRegionMaker(pImpl->GetRegionMaker());
    SCreatedParser created;
    created.m_pParser = std::make_shared<CParserBase>(std::move(pReader), pImpl);
    created.m_pImpl = pImpl;
    return created;
}

SCreatedParser CBaseParserConstructor::CreateDocumentParser(std::shared_ptr<IReader> pReader,
                                                           CStatesSystemBase* pSystem,
                                                           std::shared_ptr<ISynxDocument> pDocument)
{
    auto* pImpl = new CParserImpl(pSystem, true);
    pSystem->SetRegionMaker(pImpl->GetRegionMaker());
    CParserComponent* pComponent = nullptr;
    if (m_pApplication)
        pComponent = dynamic_cast<CParserComponent*>(m_pApplication->GetComponent(L"IParserComponent").get());
    SCreatedParser created;
    created.m_pImpl = pImpl;
    created.m_pParser = CCommonSynxDocFactory::MakeParser(pReader, pImpl, pDocument, pComponent);
    return created;
}

std::shared_ptr<QM::SDK::IComponent1<ISynxDocument>>
CBaseParserConstructor::CreateColorizer(std::shared_ptr<IParser> pParser, QM::SDK::IStandartDocument* pHost)
{
    if (!pParser)
        throw QM::Base::CAccessViolation(__LINE__, __FILE__);
    return std::make_shared<CColorizer>(std::move(pParser), pHost);
}

} // namespace QM::SyntaxParser
