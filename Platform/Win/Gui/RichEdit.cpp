// The rich text control over a QTextEdit, and the reader of the RTF subset it is fed with.

#include "Win/Gui/RichEdit.h"

#include "Win/CodePage.h"
#include "Win/Color.h"
#include "Win/Gui/Clipboard.h"
#include "Win/Gui/DC.h"
#include "Win/Gui/QtConvert.h"
#include "Win/Gui/RichTextLines.h"
#include "Win/Gui/RtfReader.h"
#include "Win/Gui/WndPrivate.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextEdit>
#include <QTextLayout>

#include <utility>
#include <vector>

namespace Win
{

namespace
{

// The characters from nStart to nEnd as they were put in: stand-ins as the characters they stand
// for, a \line break as '\n', and each paragraph mark in the range as sParagraph.
QString DocumentText(const QTextDocument* pDoc, int nStart, int nEnd, const QString& sParagraph)
{
    QString out;
    for (QTextBlock b = pDoc->findBlock(nStart); b.isValid() && b.position() < nEnd; b = b.next())
    {
        for (auto it = b.begin(); !it.atEnd(); ++it)
        {
            const QTextFragment f = it.fragment();
            const int nFrom = std::max(f.position(), nStart);
            const int nTo = std::min(f.position() + f.length(), nEnd);
            if (nFrom >= nTo)
                continue;
            QString sPart = f.text().mid(nFrom - f.position(), nTo - nFrom);
            const QVariant original = f.charFormat().property(Detail::kStandInOf);
            if (original.isValid())
                sPart.fill(QChar(char16_t(original.toUInt())));
            else
                sPart.replace(QChar::LineSeparator, QLatin1Char('\n'));
            out += sPart;
        }
        const int nMark = b.position() + b.length() - 1;
        if (b.next().isValid() && nMark >= nStart && nMark < nEnd)
            out += sParagraph;
    }
    return out;
}

} // namespace

// The text area's input goes to the window first, as a rich-edit control's messages do.
class CRichEditCtrl::CWidget : public QTextEdit
{
public:
    CWidget(CRichEditCtrl* pOwner, QWidget* pParent) : QTextEdit(pParent), m_pOwner(pOwner)
    {
        setReadOnly(true);
        setAcceptRichText(false);
        setUndoRedoEnabled(false);
        setLineWrapMode(QTextEdit::NoWrap);
        setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        viewport()->setMouseTracking(true);
    }

    void Detach() { m_pOwner = nullptr; }
    bool IsAttached() const { return m_pOwner != nullptr; }

protected:
    void keyPressEvent(QKeyEvent* e) override
    {
        // Ctrl+Y redoes here as on Windows, whatever the desktop's own key for it.
        if (!isReadOnly() && e->key() == Qt::Key_Y && e->modifiers() == Qt::ControlModifier)
        {
            redo();
            return;
        }
        QTextEdit::keyPressEvent(e);
    }
    void contextMenuEvent(QContextMenuEvent* e) override
    {
        // The window's own menu first; the control's standard one only when it has none.
        if (!m_pOwner || m_pOwner->ForwardContextMenu(e))
            QTextEdit::contextMenuEvent(e);
    }
    void paintEvent(QPaintEvent* e) override
    {
        QTextEdit::paintEvent(e);
        if (!m_pOwner)
            return;
        QPainter painter(viewport());
        CDC dc;
        dc.Attach(&painter);
        m_pOwner->OnPaintOverlay(&dc);
        dc.Detach();
    }
    void mousePressEvent(QMouseEvent* e) override
    {
        if (Mouse(e, EMouse::Down))
            QTextEdit::mousePressEvent(e);
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        if (Mouse(e, EMouse::Up))
            QTextEdit::mouseReleaseEvent(e);
    }
    void mouseMoveEvent(QMouseEvent* e) override
    {
        if (m_pOwner && !(e->buttons() & Qt::LeftButton))
        {
            m_pOwner->AskCursor(viewport(), m_bCursorSet);
            if (!m_pOwner)
                return;
        }
        if (Mouse(e, EMouse::Move))
            QTextEdit::mouseMoveEvent(e);
    }
    void mouseDoubleClickEvent(QMouseEvent* e) override
    {
        if (Mouse(e, EMouse::DoubleClick))
            QTextEdit::mouseDoubleClickEvent(e);
    }

private:
    bool Mouse(QMouseEvent* e, EMouse eKind) { return !m_pOwner || m_pOwner->ForwardMouse(e, eKind); }

