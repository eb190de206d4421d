#pragma once
// The rich text control's list of lines (CRichEditCtrl::EModel::Lines): its paragraphs kept as
// text with runs of character formats, painted and laid out only while they are in view. A
// control of tens of thousands of lines then costs for each new line what the line itself costs,
// not a layout of the whole text. Lines are not wrapped, as the control's document does not wrap
// them; a \line break puts the text after it on the next row of the same line. Every row is as
// high as the control's font, so where a line lies is known without laying anything out; the
// widest line laid out so far sets the horizontal scroll range.
//
// Positions count characters with every paragraph mark as one, as the document's do. The
// vertical scroll bar counts rows. Read-only: the caret moves and selects with the mouse and
// the keys, and copies.

#include "Win/Gui/RtfReader.h"

#include <QAbstractScrollArea>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextLayout>
#include <QVarLengthArray>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <type_traits>
#include <vector>

namespace Win
{
class CRichEditCtrl;

namespace Detail
{

// A run of characters of one format in a line of the list.
struct SRichTextRun
{
    int nLength = 0;
    QTextCharFormat fmt;
};

} // namespace Detail
} // namespace Win

// The format is a pointer to shared data: a run moves as its bytes, without touching the count.
Q_DECLARE_TYPEINFO(Win::Detail::SRichTextRun, Q_RELOCATABLE_TYPE);

namespace Win
{
namespace Detail
{

class CRichTextLines : public QAbstractScrollArea, public IRtfSink
{
public:
    CRichTextLines(CRichEditCtrl* pOwner, QWidget* pParent);
    ~CRichTextLines() override;

    void Detach() { m_pOwner = nullptr; }

    // Reads the RTF in place of the selection (or of everything); the caret ends after it.
    int StreamIn(const std::function<int(IRtfSink&)>& fnRead, bool bSelection);
    // Plain text in place of everything; its lines broken at "\n".
    void SetPlain(const QString& sText);

    int Length() const;
    int LineCount() const { return int(m_aParas.size()); }
    int LineStart(int nLine) const; // -1 out of range
    int LineLength(int nLine) const;
    int LineOf(int nChar) const; // the last line for a position past the end
    // The characters from nStart to nEnd as they were put in: a \line break as '\n', each
    // paragraph mark as sParagraph.
    QString Text(int nStart, int nEnd, const QString& sParagraph) const;

    // The anchor and the caret; a selection from nAnchor to nCaret.
    void Select(int nAnchor, int nCaret);
    int SelectionStart() const { return std::min(m_nAnchor, m_nCaret); }
    int SelectionEnd() const { return std::max(m_nAnchor, m_nCaret); }
    int Caret() const { return m_nCaret; }

    int FirstVisibleLine() const;
    int VisibleLineCount() const;
    // The first visible line becomes nLine (as far as the scroll range goes).
    void ScrollToLine(int nLine);
    // Viewport coordinates of the top left of a character, and the character at a point.
    QPoint PosOf(int nChar) const;
    int CharAt(QPoint pt) const;
    int RowHeight() const;
    bool CharFormatAt(int nChar, QTextCharFormat& fmt) const;
    QTextBlockFormat BlockFormatOf(int nLine) const;
    void SetTextFont(const QFont& font);

    // IRtfSink
    int Position() const override;
    void InsertText(const QString& sText, const QTextCharFormat& fmt) override;
    void InsertBlock(const QTextBlockFormat& fmt) override;
    void SetBlockFormat(const QTextBlockFormat& fmt) override;

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;

private:
    using SRun = SRichTextRun;
    struct SPara
    {
        QString sText;
        // Room for one run in the line itself: an output line has one, and a million lines then
        // cost no allocation of runs each.
        QVarLengthArray<SRun, 1> aRuns;
        QTextBlockFormat block;
        int nBreaks = 0; // \line breaks: the line has nBreaks + 1 rows

