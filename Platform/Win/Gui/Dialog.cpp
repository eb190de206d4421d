#include "Win/Gui/Dialog.h"

#include "Win/Gui/App.h"
#include "Win/Gui/QtConvert.h"
#include "Win/Gui/Responder.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QEventLoop>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <climits>
#include <cwctype>

namespace Win
{

namespace
{

// Marks a control's widget as the start of a group (WS_GROUP), for the radio buttons after it.
const char* const kGroupStart = "qmGroupStart";

LPARAM HandleParam(const CWnd* pWnd)
{
    return LPARAM(reinterpret_cast<std::uintptr_t>(pWnd->GetSafeHwnd()));
}

// '&' marks the mnemonic of a label and is not shown; "&&" shows one '&'.
QString WithoutMnemonics(const std::wstring& sText)
{
    std::wstring s;
    s.reserve(sText.size());
    for (std::size_t i = 0; i < sText.size(); ++i)
    {
        if (sText[i] == L'&')
        {
            if (i + 1 < sText.size() && sText[i + 1] == L'&')
                s += L'&';
            ++i;
            if (i < sText.size() && sText[i] != L'&')
                s += sText[i];
            continue;
        }
        s += sText[i];
    }
    return ToQString(s);
}

bool EqualNoCase(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}
bool StartsNoCase(const QString& s, const QString& prefix)
{
    return s.startsWith(prefix, Qt::CaseInsensitive);
}

// Searches items after nStartAfter (-1: from the first), wrapping round to nStartAfter itself,
// as the Windows list and combo boxes do.
template <class Match> int FindItem(int nCount, int nStartAfter, Match match)
{
    if (nCount <= 0)
        return -1;
    const int nFirst = nStartAfter < 0 || nStartAfter >= nCount ? 0 : nStartAfter + 1;
    for (int n = 0; n < nCount; ++n)
    {
        const int i = (nFirst + n) % nCount;
        if (match(i))
            return i;
    }
    return -1;
}

// The index at which a sorted list keeps sText: after the items that do not sort after it.
template <class TextAt> int SortedIndex(int nCount, const QString& sText, TextAt textAt)
{
    int i = 0;
    while (i < nCount && textAt(i).compare(sText, Qt::CaseInsensitive) <= 0)
        ++i;
    return i;
}

// Edit positions. Windows counts code points, and a line break of a multi-line edit ("\r\n")
// as two; Qt counts UTF-16 units, and a block break (U+2029 in the raw text) as one.
bool IsBlockBreak(QChar c)
{
    return c == QChar::ParagraphSeparator || c == QLatin1Char('\n');
}

int WinPosFromQt(const QString& s, int nQt)
{
    int nWin = 0;
    for (int i = 0; i < nQt && i < s.size(); ++i)
    {
        if (s[i].isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate())
        {
            ++i;
            ++nWin;
        }
        else
            nWin += IsBlockBreak(s[i]) ? 2 : 1;
    }
    return nWin;
}

int QtPosFromWin(const QString& s, int nWin)
{
    if (nWin < 0)
        return int(s.size());
    int nCount = 0;
    int i = 0;
    while (i < s.size() && nCount < nWin)
    {
        if (s[i].isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate())
        {
            i += 2;
            ++nCount;
        }
        else
        {
            nCount += IsBlockBreak(s[i]) ? 2 : 1;
            ++i;
        }
    }
    return i;
}

// Check box or radio button whose check the program sets itself (BS_CHECKBOX, BS_3STATE,
// BS_RADIOBUTTON): a click reports BN_CLICKED but changes nothing.
template <class TButton> class CManualButton final : public TButton
{
public:
    CManualButton(QWidget* pParent, bool bAuto) : TButton(pParent), m_bAuto(bAuto) {}

protected:
    void nextCheckState() override
    {
        if (m_bAuto)
            TButton::nextCheckState();
    }

private:
    bool m_bAuto;
};

// The group a new radio button joins: that of the nearest radio button before it among its
// siblings, unless a control with WS_GROUP (or the button itself) starts a new group first.
QButtonGroup* RadioGroupFor(QWidget* pParent, bool bGroupStart)
{
    if (!bGroupStart)
    {
        const QObjectList& kids = pParent->children();
        for (auto it = kids.rbegin(); it != kids.rend(); ++it)
        {
            auto* pWidget = qobject_cast<QWidget*>(*it);
            if (pWidget == nullptr || pWidget->isWindow() || CWnd::FromWidget(pWidget) == nullptr)
                continue;
            if (auto* pRadio = qobject_cast<QRadioButton*>(pWidget))
            {
                if (pRadio->group() != nullptr)
                    return pRadio->group();
                break;
            }
            if (pWidget->property(kGroupStart).toBool())
                break;
        }
    }
    auto* pGroup = new QButtonGroup(pParent);
    pGroup->setExclusive(true);
    return pGroup;
}

class CEditWidget final : public QPlainTextEdit
{
public:
    CEditWidget(QWidget* pParent, bool bWantReturn) : QPlainTextEdit(pParent), m_bWantReturn(bWantReturn) {}

protected:
    void keyPressEvent(QKeyEvent* pEvent) override
    {
        const bool bEnter = pEvent->key() == Qt::Key_Return || pEvent->key() == Qt::Key_Enter;
        if (bEnter && !m_bWantReturn)
        {
            // In a dialog, Enter belongs to the default button; Ctrl+Enter makes the new line.
            if (!(pEvent->modifiers() & Qt::ControlModifier))
            {
                pEvent->ignore();
                return;
            }
            insertPlainText(QStringLiteral("\n"));
            return;
        }
        QPlainTextEdit::keyPressEvent(pEvent);
    }

private:
    bool m_bWantReturn;
};

class CComboWidget final : public QComboBox
{
public:
    CComboWidget(QWidget* pParent, std::function<void(UINT)> notify)
        : QComboBox(pParent), m_notify(std::move(notify))
    {
    }

