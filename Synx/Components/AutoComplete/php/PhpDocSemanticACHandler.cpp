#include "Synx/Components/AutoComplete/php/PhpDocSemanticACHandler.h"

#include "Interface/SyntaxParser/ICSACItemsGetter.h"
#include "Interface/SyntaxParser/ICodeStructure.h"
#include "Synx/Components/Semantic/PhpDocSemanticParser.h"

namespace QM::SyntaxParser
{

CPhpDocSemanticACHandler::CPhpDocSemanticACHandler(QM::SDK::IApplication* pApplication,
                                                   std::shared_ptr<CPhpDocSemanticParser> pParser,
                                                   ICodeStructure* pCodeStructure)
    : m_pApplication(pApplication), m_pParser(std::move(pParser)), m_pCodeStructure(pCodeStructure)
{
}

CPhpDocSemanticACHandler::~CPhpDocSemanticACHandler()
{
    m_nValid = 100;
}

bool CPhpDocSemanticACHandler::IsInContext(int x, int y)
{
    return m_pParser && m_pParser->IsInDocComment(x, y);
}

void CPhpDocSemanticACHandler::CollectItems(TACItems& aOut, int, int)
{
    if (ICSACItemsGetter* pGetter = m_pCodeStructure ? m_pCodeStructure->GetMembersGetter() : nullptr)
        pGetter->CollectDocCommands(aOut);
}

} // namespace QM::SyntaxParser
