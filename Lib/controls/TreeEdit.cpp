#include "TreeEdit.h"

using namespace Win;

int CTreeEdit::OnCreate()
{
    const int nResult = CEdit::OnCreate();
    m_bReadOnly = false;
    m_bClosing = false;
    return nResult;
}

bool CTreeEdit::PreTranslateMessage(MSG* pMsg)
{
    if (m_bClosing && pMsg->message >= WM_KEYFIRST && pMsg->message <= WM_KEYLAST)
        return true; // keys typed after a closing key belong to nobody
    if (pMsg->message != WM_KEYDOWN)
        return CEdit::PreTranslateMessage(pMsg);
    const UINT nKey = UINT(pMsg->wParam);
    switch (nKey)
    {
    case VK_RETURN:
        m_nAccepted = 1;
        if (CWnd* pParent = GetParent())
        {
            pParent->Invalidate();
            pParent->UpdateWindow();
        }
        Close();
        return true;
    case VK_ESCAPE:
        Close();
        return true;
    case VK_UP:
    case VK_DOWN:
        sigArrowKey(int(nKey));
        Close();
        return true;
    case VK_TAB:
        // A label being edited keeps the focus: Tab makes no character in a one-line editor.
        return true;
    default:
        // Everything else, function keys included, reaches the editor itself: its key-down
        // handler (movement, deletion, clipboard keys) and then the characters the key makes,
        // where the read-only flag is applied.
        return false;
    }
}

void CTreeEdit::Close()
{
    // The key that closes the editor is still being delivered to its control, which must
    // outlive that delivery: hide now, destroy from the message queue.
    m_bClosing = true;
    ShowWindow(SW_HIDE);
    PostMessage(WM_CLOSE);
}

void CTreeEdit::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    const bool bCtrl = GetKeyState(VK_CONTROL) < 0;
    const bool bShift = GetKeyState(VK_SHIFT) < 0;
    if (bCtrl && (nChar == 'C' || nChar == VK_INSERT))
        SendMessage(WM_COPY);
    else if (bShift && nChar == VK_INSERT)
    {
        if (!m_bReadOnly)
            SendMessage(WM_PASTE);
    }
    else if ((bCtrl && nChar == 'X') || (bShift && nChar == VK_DELETE))
    {
        if (!m_bReadOnly)
            SendMessage(WM_CUT);
    }
    else if (!m_bReadOnly)
        Default();
}

void CTreeEdit::OnChar(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    if (!m_bReadOnly)
        Default();
}

void CTreeEdit::OnKillFocus(CWnd* pNewWnd)
{
    sigKillFocus();
    CEdit::OnKillFocus(pNewWnd);
}