    void showPopup() override
    {
        m_notify(CBN_DROPDOWN);
        QComboBox::showPopup();
    }
    void hidePopup() override
    {
        QComboBox::hidePopup();
        m_notify(CBN_CLOSEUP);
    }

private:
    std::function<void(UINT)> m_notify;
};

} // namespace

// CDialogControl ------------------------------------------------------------------------------

bool CDialogControl::CreateControl(CWnd* pParent, UINT nID, const RECT& rect, DWORD dwStyle,
                                   const std::wstring& sText)
{
    if (pParent == nullptr || pParent->GetWidget() == nullptr)
        return false;
    m_dwControlStyle = dwStyle;
    m_sInitialText = sText;
    // The Qt controls scroll themselves; the window's own scroll bars would double them.
    const DWORD dwWndStyle = (dwStyle | WS_CHILD) & ~(WS_POPUP | WS_VSCROLL | WS_HSCROLL);
    CQuiet quiet(this);
    if (!CWnd::Create(pParent, nID, rect, dwWndStyle, {}, 0))
        return false;
    GetWidget()->setProperty(kGroupStart, (dwStyle & WS_GROUP) != 0);
    return true;
}

bool CDialogControl::Create(CWnd* pParent, UINT nID, const RECT& rect, DWORD dwStyle,
                            const std::wstring& sText, DWORD /*dwExStyle*/)
{
    return CreateControl(pParent, nID, rect, dwStyle, sText);
}

std::wstring CDialogControl::GetWindowText() const
{
    return GetWidget() != nullptr ? GetControlText() : std::wstring();
}

void CDialogControl::SetWindowText(const std::wstring& sText)
{
    if (GetWidget() != nullptr)
        SetControlText(sText);
}

LRESULT CDialogControl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_SETTEXT:
        SetWindowText(lParam != 0 ? std::wstring(reinterpret_cast<const wchar_t*>(lParam)) : std::wstring());
        return 1;
    case WM_GETTEXTLENGTH:
        return LRESULT(GetWindowText().size());
    case WM_GETTEXT:
    {
        // wParam: the buffer's size in characters, with the terminating null.
        auto* pBuffer = reinterpret_cast<wchar_t*>(lParam);
        if (pBuffer == nullptr || wParam == 0)
            return 0;
        const std::wstring sText = GetWindowText();
        const std::size_t n = std::min<std::size_t>(sText.size(), std::size_t(wParam) - 1);
        std::copy_n(sText.data(), n, pBuffer);
        pBuffer[n] = L'\0';
        return LRESULT(n);
    }
    default:
        return CWnd::WindowProc(message, wParam, lParam);
    }
}

void CDialogControl::Notify(UINT nCode)
{
    if (m_nQuiet > 0 || !IsWindow())
        return;
    if (CWnd* pParent = GetParent())
        pParent->SendMessage(WM_COMMAND, MAKEWPARAM(int(GetDlgCtrlID()), int(nCode)), HandleParam(this));
}

// CButton -------------------------------------------------------------------------------------

bool CButton::Create(const std::wstring& sText, DWORD dwStyle, const RECT& rect, CWnd* pParent, UINT nID)
{
    return CreateControl(pParent, nID, rect, dwStyle, sText);
}

bool CButton::IsRadio() const
{
    const DWORD nType = GetButtonType();
    return nType == BS_RADIOBUTTON || nType == BS_AUTORADIOBUTTON;
}

QWidget* CButton::CreateWidget(QWidget* pParent)
{
    const DWORD nType = GetButtonType();
    const QString sText = ToQString(GetInitialText());
    if (nType == BS_GROUPBOX)
        return new QGroupBox(sText, pParent);

    QAbstractButton* pButton = nullptr;
    switch (nType)
    {
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
    case BS_3STATE:
    case BS_AUTO3STATE:
    {
        auto* pCheck =
            new CManualButton<QCheckBox>(pParent, nType == BS_AUTOCHECKBOX || nType == BS_AUTO3STATE);
        pCheck->setTristate(nType == BS_3STATE || nType == BS_AUTO3STATE);
        pButton = pCheck;
        break;
    }
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON:
    {
        auto* pRadio = new CManualButton<QRadioButton>(pParent, nType == BS_AUTORADIOBUTTON);
        pRadio->setAutoExclusive(false);
        if (pParent != nullptr)
            RadioGroupFor(pParent, (GetControlStyle() & WS_GROUP) != 0)->addButton(pRadio);
        pButton = pRadio;
        break;
    }
    default:
    {
        auto* pPush = new QPushButton(pParent);
        pPush->setAutoDefault(true);
        pPush->setDefault(nType == BS_DEFPUSHBUTTON);
        pButton = pPush;
        break;
    }
    }
    pButton->setText(sText);
    QObject::connect(pButton, &QAbstractButton::clicked, pButton, [this] { Notify(BN_CLICKED); });
    return pButton;
}

std::wstring CButton::GetControlText() const
{
    if (auto* pGroup = qobject_cast<QGroupBox*>(GetWidget()))
        return FromQString(pGroup->title());
    if (auto* pButton = qobject_cast<QAbstractButton*>(GetWidget()))
        return FromQString(pButton->text());
    return {};
}

