#include "Quillmere/Components/FindReplComponent/Ui/FindComboBox.h"

#include "Interface/Base/Check.h"
#include "Quillmere/Components/FindReplComponent/Finder/StringArray.h"
#include "Quillmere/Components/FindReplComponent/Ui/FindReplaceDlg.h"

#include <cstdint>

namespace QM::Find
{

namespace
{

const char* const kComboSource = "Components\\FindReplComponent\\Ui\\FindComboBox";

} // namespace

CFindComboBox::CFindComboBox(CFDStringArray* pHistory, CFindReplaceDlg* pDialog, const std::wstring& sName)
    : m_edit(this), m_pHistory(pHistory), m_sName(sName), m_pDialog(pDialog)
{
    QM::Base::CheckAlive(QM::Base::IsAlive(pHistory), __LINE__, kComboSource);
    m_refill = pHistory->sigChanged.connect([this](IStringArray* pChanged) { Refill(pChanged); });
}

CFindComboBox::~CFindComboBox() = default;

void CFindComboBox::Refill(IStringArray* pHistory)
{
    if (!IsWindow() || pHistory == nullptr)
        return;
    // Refilling puts the newest entry into the edit; what the user is typing must stay.
    const std::wstring sText = GetText();
    const bool bKeepText = GetCurSel() < 0;
    {
        const CQuiet quiet(this);
        ResetContent();
        for (int i = 0; i < pHistory->GetCount(); ++i)
            AddString(pHistory->GetAt(i));
        if (pHistory->GetCount() > 0)
            SetCurSel(0);
        if (bKeepText && !sText.empty())
            SetWindowText(sText);
    }
    Invalidate();
}

void CFindComboBox::Refresh()
{
    Refill(m_pHistory);
    if (IsWindow() && m_pHistory->GetCount() == 0)
    {
        const CQuiet quiet(this);
        SetWindowText(L"");
    }
}

std::wstring CFindComboBox::GetText() const
{
    return GetWindowText();
}

void CFindComboBox::SetText(const std::wstring& sText)
{
    if (sText.empty())
        return;
    m_sPendingText = sText;
    if (IsWindow())
    {
        const CQuiet quiet(this);
        SetWindowText(sText);
    }
}

void CFindComboBox::FocusAndSelectAll()
{
    if (!IsWindow())
        return;
    SetFocus();
    SetEditSel(0, -1);
}

void CFindComboBox::SelectByArrow(bool bUp)
{
    const int nCount = GetCount();
    if (nCount == 0)
        return;
    const int nCur = GetCurSel();
    int nNext;
    if (bUp)
        nNext = nCur <= 0 ? nCount - 1 : nCur - 1;
    else
        nNext = nCur < 0 || nCur >= nCount - 1 ? 0 : nCur + 1;
    // The arrows walk the list; only a pick from the dropped-down list reorders the history.
    SetCurSel(nNext);
    SetEditSel(0, -1);
    if (CWnd* pParent = GetParent())
        pParent->SendMessage(Win::WM_COMMAND, Win::MAKEWPARAM(int(GetDlgCtrlID()), int(Win::CBN_SELCHANGE)),
                             Win::LPARAM(reinterpret_cast<std::uintptr_t>(GetSafeHwnd())));
}

bool CFindComboBox::PreTranslateMessage(Win::MSG* pMsg)
{
    if (pMsg->message == Win::WM_KEYDOWN && pMsg->hwnd == GetSafeHwnd())
    {
        const bool bCtrl = Win::GetKeyState(int(Win::VK_CONTROL)) < 0;
        const bool bAlt = Win::GetKeyState(int(Win::VK_MENU)) < 0;
        if (pMsg->wParam == Win::VK_UP || pMsg->wParam == Win::VK_DOWN)
        {
            if (bAlt)
                return false; // Alt+Down opens the list, as everywhere
            SelectByArrow(pMsg->wParam == Win::VK_UP);
            return true;
        }
        if (pMsg->wParam == 'A' && bCtrl && !bAlt)
        {
            SetEditSel(0, -1);
            return true;
        }
    }
    return Win::CComboBox::PreTranslateMessage(pMsg);
}

Win::LRESULT CFindComboBox::WindowProc(Win::UINT message, Win::WPARAM wParam, Win::LPARAM lParam)
{
    switch (message)
    {
    case Win::WM_CREATE:
    {
        const Win::LRESULT nResult = Win::CComboBox::WindowProc(message, wParam, lParam);
        // The list comes from the history as soon as the box exists; then the text that came
        // before the window.
        Refill(m_pHistory);
        if (!m_sPendingText.empty())
        {
            const CQuiet quiet(this);
            SetWindowText(m_sPendingText);
        }
        return nResult;
    }
    case Win::WM_SETFOCUS:
    {
        m_bHasFocus = true;
        const Win::LRESULT nResult = Win::CComboBox::WindowProc(message, wParam, lParam);
        // The edit field gets back the selection it had when the focus left (all of the text
        // the first time).
        SetEditSel(m_edit.GetSavedStart(), m_edit.GetSavedEnd());
        if (m_pDialog != nullptr)
            m_pDialog->SetLastFocusedCombo(this);
        return nResult;
    }
    case Win::WM_KILLFOCUS:
    {
        int nStart = 0;
        int nEnd = 0;
        GetEditSel(nStart, nEnd);
        m_edit.SaveSelection(nStart, nEnd);
        m_bHasFocus = false;
        return Win::CComboBox::WindowProc(message, wParam, lParam);
    }
    default:
        return Win::CComboBox::WindowProc(message, wParam, lParam);
    }
}

} // namespace QM::Find
