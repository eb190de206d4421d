// The rich text control's list of lines: paragraphs laid out only while in view.

#include "Win/Gui/RichTextLines.h"

#include "Win/Gui/DC.h"
#include "Win/Gui/RichEdit.h"

#include <QContextMenuEvent>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMetaObject>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextOption>

#include <algorithm>
#include <cmath>

namespace Win::Detail
{

namespace
{

// The space around the text, as the control's document keeps (its default document margin).
constexpr int kTextMargin = 4;
// Layouts kept for lines out of view before they are dropped.
constexpr std::size_t kLayoutsKept = 400;

int CountBreaks(const QString& s)
{
    // Most texts have no break: the toolkit's search for a character, which takes many at a
    // time, tells so before they are counted one by one.
    const qsizetype nFirst = s.indexOf(QChar(QChar::LineSeparator));
    return nFirst < 0 ? 0 : int(QStringView(s).sliced(nFirst).count(QChar(QChar::LineSeparator)));
}

} // namespace

CRichTextLines::CRichTextLines(CRichEditCtrl* pOwner, QWidget* pParent)
    : QAbstractScrollArea(pParent), m_pOwner(pOwner)
{
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setMouseTracking(true);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setAutoFillBackground(false);
    verticalScrollBar()->setSingleStep(1);
}

CRichTextLines::~CRichTextLines() = default;

// Text ---------------------------------------------------------------------------------------

void CRichTextLines::EnsureStarts(int nLine) const
{
    nLine = std::min(nLine, int(m_aParas.size()) - 1);
    for (int i = m_nKnown; i <= nLine; ++i)
    {
        const SPara& prev = m_aParas[std::size_t(i - 1)];
        m_aStart[std::size_t(i)] = m_aStart[std::size_t(i - 1)] + int(prev.sText.size()) + 1;
        m_aRow[std::size_t(i)] = m_aRow[std::size_t(i - 1)] + prev.nBreaks + 1;
    }
    m_nKnown = std::max(m_nKnown, nLine + 1);
}

void CRichTextLines::Changed(int nLine)
{
    // The line's own start stays: only what follows it moves.
    m_nKnown = std::max(1, std::min(m_nKnown, nLine + 1));
    m_aStart.resize(m_aParas.size());
    m_aRow.resize(m_aParas.size());
    // Lines streamed at the end have no layout yet: nothing to look up for each of them.
    if (!m_layouts.empty() && m_layouts.rbegin()->first >= nLine)
        m_layouts.erase(m_layouts.lower_bound(nLine), m_layouts.end());
}

int CRichTextLines::Length() const
{
    const int nLast = LineCount() - 1;
    EnsureStarts(nLast);
    return m_aStart[std::size_t(nLast)] + int(m_aParas.back().sText.size());
}

int CRichTextLines::LineStart(int nLine) const
{
    if (nLine < 0 || nLine >= LineCount())
        return -1;
    EnsureStarts(nLine);
    return m_aStart[std::size_t(nLine)];
}

int CRichTextLines::LineLength(int nLine) const
{
    if (nLine < 0 || nLine >= LineCount())
        return 0;
    return int(m_aParas[std::size_t(nLine)].sText.size());
}

void CRichTextLines::Locate(int nChar, int& nLine, int& nOffset) const
{
    nChar = std::clamp(nChar, 0, Length());
    const auto it = std::upper_bound(m_aStart.begin(), m_aStart.end(), nChar);
    nLine = int(it - m_aStart.begin()) - 1;
    nOffset = nChar - m_aStart[std::size_t(nLine)];
}

int CRichTextLines::LineOf(int nChar) const
{
    int nLine = 0, nOffset = 0;
    Locate(nChar, nLine, nOffset);
    return nLine;
}

QString CRichTextLines::Text(int nStart, int nEnd, const QString& sParagraph) const
{
    QString out;
    nEnd = std::min(nEnd, Length());
    if (nStart >= nEnd)
        return out;
    int nLine = 0, nOffset = 0;
    Locate(nStart, nLine, nOffset);
    for (; nLine < LineCount(); ++nLine)
    {
        const int nLineStart = m_aStart[std::size_t(nLine)];
        if (nLineStart >= nEnd)
            break;
        const SPara& para = m_aParas[std::size_t(nLine)];
        int nAt = nLineStart;
        for (const SRun& run : para.aRuns)
        {
            const int nFrom = std::max(nAt, nStart);
            const int nTo = std::min(nAt + run.nLength, nEnd);
            if (nFrom < nTo)
            {
                QString sPart = para.sText.mid(nFrom - nLineStart, nTo - nFrom);
                const QVariant original = run.fmt.property(kStandInOf);
                if (original.isValid())
                    sPart.fill(QChar(char16_t(original.toUInt())));
                else
                    sPart.replace(QChar::LineSeparator, QLatin1Char('\n'));
                out += sPart;
            }
            nAt += run.nLength;
        }
        const int nMark = nLineStart + int(para.sText.size());
        if (nLine + 1 < LineCount() && nMark >= nStart && nMark < nEnd)
            out += sParagraph;
    }
    return out;
}

std::size_t CRichTextLines::SplitRuns(SPara& para, int nOffset)
{
    int nAt = 0;
    const auto nRuns = std::size_t(para.aRuns.size());
    for (std::size_t i = 0; i < nRuns; ++i)
    {
        if (nAt == nOffset)
            return i;
        SRun& run = para.aRuns[i];
        if (nOffset < nAt + run.nLength)
        {
            SRun tail{nAt + run.nLength - nOffset, run.fmt};
            run.nLength = nOffset - nAt;
            para.aRuns.insert(para.aRuns.begin() + std::ptrdiff_t(i + 1), std::move(tail));
            return i + 1;
        }
        nAt += run.nLength;
    }
    return nRuns;
}

void CRichTextLines::RemoveFrom(SPara& para, int nFrom, int nTo)
{
    if (nFrom >= nTo)
        return;
    const std::size_t i = SplitRuns(para, nFrom);
    const std::size_t j = SplitRuns(para, nTo);
    para.aRuns.erase(para.aRuns.begin() + std::ptrdiff_t(i), para.aRuns.begin() + std::ptrdiff_t(j));
    para.sText.remove(nFrom, nTo - nFrom);
    para.nBreaks = CountBreaks(para.sText);
}

void CRichTextLines::Remove(int nStart, int nEnd)
{
    nEnd = std::min(nEnd, Length());
    if (nStart >= nEnd)
        return;
    int nFirst = 0, nFirstOffset = 0, nLast = 0, nLastOffset = 0;
    Locate(nStart, nFirst, nFirstOffset);
    Locate(nEnd, nLast, nLastOffset);
    SPara& first = m_aParas[std::size_t(nFirst)];
    if (nFirst == nLast)
        RemoveFrom(first, nFirstOffset, nLastOffset);
    else
    {
        // The first line takes what is left of the last one. Its format stays, as the control's
        // document keeps it, unless all of the first line goes: then the last line's stays.
        RemoveFrom(first, nFirstOffset, int(first.sText.size()));
        SPara& last = m_aParas[std::size_t(nLast)];
        RemoveFrom(last, 0, nLastOffset);
        if (nFirstOffset == 0)
            first.block = last.block;
        first.sText += last.sText;
        first.nBreaks += last.nBreaks;
        for (SRun& run : last.aRuns)
            first.aRuns.push_back(std::move(run));
        m_aParas.erase(m_aParas.begin() + nFirst + 1, m_aParas.begin() + nLast + 1);
    }
    Changed(nFirst);
}

QString CRichTextLines::CTextBlocks::Keep(const QString& sText)
{
    // Blocks grow from 16 KB to 2 MB: a few lines take little, a long output few blocks.
    constexpr qsizetype kFirst = 8 * 1024, kLargest = 1024 * 1024;
    const qsizetype n = sText.size();
    if (m_nSize - m_nUsed < n)
    {
        m_nSize = std::max(n, std::clamp(2 * m_nSize, kFirst, kLargest));
        m_aBlocks.push_back(std::make_unique_for_overwrite<char16_t[]>(std::size_t(m_nSize)));
        m_nUsed = 0;
    }
    char16_t* pAt = m_aBlocks.back().get() + m_nUsed;
    std::copy_n(reinterpret_cast<const char16_t*>(sText.constData()), n, pAt);
    m_nUsed += n;
    return QString::fromRawData(reinterpret_cast<const QChar*>(pAt), n);
}

void CRichTextLines::CTextBlocks::Clear()
{
    m_aBlocks.clear();
    m_nUsed = m_nSize = 0;
}

void CRichTextLines::ReleaseTexts()
{
    m_aParas.front().sText = QString();
    m_layouts.clear();
    m_texts.Clear();
}

int CRichTextLines::StreamIn(const std::function<int(IRtfSink&)>& fnRead, bool bSelection)
{
    const int nStart = bSelection ? SelectionStart() : 0;
    Remove(nStart, bSelection ? SelectionEnd() : Length());
    if (Length() == 0)
        ReleaseTexts();
    Locate(nStart, m_nLine, m_nOffset);
    const int n = fnRead(*this);
    m_nAnchor = m_nCaret = Position();
    UpdateScrollBars();
    viewport()->update();
    return n;
}

void CRichTextLines::SetPlain(const QString& sText)
{
    Remove(0, Length());
    ReleaseTexts();
    m_nLine = m_nOffset = 0;
    const QStringList aLines = sText.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < aLines.size(); ++i)
    {
        if (i > 0)
            InsertBlock(QTextBlockFormat());
        if (!aLines[i].isEmpty())
            InsertText(aLines[i], QTextCharFormat());
    }
    m_nAnchor = m_nCaret = 0;
    UpdateScrollBars();
    viewport()->update();
}