void CButton::SetControlText(const std::wstring& sText)
{
    if (auto* pGroup = qobject_cast<QGroupBox*>(GetWidget()))
        pGroup->setTitle(ToQString(sText));
    else if (auto* pButton = qobject_cast<QAbstractButton*>(GetWidget()))
        pButton->setText(ToQString(sText));
}

int CButton::GetCheck() const
{
    if (auto* pCheck = qobject_cast<QCheckBox*>(GetWidget()))
    {
        switch (pCheck->checkState())
        {
        case Qt::Checked:
            return BST_CHECKED;
        case Qt::PartiallyChecked:
            return BST_INDETERMINATE;
        default:
            return BST_UNCHECKED;
        }
    }
    if (auto* pRadio = qobject_cast<QRadioButton*>(GetWidget()))
        return pRadio->isChecked() ? BST_CHECKED : BST_UNCHECKED;
    return BST_UNCHECKED;
}

void CButton::SetCheck(int nCheck)
{
    CQuiet quiet(this);
    if (auto* pCheck = qobject_cast<QCheckBox*>(GetWidget()))
    {
        if (nCheck == BST_INDETERMINATE && pCheck->isTristate())
            pCheck->setCheckState(Qt::PartiallyChecked);
        else
            pCheck->setCheckState(nCheck != BST_UNCHECKED ? Qt::Checked : Qt::Unchecked);
    }
    else if (auto* pRadio = qobject_cast<QRadioButton*>(GetWidget()))
    {
        QButtonGroup* pGroup = pRadio->group();
        if (nCheck == BST_UNCHECKED && pGroup != nullptr && pRadio->isChecked())
        {
            // An exclusive group never lets its checked button go by itself.
            pGroup->setExclusive(false);
            pRadio->setChecked(false);
            pGroup->setExclusive(true);
        }
        else
            pRadio->setChecked(nCheck != BST_UNCHECKED);
    }
}

bool CButton::Click()
{
    auto* pButton = qobject_cast<QAbstractButton*>(GetWidget());
    if (pButton == nullptr || !pButton->isEnabled() || pButton->isHidden())
        return false;
    pButton->click();
    return true;
}

// CStatic -------------------------------------------------------------------------------------

bool CStatic::Create(const std::wstring& sText, DWORD dwStyle, const RECT& rect, CWnd* pParent, UINT nID)
{
    return CreateControl(pParent, nID, rect, dwStyle, sText);
}

QWidget* CStatic::CreateWidget(QWidget* pParent)
{
    const DWORD dwStyle = GetControlStyle();
    m_sText = GetInitialText();
    auto* pLabel = new QLabel(pParent);
    pLabel->setTextFormat(Qt::PlainText);
    Qt::Alignment align = Qt::AlignLeft;
    switch (dwStyle & SS_TYPEMASK)
    {
    case SS_CENTER:
        align = Qt::AlignHCenter;
        break;
    case SS_RIGHT:
        align = Qt::AlignRight;
        break;
    default:
        break;
    }
    align |= (dwStyle & SS_CENTERIMAGE) ? Qt::AlignVCenter : Qt::AlignTop;
    pLabel->setAlignment(align);
    pLabel->setWordWrap((dwStyle & SS_TYPEMASK) != SS_LEFTNOWORDWRAP);
    pLabel->setText((dwStyle & SS_NOPREFIX) ? ToQString(m_sText) : WithoutMnemonics(m_sText));
    return pLabel;
}

void CStatic::SetControlText(const std::wstring& sText)
{
    m_sText = sText;
    if (auto* pLabel = qobject_cast<QLabel*>(GetWidget()))
        pLabel->setText((GetControlStyle() & SS_NOPREFIX) ? ToQString(sText) : WithoutMnemonics(sText));
}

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

