#include "Plugins/Brisk/Semantic/BriskThisInViewHandler.h"

#include "Interface/Base/Exception.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IDocManager.h"
#include "Interface/SDK/IDocument.h"
#include "Interface/SyntaxParser/ICodeStructure.h"
#include "Interface/SyntaxParser/IParserComponent.h"
#include "Lib/PhpMember/CodeStructureTree.h"
#include "Lib/PhpMember/PhpMember.h"
#include "Lib/SynxBase/DefRegions.h"
#include "Plugins/Brisk/Components/BriskDocManager.h"
#include "Plugins/Brisk/Components/BriskLookups.h"
#include "Win/CharType.h"

namespace Brisk
{

void CBriskThisInViewHandler::Init(QM::SDK::IApplication* pApp, CBriskDocManager* pManager)
{
    m_connection.disconnect();
    m_pApp = pApp;
    m_pManager = pManager;
    m_connection = BriskParserOf(pApp)->sigResolveThisClass.connect([this](std::wstring& sClass)
                                                                    { OnThisClassRequest(sClass); });
}

std::wstring CBriskThisInViewHandler::ControllerOfView(const std::wstring& sPath)
{
    const std::wstring sLower = Win::ToLowerCase(sPath);
    static constexpr std::wstring_view kViews = L"/views/";
    const std::size_t nViews = sLower.find(kViews);
    if (nViews == std::wstring::npos)
        return {};
    const std::wstring sRest = sLower.substr(nViews + kViews.size());
    const std::size_t nSlash = sRest.find(L'/');
    if (nSlash == std::wstring::npos || nSlash == 0)
        return {};
    std::wstring sClass = sRest.substr(0, nSlash);
    sClass[0] = Win::ToUpperChar(sClass[0]);
    sClass += L"Controller";
    const std::wstring sFile = sRest.substr(nSlash + 1);
    if (sFile.find(L'/') != std::wstring::npos || sFile.find(L".php") == std::wstring::npos)
        return {};
    return sClass;
}

void CBriskThisInViewHandler::OnThisClassRequest(std::wstring& sClass)
{
    try
    {
        if (!m_pManager || !m_pManager->IsBriskProject() || !m_pApp)
            return;
        QM::SDK::IDocManager* pDocuments = m_pApp->GetDocManager();
        QM::SDK::IDocument* pActive = pDocuments ? pDocuments->GetActiveDocument() : nullptr;
        if (!pActive)
            return;
        const std::wstring sController = ControllerOfView(pActive->GetPathName());
        if (sController.empty())
            return;
        const auto pParser = BriskParserOf(m_pApp);
        QM::SyntaxParser::ICodeStructure* pModel = pParser->GetCodeStructure();
        QM::SyntaxParser::CDefRegions* pRegions = pParser->GetDefRegions();
        auto* pTree = pModel ? pModel->GetPhpTree() : nullptr;
        if (!pTree || !pRegions || !pRegions->m_pPhp)
            return;
        const bool bFound =
            pTree->FindMember(QM::SyntaxParser::MakeMemberProbe(sController, pRegions->m_pPhp->m_pClass->m_pName)) !=
            nullptr;
        sClass = bFound ? sController : L"CController";
    }
    catch (...)
    {
        // The completion goes on with what it had.
    }
}

} // namespace Brisk
