#pragma once
// Inside the dialog layer: what the dialog and its control families share (mnemonics, item
// lookup, text positions, radio groups, the edit and combo widgets). Layer code only.

#include "Win/Gui/Dialog.h"

#include "Win/Gui/App.h"
#include "Win/Gui/Mnemonic.h"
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

namespace DialogDetail
{

// Marks a control's widget as the start of a group (WS_GROUP), for the radio buttons after it.
inline const char* const kGroupStart = "qmGroupStart";

inline LPARAM HandleParam(const CWnd* pWnd)
{
    return LPARAM(reinterpret_cast<std::uintptr_t>(pWnd->GetSafeHwnd()));
}

// '&' marks the mnemonic of a label and is not shown; "&&" shows one '&'.
inline QString WithoutMnemonics(const std::wstring& sText)
{
    return ToQString(StripMnemonics(sText));
}

inline bool EqualNoCase(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}
inline bool StartsNoCase(const QString& s, const QString& prefix)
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
inline bool IsBlockBreak(QChar c)
{
    return c == QChar::ParagraphSeparator || c == QLatin1Char('\n');
}

inline int WinPosFromQt(const QString& s, int nQt)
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

inline int QtPosFromWin(const QString& s, int nWin)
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

// The selection of a one-line edit, by Windows positions (Dialog.h's CEdit::GetSel/SetSel).
void GetLineEditSel(const QLineEdit* pLine, int& nStart, int& nEnd);
void SetLineEditSel(QLineEdit* pLine, int nStart, int nEnd);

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
inline QButtonGroup* RadioGroupFor(QWidget* pParent, bool bGroupStart)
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

    // An owner-drawn box: fnDraw paints an item (index, rectangle, ODS_* state) with the
    // painter; the closed box shows its frame and arrow and lets the owner paint the field.
    using DrawItemFn = std::function<void(QPainter*, int, const QRect&, UINT)>;
    void SetOwnerDraw(DrawItemFn fnDraw) { m_drawItem = std::move(fnDraw); }

protected:
    void paintEvent(QPaintEvent* pEvent) override;

private:
    std::function<void(UINT)> m_notify;
    DrawItemFn m_drawItem;
};

} // namespace DialogDetail

using namespace DialogDetail;

} // namespace Win