void CEdit::SetSel(int nStart, int nEnd)
{
    if (auto* pLine = qobject_cast<QLineEdit*>(GetWidget()))
    {
        const QString s = pLine->text();
        if (nStart < 0)
        {
            pLine->deselect();
            return;
        }
        const int nFrom = QtPosFromWin(s, nStart);
        const int nTo = QtPosFromWin(s, nEnd);
        pLine->setSelection(nFrom, nTo - nFrom);
    }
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

// CListBox ------------------------------------------------------------------------------------

namespace
{

QListWidget* ListOf(const CWnd* pWnd)
{
    return qobject_cast<QListWidget*>(pWnd->GetWidget());
}

} // namespace

bool CListBox::Create(DWORD dwStyle, const RECT& rect, CWnd* pParent, UINT nID)
{
    return CreateControl(pParent, nID, rect, dwStyle, {});
}

QWidget* CListBox::CreateWidget(QWidget* pParent)
{
    const DWORD dwStyle = GetControlStyle();
    auto* pList = new QListWidget(pParent);
    if (dwStyle & LBS_EXTENDEDSEL)
        pList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    else if (dwStyle & LBS_MULTIPLESEL)
        pList->setSelectionMode(QAbstractItemView::MultiSelection);
    else
        pList->setSelectionMode(QAbstractItemView::SingleSelection);
    pList->setUniformItemSizes(true);
    if (dwStyle & LBS_NOTIFY)
    {
        QObject::connect(pList, &QListWidget::itemSelectionChanged, pList, [this] { Notify(LBN_SELCHANGE); });
        QObject::connect(pList, &QListWidget::itemDoubleClicked, pList, [this] { Notify(LBN_DBLCLK); });
    }
    return pList;
}

std::wstring CListBox::GetControlText() const
{
    const int n = GetCurSel();
    return n >= 0 ? GetText(n) : std::wstring();
}

int CListBox::AddString(const std::wstring& sText)
{
    QListWidget* pList = ListOf(this);
    if (pList == nullptr)
        return LB_ERR;
    const QString s = ToQString(sText);
    const int nIndex = (GetControlStyle() & LBS_SORT)
                           ? SortedIndex(pList->count(), s, [pList](int i) { return pList->item(i)->text(); })
                           : pList->count();
    return InsertString(nIndex, sText);
}

int CListBox::InsertString(int nIndex, const std::wstring& sText)
{
    QListWidget* pList = ListOf(this);
    if (pList == nullptr || nIndex > pList->count())
        return LB_ERR;
    if (nIndex < 0)
        nIndex = pList->count();
    CQuiet quiet(this);
    pList->insertItem(nIndex, ToQString(sText));
    if (m_bCheckBoxes)
    {
        QListWidgetItem* pItem = pList->item(nIndex);
        pItem->setFlags(pItem->flags() | Qt::ItemIsUserCheckable);
        pItem->setCheckState(Qt::Unchecked);
    }
    return nIndex;
}

int CListBox::DeleteString(int nIndex)
{
    QListWidget* pList = ListOf(this);
    if (pList == nullptr || nIndex < 0 || nIndex >= pList->count())
        return LB_ERR;
    CQuiet quiet(this);
    delete pList->takeItem(nIndex);
    return pList->count();
}

void CListBox::ResetContent()
{
    if (QListWidget* pList = ListOf(this))
    {
        CQuiet quiet(this);
        pList->clear();
    }
}

int CListBox::GetCount() const
{
    QListWidget* pList = ListOf(this);
    return pList != nullptr ? pList->count() : LB_ERR;
}

int CListBox::GetCurSel() const
{
    QListWidget* pList = ListOf(this);
    if (pList == nullptr)
        return LB_ERR;
    if (pList->selectionMode() != QAbstractItemView::SingleSelection)
        return pList->currentRow(); // the focused item, as Windows answers for these lists
    const QList<QListWidgetItem*> selected = pList->selectedItems();
    return selected.isEmpty() ? LB_ERR : pList->row(selected.front());
}

int CListBox::SetCurSel(int nIndex)
{
    QListWidget* pList = ListOf(this);
    if (pList == nullptr || nIndex >= pList->count())
        return LB_ERR;
    CQuiet quiet(this);
    if (nIndex < 0)
    {
        pList->clearSelection();
        pList->setCurrentRow(-1);
        return LB_ERR;
    }
    pList->setCurrentRow(nIndex, QItemSelectionModel::ClearAndSelect);
    pList->scrollToItem(pList->item(nIndex));
    return nIndex;
}

std::wstring CListBox::GetText(int nIndex) const
{
    QListWidget* pList = ListOf(this);
    if (pList == nullptr || nIndex < 0 || nIndex >= pList->count())
        return {};
    return FromQString(pList->item(nIndex)->text());
}

int CListBox::FindString(int nStartAfter, const std::wstring& sPrefix) const
{
    QListWidget* pList = ListOf(this);
    if (pList == nullptr)
        return LB_ERR;
    const QString s = ToQString(sPrefix);
    return FindItem(pList->count(), nStartAfter,
                    [&](int i) { return StartsNoCase(pList->item(i)->text(), s); });
}

int CListBox::FindStringExact(int nStartAfter, const std::wstring& sText) const
{
    QListWidget* pList = ListOf(this);
    if (pList == nullptr)
        return LB_ERR;
    const QString s = ToQString(sText);
    return FindItem(pList->count(), nStartAfter,
                    [&](int i) { return EqualNoCase(pList->item(i)->text(), s); });
}

bool CListBox::SetItemData(int nIndex, UINT_PTR nData)
{
    QListWidget* pList = ListOf(this);
    if (pList == nullptr || nIndex < 0 || nIndex >= pList->count())
        return false;
    pList->item(nIndex)->setData(Qt::UserRole, QVariant::fromValue<qulonglong>(nData));
    return true;
}

UINT_PTR CListBox::GetItemData(int nIndex) const
{
    QListWidget* pList = ListOf(this);
    if (pList == nullptr || nIndex < 0 || nIndex >= pList->count())
        return UINT_PTR(LB_ERR);
    return UINT_PTR(pList->item(nIndex)->data(Qt::UserRole).toULongLong());
}

int CListBox::GetSel(int nIndex) const
{
    QListWidget* pList = ListOf(this);
    if (pList == nullptr || nIndex < 0 || nIndex >= pList->count())
        return LB_ERR;
    return pList->item(nIndex)->isSelected() ? 1 : 0;
}

int CListBox::SetSel(int nIndex, bool bSelect)
{
    QListWidget* pList = ListOf(this);
    if (pList == nullptr || nIndex >= pList->count() ||
        pList->selectionMode() == QAbstractItemView::SingleSelection)
        return LB_ERR;
    CQuiet quiet(this);
    for (int i = 0; i < pList->count(); ++i)
    {
        if (nIndex < 0 || i == nIndex)
            pList->item(i)->setSelected(bSelect);
    }
    return 0;
}

int CListBox::GetSelCount() const
{
    QListWidget* pList = ListOf(this);
    return pList != nullptr ? int(pList->selectedItems().size()) : LB_ERR;
}

std::vector<int> CListBox::GetSelItems() const
{
    std::vector<int> aItems;
    if (QListWidget* pList = ListOf(this))
    {
        for (int i = 0; i < pList->count(); ++i)
        {
            if (pList->item(i)->isSelected())
                aItems.push_back(i);
        }
    }
    return aItems;
}

int CCheckListBox::GetCheck(int nIndex) const
{
    QListWidget* pList = ListOf(this);
    if (pList == nullptr || nIndex < 0 || nIndex >= pList->count())
        return LB_ERR;
    return pList->item(nIndex)->checkState() == Qt::Checked ? 1 : 0;
}

void CCheckListBox::SetCheck(int nIndex, int nCheck)
{
    QListWidget* pList = ListOf(this);
    if (pList != nullptr && nIndex >= 0 && nIndex < pList->count())
        pList->item(nIndex)->setCheckState(nCheck ? Qt::Checked : Qt::Unchecked);
}

// CComboBox -----------------------------------------------------------------------------------

namespace
{

QComboBox* ComboOf(const CWnd* pWnd)
{
    return qobject_cast<QComboBox*>(pWnd->GetWidget());
}

} // namespace

bool CComboBox::Create(DWORD dwStyle, const RECT& rect, CWnd* pParent, UINT nID)
{
    if (!CreateControl(pParent, nID, rect, dwStyle, {}))
        return false;
    // A Windows combo box's rectangle includes its dropped-down list; the closed box keeps
    // the height of one line.
    QWidget* pWidget = GetWidget();
    const int nHeight = pWidget->sizeHint().height();
    if (pWidget->height() > nHeight)
        pWidget->resize(pWidget->width(), nHeight);
    return true;
}

QWidget* CComboBox::CreateWidget(QWidget* pParent)
{
    auto* pCombo = new CComboWidget(pParent, [this](UINT nCode) { Notify(nCode); });
    if (IsEditable())
    {
        pCombo->setEditable(true);
        // Windows neither adds what is typed to the list nor completes it.
        pCombo->setInsertPolicy(QComboBox::NoInsert);
        pCombo->setCompleter(nullptr);
        QObject::connect(pCombo->lineEdit(), &QLineEdit::textEdited, pCombo,
                         [this] { Notify(CBN_EDITCHANGE); });
    }
    QObject::connect(pCombo, &QComboBox::currentIndexChanged, pCombo, [this] { Notify(CBN_SELCHANGE); });
    QObject::connect(pCombo, &QComboBox::activated, pCombo, [this] { Notify(CBN_SELENDOK); });
    return pCombo;
}

std::wstring CComboBox::GetControlText() const
{
    QComboBox* pCombo = ComboOf(this);
    if (pCombo == nullptr)
        return {};
    if (pCombo->isEditable())
        return FromQString(pCombo->currentText());
    return pCombo->currentIndex() >= 0 ? FromQString(pCombo->itemText(pCombo->currentIndex()))
                                       : std::wstring();
}

void CComboBox::SetControlText(const std::wstring& sText)
{
    QComboBox* pCombo = ComboOf(this);
    if (pCombo == nullptr)
        return;
    CQuiet quiet(this);
    if (pCombo->isEditable())
        pCombo->setEditText(ToQString(sText));
    else
        pCombo->setCurrentIndex(FindStringExact(-1, sText));
}

int CComboBox::AddString(const std::wstring& sText)
{
    QComboBox* pCombo = ComboOf(this);
    if (pCombo == nullptr)
        return CB_ERR;
    const QString s = ToQString(sText);
    const int nIndex = (GetControlStyle() & CBS_SORT)
                           ? SortedIndex(pCombo->count(), s, [pCombo](int i) { return pCombo->itemText(i); })
                           : pCombo->count();
    return InsertString(nIndex, sText);
}

int CComboBox::InsertString(int nIndex, const std::wstring& sText)
{
    QComboBox* pCombo = ComboOf(this);
    if (pCombo == nullptr || nIndex > pCombo->count())
        return CB_ERR;
    if (nIndex < 0)
        nIndex = pCombo->count();
    CQuiet quiet(this);
    const int nOldSel = pCombo->currentIndex();
    const QString sEdit = pCombo->currentText();
    pCombo->insertItem(nIndex, ToQString(sText));
    // Qt selects the first item put into an empty box; a Windows combo box stays unselected.
    if (nOldSel < 0 && pCombo->currentIndex() >= 0)
    {
        pCombo->setCurrentIndex(-1);
        if (pCombo->isEditable())
            pCombo->setEditText(sEdit);
    }
    return nIndex;
}

int CComboBox::DeleteString(int nIndex)
{
    QComboBox* pCombo = ComboOf(this);
    if (pCombo == nullptr || nIndex < 0 || nIndex >= pCombo->count())
        return CB_ERR;
    CQuiet quiet(this);
    const bool bWasSelected = pCombo->currentIndex() == nIndex;
    const QString sEdit = pCombo->currentText();
    pCombo->removeItem(nIndex);
    // Qt moves the selection to a neighbour; Windows leaves none.
    if (bWasSelected)
    {
        pCombo->setCurrentIndex(-1);
        if (pCombo->isEditable())
            pCombo->setEditText(sEdit);
    }
    return pCombo->count();
}

void CComboBox::ResetContent()
{
    if (QComboBox* pCombo = ComboOf(this))
    {
        CQuiet quiet(this);
        pCombo->clear();
        if (pCombo->isEditable())
            pCombo->clearEditText();
    }
}

int CComboBox::GetCount() const
{
    QComboBox* pCombo = ComboOf(this);
    return pCombo != nullptr ? pCombo->count() : CB_ERR;
}

int CComboBox::GetCurSel() const
{
    QComboBox* pCombo = ComboOf(this);
    return pCombo != nullptr && pCombo->currentIndex() >= 0 ? pCombo->currentIndex() : CB_ERR;
}

int CComboBox::SetCurSel(int nIndex)
{
    QComboBox* pCombo = ComboOf(this);
    if (pCombo == nullptr || nIndex >= pCombo->count())
        return CB_ERR;
    CQuiet quiet(this);
    pCombo->setCurrentIndex(nIndex < 0 ? -1 : nIndex);
    return nIndex < 0 ? CB_ERR : nIndex;
}

std::wstring CComboBox::GetLBText(int nIndex) const
{
    QComboBox* pCombo = ComboOf(this);
    if (pCombo == nullptr || nIndex < 0 || nIndex >= pCombo->count())
        return {};
    return FromQString(pCombo->itemText(nIndex));
}

int CComboBox::FindString(int nStartAfter, const std::wstring& sPrefix) const
{
    QComboBox* pCombo = ComboOf(this);
    if (pCombo == nullptr)
        return CB_ERR;
    const QString s = ToQString(sPrefix);
    return FindItem(pCombo->count(), nStartAfter,
                    [&](int i) { return StartsNoCase(pCombo->itemText(i), s); });
}

int CComboBox::FindStringExact(int nStartAfter, const std::wstring& sText) const
{
    QComboBox* pCombo = ComboOf(this);
    if (pCombo == nullptr)
        return CB_ERR;
    const QString s = ToQString(sText);
    return FindItem(pCombo->count(), nStartAfter, [&](int i) { return EqualNoCase(pCombo->itemText(i), s); });
}

int CComboBox::SelectString(int nStartAfter, const std::wstring& sPrefix)
{
    const int nIndex = FindString(nStartAfter, sPrefix);
    if (nIndex >= 0)
        SetCurSel(nIndex);
    return nIndex;
}

bool CComboBox::SetItemData(int nIndex, UINT_PTR nData)
{
    QComboBox* pCombo = ComboOf(this);
    if (pCombo == nullptr || nIndex < 0 || nIndex >= pCombo->count())
        return false;
    pCombo->setItemData(nIndex, QVariant::fromValue<qulonglong>(nData));
    return true;
}

UINT_PTR CComboBox::GetItemData(int nIndex) const
{
    QComboBox* pCombo = ComboOf(this);
    if (pCombo == nullptr || nIndex < 0 || nIndex >= pCombo->count())
        return UINT_PTR(CB_ERR);
    return UINT_PTR(pCombo->itemData(nIndex).toULongLong());
}

void CComboBox::ShowDropDown(bool bShow)
{
    if (QComboBox* pCombo = ComboOf(this))
    {
        if (bShow)
            pCombo->showPopup();
        else
            pCombo->hidePopup();
    }
}

void CComboBox::LimitText(int nMax)
{
    QComboBox* pCombo = ComboOf(this);
    if (pCombo != nullptr && pCombo->lineEdit() != nullptr)
        pCombo->lineEdit()->setMaxLength(nMax <= 0 ? 32767 * 1024 : nMax);
}

// CDialog -------------------------------------------------------------------------------------

// The dialog's Qt side: the toolkit's accept and reject (Escape, and closing when the toolkit
// does it) become the IDOK and IDCANCEL commands a Windows dialog gets.
class CDialogWidget final : public QDialog
{
public:
    CDialogWidget(CDialog* pDialog, QWidget* pParent) : QDialog(pParent), m_pDialog(pDialog)
    {
        // A dialog going away is never the application's last window closing.
        setAttribute(Qt::WA_QuitOnClose, false);
    }

    void accept() override { Command(IDOK); }
    void reject() override { Command(IDCANCEL); }

protected:
    void keyPressEvent(QKeyEvent* pEvent) override
    {
        const bool bEnter = pEvent->key() == Qt::Key_Return || pEvent->key() == Qt::Key_Enter;
        const auto mods = pEvent->modifiers() & ~Qt::KeypadModifier;
        if (bEnter && mods == Qt::NoModifier && !HasDefaultButton())
        {
            // A Windows dialog's default command is IDOK even without such a button.
            Command(IDOK);
            return;
        }
        QDialog::keyPressEvent(pEvent);
    }

    void hideEvent(QHideEvent* pEvent) override
    {
        QDialog::hideEvent(pEvent);
        // Hidden by anyone but EndDialog: an invisible modal loop would lock the program.
        if (!pEvent->spontaneous() && m_pDialog->m_pLoop != nullptr && !m_pDialog->m_bEnded)
            m_pDialog->m_pLoop->exit();
    }

private:
    bool HasDefaultButton() const
    {
        const QList<QPushButton*> buttons = findChildren<QPushButton*>();
        return std::any_of(buttons.begin(), buttons.end(),
                           [](const QPushButton* pButton)
                           { return pButton->isDefault() && pButton->isVisible(); });
    }

    void Command(int nID)
    {
        if (m_pDialog->IsWindow())
            m_pDialog->SendMessage(WM_COMMAND, MAKEWPARAM(nID, int(BN_CLICKED)), 0);
    }

    CDialog* m_pDialog;
};

CDialog::CDialog(const std::wstring& sCaption, int cx, int cy, CWnd* pParent)
    : m_sCaption(sCaption), m_cx(std::max(cx, 1)), m_cy(std::max(cy, 1)), m_pParentWnd(pParent)
{
}

CDialog::~CDialog()
{
    ReleaseWindow();
}

QWidget* CDialog::CreateWidget(QWidget* pParent)
{
    auto* pDialog = new CDialogWidget(this, pParent);
    pDialog->setFixedSize(m_cx, m_cy);
    return pDialog;
}

void CDialog::ReleaseWindow()
{
    if (IsWindow())
        DestroyWindow();
    m_aOwnedControls.clear();
}

int CDialog::DoModal()
{
    if (m_bRunning || IsWindow())
        return -1;
    m_bRunning = true;
    m_bEnded = false;
    m_nResult = IDCANCEL;
    struct SRelease
    {
        CDialog* pDialog;
        ~SRelease()
        {
            pDialog->ReleaseWindow();
            pDialog->m_bRunning = false;
        }
    } release{this};

    CWnd* pOwner = m_pParentWnd;
    if (pOwner == nullptr && CApp::Get() != nullptr)
        pOwner = CApp::Get()->GetMainWnd();
    if (pOwner != nullptr && pOwner->GetWidget() == nullptr)
        pOwner = nullptr;
    if (!Create(pOwner, 0, RECT{0, 0, m_cx, m_cy}, WS_POPUP | WS_CAPTION | WS_SYSMENU, m_sCaption))
        return -1;

    OnInitDialog();
    if (m_bEnded || !IsWindow())
        return m_nResult;

    SDialogRequest request;
    request.eKind = EDialogKind::Dialog;
    request.sCaption = CWnd::GetWindowText();
    request.pDialog = this;
    if (std::optional<SDialogAnswer> answer = ResolveDialogRequest(request))
    {
        if (!m_bEnded)
        {
            m_nResult = answer->nResult;
            m_bEnded = true;
        }
        return m_nResult;
    }
    RunModalLoop();
    return m_nResult;
}

void CDialog::RunModalLoop()
{
    auto* pDialog = static_cast<QDialog*>(GetWidget());

    // Without a default button Qt would make the first push button the default, where
    // Windows sends IDOK: the IDOK button is the default, or Enter reaches the dialog itself.
    const QList<QPushButton*> buttons = pDialog->findChildren<QPushButton*>();
    if (std::none_of(buttons.begin(), buttons.end(), [](const QPushButton* p) { return p->isDefault(); }))
    {
        if (auto* pOk = dynamic_cast<CButton*>(GetDlgItem(IDOK));
            pOk != nullptr && qobject_cast<QPushButton*>(pOk->GetWidget()) != nullptr)
            static_cast<QPushButton*>(pOk->GetWidget())->setDefault(true);
        else
            for (QPushButton* pButton : buttons)
                pButton->setAutoDefault(false);
    }

    // Centred over the owner, or the screen.
    QWidget* pOwner = pDialog->parentWidget() != nullptr ? pDialog->parentWidget()->window() : nullptr;
    QRect area;
    if (pOwner != nullptr && pOwner->isVisible())
        area = pOwner->frameGeometry();
    else if (QScreen* pScreen = pDialog->screen())
        area = pScreen->availableGeometry();
    if (area.isValid())
        pDialog->move(area.center() - QPoint(pDialog->width() / 2, pDialog->height() / 2));

    QPointer<QDialog> guard(pDialog);
    QEventLoop loop;
    // The owner (or anyone) may take the window away while the loop runs.
    QObject::connect(pDialog, &QObject::destroyed, &loop, &QEventLoop::quit);
    pDialog->setWindowModality(Qt::ApplicationModal);
    // A wait cursor left up by the caller would hide that the dialog wants input.
    const bool bOverride = QApplication::overrideCursor() != nullptr;
    if (bOverride)
        QApplication::setOverrideCursor(Qt::ArrowCursor);
    ShowWindow(SW_SHOW);
    if (!m_bEnded && guard && pDialog->isVisible())
    {
        m_pLoop = &loop;
        loop.exec(QEventLoop::DialogExec);
        m_pLoop = nullptr;
    }
    if (bOverride)
        QApplication::restoreOverrideCursor();
    m_bEnded = true;
}

void CDialog::EndDialog(int nResult)
{
    m_nResult = nResult;
    m_bEnded = true;
    if (QWidget* pWidget = GetWidget())
        pWidget->hide();
    if (m_pLoop != nullptr)
        m_pLoop->exit(nResult);
}

bool CDialog::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (HIWORD(wParam) != BN_CLICKED)
        return false;
    switch (LOWORD(wParam))
    {
    case IDOK:
        OnOK();
        return true;
    case IDCANCEL:
        OnCancel();
        return true;
    default:
        return false;
    }
}

