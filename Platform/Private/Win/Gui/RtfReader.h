#pragma once
// The reader of the RTF subset the rich text control takes (Win/Gui/RichEdit.h), and the sink
// it puts what it reads into: the control's text document through a cursor, or the control's
// list of lines (RichTextLines.h). Text runs are only ever put in as text.

#include "Win/Gui/RichEdit.h"

#include <QString>
#include <QTextCharFormat>
#include <QTextFormat>

#include <span>
#include <string>

class QTextCursor;

namespace Win::Detail
{

// The character format property that marks a stand-in: its value is the character the stand-in
// shows in place of. The document would take these characters as structure (a new paragraph, a
// frame) or, for U+2028, as the break that \line puts in; kept as stand-ins they stay inside
// their line and are still read back as themselves.
constexpr int kStandInOf = QTextFormat::UserProperty + 21;

// Twips (1/1440 inch) to pixels of the screen.
qreal TwipsToPixels(int nTwips);

class IRtfSink
{
public:
    // Where the next text goes, counting every paragraph mark as one character.
    virtual int Position() const = 0;
    // Text of one paragraph: a \line break is U+2028, a stand-in a one-character text whose
    // format has kStandInOf.
    virtual void InsertText(const QString& sText, const QTextCharFormat& fmt) = 0;
    // Ends the paragraph at the position: what follows it moves to a new paragraph of format fmt,
    // where the position goes too.
    virtual void InsertBlock(const QTextBlockFormat& fmt) = 0;
    // The format of the position's paragraph.
    virtual void SetBlockFormat(const QTextBlockFormat& fmt) = 0;

protected:
    ~IRtfSink() = default;
};

// Reads the RTF into the sink at its position; the number of characters put in.
int ReadRtf(IRtfSink& sink, const std::wstring& sRtf);

// Reads what ReadRtf reads of the header, then for each line of "\par {", its decoration, its
// text escaped and "}", then of "\par} ": the text is never escaped and read again.
int ReadRtfLines(IRtfSink& sink, const std::wstring& sHeader, std::span<const Win::SRtfLines> aGroups);

// A sink over a cursor of a text document.
class CCursorSink final : public IRtfSink
{
public:
    explicit CCursorSink(QTextCursor& cursor) : m_cursor(cursor) {}
    int Position() const override;
    void InsertText(const QString& sText, const QTextCharFormat& fmt) override;
    void InsertBlock(const QTextBlockFormat& fmt) override;
    void SetBlockFormat(const QTextBlockFormat& fmt) override;

private:
    QTextCursor& m_cursor;
};

} // namespace Win::Detail
