#include "Synx/Components/GoToDefinition/GoToCorrespondingFile.h"

#include "Interface/SyntaxParser/IParserComponent.h"

namespace QM::SyntaxParser
{

CGoToCorrespondingFile::CGoToCorrespondingFile(QM::SDK::IApplication*, IParserComponent* pComponent)
    : CEmptyCmd(L"Go To Corresponding File"), m_pComponent(pComponent)
{
}

void CGoToCorrespondingFile::Execute(int)
{
    // Whether a plug-in opened anything is its own affair.
    if (m_pComponent && m_pComponent->m_nValid == 10)
        m_pComponent->sigGoToCorrespondingFile();
}

} // namespace QM::SyntaxParser
