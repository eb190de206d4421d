// The rich text control over a QTextEdit, and the reader of the RTF subset it is fed with.

#include "Win/Gui/RichEdit.h"

#include "Win/CodePage.h"
#include "Win/Color.h"
#include "Win/Gui/Clipboard.h"
#include "Win/Gui/DC.h"
#include "Win/Gui/QtConvert.h"
#include "Win/Gui/WndPrivate.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QGuiApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextEdit>
#include <QTextLayout>

#include <cwctype>
#include <utility>
#include <vector>

namespace Win
{

namespace
{

// Twips (1/1440 inch) to pixels of the screen.
qreal TwipsToPixels(int nTwips)
{
    const QScreen* pScreen = QGuiApplication::primaryScreen();
    const qreal dpi = pScreen ? pScreen->logicalDotsPerInchX() : 96.0;
    return nTwips * dpi / 1440.0;
}

// The character format property that marks a stand-in: its value is the character the stand-in
// shows in place of. The document would take these characters as structure (a new paragraph, a
// frame) or, for U+2028, as the break that \line puts in; kept as stand-ins they stay inside
// their line and are still read back as themselves.
constexpr int kStandInOf = QTextFormat::UserProperty + 21;

QChar StandInFor(char32_t c)
{
    switch (c)
    {
    case 0x2028: // line separator
        return QChar(0x21B5);
    case 0x2029: // paragraph separator
        return QChar(0x00B6);
    case L'\r':
    case L'\n':
    case 0xFDD0: // the document's marks of a frame's start and end
    case 0xFDD1:
        return QChar(QChar::ReplacementCharacter);
    default:
        return QChar();
    }
}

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
            const QVariant original = f.charFormat().property(kStandInOf);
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

// Reads the RTF subset into a cursor. Text is inserted with insertText only, so no part of it
// is ever taken as markup.
class CRtfReader
{
public:
    explicit CRtfReader(QTextCursor& cursor) : m_cursor(cursor) {}

    int Read(const std::wstring& s)
    {
        const int nStart = m_cursor.position();
        m_states.push_back(SState{});
        m_pos = 0;
        while (m_pos < s.size())
        {
            const wchar_t c = s[m_pos++];
            if (c == L'{')
            {
                m_states.push_back(m_states.back());
                m_bInGroup = true;
            }
            else if (c == L'}')
            {
                Flush();
                if (m_states.size() > 1)
                    m_states.pop_back();
                if (m_states.size() == 1 && m_bInGroup)
                    break; // the document's own group is closed: what follows is not part of it
            }
            else if (c == L'\\')
                ReadControl(s);
            else if (c == L'\r' || c == L'\n')
                continue; // line breaks of the RTF text itself carry no meaning
            else
                Text(c);
        }
        if (m_states.back().eDest == EDest::Text)
            EndSurrogate();
        Flush();
        return m_cursor.position() - nStart;
    }

private:
    enum class EDest
    {
        Text,
        Skip,
        ColorTable
    };
    struct SState
    {
        EDest eDest = EDest::Text;
        int nColor = 0; // 0: automatic
        int nHalfPoints = 0;
        bool bBold = false;
        bool bItalic = false;
        bool bUnderline = false;
        int nUc = 1;
    };

    SState& State() { return m_states.back(); }

    void ReadControl(const std::wstring& s)
    {
        if (m_pos >= s.size())
            return;
        const wchar_t c = s[m_pos];
        if (!std::iswalpha(wint_t(c)) || c > 0x7F)
        {
            ++m_pos;
            switch (c)
            {
            case L'\\':
            case L'{':
            case L'}':
                Text(c);
                break;
            case L'~':
                Text(0xA0);
                break;
            case L'_':
                Text(0x2011);
                break;
            case L'*':
                State().eDest = EDest::Skip;
                break;
            case L'\'':
            {
                if (m_pos + 2 <= s.size())
                {
                    const std::wstring hex = s.substr(m_pos, 2);
                    m_pos += 2;
                    wchar_t* pEnd = nullptr;
                    const long n = std::wcstol(hex.c_str(), &pEnd, 16);
                    if (pEnd == hex.c_str() + 2)
                    {
                        const std::string byte(1, char(n));
                        for (const wchar_t w : MultiByteToWide(1252, byte))
                            Text(w);
                    }
                }
                break;
            }
            case L'\r':
            case L'\n':
                Paragraph();
                break;
            default:
                break; // optional hyphen and other symbols show nothing
            }
            return;
        }
        std::wstring word;
        while (m_pos < s.size() && s[m_pos] < 0x80 && std::iswalpha(wint_t(s[m_pos])))
            word += s[m_pos++];
        bool bHasParam = false;
        long nParam = 0;
        bool bNegative = false;
        if (m_pos < s.size() && s[m_pos] == L'-')
        {
            bNegative = true;
            ++m_pos;
        }
        while (m_pos < s.size() && s[m_pos] >= L'0' && s[m_pos] <= L'9')
        {
            bHasParam = true;
            if (nParam < 100000000)
                nParam = nParam * 10 + (s[m_pos] - L'0');
            ++m_pos;
        }
        if (bNegative)
            nParam = -nParam;
        if (m_pos < s.size() && s[m_pos] == L' ')
            ++m_pos; // the delimiting space belongs to the control word
        Word(word, bHasParam, int(nParam), s);
    }