        SPara() = default;
        SPara(const SPara&) = default;
        SPara& operator=(const SPara&) = default;
        // The text formats declare no move of their own, so the implicit one would not be
        // noexcept, and each line inserted or removed would copy the lines after it with their
        // runs.
        SPara(SPara&& other) noexcept
            : sText(std::move(other.sText)), aRuns(std::move(other.aRuns)), nBreaks(other.nBreaks)
        {
            block.swap(other.block);
        }
        SPara& operator=(SPara&& other) noexcept
        {
            sText = std::move(other.sText);
            aRuns = std::move(other.aRuns);
            block.swap(other.block);
            nBreaks = other.nBreaks;
            return *this;
        }
    };
    static_assert(std::is_nothrow_move_constructible_v<SPara>, "the list moves its lines");

    // Hands a mouse event to the window (a CRichEditCtrl::EMouse); true when the list's own
    // handling is to run.
    bool Forward(QMouseEvent* e, int nKind);
    // The starts (characters and rows) of the lines up to nLine, computed where still unknown.
    void EnsureStarts(int nLine) const;
    // Every line from nLine on moved or changed: its starts and its layouts are to be made again.
    void Changed(int nLine);
    int RowCount() const;
    int LineOfRow(int nRow) const;
    // The line and the offset in it of a position.
    void Locate(int nChar, int& nLine, int& nOffset) const;
    // Splits the line's runs at nOffset; the index of the run that starts there.
    static std::size_t SplitRuns(SPara& para, int nOffset);
    static void RemoveFrom(SPara& para, int nFrom, int nTo);
    void Remove(int nStart, int nEnd);
    // The line's layout in the control's font, made when first asked for.
    QTextLayout* LayoutOf(int nLine) const;
    int PageRows() const;
    void UpdateScrollBars();
    void EnsureVisible(int nChar);
    // Where the caret goes for a key; -1 for a key that moves nothing.
    int CaretForKey(const QKeyEvent* e) const;

    // The texts of lines as they were streamed in, kept in large blocks: a line's text is a view
    // of its block (QString::fromRawData) until it is edited, which copies it. A million output
    // lines then cost no allocation each and are let go of at once. The blocks go when every
    // line has gone (ReleaseTexts), or with the list; they are declared before the lines and
    // the layouts, which view them.
    class CTextBlocks
    {
    public:
        // A view of a copy of the text.
        QString Keep(const QString& sText);
        void Clear();

    private:
        std::vector<std::unique_ptr<char16_t[]>> m_aBlocks;
        qsizetype m_nUsed = 0; // of the last block
        qsizetype m_nSize = 0; // of the last block
    };
    // Every line has gone: the blocks go too, and what might still view them.
    void ReleaseTexts();

    CRichEditCtrl* m_pOwner;
    CTextBlocks m_texts;
    // A deque: a list that grows to a million lines adds to its end without moving (and without
    // the memory of twice as many lines that a vector's growth takes on the way).
    std::deque<SPara> m_aParas = std::deque<SPara>(1);
    mutable std::vector<int> m_aStart{0}; // first character of each line, known up to m_nKnown
    mutable std::vector<int> m_aRow{0};   // first row of each line, known up to m_nKnown
    mutable int m_nKnown = 1;
    mutable std::map<int, std::unique_ptr<QTextLayout>> m_layouts;
    mutable int m_nWidest = 0;
    mutable bool m_bRangePending = false;
    int m_nAnchor = 0;
    int m_nCaret = 0;
    // The sink's position while RTF is read.
    int m_nLine = 0;
    int m_nOffset = 0;
    // The formats put in last: the same format again shares their data (kept). The format given
    // last is remembered beside it, so that the same format given again (every line streamed in
    // one go) is known equal by the address of its data, without its properties being compared.
    template <class TFormat>
    struct SLastFormat
    {
        TFormat kept;
        TFormat given;
        const TFormat& Share(const TFormat& fmt)
        {
            // Given anew even when equal: a reader's format for its lines that equals, but does
            // not share, the one given before would be compared property by property each time.
            if (!(fmt == given) && !(fmt == kept))
                kept = fmt;
            given = fmt;
            return kept;
        }
    };
    SLastFormat<QTextCharFormat> m_lastChar;
    SLastFormat<QTextBlockFormat> m_lastBlock;
    bool m_bSelecting = false;
    bool m_bCursorSet = false;
};

} // namespace Detail
} // namespace Win
