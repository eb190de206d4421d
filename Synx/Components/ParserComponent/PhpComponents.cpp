#include "Synx/Components/ParserComponent/PhpComponents.h"

#include "Interface/Base/Check.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SyntaxParser/IParserComponent.h"
#include "Logger/Logger.h"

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
    if (m_pRunner)
        return;
    m_pRunner = std::make_unique<CFileListParserRunner>(pApplication, m_pComponent->GetSynxDocManager(),
                                                        &m_codeStructure);
    try
    {
        m_pRunner->ParseSourceDirectory(pApplication->GetProfileString(L"Parser", L"Source Directory", L""));
    }
    catch (const QM::Base::CException& e)
    {
        QM::Log::CMessageWriter(__FILE__, __LINE__,
                                std::string("The \"Source Directory\" setting cannot be read: ") + e.what());
    }
}

} // namespace QM::SyntaxParser