void CDialog::OnClose()
{
    // A dialog's close button is its Cancel, as the Windows dialog manager makes it.
    SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, int(BN_CLICKED)), 0);
}

bool CDialog::ClickButton(UINT nID)
{
    if (!IsWindow())
        return false;
    CWnd* pItem = GetDlgItem(nID);
    if (auto* pButton = dynamic_cast<CButton*>(pItem))
        return pButton->Click();
    if (pItem == nullptr && (nID == UINT(IDOK) || nID == UINT(IDCANCEL)))
    {
        SendMessage(WM_COMMAND, MAKEWPARAM(int(nID), int(BN_CLICKED)), 0);
        return true;
    }
    return false;
}

bool CDialog::SetDlgItemText(UINT nID, const std::wstring& sText)
{
    if (auto* pCtrl = dynamic_cast<CDialogControl*>(GetDlgItem(nID)))
    {
        pCtrl->SetWindowText(sText);
        return true;
    }
    if (CWnd* pItem = GetDlgItem(nID))
    {
        pItem->SetWindowText(sText);
        return true;
    }
    return false;
}

std::wstring CDialog::GetDlgItemText(UINT nID) const
{
    if (auto* pCtrl = dynamic_cast<CDialogControl*>(GetDlgItem(nID)))
        return pCtrl->GetWindowText();
    if (CWnd* pItem = GetDlgItem(nID))
        return pItem->GetWindowText();
    return {};
}