    void Word(const std::wstring& w, bool bHasParam, int n, const std::wstring& s)
    {
        SState& st = State();
        if (st.eDest == EDest::ColorTable)
        {
            m_bAutoColor = false;
            if (w == L"red")
                m_color.setRed(n);
            else if (w == L"green")
                m_color.setGreen(n);
            else if (w == L"blue")
                m_color.setBlue(n);
            return;
        }
        if (st.eDest == EDest::Skip)
            return;
        if (w == L"fonttbl" || w == L"stylesheet" || w == L"info" || w == L"pict" || w == L"header" ||
            w == L"footer" || w == L"object")
        {
            Flush();
            st.eDest = EDest::Skip;
        }
        else if (w == L"colortbl")
        {
            Flush();
            st.eDest = EDest::ColorTable;
            m_colors.clear();
            m_color = QColor(0, 0, 0);
            m_bAutoColor = true;
        }
        else if (w == L"par")
            Paragraph();
        else if (w == L"line")
            LineBreak();
        else if (w == L"tab")
            Text(L'\t');
        else if (w == L"pard")
        {
            ApplyBlock(); // text already read keeps the format it was read with
            m_block = QTextBlockFormat();
            m_bBlockDirty = true;
        }
        else if (w == L"fi")
        {
            m_block.setTextIndent(TwipsToPixels(n));
            m_bBlockDirty = true;
        }
        else if (w == L"li")
        {
            m_block.setLeftMargin(TwipsToPixels(n));
            m_bBlockDirty = true;
        }
        else if (w == L"tx")
        {
            QList<QTextOption::Tab> tabs = m_block.tabPositions();
            tabs.append(QTextOption::Tab(TwipsToPixels(n), QTextOption::LeftTab));
            m_block.setTabPositions(tabs);
            m_bBlockDirty = true;
        }
        else if (w == L"plain")
        {
            Flush();
            const int nUc = st.nUc;
            st = SState{};
            st.nUc = nUc;
        }
        else if (w == L"cf")
        {
            Flush();
            st.nColor = n;
        }
        else if (w == L"fs")
        {
            Flush();
            st.nHalfPoints = n;
        }
        else if (w == L"b" || w == L"i" || w == L"ul" || w == L"ulnone")
        {
            Flush();
            const bool bOn = w != L"ulnone" && (!bHasParam || n != 0);
            (w == L"b" ? st.bBold : w == L"i" ? st.bItalic : st.bUnderline) = bOn;
        }
        else if (w == L"uc")
            st.nUc = std::max(0, n);
        else if (w == L"u")
        {
            // A signed 16-bit unit, then as many fallback characters as \uc says.
            const char16_t unit = char16_t(n < 0 ? n + 65536 : n);
            Unit(unit);
            SkipFallback(s, st.nUc);
        }
        else if (const wchar_t c = SymbolOf(w))
            Text(c);
        // Every other control word (\rtf, \ansi, \deff, \ud, \f, \status ...) changes nothing shown.
    }

    // The character a symbol's control word stands for; 0 for other words.
    static wchar_t SymbolOf(const std::wstring& w)
    {
        static const std::pair<const wchar_t*, wchar_t> kSymbols[] = {
            {L"emdash", 0x2014}, {L"endash", 0x2013},    {L"bullet", 0x2022},   {L"lquote", 0x2018},
            {L"rquote", 0x2019}, {L"ldblquote", 0x201C}, {L"rdblquote", 0x201D}};
        for (const auto& [pWord, c] : kSymbols)
            if (w == pWord)
                return c;
        return 0;
    }

