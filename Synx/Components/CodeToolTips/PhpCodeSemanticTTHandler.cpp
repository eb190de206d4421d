#include "Synx/Components/CodeToolTips/PhpCodeSemanticTTHandler.h"

#include "Interface/SDK/IApplication.h"
#include "Interface/SyntaxParser/ICodeStructure.h"
#include "Interface/SyntaxParser/IParserComponent.h"
#include "Lib/PhpMember/CodeStructureTree.h"
#include "Lib/SynxBase/DefRegions.h"
#include "Lib/helpers/HtmlText.h"

#include <mutex>

namespace QM::SyntaxParser
{

CPhpCodeSemanticTTHandler::CPhpCodeSemanticTTHandler(QM::SDK::IApplication* pApplication)
{
    auto pComponent = std::dynamic_pointer_cast<IParserComponent>(pApplication->GetComponent(L"IParserComponent"));
    if (!pComponent)
        throw QM::Base::CCriticalError(L"Can't find component IParserComponent", __LINE__, __FILE__);
    m_pComponent = pComponent;
    m_pCodeStructure = pComponent->GetCodeStructure();
    m_pDefRegions = pComponent->GetDefRegions();
}

std::wstring CPhpCodeSemanticTTHandler::GetText(std::wstring sWord, std::wstring sLanguage)
{
    if (sLanguage != L"PHP" || m_pComponent.expired() || !m_pCodeStructure || !m_pDefRegions)
        return {};
    // Constants are kept under the base group's word region, whoever declared them.
    const SSemanticTreeNode key = MakeMemberProbe(sWord, m_pDefRegions->m_pPhp->m_pBase->m_pWord);
    CCodeStructureTree<CPhpMember>* pTree = m_pCodeStructure->GetPhpTree();
    std::wstring sDescription;
    {
        // The project's parse threads change the tree meanwhile.
        std::lock_guard lock(pTree->m_cs);
        if (const auto* pMember = pTree->FindMember(key))
            sDescription = pMember->data.m_Info.Value();
    }
    // A description is plain text (a documentation comment may hold "<" and "&"): the tip shows
    // it as written.
    return QM::Base::PlainToHtml(sDescription);
}

} // namespace QM::SyntaxParser