bool CDialog::SetDlgItemInt(UINT nID, int nValue)
{
    return SetDlgItemText(nID, std::to_wstring(nValue));
}

int CDialog::GetDlgItemInt(UINT nID, bool* pbTranslated, bool bSigned) const
{
    if (pbTranslated != nullptr)
        *pbTranslated = false;
    const std::wstring sText = GetDlgItemText(nID);
    std::size_t i = 0;
    while (i < sText.size() && std::iswspace(wint_t(sText[i])))
        ++i;
    bool bNegative = false;
    if (i < sText.size() && (sText[i] == L'-' || sText[i] == L'+'))
    {
        bNegative = sText[i] == L'-';
        if (bNegative && !bSigned)
            return 0;
        ++i;
    }
    long long nValue = 0;
    const std::size_t nDigitsStart = i;
    for (; i < sText.size() && sText[i] >= L'0' && sText[i] <= L'9'; ++i)
    {
        nValue = nValue * 10 + (sText[i] - L'0');
        if (nValue > static_cast<long long>(INT_MAX) + 1)
            return 0;
    }
    if (i == nDigitsStart)
        return 0;
    while (i < sText.size() && std::iswspace(wint_t(sText[i])))
        ++i;
    if (i != sText.size())
        return 0;
    if (bNegative)
        nValue = -nValue;
    if (nValue < INT_MIN || nValue > INT_MAX)
        return 0;
    if (pbTranslated != nullptr)
        *pbTranslated = true;
    return int(nValue);
}

