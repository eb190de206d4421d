#include "Editor/Components/Editor/Bookmarks/BookmarkNavigator.h"

#include "Editor/Components/Editor/Bookmarks/Bookmark.h"
#include "Editor/Components/Editor/Bookmarks/BookmarkManager.h"
#include "Editor/Components/View/TextHelper.h"
#include "Interface/Editor/IController.h"
#include "Interface/Editor/IDocBuffer.h"
#include "Interface/Editor/IWnd.h"
#include "Interface/Editor/ISelection.h"
#include "Interface/Editor/ITextProcessor.h"
#include "Interface/Editor/IViewBuffer.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/Editor/IVisible.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IDocManager.h"
#include "Interface/SDK/IDocument.h"
#include "Lib/viewcells/ViewCells.h"

#include <exception>

namespace QM::Editor
{

CBookmarkNavigator::CBookmarkNavigator(CBookmarkManager& manager, QM::SDK::IApplication* pApp,
                                       TShowError fnShowError)
    : m_manager(manager), m_pApp(pApp), m_fnShowError(std::move(fnShowError))
{
}

bool CBookmarkNavigator::GetActiveDocumentLine(QM::SDK::IStandartDocument*& pDoc, int& nLine) const
{
    try
    {
        if (m_pApp == nullptr)
            return false;
        IViewEdit* pView = m_pApp->GetActiveViewEdit();
        pDoc = m_pApp->GetDocManager()->GetActiveStandartDocument();
        if (pView == nullptr || pDoc == nullptr || CBookmarkManager::DocumentKey(pDoc).empty())
            return false;
        nLine = TextHelper::CaretDocLine(pView);
        return true;
    }
    catch (const std::exception&)
    {
        return false;
    }
}

bool CBookmarkNavigator::GoTo(CBookmark* pBookmark, bool bInteractive)
{
    if (pBookmark == nullptr || m_pApp == nullptr)
        return false;
    const std::wstring sFile = pBookmark->GetFile();
    const int nLine = pBookmark->GetLine();
    QM::SDK::IStandartDocument* pDoc = nullptr;
    try
    {
        QM::SDK::IDocManager* pManager = m_pApp->GetDocManager();
        try
        {
            pDoc = pManager->FindStandartDocument(sFile);
        }
        catch (const QM::SDK::CNoSuchDocumentException&)
        {
            pDoc = nullptr;
        }
        if (pDoc == nullptr)
            pDoc = dynamic_cast<QM::SDK::IStandartDocument*>(pManager->OpenDocument(sFile, nullptr, true));
    }
    catch (const std::exception&)
    {
        pDoc = nullptr;
    }
    if (pDoc == nullptr)
    {
        if (bInteractive && m_fnShowError)
            m_fnShowError(L"Can not open file " + sFile);
        return false;
    }
    try
    {
        pDoc->Activate();
        IViewEdit* pView = m_pApp->GetActiveViewEdit();
        IDocBuffer* pBuffer = pView->GetDocBuffer();
        if (nLine < 0 || nLine >= pBuffer->GetLinesCount())
        {
            if (bInteractive)
            {
                if (m_fnShowError)
                    m_fnShowError(L"The bookmark is no longer exist. It will be removed.");
                m_manager.RemoveBookmarkAt(sFile, nLine);
            }
            return false;
        }
        const CViewTextIterator it = TextHelper::PlaceCaretOnLine(pView, nLine);
        pView->GetTextProcessor()->GetVisible()->EnsureVisible(it, 2);
        m_manager.sigBookmarkShown(pBookmark);
        return true;
    }
    catch (const std::exception&)
    {
        return false;
    }
}

void CBookmarkNavigator::Walk(bool bForward)
{
    QM::SDK::IStandartDocument* pDoc = nullptr;
    int nLine = 0;
    if (!GetActiveDocumentLine(pDoc, nLine))
        return;
    CBookmark* pFirst = m_manager.FindNeighbour(CBookmarkManager::DocumentKey(pDoc), nLine, bForward);
    for (CBookmark* p = pFirst; p != nullptr;)
    {
        if (GoTo(p, false))
            return;
        p = m_manager.FindNeighbour(p->GetFile(), p->GetLine(), bForward);
        if (p == pFirst)
            return;
    }
}

IDocBuffer* CBookmarkNavigator::BufferOf(const std::wstring& sFile) const
{
    try
    {
        QM::SDK::IStandartDocument* pDoc = m_pApp ? m_pApp->GetDocManager()->FindStandartDocument(sFile) : nullptr;
        return pDoc && pDoc->GetController() ? pDoc->GetController()->GetDocBuffer() : nullptr;
    }
    catch (const std::exception&)
    {
        return nullptr;
    }
}

void CBookmarkNavigator::RefreshActiveView() const
{
    try
    {
        if (IViewEdit* pView = m_pApp ? m_pApp->GetActiveViewEdit() : nullptr)
            pView->GetWnd()->Invalidate();
    }
    catch (const std::exception&)
    {
    }
}

} // namespace QM::Editor