int CRichTextLines::Position() const
{
    EnsureStarts(m_nLine);
    return m_aStart[std::size_t(m_nLine)] + m_nOffset;
}

void CRichTextLines::InsertText(const QString& sText, const QTextCharFormat& fmt)
{
    if (sText.isEmpty())
        return;
    const QTextCharFormat& shared = m_lastChar.Share(fmt);
    SPara& para = m_aParas[std::size_t(m_nLine)];
    const std::size_t i = SplitRuns(para, m_nOffset);
    if (i > 0 && para.aRuns[i - 1].fmt == shared)
        para.aRuns[i - 1].nLength += int(sText.size());
    else
        para.aRuns.insert(para.aRuns.begin() + std::ptrdiff_t(i), SRun{int(sText.size()), shared});
    // Streamed output lines are each the first text of their line: kept in the blocks.
    if (para.sText.isEmpty())
        para.sText = m_texts.Keep(sText);
    else
        para.sText.insert(m_nOffset, sText);
    para.nBreaks += CountBreaks(sText);
    m_nOffset += int(sText.size());
    Changed(m_nLine);
}

void CRichTextLines::InsertBlock(const QTextBlockFormat& fmt)
{
    SPara& para = m_aParas[std::size_t(m_nLine)];
    SPara tail;
    tail.block = m_lastBlock.Share(fmt);
    if (m_nOffset < int(para.sText.size()))
    {
        const std::size_t i = SplitRuns(para, m_nOffset);
        tail.sText = para.sText.mid(m_nOffset);
        for (auto it = para.aRuns.begin() + std::ptrdiff_t(i); it != para.aRuns.end(); ++it)
            tail.aRuns.push_back(std::move(*it));
        para.aRuns.erase(para.aRuns.begin() + std::ptrdiff_t(i), para.aRuns.end());
        para.sText.truncate(m_nOffset);
        para.nBreaks = CountBreaks(para.sText);
        tail.nBreaks = CountBreaks(tail.sText);
    }
    m_aParas.insert(m_aParas.begin() + m_nLine + 1, std::move(tail));
    Changed(m_nLine);
    ++m_nLine;
    m_nOffset = 0;
}