bool CDialog::CheckDlgButton(UINT nID, int nCheck)
{
    auto* pButton = GetControl<CButton>(nID);
    if (pButton == nullptr)
        return false;
    pButton->SetCheck(nCheck);
    return true;
}

int CDialog::IsDlgButtonChecked(UINT nID) const
{
    auto* pButton = GetControl<CButton>(nID);
    return pButton != nullptr ? pButton->GetCheck() : BST_UNCHECKED;
}

void CDialog::CheckRadioButton(UINT nFirstID, UINT nLastID, UINT nCheckID)
{
    for (CWnd* pChild : GetChildren())
    {
        auto* pButton = dynamic_cast<CButton*>(pChild);
        const UINT nID = pChild->GetDlgCtrlID();
        if (pButton != nullptr && pButton->IsRadio() && nID >= nFirstID && nID <= nLastID && nID != nCheckID)
            pButton->SetCheck(BST_UNCHECKED);
    }
    CheckDlgButton(nCheckID, BST_CHECKED);
}

UINT CDialog::GetCheckedRadioButton(UINT nFirstID, UINT nLastID) const
{
    for (CWnd* pChild : GetChildren())
    {
        auto* pButton = dynamic_cast<CButton*>(pChild);
        const UINT nID = pChild->GetDlgCtrlID();
        if (pButton != nullptr && pButton->IsRadio() && nID >= nFirstID && nID <= nLastID &&
            pButton->GetCheck() == BST_CHECKED)
            return nID;
    }
    return 0;
}

