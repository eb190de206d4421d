#pragma once
// The document instance of the text-buffer templates: its cell, its line, its
// iterators and its buffer. Everything that reads or edits a document's text
// speaks these types.

#include "Lib/buffer/Buffer.h"
#include "Lib/buffer/Iterator.h"
#include "Lib/buffer/Line.h"
#include "Win/Types.h"

namespace QM::Editor
{

// The text colour that stands for the editor's default text colour.
inline constexpr Win::COLORREF kDefaultTextColor = static_cast<Win::COLORREF>(-1);

// One character of a document and its colouring.
struct SDocCharData
{
    wchar_t ch = 0;
    // Bit 0: draw the text in the view's background colour; bit 1: leave the
    // cell's background transparent.
    int nFlags = 2;
    Win::COLORREF crBack = 0xFFFFFF;
    Win::COLORREF crText = kDefaultTextColor;
    // The cell's place in the view and its linked flag, kept by the view's
    // line builder; never read by the text model.
    int nAttr1 = 0;
    int nAttr2 = 0;
    int nAttr3 = 0;
    // Bit 0 bold, bit 1 italic, bit 2 underline, bit 3 strike-out; 16 or more
    // selects the user's own font style.
    int nStyleTag = 16;
};

} // namespace QM::Editor

namespace QM::Base
{

template <> struct STextCellTraits<QM::Editor::SDocCharData>
{
    static QM::Editor::SDocCharData FromChar(wchar_t ch)
    {
        QM::Editor::SDocCharData cell;
        cell.ch = ch;
        return cell;
    }
    // A line end, and the break before a column 0, read as a line feed with
    // the attributes of a new cell: line ends have no attributes of their own.
    static QM::Editor::SDocCharData EolRecord() { return FromChar(L'\n'); }
    static QM::Editor::SDocCharData LineBreakRecord() { return FromChar(L'\n'); }
};

} // namespace QM::Base

namespace QM::Editor
{

using CDocLine = QM::Base::CDocLine<SDocCharData>;
using CTextIterator = QM::Base::CTextIterator<SDocCharData, CDocLine>;
using CLineIterator = QM::Base::CLineIterator<SDocCharData, CDocLine, CTextIterator>;
using CDocTextBuffer = QM::Base::CBuffer<SDocCharData, CDocLine, CTextIterator, CLineIterator>;
// A document's text split into its lines before a buffer takes them (a large file is split on a
// worker thread).
using CDocLines = std::vector<std::unique_ptr<CDocLine>>;

} // namespace QM::Editor