void CRichTextLines::SetBlockFormat(const QTextBlockFormat& fmt)
{
    m_aParas[std::size_t(m_nLine)].block = m_lastBlock.Share(fmt);
    Changed(m_nLine);
}

bool CRichTextLines::CharFormatAt(int nChar, QTextCharFormat& fmt) const
{
    int nLine = 0, nOffset = 0;
    Locate(nChar, nLine, nOffset);
    int nAt = 0;
    for (const SRun& run : m_aParas[std::size_t(nLine)].aRuns)
    {
        if (nOffset < nAt + run.nLength)
        {
            fmt = run.fmt;
            return true;
        }
        nAt += run.nLength;
    }
    return false;
}

QTextBlockFormat CRichTextLines::BlockFormatOf(int nLine) const
{
    if (nLine < 0 || nLine >= LineCount())
        return {};
    return m_aParas[std::size_t(nLine)].block;
}

void CRichTextLines::Select(int nAnchor, int nCaret)
{
    const int nLength = Length();
    m_nAnchor = std::clamp(nAnchor, 0, nLength);
    m_nCaret = std::clamp(nCaret, 0, nLength);
    viewport()->update();
}

// View ---------------------------------------------------------------------------------------

int CRichTextLines::RowHeight() const
{
    return std::max(1, int(std::ceil(QFontMetricsF(font()).height())));
}

int CRichTextLines::RowCount() const
{
    EnsureStarts(LineCount() - 1);
    return m_aRow.back() + m_aParas.back().nBreaks + 1;
}