template <class T> T* CDialog::Keep(std::unique_ptr<T> pCtrl, bool bCreated)
{
    if (!bCreated)
        return nullptr;
    T* p = pCtrl.get();
    m_aOwnedControls.push_back(std::move(pCtrl));
    return p;
}

CButton* CDialog::AddButton(UINT nID, const std::wstring& sText, const RECT& rect, DWORD dwStyle)
{
    auto pButton = std::make_unique<CButton>();
    const DWORD dwTab = (dwStyle & BS_TYPEMASK) == BS_GROUPBOX ? 0 : WS_TABSTOP;
    const bool bCreated = pButton->Create(sText, dwStyle | WS_CHILD | WS_VISIBLE | dwTab, rect, this, nID);
    return Keep(std::move(pButton), bCreated);
}

CStatic* CDialog::AddStatic(const std::wstring& sText, const RECT& rect, DWORD dwStyle, UINT nID)
{
    auto pStatic = std::make_unique<CStatic>();
    const bool bCreated = pStatic->Create(sText, dwStyle | WS_CHILD | WS_VISIBLE, rect, this, nID);
    return Keep(std::move(pStatic), bCreated);
}

CEdit* CDialog::AddEdit(UINT nID, const RECT& rect, DWORD dwStyle, const std::wstring& sText)
{
    auto pEdit = std::make_unique<CEdit>();
    const bool bCreated = pEdit->Create(dwStyle | WS_CHILD | WS_VISIBLE | WS_TABSTOP, rect, this, nID, sText);
    return Keep(std::move(pEdit), bCreated);
}

CListBox* CDialog::AddListBox(UINT nID, const RECT& rect, DWORD dwStyle)
{
    auto pList = std::make_unique<CListBox>();
    const bool bCreated = pList->Create(dwStyle | WS_CHILD | WS_VISIBLE | WS_TABSTOP, rect, this, nID);
    return Keep(std::move(pList), bCreated);
}

CComboBox* CDialog::AddComboBox(UINT nID, const RECT& rect, DWORD dwStyle)
{
    auto pCombo = std::make_unique<CComboBox>();
    const bool bCreated = pCombo->Create(dwStyle | WS_CHILD | WS_VISIBLE | WS_TABSTOP, rect, this, nID);
    return Keep(std::move(pCombo), bCreated);
}

} // namespace Win
