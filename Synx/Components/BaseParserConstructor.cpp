#include "Synx/Components/BaseParserConstructor.h"

#include "Interface/Base/Exception.h"
#include "Synx/Components/CharBufferReader.h"

namespace QM::SyntaxParser
{

std::shared_ptr<IReader> CBaseParserConstructor::CreateReader(QM::SDK::IStandartDocument* pDocument)
{
    return std::make_shared<CCharBufferReader>(pDocument);
}

SCreatedParser CBaseParserConstructor::CreateParser(std::shared_ptr<IReader>, CStatesSystemBase*)
{
    throw QM::Base::CNotImplementedYetError(__LINE__, __FILE__);
}

} // namespace QM::SyntaxParser