int CRichTextLines::LineOfRow(int nRow) const
{
    EnsureStarts(LineCount() - 1);
    const auto it = std::upper_bound(m_aRow.begin(), m_aRow.end(), std::max(0, nRow));
    return std::max(0, int(it - m_aRow.begin()) - 1);
}

QTextLayout* CRichTextLines::LayoutOf(int nLine) const
{
    if (const auto it = m_layouts.find(nLine); it != m_layouts.end())
        return it->second.get();
    if (m_layouts.size() >= kLayoutsKept)
        m_layouts.clear();
    const SPara& para = m_aParas[std::size_t(nLine)];
    auto pLayout = std::make_unique<QTextLayout>(para.sText, font());
    QList<QTextLayout::FormatRange> aRanges;
    int nAt = 0;
    for (const SRun& run : para.aRuns)
    {
        aRanges.append(QTextLayout::FormatRange{nAt, run.nLength, run.fmt});
        nAt += run.nLength;
    }
    pLayout->setFormats(aRanges);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    option.setTabs(para.block.tabPositions());
    pLayout->setTextOption(option);
    pLayout->setCacheEnabled(true);
    // The first row starts at the first-line indent, the rows after a break at the left indent.
    const qreal left = para.block.leftMargin();
    const qreal first = left + para.block.textIndent();
    const int nRowHeight = RowHeight();
    qreal widest = 0;
    pLayout->beginLayout();
    for (int nRow = 0;; ++nRow)
    {
        QTextLine line = pLayout->createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(qreal(1 << 24));
        line.setPosition(QPointF(nRow == 0 ? first : left, qreal(nRow * nRowHeight)));
        widest = std::max(widest, line.x() + line.naturalTextWidth());
    }
    pLayout->endLayout();
    if (int(std::ceil(widest)) > m_nWidest)
    {
        m_nWidest = int(std::ceil(widest));
        // The scroll range follows once this paint or look-up is done.
        if (!m_bRangePending)
        {
            m_bRangePending = true;
            auto* pSelf = const_cast<CRichTextLines*>(this);
            QMetaObject::invokeMethod(
                pSelf,
                [pSelf]
                {
                    pSelf->m_bRangePending = false;
                    pSelf->UpdateScrollBars();
                },
                Qt::QueuedConnection);
        }
    }
    return m_layouts.emplace(nLine, std::move(pLayout)).first->second.get();
}

int CRichTextLines::PageRows() const
{
    return std::max(1, (viewport()->height() - kTextMargin) / RowHeight());
}

void CRichTextLines::UpdateScrollBars()
{
    QScrollBar* pV = verticalScrollBar();
    pV->setPageStep(PageRows());
    pV->setRange(0, std::max(0, RowCount() - PageRows()));
    QScrollBar* pH = horizontalScrollBar();
    pH->setPageStep(std::max(1, viewport()->width()));
    pH->setSingleStep(RowHeight());
    pH->setRange(0, std::max(0, m_nWidest + 2 * kTextMargin - viewport()->width()));
}

int CRichTextLines::FirstVisibleLine() const
{
    return LineOfRow(verticalScrollBar()->value());
}

int CRichTextLines::VisibleLineCount() const
{
    const int nTop = verticalScrollBar()->value();
    const int nRowHeight = RowHeight();
    int nCount = 0;
    for (int nLine = FirstVisibleLine(); nLine < LineCount(); ++nLine)
    {
        if (kTextMargin + (m_aRow[std::size_t(nLine)] - nTop) * nRowHeight >= viewport()->height())
            break;
        ++nCount;
    }
    return nCount;
}

void CRichTextLines::ScrollToLine(int nLine)
{
    nLine = std::clamp(nLine, 0, LineCount() - 1);
    EnsureStarts(nLine);
    verticalScrollBar()->setValue(m_aRow[std::size_t(nLine)]);
}

QPoint CRichTextLines::PosOf(int nChar) const
{
    int nLine = 0, nOffset = 0;
    Locate(nChar, nLine, nOffset);
    const QTextLayout* pLayout = LayoutOf(nLine);
    QTextLine line = pLayout->lineForTextPosition(nOffset);
    if (!line.isValid())
        line = pLayout->lineAt(pLayout->lineCount() - 1);
    const int nRow = m_aRow[std::size_t(nLine)] + (line.isValid() ? line.lineNumber() : 0);
    const qreal x = line.isValid() ? line.cursorToX(nOffset) : 0;
    return QPoint(kTextMargin - horizontalScrollBar()->value() + int(std::floor(x)),
                  kTextMargin + (nRow - verticalScrollBar()->value()) * RowHeight());
}