    // Skips the fallback characters after \u: plain characters, or a whole \'hh each.
    void SkipFallback(const std::wstring& s, int nCount)
    {
        for (int i = 0; i < nCount && m_pos < s.size(); ++i)
        {
            if (s[m_pos] == L'\\' && m_pos + 1 < s.size() && s[m_pos + 1] == L'\'')
                m_pos = std::min(s.size(), m_pos + 4);
            else if (s[m_pos] == L'{' || s[m_pos] == L'}' || s[m_pos] == L'\\')
                break;
            else
                ++m_pos;
        }
    }

    // Surrogate halves pair up across two \u words that follow each other; a half that finds
    // no partner there shows as U+FFFD.
    void Unit(char16_t u)
    {
        if (u >= 0xDC00 && u <= 0xDFFF && m_highSurrogate)
        {
            const char16_t high = std::exchange(m_highSurrogate, 0);
            Text(wchar_t(0x10000 + ((high - 0xD800) << 10) + (u - 0xDC00)));
            return;
        }
        EndSurrogate();
        if (u >= 0xD800 && u <= 0xDBFF)
            m_highSurrogate = u;
        else if (u >= 0xDC00 && u <= 0xDFFF)
            Text(wchar_t(0xFFFD));
        else
            Text(wchar_t(u));
    }

    // A high half still waiting for its partner has none: anything else comes first.
    void EndSurrogate()
    {
        if (m_highSurrogate)
        {
            m_highSurrogate = 0;
            Text(wchar_t(0xFFFD));
        }
    }

    void Text(wchar_t c)
    {
        SState& st = State();
        if (st.eDest == EDest::Skip)
            return;
        if (st.eDest == EDest::ColorTable)
        {
            if (c == L';')
            {
                // The entry before the first ';' with no colour words is the automatic colour.
                m_colors.push_back(m_bAutoColor ? QColor() : m_color);
                m_color = QColor(0, 0, 0);
                m_bAutoColor = true;
            }
            return;
        }
        EndSurrogate();
        if (const QChar standIn = StandInFor(char32_t(c)); !standIn.isNull())
        {
            Flush();
            ApplyBlock();
            QTextCharFormat fmt = RunFormat();
            fmt.setProperty(kStandInOf, unsigned(c));
            m_cursor.insertText(QString(standIn), fmt);
            return;
        }
        AppendToQString(m_run, c);
    }

    // A break inside the paragraph: the line goes on below, as one line of the control.
    void LineBreak()
    {
        if (State().eDest != EDest::Text)
            return;
        EndSurrogate();
        m_run += QChar(QChar::LineSeparator);
    }

    void Paragraph()
    {
        if (State().eDest != EDest::Text)
            return;
        EndSurrogate();
        Flush();
        ApplyBlock();
        m_cursor.insertBlock(m_block);
        m_bBlockDirty = false;
    }

    void ApplyBlock()
    {
        if (m_bBlockDirty)
        {
            m_cursor.setBlockFormat(m_block);
            m_bBlockDirty = false;
        }
    }

    void Flush()
    {
        if (m_run.isEmpty())
            return;
        ApplyBlock();
        m_cursor.insertText(m_run, RunFormat());
        m_run.clear();
    }

    QTextCharFormat RunFormat() const
    {
        const SState& st = m_states.back();
        QTextCharFormat fmt;
        if (st.nColor > 0 && st.nColor < int(m_colors.size()) && m_colors[std::size_t(st.nColor)].isValid())
            fmt.setForeground(m_colors[std::size_t(st.nColor)]);
        if (st.nHalfPoints > 0)
            fmt.setFontPointSize(st.nHalfPoints / 2.0);
        fmt.setFontWeight(st.bBold ? QFont::Bold : QFont::Normal);
        fmt.setFontItalic(st.bItalic);
        fmt.setFontUnderline(st.bUnderline);
        return fmt;
    }

