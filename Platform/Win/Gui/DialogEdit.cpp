// Edit controls of dialogs: single- and multi-line, with their selection and limits.
#include "Win/Gui/DialogPrivate.h"

namespace Win
{

// CEdit ---------------------------------------------------------------------------------------

bool CEdit::Create(DWORD dwStyle, const RECT& rect, CWnd* pParent, UINT nID, const std::wstring& sText)
{
    return CreateControl(pParent, nID, rect, dwStyle, sText);
}

QWidget* CEdit::CreateWidget(QWidget* pParent)
{
    const DWORD dwStyle = GetControlStyle();
    Qt::Alignment align = Qt::AlignLeft;
    if ((dwStyle & (ES_CENTER | ES_RIGHT)) == ES_CENTER)
        align = Qt::AlignHCenter;
    else if ((dwStyle & (ES_CENTER | ES_RIGHT)) == ES_RIGHT)
        align = Qt::AlignRight;

    const auto changed = [this]
    {
        Notify(EN_UPDATE);
        Notify(EN_CHANGE);
    };
    if (dwStyle & ES_MULTILINE)
    {
        auto* pEdit = new CEditWidget(pParent, (dwStyle & ES_WANTRETURN) != 0);
        pEdit->setTabChangesFocus(true);
        // Without ES_AUTOHSCROLL a Windows multi-line edit wraps its lines.
        pEdit->setLineWrapMode((dwStyle & ES_AUTOHSCROLL) ? QPlainTextEdit::NoWrap
                                                          : QPlainTextEdit::WidgetWidth);
        pEdit->setReadOnly((dwStyle & ES_READONLY) != 0);
        pEdit->setPlainText(
            ToQString(GetInitialText()).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
        QObject::connect(pEdit, &QPlainTextEdit::textChanged, pEdit, changed);
        return pEdit;
    }
    auto* pEdit = new QLineEdit(pParent);
    pEdit->setAlignment(align | Qt::AlignVCenter);
    pEdit->setReadOnly((dwStyle & ES_READONLY) != 0);
    if (dwStyle & ES_PASSWORD)
        pEdit->setEchoMode(QLineEdit::Password);
    if (dwStyle & ES_NUMBER)
        pEdit->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), pEdit));
    pEdit->setText(ToQString(GetInitialText()));
    QObject::connect(pEdit, &QLineEdit::textChanged, pEdit, changed);
    return pEdit;
}

std::wstring CEdit::GetControlText() const
{
    if (auto* pLine = qobject_cast<QLineEdit*>(GetWidget()))
        return FromQString(pLine->text());
    if (auto* pEdit = qobject_cast<QPlainTextEdit*>(GetWidget()))
    {
        // The raw text keeps every character (plain text would turn no-break spaces into
        // spaces); its block breaks become Windows line breaks.
        QString s = pEdit->document()->toRawText();
        s.replace(QChar::ParagraphSeparator, QStringLiteral("\r\n"));
        return FromQString(s);
    }
    return {};
}

void CEdit::SetControlText(const std::wstring& sText)
{
    if (auto* pLine = qobject_cast<QLineEdit*>(GetWidget()))
        pLine->setText(ToQString(sText));
    else if (auto* pEdit = qobject_cast<QPlainTextEdit*>(GetWidget()))
    {
        QString s = ToQString(sText);
        s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        pEdit->setPlainText(s);
    }
}

void CEdit::SetReadOnly(bool bReadOnly)
{
    if (auto* pLine = qobject_cast<QLineEdit*>(GetWidget()))
        pLine->setReadOnly(bReadOnly);
    else if (auto* pEdit = qobject_cast<QPlainTextEdit*>(GetWidget()))
        pEdit->setReadOnly(bReadOnly);
}

bool CEdit::IsReadOnly() const
{
    if (auto* pLine = qobject_cast<QLineEdit*>(GetWidget()))
        return pLine->isReadOnly();
    if (auto* pEdit = qobject_cast<QPlainTextEdit*>(GetWidget()))
        return pEdit->isReadOnly();
    return false;
}

void CEdit::SetLimitText(UINT nMax)
{
    if (auto* pLine = qobject_cast<QLineEdit*>(GetWidget()))
        pLine->setMaxLength(nMax == 0 || nMax > UINT(INT_MAX) ? 32767 * 1024 : int(nMax));
}

void DialogDetail::GetLineEditSel(const QLineEdit* pLine, int& nStart, int& nEnd)
{
    const QString s = pLine->text();
    if (pLine->hasSelectedText())
    {
        nStart = WinPosFromQt(s, pLine->selectionStart());
        nEnd = WinPosFromQt(s, pLine->selectionEnd());
    }
    else
        nStart = nEnd = WinPosFromQt(s, pLine->cursorPosition());
}

