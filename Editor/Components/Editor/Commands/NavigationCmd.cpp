#include "Editor/Components/Editor/Commands/NavigationCmd.h"

#include "Interface/Editor/ISelection.h"
#include "Interface/Editor/ITextProcessor.h"
#include "Interface/Editor/IViewBuffer.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/Editor/IVisible.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IDocManager.h"
#include "Interface/SDK/IDocument.h"
#include "Interface/SDK/IView.h"
#include "Lib/viewcells/ViewCells.h"
#include "Win/Gui/CmdUI.h"

namespace QM::Editor
{
namespace
{

QM::SDK::IStandartView* AsStandardView(QM::SDK::IView* pView)
{
    return dynamic_cast<QM::SDK::IStandartView*>(pView);
}

std::wstring NameOf(QM::SDK::IDocument* pDocument)
{
    const std::wstring sPath = pDocument->GetPathName();
    return sPath.empty() ? pDocument->GetTitle() : sPath;
}

} // namespace

void CAppCursorPlace::Bind(QM::SDK::IApplication* pApp)
{
    m_pApp = pApp;
    m_history.Bind(this);
    m_viewCreated = pApp->sigViewCreated.connect([this](QM::SDK::IView* pView) { OnViewCreated(pView); });
}

void CAppCursorPlace::OnViewCreated(QM::SDK::IView* pView)
{
    QM::SDK::IStandartView* pStandard = AsStandardView(pView);
    if (!pStandard)
        return;
    try
    {
        ISelection* pSelection = pStandard->GetViewEdit()->GetTextProcessor()->GetSelection();
        m_aSelections.Add(pSelection->sigSelectionChanged.connect([this] { m_history.OnSelectionChanged(); }));
    }
    catch (const std::exception&)
    {
        // A view without a live edit view has no caret to follow.
    }
}

std::wstring CAppCursorPlace::ActiveDocumentName()
{
    try
    {
        QM::SDK::IStandartView* pView = m_pApp ? AsStandardView(m_pApp->GetActiveView()) : nullptr;
        QM::SDK::IDocument* pDocument = pView ? pView->GetDocument() : nullptr;
        return pDocument ? NameOf(pDocument) : std::wstring();
    }
    catch (const std::exception&)
    {
        return {};
    }
}

bool CAppCursorPlace::GetSelectionStart(int& nColumn, int& nLine)
{
    IViewEdit* pView = m_pApp ? m_pApp->FindActiveViewEdit() : nullptr;
    if (!pView)
        return false;
    const SViewRange sel = pView->GetTextProcessor()->GetSelection()->GetSel();
    nColumn = sel.begin.GetPos().x;
    nLine = sel.begin.GetPos().y;
    return true;
}

bool CAppCursorPlace::ActivateDocument(const std::wstring& sName)
{
    QM::SDK::IDocument* pDocument = m_pApp ? m_pApp->GetDocManager()->FindDocument(sName) : nullptr;
    QM::SDK::IView* pView = pDocument ? pDocument->GetActiveView() : nullptr;
    if (!pView)
        return false;
    pView->Activate(true);
    return true;
}

bool CAppCursorPlace::PutCaret(int nColumn, int nLine)
{
    IViewEdit* pView = m_pApp ? m_pApp->FindActiveViewEdit() : nullptr;
    if (!pView)
        return false;
    ISelection* pSelection = pView->GetTextProcessor()->GetSelection();
    SViewRange sel = pSelection->GetSel();
    sel.begin.SetPos(nColumn, nLine);
    sel.end = sel.begin;
    sel.m_bBlock = false;
    pSelection->SetSel(sel, true);
    return true;
}

void CAppCursorPlace::CentreSelection()
{
    if (IViewEdit* pView = m_pApp ? m_pApp->FindActiveViewEdit() : nullptr)
        pView->GetTextProcessor()->GetVisible()->EnsureSelectionVisible(2);
}

void CMoveCursorBackCmd::UpdateUI(Win::CCmdUI* pItem)
{
    if (pItem)
        pItem->Enable(m_history.CanGoBack());
}

void CMoveCursorForwardCmd::UpdateUI(Win::CCmdUI* pItem)
{
    if (pItem)
        pItem->Enable(m_history.CanGoForward());
}

} // namespace QM::Editor
