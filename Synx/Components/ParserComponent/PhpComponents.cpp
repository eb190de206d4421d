#include "Synx/Components/ParserComponent/PhpComponents.h"

#include "Interface/Base/Check.h"
#include "Interface/SDK/IApplication.h"

namespace QM::SyntaxParser
{

CPhpComponents::CPhpComponents(IParserComponent* pComponent) : m_pComponent(pComponent) {}

CPhpComponents::~CPhpComponents()
{
    m_nValid = 100;
}

void CPhpComponents::OnMainFrameCreated(QM::SDK::IApplication* pApplication)
{
    QM::Base::CheckAlive(QM::Base::IsAlive(pApplication), 28, "Components/ParserComponent/PhpComponents");
    m_pApplication = pApplication;
    m_codeStructure.Init(pApplication, m_pComponent);
}

} // namespace QM::SyntaxParser
