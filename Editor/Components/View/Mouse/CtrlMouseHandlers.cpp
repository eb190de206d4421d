#include "Editor/Components/View/Mouse/CtrlMouseHandlers.h"

#include "Interface/Editor/ITextProcessor.h"
#include "Interface/Editor/IViewBuffer.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/Editor/IVisible.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IDocManager.h"
#include "Interface/SDK/IDocument.h"
#include "Lib/navigator/PathNavigator.h"
#include "Lib/navigator/PathTarget.h"
#include "Lib/viewcells/ViewCells.h"
#include "Logger/Logger.h"
#include "Win/File.h"

namespace QM::Editor
{
namespace
{

bool OpensQuote(wchar_t ch)
{
    return ch == L'"' || ch == L'\'' || ch == L'(';
}
bool ClosesQuote(wchar_t ch)
{
    return ch == L'"' || ch == L'\'' || ch == L')';
}
bool AtTextStart(const CTextIterator& it)
{
    return it.GetPos() == QM::Base::CTextPoint(0, 0);
}
bool AtTextEnd(const CTextIterator& it)
{
    return it.GetPos().y == it.GetLinesCount() - 1 && it.GetPos().x == it.GetCurLineLength();
}

// The path of the active document, or empty when there is none.
std::wstring ActiveDocumentPath(IViewEdit* pView)
{
    try
    {
        QM::SDK::IApplication* pApp = pView->GetApplication();
        QM::SDK::IDocManager* pDocs = pApp ? pApp->GetDocManager() : nullptr;
        QM::SDK::IStandartDocument* pDocument = pDocs ? pDocs->GetActiveStandartDocument() : nullptr;
        return pDocument ? pDocument->GetPathName() : std::wstring();
    }
    catch (const std::exception&)
    {
        return {};
    }
}

} // namespace

CCtrlMouseHandler::CCtrlMouseHandler(IViewEdit* pView)
    : m_pView(pView), m_range(pView->GetDocBuffer()->Begin(), pView->GetDocBuffer()->Begin())
{
}

bool CPathCMHandler::CheckPosition(int x, int y)
{
    try
    {
        const Win::POINT ptText = m_pView->GetTextProcessor()->GetVisible()->ClientToText(x, y);
        CViewTextIterator at = m_pView->GetViewBuffer()->Begin();
        at.SetPosByPoint(ptText.x, ptText.y, false, true);
        return CheckAt(at.GetDocPos());
    }
    catch (const std::exception&)
    {
        return false;
    }
}

bool CPathCMHandler::CheckAt(const CTextIterator& at)
{
    CTextIterator begin = at;
    while (!AtTextStart(begin) && !OpensQuote(begin.GetPrevChar().ch))
        --begin;
    CTextIterator end = at;
    while (!AtTextEnd(end) && !ClosesQuote((*end).ch))
        ++end;
    // The text must be quoted on both sides, and the point must lie inside the quotes.
    if (AtTextStart(begin) || AtTextEnd(end) || at.GetPos() < begin.GetPos() || !(at.GetPos() < end.GetPos()))
        return false;
    m_range = SDocRange(begin, end);
    m_sText = m_pView->GetDocBuffer()->GetText(begin, end, L"\n");
    QM::SDK::CFileLink target;
    if (!QM::SDK::MakePathTarget(m_sText, QM::SDK::ETargetKind::Address, ActiveDocumentPath(m_pView), target))
        return false;
    m_target = target;
    if (m_target.m_bExternal)
        return true;
    return !m_target.m_sPath.empty() && Win::IsFile(m_target.m_sPath) &&
           !QM::SDK::GetFileExtension(m_target.m_sPath).empty();
}

bool CPathCMHandler::Execute()
{
    QM::SDK::IApplication* pApp = m_pView->GetApplication();
    if (QM::SDK::IPathNavigator* pNavigator = pApp ? pApp->GetPathNavigator() : nullptr)
        pNavigator->Navigate(m_target, 1);
    return true;
}

} // namespace QM::Editor