int CRichTextLines::CharAt(QPoint pt) const
{
    const int nRowHeight = RowHeight();
    const int nDy = pt.y() - kTextMargin;
    const int nRow = std::clamp(verticalScrollBar()->value() + (nDy < 0 ? -((nRowHeight - 1 - nDy) / nRowHeight)
                                                                         : nDy / nRowHeight),
                                0, RowCount() - 1);
    const int nLine = LineOfRow(nRow);
    const QTextLayout* pLayout = LayoutOf(nLine);
    if (pLayout->lineCount() == 0)
        return m_aStart[std::size_t(nLine)];
    const QTextLine line = pLayout->lineAt(std::min(nRow - m_aRow[std::size_t(nLine)], pLayout->lineCount() - 1));
    const qreal x = qreal(pt.x() - kTextMargin + horizontalScrollBar()->value());
    return m_aStart[std::size_t(nLine)] + line.xToCursor(x);
}

void CRichTextLines::SetTextFont(const QFont& font)
{
    setFont(font);
    m_layouts.clear();
    m_nWidest = 0;
    UpdateScrollBars();
    viewport()->update();
}

void CRichTextLines::EnsureVisible(int nChar)
{
    int nLine = 0, nOffset = 0;
    Locate(nChar, nLine, nOffset);
    const QTextLayout* pLayout = LayoutOf(nLine);
    const QTextLine line = pLayout->lineForTextPosition(nOffset);
    const int nRow = m_aRow[std::size_t(nLine)] + (line.isValid() ? line.lineNumber() : 0);
    QScrollBar* pV = verticalScrollBar();
    if (nRow < pV->value())
        pV->setValue(nRow);
    else if (nRow >= pV->value() + PageRows())
        pV->setValue(nRow - PageRows() + 1);
    if (!line.isValid())
        return;
    UpdateScrollBars();
    QScrollBar* pH = horizontalScrollBar();
    const int x = int(line.cursorToX(nOffset));
    const int nWidth = viewport()->width() - 2 * kTextMargin;
    if (x < pH->value())
        pH->setValue(x);
    else if (x > pH->value() + nWidth)
        pH->setValue(x - nWidth + RowHeight());
}

void CRichTextLines::resizeEvent(QResizeEvent* e)
{
    QAbstractScrollArea::resizeEvent(e);
    UpdateScrollBars();
}

void CRichTextLines::scrollContentsBy(int, int)
{
    viewport()->update();
}

void CRichTextLines::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), palette().color(QPalette::Base));
    painter.setPen(palette().color(QPalette::Text));
    const int nRowHeight = RowHeight();
    const int nTop = verticalScrollBar()->value();
    const qreal dx = kTextMargin - horizontalScrollBar()->value();
    const int nSelStart = SelectionStart();
    const int nSelEnd = SelectionEnd();
    int nLine = FirstVisibleLine();
    int y = kTextMargin + (m_aRow[std::size_t(nLine)] - nTop) * nRowHeight;
    for (; nLine < LineCount() && y < viewport()->height(); ++nLine)
    {
        QTextLayout* pLayout = LayoutOf(nLine);
        QList<QTextLayout::FormatRange> aSelection;
        const int nLineStart = m_aStart[std::size_t(nLine)];
        const int nFrom = std::max(nSelStart, nLineStart) - nLineStart;
        const int nTo = std::min(nSelEnd, nLineStart + LineLength(nLine)) - nLineStart;
        if (nFrom < nTo)
        {
            QTextLayout::FormatRange range;
            range.start = nFrom;
            range.length = nTo - nFrom;
            range.format.setBackground(palette().brush(QPalette::Highlight));
            range.format.setForeground(palette().brush(QPalette::HighlightedText));
            aSelection.append(range);
        }
        pLayout->draw(&painter, QPointF(dx, y), aSelection);
        y += (m_aParas[std::size_t(nLine)].nBreaks + 1) * nRowHeight;
    }
    if (hasFocus())
    {
        const QPoint pt = PosOf(m_nCaret);
        painter.fillRect(QRect(pt.x(), pt.y(), 1, nRowHeight), palette().color(QPalette::Text));
    }
    if (m_pOwner)
    {
        CDC dc;
        dc.Attach(&painter);
        m_pOwner->OnPaintOverlay(&dc);
        dc.Detach();
    }
}

