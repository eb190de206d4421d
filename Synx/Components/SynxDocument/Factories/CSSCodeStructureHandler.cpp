#include "Synx/Components/SynxDocument/Factories/CSSCodeStructureHandler.h"

#include "Interface/SDK/IApplication.h"
#include "Interface/SyntaxParser/IParserComponent.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Lib/PhpMember/CodeStructureTree.h"
#include "Synx/Components/AutoComplete/FilePathACHandler.h"
#include "Win/Gui/Wnd.h"

#include <boost/bind/bind.hpp>

#include <algorithm>

namespace QM::SyntaxParser
{

namespace
{

ISynxDocumentManager* ManagerOf(QM::SDK::IApplication* pApplication)
{
    if (!pApplication)
        return nullptr;
    auto* pComponent = dynamic_cast<IParserComponent*>(pApplication->GetComponent(L"IParserComponent").get());
    return pComponent ? pComponent->GetSynxDocManager() : nullptr;
}

} // namespace

CCSSCodeStructureHandler::CCSSCodeStructureHandler(CCodeStructureTree<CPhpMember>* pCssTree,
                                                   QM::SDK::IApplication* pApplication,
                                                   ISynxDocumentManager* pManager)
    : m_pCssTree(pCssTree), m_pApplication(pApplication), m_pManager(pManager ? pManager : ManagerOf(pApplication)),
      m_pSelf(std::make_shared<CCSSCodeStructureHandler*>(this))
{
    if (m_pManager)
        m_created = m_pManager->sigDocumentInitialized.connect(
            boost::bind(&CCSSCodeStructureHandler::OnDocumentCreated, this, boost::placeholders::_1));
}

CCSSCodeStructureHandler::~CCSSCodeStructureHandler()
{
    *m_pSelf = nullptr;
}

void CCSSCodeStructureHandler::OnDocumentCreated(std::shared_ptr<ISynxDocument> pDocument)
{
    if (!pDocument)
        return;
    // Bound to this trackable handler: the connections go with it.
    pDocument->sigHostClosing.connect(boost::bind(&CCSSCodeStructureHandler::OnHostClosing, this,
                                                  pDocument.get(), boost::placeholders::_1));
    pDocument->sigHostPathChanged.connect(boost::bind(&CCSSCodeStructureHandler::OnHostPathChanged, this,
                                                      pDocument.get(), boost::placeholders::_1,
                                                      boost::placeholders::_2));
}

void CCSSCodeStructureHandler::OnHostClosing(ISynxDocument* pDocument, QM::SDK::IDocument*)
{
    // The document still has its path here; it forgets it when it detaches right after.
    OnDocumentClosed(pDocument->GetFileName());
}

void CCSSCodeStructureHandler::OnHostPathChanged(ISynxDocument* pDocument, QM::SDK::IDocument*,
                                                 const std::wstring& sOldPath)
{
    // A page saved under another name keeps its links: its closing comes under the new name.
    const std::wstring sNewPath = pDocument->GetFileName();
    if (sNewPath == sOldPath)
        return;
    const auto range = m_links.equal_range(sOldPath);
    std::vector<std::wstring> aSheets;
    for (auto it = range.first; it != range.second; ++it)
        aSheets.push_back(it->second);
    m_links.erase(range.first, range.second);
    for (const std::wstring& sSheet : aSheets)
    {
        const auto already = m_links.equal_range(sNewPath);
        bool bHeld = false;
        for (auto it = already.first; it != already.second && !bHeld; ++it)
            bHeld = it->second == sSheet;
        if (!bHeld)
            m_links.emplace(sNewPath, sSheet);
        else if (auto ref = m_references.find(sSheet); ref != m_references.end() && ref->second > 0)
            --ref->second;
    }
}

void CCSSCodeStructureHandler::AddLinkedStyleSheet(const std::wstring& sDocPath, const std::wstring& sLink)
{
    // ".css" written once, at the end: "a.css?v=2" or "a.css.map" is no style sheet of its own.
    const std::size_t nExtension = sLink.find(L".css");
    if (nExtension == std::wstring::npos || nExtension + 4 != sLink.size())
        return;
    const std::wstring sSheet = CFilePathACHandler::Resolve(sDocPath, sLink);
    if (sSheet.empty())
        return;
    const auto range = m_links.equal_range(sDocPath);
    for (auto it = range.first; it != range.second; ++it)
        if (it->second == sSheet)
            return;
    m_links.emplace(sDocPath, sSheet);
    if (const auto ref = m_references.find(sSheet); ref != m_references.end())
    {
        ++ref->second;
        return;
    }
    m_references.emplace(sSheet, 0u);
    // An open document of the sheet is used as it is; otherwise the file is parsed into the
    // trees, and its document is not kept.
    if (m_pManager)
        m_pManager->GetFileDocument(sSheet, nullptr);
}

void CCSSCodeStructureHandler::OnDocumentClosed(const std::wstring& sPath)
{
    if (sPath.empty())
        return;
    const auto range = m_links.equal_range(sPath);
    if (range.first == range.second)
    {
        if (!m_references.count(sPath))
        {
            if (m_pCssTree)
                m_pCssTree->RemoveFile(sPath);
        }
        else
            // A linked sheet's own document closed: the code model drops an open file's members
            // as it closes, and the editor's text may not have been saved, so the sheet comes
            // back from its file.
            ReadAgainLater(sPath);
        return;
    }
    for (auto it = range.first; it != range.second; ++it)
    {
        const auto ref = m_references.find(it->second);
        if (ref == m_references.end())
            continue;
        if (ref->second > 0)
        {
            --ref->second;
            continue;
        }
        m_references.erase(ref);
        // A sheet the editor has open keeps its members while it stays open, as every open
        // document does; its own closing removes them.
        if (m_pCssTree && !IsOpen(it->second))
            m_pCssTree->RemoveFile(it->second);
    }
    m_links.erase(sPath);
}

bool CCSSCodeStructureHandler::IsOpen(const std::wstring& sPath) const
{
    if (!m_pManager)
        return false;
    try
    {
        return m_pManager->GetDocumentByName(sPath) != nullptr;
    }
    catch (const QM::Base::CException&)
    {
        return false;
    }
}

void CCSSCodeStructureHandler::ReadAgainLater(const std::wstring& sSheet)
{
    Win::PostToUIThread(
        [pSelf = m_pSelf, sSheet]
        {
            CCSSCodeStructureHandler* pHandler = *pSelf;
            // Still linked, and no longer open (the closing is over by now).
            if (!pHandler || !pHandler->m_references.count(sSheet) || !pHandler->m_pManager || pHandler->IsOpen(sSheet))
                return;
            try
            {
                pHandler->m_pManager->GetFileDocument(sSheet, nullptr);
            }
            catch (const std::exception&)
            {
                // A sheet that can no longer be read keeps what the tree holds of it.
            }
        });
}

int CCSSCodeStructureHandler::GetReferenceCount(const std::wstring& sSheet) const
{
    const auto ref = m_references.find(sSheet);
    return ref == m_references.end() ? -1 : static_cast<int>(ref->second);
}

std::vector<std::wstring> CCSSCodeStructureHandler::GetLinkedSheets(const std::wstring& sDocPath) const
{
    std::vector<std::wstring> aSheets;
    const auto range = m_links.equal_range(sDocPath);
    for (auto it = range.first; it != range.second; ++it)
        aSheets.push_back(it->second);
    std::sort(aSheets.begin(), aSheets.end());
    return aSheets;
}

} // namespace QM::SyntaxParser
