#include "Stepper/Components/StackCtrl/StackCtrl.h"

#include "Stepper/Components/VarsParser/PhpVariable.h"

#include "Interface/Editor/IDocBuffer.h"
#include "Interface/Editor/ISelection.h"
#include "Interface/Editor/ITextProcessor.h"
#include "Interface/Editor/IViewBuffer.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/Editor/IVisible.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IDocManager.h"
#include "Interface/SDK/IDocument.h"
#include "Interface/SDK/IMenu.h"
#include "Interface/SDK/IResourceManager.h"
#include "Interface/SDK/IView.h"
#include "Interface/Stepper/IStepperControlsManager.h"
#include "Lib/viewcells/ViewCells.h"
#include "Win/Gui/Clipboard.h"
#include "Win/Gui/CmdUI.h"

#include <exception>
#include <memory>

namespace QM::Stepper
{

namespace
{

// Where the copy picture lies in the program's main picture list.
constexpr int kCopyIcon = 9;

void FreeReport(SStopReport* pReport)
{
    pReport->m_nValid = SStopReport::kReleased;
    delete pReport;
}

} // namespace

CStackCtrl::~CStackCtrl()
{
    m_hPostTarget = nullptr;
    if (IsWindow())
        DestroyWindow();
}

Win::BOOL CStackCtrl::Create(Win::CWnd* pParent)
{
    if (!CreateList(pParent, 0, Win::RECT{},
                    Win::WS_CHILD | Win::WS_VISIBLE | Kit::LVS_SMALLICON | Kit::LVS_SHOWSELALWAYS))
        return 0;
    m_hPostTarget = GetSafeHwnd();
    return 1;
}

void CStackCtrl::Move(int nLeft, int nTop, int nRight, int nBottom)
{
    MoveWindow(Win::RECT{nLeft, nTop, nRight, nBottom}, true);
}

void CStackCtrl::Initialize(IStepperControlsManager* pManager, QM::SDK::IApplication* pApp)
{
    m_pManager = pManager;
    m_pApp = pApp;
}

void CStackCtrl::CreateContextMenu(QM::SDK::IContextMenuManager* pManager)
{
    m_pContextMenu = pManager->CreateContextMenu(0);
    // The copy picture of the program's main list, the one the Edit menu's Copy shows.
    Win::HICON hCopy = nullptr;
    try
    {
        if (QM::SDK::IResourceManager* pResources = m_pApp ? m_pApp->GetResourceManager() : nullptr)
            hCopy = pResources->GetMainIcon(kCopyIcon);
    }
    catch (const QM::Base::CException&)
    {
        // A host without the pictures: the entry goes without one.
    }
    m_pContextMenu->GetItem({})->AddCommand(new CStackCopyCmd(this, hCopy), -1, 0);
}

void CStackCtrl::PostStopReport(const SStopReport& report)
{
    auto pCopy = std::make_unique<SStopReport>(report);
    pCopy->m_nValid = SStopReport::kValid;
    const Win::HWND hWnd = m_hPostTarget.load();
    if (hWnd && Win::PostMessage(hWnd, WM_STOP_REPORT, reinterpret_cast<Win::WPARAM>(pCopy.get()), 0))
        pCopy.release();
}

void CStackCtrl::PostEndOfRequest()
{
    // The reports' own message, so that a stop posted before cannot come after the clearing.
    if (const Win::HWND hWnd = m_hPostTarget.load())
        Win::PostMessage(hWnd, WM_STOP_REPORT, 0, 0);
}

void CStackCtrl::OnDestroy()
{
    m_hPostTarget = nullptr;
    // Reports still on their way would be lost with the window: they are freed here.
    for (const Win::MSG& msg : Win::RemovePendingMessages(GetSafeHwnd(), WM_STOP_REPORT, WM_STOP_REPORT))
        if (msg.wParam)
            FreeReport(reinterpret_cast<SStopReport*>(msg.wParam));
    Kit::CListCtrl::OnDestroy();
}

Win::LRESULT CStackCtrl::WindowProc(Win::UINT message, Win::WPARAM wParam, Win::LPARAM lParam)
{
    if (message == WM_STOP_REPORT)
    {
        auto* pReport = reinterpret_cast<SStopReport*>(wParam);
        if (!pReport)
            ClearForStop();
        else if (m_pManager)
            m_pManager->ShowBreakState(pReport);
        else
            FreeReport(pReport);
        return 0;
    }
    return Kit::CListCtrl::WindowProc(message, wParam, lParam);
}

std::wstring CStackCtrl::LineText(const SStackEntry& entry)
{
    return entry.m_sFunction + L"    FILE: " + entry.m_sFile + L"    LINE: " + std::to_wstring(entry.m_nLine);
}

void CStackCtrl::Fill(const std::vector<SStackEntry>& aEntries)
{
    m_aEntries = aEntries;
    DeleteAllItems();
    for (const SStackEntry& entry : m_aEntries)
        InsertItem(GetItemCount(), LineText(entry));
}

void CStackCtrl::ClearForRun()
{
    RemoveMarkedLine();
    if (m_pManager)
        m_pManager->ClearCurrentLine();
    DeleteAllItems();
}

void CStackCtrl::ClearForStop()
{
    RemoveMarkedLine();
    if (m_pManager)
        m_pManager->Reset();
    DeleteAllItems();
}

void CStackCtrl::RemoveMarkedLine()
{
    if (m_sMarkedFile.empty() || !m_pApp || !m_pManager)
        return;
    try
    {
        QM::SDK::IDocManager* pDocs = m_pApp->GetDocManager();
        if (QM::SDK::IDocument* pDocument = pDocs ? pDocs->FindDocument(m_sMarkedFile) : nullptr)
            m_pManager->MarkFrameLine(pDocument, -1);
    }
    catch (const std::exception&)
    {
        // The document was closed meanwhile: it has no marker left to remove.
    }
}

void CStackCtrl::OpenFrame(const SStackEntry& entry)
{
    try
    {
        QM::SDK::IDocManager* pDocs = m_pApp ? m_pApp->GetDocManager() : nullptr;
        QM::SDK::IDocument* pDocument = pDocs ? pDocs->OpenAndShowDocument(entry.m_sFile, nullptr) : nullptr;
        if (!pDocument)
            return;
        if (m_pManager)
            m_pManager->MarkFrameLine(pDocument, entry.m_nLine - 1);
        QM::SDK::IStandartView* pView = pDocument->GetActiveView();
        QM::Editor::IViewEdit* pEdit = pView ? pView->GetViewEdit() : nullptr;
        if (!pEdit)
            return;
        QM::Editor::IDocBuffer* pBuffer = pEdit->GetDocBuffer();
        const int nLast = pBuffer->GetLinesCount() - 1;
        const int nLine = std::max(0, std::min(entry.m_nLine - 1, nLast));
        pView->Activate(true);
        QM::Editor::CTextIterator docPos = pBuffer->Begin();
        docPos.SetPos(0, nLine);
        QM::Editor::CViewTextIterator at = pEdit->GetViewBuffer()->Begin();
        at.SetDocPos(docPos);
        pEdit->GetTextProcessor()->GetSelection()->SetSel(QM::Editor::SViewRange(at, at, false), true);
        pEdit->GetTextProcessor()->GetVisible()->EnsureVisible(at, 2);
    }
    catch (const std::exception&)
    {
        // A file that cannot be opened or a view without a caret: the frame is shown all the same.
    }
}

void CStackCtrl::OnItemAreaDoubleClick(Win::POINT pt)
{
    const int nItem = HitTest(pt);
    if (nItem < 0 || std::size_t(nItem) >= m_aEntries.size())
        return;
    const SStackEntry entry = m_aEntries[std::size_t(nItem)];
    RemoveMarkedLine();
    OpenFrame(entry);
    m_sMarkedFile = entry.m_sFile;
    if (m_pManager)
        m_pManager->SelectFrame(nItem);
}

void CStackCtrl::CopySelection()
{
    const std::vector<int> aItems = GetSelectedItems();
    if (aItems.empty())
        return;
    std::wstring sText;
    for (int nItem : aItems)
        sText += GetItemText(nItem, 0) + L"\n";
    Win::SetClipboardText(sText);
}

bool CStackCtrl::PreTranslateMessage(Win::MSG* pMsg)
{
    if (pMsg->message == Win::WM_KEYDOWN && (pMsg->wParam == 'C' || pMsg->wParam == Win::VK_INSERT) &&
        Win::GetKeyState(Win::VK_CONTROL) < 0)
    {
        CStackCopyCmd copy(this);
        copy.Execute(0);
    }
    return Kit::CListCtrl::PreTranslateMessage(pMsg);
}

void CStackCtrl::OnContextMenu(Win::CWnd*, Win::POINT)
{
    if (!m_pContextMenu)
        return;
    const Win::POINT pt = Win::GetCursorPos();
    m_pContextMenu->Show(pt.x, pt.y, -1, static_cast<Win::COLORREF>(-1));
}

void CStackCopyCmd::UpdateUI(Win::CCmdUI* pCmdUI)
{
    if (pCmdUI)
        pCmdUI->Enable(m_pStack->HasSelection() ? 1 : 0);
}

} // namespace QM::Stepper