    CRichEditCtrl* m_pOwner;
    // A window's handler set the text area's cursor at the last move.
    bool m_bCursorSet = false;
};

namespace
{
QTextEdit* Edit(const CWnd* pWnd)
{
    return qobject_cast<QTextEdit*>(pWnd->GetWidget());
}
Detail::CRichTextLines* Lines(const CWnd* pWnd)
{
    return dynamic_cast<Detail::CRichTextLines*>(pWnd->GetWidget());
}
} // namespace

CRichEditCtrl::CRichEditCtrl(EModel eModel) : m_eModel(eModel) {}

CRichEditCtrl::~CRichEditCtrl()
{
    if (auto* p = dynamic_cast<CWidget*>(GetWidget()))
        p->Detach();
    if (auto* p = Lines(this))
        p->Detach();
}

QWidget* CRichEditCtrl::CreateWidget(QWidget* pParent)
{
    QAbstractScrollArea* p = nullptr;
    if (m_eModel == EModel::Lines)
        p = new Detail::CRichTextLines(this, pParent);
    else
    {
        auto* pEdit = new CWidget(this, pParent);
        QObject::connect(pEdit, &QTextEdit::textChanged, pEdit,
                         [this, pEdit]
                         {
                             if (pEdit->IsAttached())
                                 OnTextChanged();
                         });
        p = pEdit;
    }
    // No scroll bar until the style is known (WM_CREATE).
    p->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    p->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    return p;
}

bool CRichEditCtrl::Forward(UINT message, WPARAM wParam, LPARAM lParam)
{
    m_bDefault = false;
    SendMessage(message, wParam, lParam);
    return m_bDefault;
}

bool CRichEditCtrl::ForwardMouse(const QMouseEvent* e, EMouse eKind)
{
    static constexpr UINT kMessages[3][3] = {{WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN},
                                             {WM_LBUTTONUP, WM_RBUTTONUP, WM_MBUTTONUP},
                                             {WM_LBUTTONDBLCLK, WM_RBUTTONDBLCLK, WM_MBUTTONDBLCLK}};
    const int nButton = e->button() == Qt::LeftButton ? 0 : e->button() == Qt::RightButton ? 1 : 2;
    const UINT message = eKind == EMouse::Move ? UINT(WM_MOUSEMOVE) : kMessages[int(eKind)][nButton];
    WPARAM w = 0;
    if (e->buttons() & Qt::LeftButton)
        w |= MK_LBUTTON;
    if (e->buttons() & Qt::RightButton)
        w |= MK_RBUTTON;
    if (e->modifiers() & Qt::ShiftModifier)
        w |= MK_SHIFT;
    if (e->modifiers() & Qt::ControlModifier)
        w |= MK_CONTROL;
    const QPoint p = e->position().toPoint();
    return Forward(message, w, MAKELPARAM(p.x(), p.y()));
}

bool CRichEditCtrl::ForwardContextMenu(const QContextMenuEvent* e)
{
    const LPARAM l = e->reason() == QContextMenuEvent::Keyboard ? MAKELPARAM(-1, -1)
                                                                : MAKELPARAM(e->globalPos().x(), e->globalPos().y());
    return Forward(WM_CONTEXTMENU, WPARAM(reinterpret_cast<std::uintptr_t>(GetSafeHwnd())), l);
}

void CRichEditCtrl::AskCursor(QWidget* pViewport, bool& bCursorSet)
{
    // As over any window, the control is asked for its cursor before every move; the text's own
    // cursor unless the window sets one. Nothing of the window is used after it answered: its
    // handler may have destroyed it.
    g_pSetCursorTarget = pViewport;
    const bool bDefault = Forward(WM_SETCURSOR, WPARAM(reinterpret_cast<std::uintptr_t>(GetSafeHwnd())),
                                  MAKELPARAM(int(HTCLIENT), int(WM_MOUSEMOVE)));
    g_pSetCursorTarget = nullptr;
    if (bDefault && bCursorSet)
        pViewport->setCursor(Qt::IBeamCursor);
    bCursorSet = !bDefault;
}

LRESULT CRichEditCtrl::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    m_bDefault = true;
    // The control's own cursor (the text's I-beam), where a window would get the class cursor.
    if (message == WM_SETCURSOR)
        return 0;
    return CWnd::DefWindowProc(message, wParam, lParam);
}

