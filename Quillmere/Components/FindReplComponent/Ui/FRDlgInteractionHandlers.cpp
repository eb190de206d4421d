#include "Quillmere/Components/FindReplComponent/Ui/FRDlgInteractionHandlers.h"

#include "Interface/Base/Check.h"
#include "Interface/Editor/ISelection.h"
#include "Interface/Editor/ITextProcessor.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/Editor/IVisible.h"
#include "Interface/Editor/IWnd.h"
#include "Interface/Projectory/IPMComponent.h"
#include "Interface/Projectory/IProjectory.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IDocManager.h"
#include "Interface/SDK/IDocument.h"
#include "Interface/SDK/IView.h"
#include "Quillmere/Components/FindReplComponent/Ui/FindReplaceDlg.h"
#include "Quillmere/Components/FindReplComponent/Ui/FindReplaceTabCtrl.h"

#include <boost/bind/bind.hpp>

namespace QM::Find
{

namespace
{

const char* const kHandlersSource = "Components\\FindReplComponent\\Ui\\FRDlgInteractionHandlers";

namespace Id = FindDlgIds;

void CheckHandler(bool bAlive, int nLine)
{
    QM::Base::CheckAlive(bAlive, nLine, kHandlersSource);
}

void EnableItem(CFindReplaceDlg* pPage, Win::UINT nId, bool bEnable)
{
    if (Win::CWnd* pItem = pPage->GetDlgItem(nId))
        pItem->EnableWindow(bEnable);
}

void ShowItem(CFindReplaceDlg* pPage, Win::UINT nId, bool bShow)
{
    if (Win::CWnd* pItem = pPage->GetDlgItem(nId))
        pItem->ShowWindow(bShow ? Win::SW_SHOW : Win::SW_HIDE);
}

constexpr Win::UINT kDocumentRadios[] = {Id::kCurrentDocument, Id::kOpenDocuments, Id::kSelectedText};

// Custom is checked instead of whatever was, and what it needs is enabled.
void SwitchToCustom(CFindReplaceDlg* pPage, CFRDlgScopeHandler* pScope, Win::UINT nLastRadio)
{
    pPage->CheckRadioButton(Id::kCurrentDocument, nLastRadio, Id::kCustom);
    pScope->ApplyScopeRadio(Id::kCustom);
}

bool Intersect(const Win::RECT& a, const Win::RECT& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

} // namespace

// Replace mode --------------------------------------------------------------------------------

void CFRDlgReplaceModeHandler::SetReplaceMode(bool bReplace)
{
    if (bReplace == m_pPage->IsReplaceMode())
        return;
    m_pPage->SetReplaceModeFlag(bReplace);
    for (const Win::UINT nId : {Id::kReplaceLabel, Id::kReplaceText, Id::kReplace, Id::kReplaceAll})
        ShowItem(m_pPage, nId, bReplace);
    EnableItem(m_pPage, Id::kOpenReplaced, bReplace);
    m_pPage->Invalidate();
}

// Scope enabling ------------------------------------------------------------------------------

void CFRDlgScopeHandler::ApplyScopeRadio(Win::UINT nRadioId)
{
    bool bFolders = false;
    bool bFileTypes = false;
    bool bFindAll = true;
    switch (nRadioId)
    {
    case Id::kCurrentDocument:
    case Id::kOpenDocuments:
        break;
    case Id::kSelectedText:
        bFindAll = false;
        break;
    case Id::kCustom:
        bFolders = bFileTypes = true;
        break;
    case Id::kCurrentProject:
        bFileTypes = true;
        break;
    default:
        return;
    }
    for (const Win::UINT nId : {Id::kWhereLabel, Id::kLookIn, Id::kBrowseFolder, Id::kSubfolders})
        EnableItem(m_pPage, nId, bFolders);
    for (const Win::UINT nId : {Id::kFileTypesLabel, Id::kFileTypes})
        EnableItem(m_pPage, nId, bFileTypes);
    EnableItem(m_pPage, Id::kFindAll, bFindAll);
    m_pPage->Invalidate();
}

// Documents opened and closed -----------------------------------------------------------------

void CFRDlgOpenCloseDocHandler::Init(QM::SDK::IApplication* pApplication, CFRDlgScopeHandler* pScopeHandler)
{
    CheckHandler(QM::Base::IsAlive(pApplication), __LINE__);
    CheckHandler(pScopeHandler != nullptr && pScopeHandler->m_nValid == kHandlerAlive, __LINE__);
    m_pApplication = pApplication;
    m_pScopeHandler = pScopeHandler;
    m_aConnections.emplace_back(pApplication->sigDocumentOpened.connect(
        boost::bind(&CFRDlgOpenCloseDocHandler::OnDocumentOpened, this, boost::placeholders::_1,
                    boost::placeholders::_2)));
    if (QM::SDK::IDocManager* pManager = pApplication->GetDocManager())
        m_aConnections.emplace_back(
            pManager->sigFileOpened.connect(boost::bind(&CFRDlgOpenCloseDocHandler::OnAfterOpen, this)));
}

void CFRDlgOpenCloseDocHandler::OnDocumentOpened(QM::SDK::IDocument* pDocument, int /*nIsNew*/)
{
    CheckHandler(QM::Base::IsAlive(pDocument), __LINE__);
    // The document's going is when the scopes may have to give way.
    pDocument->sigDestroying.connect(boost::bind(&CFRDlgOpenCloseDocHandler::OnDocumentClosing, this));
    SetDocumentChoices(true);
}

void CFRDlgOpenCloseDocHandler::OnAfterOpen()
{
    SetDocumentChoices(true);
}

void CFRDlgOpenCloseDocHandler::OnDocumentClosing()
{
    QM::SDK::IDocManager* pManager = m_pApplication->GetDocManager();
    // The closing document still counts.
    SetDocumentChoices(pManager != nullptr && pManager->GetOpenDocumentCount() >= 2);
}

void CFRDlgOpenCloseDocHandler::CheckDocuments()
{
    QM::SDK::IDocManager* pManager = m_pApplication != nullptr ? m_pApplication->GetDocManager() : nullptr;
    SetDocumentChoices(pManager != nullptr && pManager->GetOpenDocumentCount() > 0);
}

void CFRDlgOpenCloseDocHandler::SetDocumentChoices(bool bEnabled)
{
    if (!m_pPage->IsWindow())
        return;
    if (!bEnabled)
    {
        const Win::UINT nChecked = m_pPage->GetCheckedRadioButton(Id::kCurrentDocument, Id::kCustom);
        if (nChecked == Id::kCurrentDocument || nChecked == Id::kOpenDocuments || nChecked == Id::kSelectedText)
            SwitchToCustom(m_pPage, m_pScopeHandler, Id::kCustom);
    }
    for (const Win::UINT nId : kDocumentRadios)
        EnableItem(m_pPage, nId, bEnabled);
    m_pPage->Invalidate();
}

// Project opened and closed -------------------------------------------------------------------

void CFRDlgOpenCloseProjectHandler::Init(QM::SDK::IApplication* pApplication, CFRDlgScopeHandler* pScopeHandler)
{
    CheckHandler(QM::Base::IsAlive(pApplication), __LINE__);
    CheckHandler(pScopeHandler != nullptr && pScopeHandler->m_nValid == kHandlerAlive, __LINE__);
    m_pApplication = pApplication;
    m_pScopeHandler = pScopeHandler;
    QM::Projectory::IProjectory* pProjectory = GetProjectory();
    if (pProjectory == nullptr)
        return;
    m_aConnections.emplace_back(
        pProjectory->sigProjectOpened.connect(boost::bind(&CFRDlgOpenCloseProjectHandler::OnProjectOpened, this)));
    m_aConnections.emplace_back(pProjectory->sigProjectClosed.connect(
        boost::bind(&CFRDlgOpenCloseProjectHandler::OnProjectClosed, this, boost::placeholders::_1)));
}

QM::Projectory::IProjectory* CFRDlgOpenCloseProjectHandler::GetProjectory() const
{
    return QM::Projectory::FindProjectory(m_pApplication);
}

void CFRDlgOpenCloseProjectHandler::OnProjectOpened()
{
    if (!m_pPage->IsWindow())
        return;
    EnableItem(m_pPage, Id::kCurrentProject, true);
    m_pPage->Invalidate();
}

void CFRDlgOpenCloseProjectHandler::OnProjectClosed(QM::Projectory::IProjectory* pProjectory)
{
    // A project closed to open the next one keeps its scope.
    if (pProjectory != nullptr && pProjectory->GetCloseFlag() == 0)
        SetProjectChoice(false);
}

void CFRDlgOpenCloseProjectHandler::CheckProject()
{
    QM::Projectory::IProjectory* pProjectory = GetProjectory();
    SetProjectChoice(pProjectory != nullptr && !pProjectory->GetProjectFilePath().empty());
}

void CFRDlgOpenCloseProjectHandler::SetProjectChoice(bool bEnabled)
{
    if (!m_pPage->IsWindow())
        return;
    if (!bEnabled)
        SwitchToCustom(m_pPage, m_pScopeHandler, Id::kCurrentProject);
    EnableItem(m_pPage, Id::kCurrentProject, bEnabled);
    m_pPage->Invalidate();
}

// Selection change ----------------------------------------------------------------------------

void CFRDlgSelectionChangeHandler::Init(QM::SDK::IApplication* pApplication)
{
    CheckHandler(QM::Base::IsAlive(pApplication), __LINE__);
    m_pApplication = pApplication;
    m_aConnections.emplace_back(pApplication->sigViewCreated.connect(
        boost::bind(&CFRDlgSelectionChangeHandler::OnViewCreated, this, boost::placeholders::_1)));
}

void CFRDlgSelectionChangeHandler::OnViewCreated(QM::SDK::IView* pView)
{
    CheckHandler(QM::Base::IsAlive(pView), __LINE__);
    auto* pStandard = dynamic_cast<QM::SDK::IStandartView*>(pView);
    if (pStandard == nullptr)
        return;
    QM::Editor::IViewEdit* pEdit = pStandard->GetViewEdit();
    if (pEdit == nullptr || pEdit->GetTextProcessor() == nullptr)
        return;
    if (QM::Editor::ISelection* pSelection = pEdit->GetTextProcessor()->GetSelection())
        pSelection->sigSelectionChanged.connect(
            boost::bind(&CFRDlgSelectionChangeHandler::OnSelectionChanged, this));
}

Win::RECT CFRDlgSelectionChangeHandler::MoveOffSelection(const Win::RECT& rcWindow, const Win::RECT& rcSelection,
                                                         const Win::RECT& rcParent)
{
    constexpr int kMargin = 10;
    if (!Intersect(rcWindow, rcSelection))
        return rcWindow;
    const int nWidth = rcWindow.right - rcWindow.left;
    const int nHeight = rcWindow.bottom - rcWindow.top;
    Win::RECT rc = rcWindow;
    if (rcSelection.right + nWidth <= rcParent.right)
    {
        rc.left = rcSelection.right + kMargin;
        rc.right = rc.left + nWidth;
    }
    else if (rcSelection.top - nHeight >= rcParent.top)
    {
        rc.top = rcSelection.top - nHeight - kMargin;
        rc.bottom = rc.top + nHeight;
    }
    else if (rcSelection.left - nWidth >= rcParent.left)
    {
        rc.left = rcSelection.left - nWidth - kMargin;
        rc.right = rc.left + nWidth;
    }
    else
    {
        rc.top = rcSelection.bottom + kMargin;
        rc.bottom = rc.top + nHeight;
    }
    return rc;
}

void CFRDlgSelectionChangeHandler::OnSelectionChanged()
{
    try
    {
        if (m_pWindow == nullptr || !m_pWindow->IsWindow() || !m_pWindow->IsWindowVisible())
            return;
        QM::Editor::IViewEdit* pEdit = m_pApplication->GetActiveViewEdit();
        if (pEdit == nullptr)
            return;
        QM::Editor::ITextProcessor* pProcessor = pEdit->GetTextProcessor();
        QM::Editor::SViewRange sel = pProcessor->GetSelection()->GetSel();
        if (sel.begin == sel.end)
            return;
        QM::Editor::IVisible* pVisible = pProcessor->GetVisible();
        pVisible->EnsureSelectionVisible(2);
        if (sel.end < sel.begin)
            std::swap(sel.begin, sel.end);
        Win::RECT rcSelection{0, 0, 0, 0};
        try
        {
            const Win::RECT rcFirst = (*sel.begin).rc;
            const Win::RECT rcLast = (*sel.end).rc;
            const Win::RECT rcText{rcFirst.left, rcFirst.top, rcLast.right, rcLast.bottom};
            const Win::RECT rcClient = pVisible->TextRectToClient(rcText);
            QM::Editor::IWnd* pWnd = pEdit->GetWnd();
            const Win::POINT topLeft = pWnd->ClientToScreen(Win::POINT{rcClient.left, rcClient.top});
            const Win::POINT bottomRight = pWnd->ClientToScreen(Win::POINT{rcClient.right, rcClient.bottom});
            rcSelection = Win::RECT{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
        }
        catch (...)
        {
            rcSelection = Win::RECT{0, 0, 0, 0};
        }
        const Win::RECT rcWindow = m_pWindow->GetWindowRect();
        Win::CWnd* pParent = m_pWindow->GetOwner() != nullptr ? m_pWindow->GetOwner() : m_pWindow->GetParent();
        if (pParent == nullptr)
            return;
        const Win::RECT rcMoved = MoveOffSelection(rcWindow, rcSelection, pParent->GetWindowRect());
        if (rcMoved == rcWindow)
            return;
        m_pWindow->MoveWindow(rcMoved, true);
        m_pWindow->Invalidate();
    }
    catch (...)
    {
        // Moving the window is a courtesy; nothing of the search depends on it.
    }
}

} // namespace QM::Find