    QTextCursor& m_cursor;
    std::vector<SState> m_states;
    std::size_t m_pos = 0;
    QString m_run;
    std::vector<QColor> m_colors;
    QColor m_color;
    bool m_bAutoColor = true;
    QTextBlockFormat m_block;
    bool m_bBlockDirty = false;
    char16_t m_highSurrogate = 0;
    bool m_bInGroup = false;
};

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
        const LPARAM l = e->reason() == QContextMenuEvent::Keyboard
                             ? MAKELPARAM(-1, -1)
                             : MAKELPARAM(e->globalPos().x(), e->globalPos().y());
        if (!m_pOwner ||
            m_pOwner->Forward(WM_CONTEXTMENU, WPARAM(reinterpret_cast<std::uintptr_t>(m_pOwner->GetSafeHwnd())), l))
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
        if (Mouse(e, e->button() == Qt::LeftButton    ? WM_LBUTTONDOWN
                     : e->button() == Qt::RightButton ? WM_RBUTTONDOWN
                                                      : WM_MBUTTONDOWN))
            QTextEdit::mousePressEvent(e);
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        if (Mouse(e, e->button() == Qt::LeftButton    ? WM_LBUTTONUP
                     : e->button() == Qt::RightButton ? WM_RBUTTONUP
                                                      : WM_MBUTTONUP))
            QTextEdit::mouseReleaseEvent(e);
    }
    void mouseMoveEvent(QMouseEvent* e) override
    {
        if (m_pOwner && !(e->buttons() & Qt::LeftButton))
        {
            // As over any window, the control is asked for its cursor before every move; the
            // text's own cursor unless the window sets one.
            g_pSetCursorTarget = viewport();
            const bool bDefault =
                m_pOwner->Forward(WM_SETCURSOR, WPARAM(reinterpret_cast<std::uintptr_t>(m_pOwner->GetSafeHwnd())),
                                  MAKELPARAM(int(HTCLIENT), int(WM_MOUSEMOVE)));
            g_pSetCursorTarget = nullptr;
            if (!m_pOwner)
                return;
            if (bDefault && m_bCursorSet)
                viewport()->setCursor(Qt::IBeamCursor);
            m_bCursorSet = !bDefault;
        }
        if (Mouse(e, WM_MOUSEMOVE))
            QTextEdit::mouseMoveEvent(e);
    }
    void mouseDoubleClickEvent(QMouseEvent* e) override
    {
        if (Mouse(e, e->button() == Qt::LeftButton    ? WM_LBUTTONDBLCLK
                     : e->button() == Qt::RightButton ? WM_RBUTTONDBLCLK
                                                      : WM_MBUTTONDBLCLK))
            QTextEdit::mouseDoubleClickEvent(e);
    }

private:
    bool Mouse(QMouseEvent* e, UINT message)
    {
        if (!m_pOwner)
            return true;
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
        return m_pOwner->Forward(message, w, MAKELPARAM(p.x(), p.y()));
    }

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
} // namespace

CRichEditCtrl::CRichEditCtrl() = default;

CRichEditCtrl::~CRichEditCtrl()
{
    if (auto* p = dynamic_cast<CWidget*>(GetWidget()))
        p->Detach();
}