LRESULT CRichEditCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* p = qobject_cast<QAbstractScrollArea*>(GetWidget());
    if (message == WM_CREATE && p)
    {
        // The text area's own bars, shown when its text needs them, stand for the window's.
        p->setVerticalScrollBarPolicy((GetStyle() & WS_VSCROLL) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
        p->setHorizontalScrollBarPolicy((GetStyle() & WS_HSCROLL) ? Qt::ScrollBarAsNeeded
                                                                  : Qt::ScrollBarAlwaysOff);
    }
    if (message == WM_VSCROLL && p)
    {
        const UINT nCode = LOWORD(wParam);
        QScrollBar* pBar = p->verticalScrollBar();
        if (nCode == SB_BOTTOM)
            pBar->setValue(pBar->maximum());
        else if (nCode == SB_TOP)
            pBar->setValue(pBar->minimum());
        else if (nCode == SB_LINEDOWN || nCode == SB_LINEUP)
            LineScroll(nCode == SB_LINEDOWN ? 1 : -1);
        return 0;
    }
    if (message == WM_COPY)
    {
        Copy();
        return 0;
    }
    if (message == WM_CUT)
    {
        Cut();
        return 0;
    }
    if (message == WM_PASTE)
    {
        Paste();
        return 0;
    }
    if (message == WM_UNDO)
    {
        Undo();
        return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

void CRichEditCtrl::SetReadOnly(bool bReadOnly)
{
    QTextEdit* p = Edit(this);
    if (!p)
        return;
    p->setReadOnly(bReadOnly);
    p->setUndoRedoEnabled(!bReadOnly);
    p->setTextInteractionFlags(bReadOnly ? Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard
                                         : Qt::TextEditorInteraction);
}

bool CRichEditCtrl::IsReadOnly() const
{
    const QTextEdit* p = Edit(this);
    return !p || p->isReadOnly();
}

void CRichEditCtrl::SetPlainText(const std::wstring& sText)
{
    QString s = ToQString(sText);
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (Detail::CRichTextLines* pLines = Lines(this))
    {
        pLines->SetPlain(s);
        return;
    }
    QTextEdit* p = Edit(this);
    if (!p)
        return;
    // The text given is where undo starts.
    const bool bUndo = p->isUndoRedoEnabled();
    p->setUndoRedoEnabled(false);
    p->setPlainText(s);
    p->setUndoRedoEnabled(bUndo);
    p->document()->setModified(false);
}

std::wstring CRichEditCtrl::GetPlainText() const
{
    if (const Detail::CRichTextLines* pLines = Lines(this))
        return FromQString(pLines->Text(0, pLines->Length(), QStringLiteral("\n")));
    const QTextEdit* p = Edit(this);
    return p ? FromQString(p->toPlainText()) : std::wstring();
}

bool CRichEditCtrl::IsModified() const
{
    const QTextEdit* p = Edit(this);
    return p && p->document()->isModified();
}

bool CRichEditCtrl::CanUndo() const
{
    const QTextEdit* p = Edit(this);
    return p && !p->isReadOnly() && p->document()->isUndoAvailable();
}

bool CRichEditCtrl::CanRedo() const
{
    const QTextEdit* p = Edit(this);
    return p && !p->isReadOnly() && p->document()->isRedoAvailable();
}

bool CRichEditCtrl::CanPaste() const
{
    const QTextEdit* p = Edit(this);
    return p && !p->isReadOnly() && p->canPaste();
}

void CRichEditCtrl::Undo()
{
    if (QTextEdit* p = Edit(this); p && !p->isReadOnly())
        p->undo();
}

void CRichEditCtrl::Redo()
{
    if (QTextEdit* p = Edit(this); p && !p->isReadOnly())
        p->redo();
}

void CRichEditCtrl::Cut()
{
    if (QTextEdit* p = Edit(this); p && !p->isReadOnly())
        p->cut();
}

void CRichEditCtrl::Paste()
{
    if (QTextEdit* p = Edit(this); p && !p->isReadOnly())
        p->paste();
}

void CRichEditCtrl::ReplaceSel(const std::wstring& sText)
{
    if (QTextEdit* p = Edit(this); p && !p->isReadOnly())
        p->insertPlainText(ToQString(sText));
}

int CRichEditCtrl::StreamInRtf(const std::wstring& sRtf, bool bSelection)
{
    return StreamIn([&](Detail::IRtfSink& sink) { return Detail::ReadRtf(sink, sRtf); }, bSelection);
}

int CRichEditCtrl::StreamInRtfLines(const std::wstring& sHeader, std::span<const SRtfLines> aGroups, bool bSelection)
{
    return StreamIn([&](Detail::IRtfSink& sink) { return Detail::ReadRtfLines(sink, sHeader, aGroups); }, bSelection);
}

int CRichEditCtrl::StreamIn(const std::function<int(Detail::IRtfSink&)>& fnRead, bool bSelection)
{
    if (Detail::CRichTextLines* pLines = Lines(this))
        return pLines->StreamIn(fnRead, bSelection);
    QTextEdit* p = Edit(this);
    if (!p)
        return 0;
    QTextCursor cursor = p->textCursor();
    if (!bSelection)
        cursor.select(QTextCursor::Document);
    cursor.beginEditBlock();
    cursor.removeSelectedText();
    Detail::CCursorSink sink(cursor);
    const int n = fnRead(sink);
    cursor.endEditBlock();
    p->setTextCursor(cursor);
    return n;
}

int CRichEditCtrl::GetTextLength() const
{
    if (const Detail::CRichTextLines* pLines = Lines(this))
        return pLines->Length();
    const QTextEdit* p = Edit(this);
    return p ? p->document()->characterCount() - 1 : 0;
}

std::wstring CRichEditCtrl::GetText() const
{
    if (const Detail::CRichTextLines* pLines = Lines(this))
        return FromQString(pLines->Text(0, pLines->Length(), QStringLiteral("\r")));
    const QTextEdit* p = Edit(this);
    if (!p)
        return {};
    return FromQString(DocumentText(p->document(), 0, GetTextLength(), QStringLiteral("\r")));
}

int CRichEditCtrl::GetLineCount() const
{
    if (const Detail::CRichTextLines* pLines = Lines(this))
        return pLines->LineCount();
    const QTextEdit* p = Edit(this);
    return p ? p->document()->blockCount() : 1;
}

int CRichEditCtrl::LineIndex(int nLine) const
{
    if (const Detail::CRichTextLines* pLines = Lines(this))
        return pLines->LineStart(nLine < 0 ? LineFromChar(-1) : nLine);
    const QTextEdit* p = Edit(this);
    if (!p)
        return -1;
    if (nLine < 0)
        nLine = LineFromChar(-1);
    const QTextBlock b = p->document()->findBlockByNumber(nLine);
    return b.isValid() ? b.position() : -1;
}

int CRichEditCtrl::LineLength(int nLine) const
{
    if (const Detail::CRichTextLines* pLines = Lines(this))
        return pLines->LineLength(nLine);
    const QTextEdit* p = Edit(this);
    if (!p)
        return 0;
    const QTextBlock b = p->document()->findBlockByNumber(nLine);
    return b.isValid() ? b.length() - 1 : 0;
}

int CRichEditCtrl::LineFromChar(int nChar) const
{
    if (const Detail::CRichTextLines* pLines = Lines(this))
        return pLines->LineOf(nChar < 0 ? pLines->SelectionStart() : nChar);
    const QTextEdit* p = Edit(this);
    if (!p)
        return 0;
    if (nChar < 0)
        nChar = p->textCursor().selectionStart();
    const QTextBlock b = p->document()->findBlock(nChar);
    return b.isValid() ? b.blockNumber() : p->document()->blockCount() - 1;
}

std::wstring CRichEditCtrl::GetLine(int nLine, int nMax) const
{
    if (nMax <= 0)
        return {};
    if (const Detail::CRichTextLines* pLines = Lines(this))
    {
        const int nStart = pLines->LineStart(nLine);
        if (nStart < 0)
            return {};
        const int nEnd = std::min(nStart + nMax, nStart + pLines->LineLength(nLine) + 1);
        return FromQString(pLines->Text(nStart, nEnd, QStringLiteral("\r")));
    }
    const QTextEdit* p = Edit(this);
    if (!p)
        return {};
    const QTextBlock b = p->document()->findBlockByNumber(nLine);
    if (!b.isValid())
        return {};
    const QString s = DocumentText(p->document(), b.position(), b.position() + b.length(), QStringLiteral("\r"));
    return FromQString(s.left(nMax));
}

void CRichEditCtrl::SetSel(int nStart, int nEnd)
{
    const int nLen = GetTextLength();
    if (Detail::CRichTextLines* pLines = Lines(this))
    {
        if (nStart < 0)
            pLines->Select(pLines->Caret(), pLines->Caret());
        else
            pLines->Select(nStart, nEnd < 0 || nEnd > nLen ? nLen : nEnd);
        return;
    }
    QTextEdit* p = Edit(this);
    if (!p)
        return;
    QTextCursor cursor = p->textCursor();
    if (nStart < 0)
    {
        cursor.clearSelection();
        p->setTextCursor(cursor);
        return;
    }
    if (nEnd < 0 || nEnd > nLen)
        nEnd = nLen;
    cursor.setPosition(std::clamp(nStart, 0, nLen));
    cursor.setPosition(nEnd, QTextCursor::KeepAnchor);
    p->setTextCursor(cursor);
}

void CRichEditCtrl::GetSel(int& nStart, int& nEnd) const
{
    nStart = nEnd = 0;
    if (const Detail::CRichTextLines* pLines = Lines(this))
    {
        nStart = pLines->SelectionStart();
        nEnd = pLines->SelectionEnd();
    }
    else if (const QTextEdit* p = Edit(this))
    {
        nStart = p->textCursor().selectionStart();
        nEnd = p->textCursor().selectionEnd();
    }
}

void CRichEditCtrl::Copy()
{
    if (const Detail::CRichTextLines* pLines = Lines(this))
    {
        if (pLines->SelectionStart() < pLines->SelectionEnd())
            SetClipboardText(
                FromQString(pLines->Text(pLines->SelectionStart(), pLines->SelectionEnd(), QStringLiteral("\r\n"))));
        return;
    }
    const QTextEdit* p = Edit(this);
    if (!p || !p->textCursor().hasSelection())
        return;
    const QTextCursor cursor = p->textCursor();
    SetClipboardText(FromQString(
        DocumentText(p->document(), cursor.selectionStart(), cursor.selectionEnd(), QStringLiteral("\r\n"))));
}

int CRichEditCtrl::GetFirstVisibleLine() const
{
    if (const Detail::CRichTextLines* pLines = Lines(this))
        return pLines->FirstVisibleLine();
    const QTextEdit* p = Edit(this);
    if (!p)
        return 0;
    const QTextCursor c = p->cursorForPosition(QPoint(0, 0));
    return c.blockNumber();
}

int CRichEditCtrl::GetVisibleLineCount() const
{
    if (const Detail::CRichTextLines* pLines = Lines(this))
        return pLines->VisibleLineCount();
    const QTextEdit* p = Edit(this);
    if (!p)
        return 0;
    const int nBottom = p->viewport()->height();
    int nCount = 0;
    for (QTextBlock b = p->document()->findBlockByNumber(GetFirstVisibleLine()); b.isValid(); b = b.next())
    {
        const int nTop = int(p->document()->documentLayout()->blockBoundingRect(b).top()) -
                         p->verticalScrollBar()->value();
        if (nTop >= nBottom)
            break;
        ++nCount;
    }
    return nCount;
}

void CRichEditCtrl::LineScroll(int nLines)
{
    if (Detail::CRichTextLines* pLines = Lines(this))
    {
        if (nLines != 0)
            pLines->ScrollToLine(std::max(0, pLines->FirstVisibleLine() + nLines));
        return;
    }
    QTextEdit* p = Edit(this);
    if (!p || nLines == 0)
        return;
    const int nFirst = std::max(0, GetFirstVisibleLine() + nLines);
    const QTextBlock b = p->document()->findBlockByNumber(std::min(nFirst, GetLineCount() - 1));
    if (b.isValid())
        p->verticalScrollBar()->setValue(int(p->document()->documentLayout()->blockBoundingRect(b).top()));
}

void CRichEditCtrl::ScrollToBottom()
{
    SendMessage(WM_VSCROLL, SB_BOTTOM, 0);
}

void CRichEditCtrl::ScrollToTop()
{
    SendMessage(WM_VSCROLL, SB_TOP, 0);
}

POINT CRichEditCtrl::PosFromChar(int nChar) const
{
    if (const Detail::CRichTextLines* pLines = Lines(this))
    {
        const QPoint pt = pLines->PosOf(nChar);
        return POINT{pt.x(), pt.y()};
    }
    const QTextEdit* p = Edit(this);
    if (!p)
        return {};
    QTextCursor c(p->document());
    c.setPosition(std::clamp(nChar, 0, GetTextLength()));
    const QRect rc = p->cursorRect(c);
    return POINT{rc.left(), rc.top()};
}

int CRichEditCtrl::CharFromPos(POINT pt) const
{
    if (const Detail::CRichTextLines* pLines = Lines(this))
        return pLines->CharAt(QPoint(pt.x, pt.y));
    const QTextEdit* p = Edit(this);
    return p ? p->cursorForPosition(QPoint(pt.x, pt.y)).position() : 0;
}

int CRichEditCtrl::GetLineHeight(int nLine) const
{
    if (const Detail::CRichTextLines* pLines = Lines(this))
        return pLines->RowHeight();
    const QTextEdit* p = Edit(this);
    if (!p)
        return 0;
    const QTextBlock b = p->document()->findBlockByNumber(nLine);
    if (!b.isValid() || !b.layout() || b.layout()->lineCount() == 0)
        return p->fontMetrics().height();
    return int(b.layout()->lineAt(0).height());
}

int CRichEditCtrl::GetTextAreaWidth() const
{
    const auto* p = qobject_cast<const QAbstractScrollArea*>(GetWidget());
    return p ? p->viewport()->width() : 0;
}

void CRichEditCtrl::SetMarkedRuns(const std::vector<SMarkedRun>& aRuns)
{
    QTextEdit* p = Edit(this);
    if (!p)
        return;
    QList<QTextEdit::ExtraSelection> selections;
    const int nLength = p->document()->characterCount() - 1;
    for (const SMarkedRun& run : aRuns)
    {
        QTextEdit::ExtraSelection selection;
        selection.cursor = QTextCursor(p->document());
        selection.cursor.setPosition(std::clamp(run.nStart, 0, nLength));
        selection.cursor.setPosition(std::clamp(run.nEnd, 0, nLength), QTextCursor::KeepAnchor);
        selection.format.setForeground(ToQColor(run.clr));
        selection.format.setFontWeight(run.bBold ? QFont::Bold : QFont::Normal);
        selections.push_back(selection);
    }
    p->setExtraSelections(selections);
}

std::vector<CRichEditCtrl::SMarkedRun> CRichEditCtrl::GetMarkedRuns() const
{
    std::vector<SMarkedRun> aRuns;
    if (const QTextEdit* p = Edit(this))
        for (const QTextEdit::ExtraSelection& selection : p->extraSelections())
            aRuns.push_back(SMarkedRun{selection.cursor.selectionStart(), selection.cursor.selectionEnd(),
                                       selection.format.fontWeight() >= QFont::Bold,
                                       FromQColor(selection.format.foreground().color())});
    return aRuns;
}

bool CRichEditCtrl::GetCharColor(int nChar, COLORREF& clr) const
{
    QTextCharFormat fmt;
    if (const Detail::CRichTextLines* pLines = Lines(this))
    {
        if (!pLines->CharFormatAt(nChar, fmt))
            return false;
    }
    else if (const QTextEdit* p = Edit(this))
    {
        QTextCursor c(p->document());
        c.setPosition(std::clamp(nChar, 0, GetTextLength()));
        c.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
        fmt = c.charFormat();
    }
    else
        return false;
    if (!fmt.hasProperty(QTextFormat::ForegroundBrush))
        return false;
    clr = FromQColor(fmt.foreground().color());
    return true;
}

void CRichEditCtrl::GetLineIndents(int nLine, int& nLeft, int& nFirst, int& nTab) const
{
    nLeft = nFirst = nTab = 0;
    QTextBlockFormat fmt;
    if (const Detail::CRichTextLines* pLines = Lines(this))
    {
        if (nLine < 0 || nLine >= pLines->LineCount())
            return;
        fmt = pLines->BlockFormatOf(nLine);
    }
    else if (const QTextEdit* p = Edit(this))
    {
        const QTextBlock b = p->document()->findBlockByNumber(nLine);
        if (!b.isValid())
            return;
        fmt = b.blockFormat();
    }
    else
        return;
    nLeft = qRound(fmt.leftMargin());
    nFirst = qRound(fmt.textIndent());
    const auto tabs = fmt.tabPositions();
    nTab = tabs.isEmpty() ? 0 : qRound(tabs.first().position);
}

CFont CRichEditCtrl::GetControlFont() const
{
    CFont font;
    if (const QWidget* p = GetWidget())
        font.CreateFromQFont(p->font());
    else
        font.CreateFromQFont(QApplication::font());
    return font;
}

void CRichEditCtrl::SetWordWrap(bool bWrap)
{
    if (QTextEdit* p = Edit(this))
    {
        p->setLineWrapMode(bWrap ? QTextEdit::WidgetWidth : QTextEdit::NoWrap);
        // An address longer than the width breaks inside itself rather than hiding its end.
        p->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    }
}

void CRichEditCtrl::SetFontFace(const std::wstring& sFace, int nPointSize)
{
    QFont font(ToQString(sFace));
    if (nPointSize > 0)
        font.setPointSize(nPointSize);
    // Text of scripts that need no shaping is laid out without the font's optional features
    // (ligatures, kerning), as a rich-edit control draws by default: shaping them is most of
    // the time a control of thousands of lines takes to lay them out.
    font.setStyleStrategy(QFont::PreferNoShaping);
    if (Detail::CRichTextLines* pLines = Lines(this))
        pLines->SetTextFont(font);
    else if (QTextEdit* p = Edit(this))
    {
        p->setFont(font);
        p->document()->setDefaultFont(font);
    }
}

} // namespace Win
