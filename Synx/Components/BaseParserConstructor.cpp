#include "Synx/Components/BaseParserConstructor.h"

#include "Interface/Base/Exception.h"
#include "Interface/SyntaxParser/IStatesSystem.h"
#include "Synx/Components/CharBufferReader.h"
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

} // namespace QM::SyntaxParser