QWidget* CRichEditCtrl::CreateWidget(QWidget* pParent)
{
    auto* p = new CWidget(this, pParent);
    p->setVerticalScrollBarPolicy((GetStyle() & WS_VSCROLL) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    p->setHorizontalScrollBarPolicy((GetStyle() & WS_HSCROLL) ? Qt::ScrollBarAsNeeded
                                                              : Qt::ScrollBarAlwaysOff);
    return p;
}

bool CRichEditCtrl::Forward(UINT message, WPARAM wParam, LPARAM lParam)
{
    m_bDefault = false;
    SendMessage(message, wParam, lParam);
    return m_bDefault;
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
    QTextEdit* p = Edit(this);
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
    QTextEdit* p = Edit(this);
    if (!p)
        return;
    QString s = ToQString(sText);
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // The text given is where undo starts.
    const bool bUndo = p->isUndoRedoEnabled();
    p->setUndoRedoEnabled(false);
    p->setPlainText(s);
    p->setUndoRedoEnabled(bUndo);
    p->document()->setModified(false);
}

std::wstring CRichEditCtrl::GetPlainText() const
{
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
    QTextEdit* p = Edit(this);
    if (!p)
        return 0;
    QTextCursor cursor = p->textCursor();
    if (!bSelection)
        cursor.select(QTextCursor::Document);
    cursor.beginEditBlock();
    cursor.removeSelectedText();
    CRtfReader reader(cursor);
    const int n = reader.Read(sRtf);
    cursor.endEditBlock();
    p->setTextCursor(cursor);
    return n;
}

int CRichEditCtrl::GetTextLength() const
{
    const QTextEdit* p = Edit(this);
    return p ? p->document()->characterCount() - 1 : 0;
}

std::wstring CRichEditCtrl::GetText() const
{
    const QTextEdit* p = Edit(this);
    if (!p)
        return {};
    return FromQString(DocumentText(p->document(), 0, GetTextLength(), QStringLiteral("\r")));
}

int CRichEditCtrl::GetLineCount() const
{
    const QTextEdit* p = Edit(this);
    return p ? p->document()->blockCount() : 1;
}

int CRichEditCtrl::LineIndex(int nLine) const
{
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
    const QTextEdit* p = Edit(this);
    if (!p)
        return 0;
    const QTextBlock b = p->document()->findBlockByNumber(nLine);
    return b.isValid() ? b.length() - 1 : 0;
}

int CRichEditCtrl::LineFromChar(int nChar) const
{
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
    const QTextEdit* p = Edit(this);
    if (!p || nMax <= 0)
        return {};
    const QTextBlock b = p->document()->findBlockByNumber(nLine);
    if (!b.isValid())
        return {};
    const QString s = DocumentText(p->document(), b.position(), b.position() + b.length(), QStringLiteral("\r"));
    return FromQString(s.left(nMax));
}

void CRichEditCtrl::SetSel(int nStart, int nEnd)
{
    QTextEdit* p = Edit(this);
    if (!p)
        return;
    const int nLen = GetTextLength();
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
    if (const QTextEdit* p = Edit(this))
    {
        nStart = p->textCursor().selectionStart();
        nEnd = p->textCursor().selectionEnd();
    }
}

void CRichEditCtrl::Copy()
{
    const QTextEdit* p = Edit(this);
    if (!p || !p->textCursor().hasSelection())
        return;
    const QTextCursor cursor = p->textCursor();
    SetClipboardText(FromQString(
        DocumentText(p->document(), cursor.selectionStart(), cursor.selectionEnd(), QStringLiteral("\r\n"))));
}

int CRichEditCtrl::GetFirstVisibleLine() const
{
    const QTextEdit* p = Edit(this);
    if (!p)
        return 0;
    const QTextCursor c = p->cursorForPosition(QPoint(0, 0));
    return c.blockNumber();
}

int CRichEditCtrl::GetVisibleLineCount() const
{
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
    const QTextEdit* p = Edit(this);
    return p ? p->cursorForPosition(QPoint(pt.x, pt.y)).position() : 0;
}

int CRichEditCtrl::GetLineHeight(int nLine) const
{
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
    const QTextEdit* p = Edit(this);
    return p ? p->viewport()->width() : 0;
}

bool CRichEditCtrl::GetCharColor(int nChar, COLORREF& clr) const
{
    const QTextEdit* p = Edit(this);
    if (!p)
        return false;
    QTextCursor c(p->document());
    c.setPosition(std::clamp(nChar, 0, GetTextLength()));
    c.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
    const QTextCharFormat fmt = c.charFormat();
    if (!fmt.hasProperty(QTextFormat::ForegroundBrush))
        return false;
    clr = FromQColor(fmt.foreground().color());
    return true;
}

void CRichEditCtrl::GetLineIndents(int nLine, int& nLeft, int& nFirst, int& nTab) const
{
    nLeft = nFirst = nTab = 0;
    const QTextEdit* p = Edit(this);
    if (!p)
        return;
    const QTextBlock b = p->document()->findBlockByNumber(nLine);
    if (!b.isValid())
        return;
    const QTextBlockFormat fmt = b.blockFormat();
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

void CRichEditCtrl::SetFontFace(const std::wstring& sFace, int nPointSize)
{
    if (QTextEdit* p = Edit(this))
    {
        QFont font(ToQString(sFace));
        if (nPointSize > 0)
            font.setPointSize(nPointSize);
        // Text of scripts that need no shaping is laid out without the font's optional features
        // (ligatures, kerning), as a rich-edit control draws by default: shaping them is most of
        // the time a control of thousands of lines takes to lay them out.
        font.setStyleStrategy(QFont::PreferNoShaping);
        p->setFont(font);
        p->document()->setDefaultFont(font);
    }
}

} // namespace Win
