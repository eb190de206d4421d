#include "Synx/Components/SynxDocument/CodeFormater.h"

#include "Interface/Base/Exception.h"

namespace QM::SyntaxParser
{

void CCodeFormater::Format(int)
{
    throw QM::Base::CNotImplementedYetError(__LINE__, __FILE__);
}

void CCodeFormater::FormatRange(int, int, int, int, int)
{
    throw QM::Base::CNotImplementedYetError(__LINE__, __FILE__);
}

void CCodeFormater::AddHandler(std::unique_ptr<ICodeFormaterHandler> pHandler)
{
    if (pHandler)
        m_aHandlers.push_back(std::move(pHandler));
}

} // namespace QM::SyntaxParser
