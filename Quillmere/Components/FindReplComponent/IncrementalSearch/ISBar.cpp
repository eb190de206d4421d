#include "Quillmere/Components/FindReplComponent/IncrementalSearch/ISBar.h"

#include "Interface/Editor/IDocBuffer.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/Editor/IWnd.h"
#include "Interface/IBCG/IBCGControls.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IChildFrame.h"
#include "Interface/SDK/IPreferenceVariable.h"
#include "Interface/SDK/IToolBar.h"
#include "Interface/SDK/IView.h"
#include "Polyglot/Polyglot.h"
#include "Quillmere/Components/FindReplComponent/Finder/FindText/EditorText.h"
#include "Quillmere/Components/FindReplComponent/Finder/Searchers/Finder.h"
#include "Quillmere/Components/FindReplComponent/IncrementalSearch/ISCommands.h"
#include "Quillmere/Components/FindReplComponent/IncrementalSearch/IncrementalSearchManager.h"
#include "Win/Gui/Dialog.h"
#include "Win/Gui/Messages.h"
#include "Win/Gui/Wnd.h"

#include <boost/bind/bind.hpp>

#include <cstdint>

namespace QM::Find
{

namespace
{

// The selected text of the view, line breaks as "\n"; empty when there is none.
std::wstring SelectedText(QM::SDK::IStandartView* pView)
{
    QM::Editor::IViewEdit* pEdit = pView->GetViewEdit();
    int nStart = 0, nEnd = 0;
    EditorText::GetSelection(pEdit, nStart, nEnd);
    if (nStart == nEnd)
        return {};
    QM::Editor::IDocBuffer* pBuffer = pEdit->GetDocBuffer();
    return pBuffer->GetText(pBuffer->Begin() + nStart, pBuffer->Begin() + nEnd, L"\n");
}

} // namespace

CISBar::CISBar(CIncrementalSearchManager* pManager, QM::SDK::IStandartView* pView)
    : m_pManager(pManager), m_pView(pView)
{
}

CISBar::~CISBar()
{
    m_editConnection.disconnect();
    m_resizeConnection.disconnect();
    // The handlers outlive the toolbar's controls; they are the bar's to end.
    if (m_pEdit)
        m_pEdit->Release();
    if (m_pCounter)
        m_pCounter->Release();
}

void CISBar::Create(QM::SDK::IToolBar* pToolBar)
{
    m_pToolBar = pToolBar;
    m_pFrame = m_pView->GetChildFrame();
    const auto nFrame = reinterpret_cast<std::intptr_t>(m_pFrame);
    // In the order they show, left to right; Close last, kept at the right end.
    pToolBar->AddStatic(kLabelId, Win::RECT{10, 3, 70, 23}, QM::Polyglot::CPolyglot::LoadStr(L"Find") + L":", 0,
                        false);
    m_pEdit = pToolBar->AddEditBox(kEditId, Win::RECT{70, 0, 270, 20}, 1, -1, Win::ES_AUTOHSCROLL);
    m_editConnection = m_pEdit->sigControlMessage.connect(
        boost::bind(&CISBar::OnEditMessage, this, boost::placeholders::_1, boost::placeholders::_2,
                    boost::placeholders::_3));
    m_sCounter = L"0/0";
    m_pCounter = pToolBar->AddStatic(kCounterId, Win::RECT{270, 0, 310, 20}, m_sCounter, 2, true);
    pToolBar->AddButton(new CISCommand(m_pManager, true, m_pManager->GetIcon(0), nFrame), 3,
                        Win::RECT{310, 0, 330, 20}, 0);
    pToolBar->AddButton(new CISCommand(m_pManager, false, m_pManager->GetIcon(1), nFrame), 4,
                        Win::RECT{330, 0, 350, 20}, 0);
    pToolBar->AddButton(new CISCloseCommand(m_pManager, m_pManager->GetIcon(2), nFrame), kCloseButton,
                        Win::RECT{}, 0);
    PlaceClose();
    m_resizeConnection = pToolBar->sigToolBarResized.connect([this](QM::SDK::IToolBar*) { PlaceClose(); });
    m_nLastResult = 1;
    pToolBar->Show(0);
}

void CISBar::ForgetFrame()
{
    m_resizeConnection.disconnect();
    m_pToolBar = nullptr;
    m_pFrame = nullptr;
}

void CISBar::PlaceClose()
{
    auto* pWnd = dynamic_cast<Win::CWnd*>(m_pToolBar);
    if (!pWnd || !pWnd->IsWindow())
        return;
    const int nWidth = int(pWnd->GetClientRect().right);
    m_pToolBar->SetButtonRect(Win::RECT{nWidth - 30, 0, nWidth - 10, 20}, kCloseButton);
}

void CISBar::RecalcLayout()
{
    if (m_pFrame)
        m_pFrame->RecalcLayout();
}

bool CISBar::IsShown() const
{
    auto* pWnd = dynamic_cast<Win::CWnd*>(m_pToolBar);
    return pWnd && pWnd->IsWindow() && pWnd->IsWindowVisible();
}

void CISBar::SetCounter(int nIndex, int nTotal)
{
    m_sCounter = std::to_wstring(nIndex) + L"/" + std::to_wstring(nTotal);
    if (m_pCounter)
        m_pCounter->SetText(m_sCounter);
}

void CISBar::SetMarkerText(const std::wstring& sText)
{
    if (QM::SDK::IPreferenceVariable* pMarker = m_pManager->GetFinder()->GetMarkerTextVariable())
        pMarker->SetString(sText);
}

void CISBar::InvalidateActiveView()
{
    try
    {
        if (QM::Editor::IWnd* pWnd = m_pManager->GetApplication()->GetActiveViewEdit()->GetWnd())
            pWnd->Invalidate();
    }
    catch (const std::exception&)
    {
        // No active edit view: nothing shows the marks.
    }
}

void CISBar::Toggle()
{
    if (!m_pToolBar || !m_pEdit)
        return;
    if (IsShown() && m_pEdit->HasFocus())
    {
        m_pToolBar->Show(0);
        RecalcLayout();
        SetMarkerText(L"");
        InvalidateActiveView();
        if (Win::CWnd* pWnd = m_pView->GetViewEdit()->GetWnd()->GetCWnd())
            pWnd->SetFocus();
        return;
    }
    m_pToolBar->Show(1);
    RecalcLayout();
    PlaceClose();
    QM::Editor::IViewEdit* pEdit = m_pView->GetViewEdit();
    pEdit->GetWnd()->HideCaret();
    if (const std::wstring sSelected = SelectedText(m_pView); !sSelected.empty())
    {
        m_bSuppress = true;
        m_pEdit->SetText(sSelected, 1);
        m_bSuppress = false;
    }
    SetMarkerText(m_pEdit->GetText());
    // Enter and the buttons search what the box shows, though showing it searched nothing.
    m_pManager->SetSearchText(m_pEdit->GetText());
    m_pEdit->SetFocus();
}

void CISBar::Hide()
{
    if (m_pToolBar)
        m_pToolBar->Show(0);
    SetMarkerText(L"");
    InvalidateActiveView();
}

void CISBar::OnEditMessage(Win::UINT nMessage, Win::LPARAM, Win::WPARAM wParam)
{
    bool bFound = false;
    if (nMessage == Win::WM_KEYDOWN)
    {
        if (wParam == Win::VK_ESCAPE)
        {
            m_pManager->ToggleBar();
            return;
        }
        if (wParam != Win::VK_RETURN)
            return;
        // The state of Shift as the key was pressed: the key-down of the Enter in hand.
        bFound = m_pManager->SearchAgain(Win::GetKeyState(int(Win::VK_SHIFT)) >= 0);
    }
    else if (nMessage == Win::EN_UPDATE)
    {
        // The box's text changed, by the user or by the program.
        if (m_bSuppress || !m_pEdit)
            return;
        bFound = m_pManager->OnSearchTextChanged(m_pEdit->GetText());
    }
    else
        return;
    if (!m_pEdit)
        return;
    m_bAlert = !bFound && !m_pEdit->GetText().empty();
    m_pEdit->SetAlert(m_bAlert ? 1 : 0);
    const int nResult = bFound ? 1 : 0;
    if (nResult != m_nLastResult)
    {
        m_nLastResult = nResult;
        if (m_pToolBar)
            m_pToolBar->Redraw();
    }
}

} // namespace QM::Find