// Input --------------------------------------------------------------------------------------

int CRichTextLines::CaretForKey(const QKeyEvent* e) const
{
    const bool bCtrl = e->modifiers() & Qt::ControlModifier;
    const bool bShift = e->modifiers() & Qt::ShiftModifier;
    const bool bSelection = m_nAnchor != m_nCaret;
    const int nLine = LineOf(m_nCaret);
    // Up and down keep the caret's x, row by row.
    const auto fnRows = [&](int nRows)
    {
        const QPoint pt = PosOf(m_nCaret);
        return CharAt(QPoint(pt.x(), pt.y() + nRows * RowHeight()));
    };
    switch (e->key())
    {
    case Qt::Key_Left:
        return bSelection && !bShift ? SelectionStart() : std::max(0, m_nCaret - 1);
    case Qt::Key_Right:
        return bSelection && !bShift ? SelectionEnd() : std::min(Length(), m_nCaret + 1);
    case Qt::Key_Up:
        return fnRows(-1);
    case Qt::Key_Down:
        return fnRows(1);
    case Qt::Key_PageUp:
        return fnRows(-PageRows());
    case Qt::Key_PageDown:
        return fnRows(PageRows());
    case Qt::Key_Home:
        return bCtrl ? 0 : LineStart(nLine);
    case Qt::Key_End:
        return bCtrl ? Length() : LineStart(nLine) + LineLength(nLine);
    default:
        return -1;
    }
}

void CRichTextLines::keyPressEvent(QKeyEvent* e)
{
    if (e->matches(QKeySequence::SelectAll))
    {
        Select(0, Length());
        return;
    }
    if (e->matches(QKeySequence::Copy) ||
        (e->key() == Qt::Key_Insert && e->modifiers() == Qt::ControlModifier))
    {
        if (m_pOwner)
            m_pOwner->Copy();
        return;
    }
    const int nCaret = CaretForKey(e);
    if (nCaret < 0)
    {
        QAbstractScrollArea::keyPressEvent(e);
        return;
    }
    const bool bShift = e->modifiers() & Qt::ShiftModifier;
    Select(bShift ? m_nAnchor : nCaret, nCaret);
    EnsureVisible(nCaret);
}

void CRichTextLines::focusInEvent(QFocusEvent* e)
{
    QAbstractScrollArea::focusInEvent(e);
    viewport()->update();
}

void CRichTextLines::focusOutEvent(QFocusEvent* e)
{
    QAbstractScrollArea::focusOutEvent(e);
    viewport()->update();
}

void CRichTextLines::contextMenuEvent(QContextMenuEvent* e)
{
    // The window's own menu; the list has none of its own.
    if (m_pOwner)
        m_pOwner->ForwardContextMenu(e);
}

bool CRichTextLines::Forward(QMouseEvent* e, int nKind)
{
    return !m_pOwner || m_pOwner->ForwardMouse(e, CRichEditCtrl::EMouse(nKind));
}

void CRichTextLines::mousePressEvent(QMouseEvent* e)
{
    if (!Forward(e, int(CRichEditCtrl::EMouse::Down)) || e->button() != Qt::LeftButton)
        return;
    setFocus(Qt::MouseFocusReason);
    const int nChar = CharAt(e->position().toPoint());
    Select((e->modifiers() & Qt::ShiftModifier) ? m_nAnchor : nChar, nChar);
    m_bSelecting = true;
}

void CRichTextLines::mouseReleaseEvent(QMouseEvent* e)
{
    if (Forward(e, int(CRichEditCtrl::EMouse::Up)) && e->button() == Qt::LeftButton)
        m_bSelecting = false;
}

void CRichTextLines::mouseMoveEvent(QMouseEvent* e)
{
    if (m_pOwner && !(e->buttons() & Qt::LeftButton))
    {
        m_pOwner->AskCursor(viewport(), m_bCursorSet);
        if (!m_pOwner)
            return;
    }
    if (!Forward(e, int(CRichEditCtrl::EMouse::Move)) || !m_bSelecting || !(e->buttons() & Qt::LeftButton))
        return;
    const int nChar = CharAt(e->position().toPoint());
    Select(m_nAnchor, nChar);
    EnsureVisible(nChar);
}

void CRichTextLines::mouseDoubleClickEvent(QMouseEvent* e)
{
    // The window decides what a double click does; the list adds nothing of its own.
    Forward(e, int(CRichEditCtrl::EMouse::DoubleClick));
}

} // namespace Win::Detail