void DialogDetail::SetLineEditSel(QLineEdit* pLine, int nStart, int nEnd)
{
    const QString s = pLine->text();
    if (nStart < 0)
    {
        pLine->deselect();
        return;
    }
    const int nFrom = QtPosFromWin(s, nStart);
    const int nTo = QtPosFromWin(s, nEnd);
    // The caret ends at the selection's end, as a Windows edit's does.
    if (nFrom == nTo)
        pLine->setCursorPosition(nTo);
    else
        pLine->setSelection(nFrom, nTo - nFrom);
}

void CEdit::SetSel(int nStart, int nEnd)
{
    if (auto* pLine = qobject_cast<QLineEdit*>(GetWidget()))
        SetLineEditSel(pLine, nStart, nEnd);
    else if (auto* pEdit = qobject_cast<QPlainTextEdit*>(GetWidget()))
    {
        QTextCursor cursor = pEdit->textCursor();
        if (nStart < 0)
            cursor.clearSelection();
        else
        {
            const QString s = pEdit->document()->toRawText();
            cursor.setPosition(QtPosFromWin(s, nStart));
            cursor.setPosition(QtPosFromWin(s, nEnd), QTextCursor::KeepAnchor);
        }
        pEdit->setTextCursor(cursor);
    }
}

void CEdit::GetSel(int& nStart, int& nEnd) const
{
    nStart = nEnd = 0;
    if (auto* pLine = qobject_cast<QLineEdit*>(GetWidget()))
        GetLineEditSel(pLine, nStart, nEnd);
    else if (auto* pEdit = qobject_cast<QPlainTextEdit*>(GetWidget()))
    {
        const QString s = pEdit->document()->toRawText();
        const QTextCursor cursor = pEdit->textCursor();
        nStart = WinPosFromQt(s, cursor.selectionStart());
        nEnd = WinPosFromQt(s, cursor.selectionEnd());
    }
}

void CEdit::ReplaceSel(const std::wstring& sText)
{
    if (auto* pLine = qobject_cast<QLineEdit*>(GetWidget()))
        pLine->insert(ToQString(sText));
    else if (auto* pEdit = qobject_cast<QPlainTextEdit*>(GetWidget()))
    {
        QString s = ToQString(sText);
        s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        pEdit->insertPlainText(s);
    }
}

void CEdit::Copy()
{
    if (auto* pLine = qobject_cast<QLineEdit*>(GetWidget()))
        pLine->copy();
    else if (auto* pEdit = qobject_cast<QPlainTextEdit*>(GetWidget()))
        pEdit->copy();
}

void CEdit::Cut()
{
    if (IsReadOnly())
        return;
    if (auto* pLine = qobject_cast<QLineEdit*>(GetWidget()))
        pLine->cut();
    else if (auto* pEdit = qobject_cast<QPlainTextEdit*>(GetWidget()))
        pEdit->cut();
}

void CEdit::Paste()
{
    if (IsReadOnly())
        return;
    if (auto* pLine = qobject_cast<QLineEdit*>(GetWidget()))
        pLine->paste();
    else if (auto* pEdit = qobject_cast<QPlainTextEdit*>(GetWidget()))
        pEdit->paste();
}

void CEdit::Clear()
{
    if (IsReadOnly())
        return;
    if (auto* pLine = qobject_cast<QLineEdit*>(GetWidget()))
    {
        if (pLine->hasSelectedText())
            pLine->del();
    }
    else if (auto* pEdit = qobject_cast<QPlainTextEdit*>(GetWidget()))
    {
        QTextCursor cursor = pEdit->textCursor();
        cursor.removeSelectedText();
        pEdit->setTextCursor(cursor);
    }
}

void CEdit::Undo()
{
    if (auto* pLine = qobject_cast<QLineEdit*>(GetWidget()))
        pLine->undo();
    else if (auto* pEdit = qobject_cast<QPlainTextEdit*>(GetWidget()))
        pEdit->undo();
}

LRESULT CEdit::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_COPY:
        Copy();
        return 0;
    case WM_CUT:
        Cut();
        return 0;
    case WM_PASTE:
        Paste();
        return 0;
    case WM_CLEAR:
        Clear();
        return 0;
    case WM_UNDO:
        Undo();
        return 1;
    default:
        return CDialogControl::WindowProc(message, wParam, lParam);
    }
}

void CEdit::OnSetFocus(CWnd* pOldWnd)
{
    CDialogControl::OnSetFocus(pOldWnd);
    Notify(EN_SETFOCUS);
}

void CEdit::OnKillFocus(CWnd* pNewWnd)
{
    CDialogControl::OnKillFocus(pNewWnd);
    Notify(EN_KILLFOCUS);
}

} // namespace Win
