#pragma once
// The document instance of the text-buffer templates: its cell, its line, its
// iterators and its buffer. Everything that reads or edits a document's text
// speaks these types.

#include "Lib/buffer/Buffer.h"
#include "Lib/buffer/Iterator.h"
#include "Lib/buffer/Line.h"
#include "Win/ColorPalette.h"
#include "Win/Types.h"

#include <cstdint>

namespace QM::Editor
{

// The text colour that stands for the editor's default text colour.
inline constexpr Win::COLORREF kDefaultTextColor = static_cast<Win::COLORREF>(-1);

// A colour of a document cell: the number of the colour in the process's palette, two bytes in
// place of four in every cell of every document. Number 0 stands for kDefault, the field's value
// in a new cell, so new cells never ask the palette. Reads and writes as a COLORREF.
template <Win::COLORREF kDefault> class CCellColor
{
public:
    constexpr CCellColor() = default;
    explicit CCellColor(Win::COLORREF cr) : m_nIndex(IndexOf(cr)) {}
    CCellColor& operator=(Win::COLORREF cr)
    {
        m_nIndex = IndexOf(cr);
        return *this;
    }
    operator Win::COLORREF() const { return m_nIndex == 0 ? kDefault : Win::PaletteColor(m_nIndex); }

private:
    static std::uint16_t IndexOf(Win::COLORREF cr) { return cr == kDefault ? 0 : Win::PaletteIndexOf(cr); }

    std::uint16_t m_nIndex = 0;
};

// A style tag as a cell keeps it, in 8 bits. A tag beyond them keeps its style bits and its side
// of 0 and of 16 (the user's own style), all that readers tell apart.
constexpr std::int16_t CellStyleTag(int nStyleTag)
{
    if (nStyleTag > INT8_MAX)
        return static_cast<std::int16_t>((INT8_MAX & ~15) | (nStyleTag & 15));
    if (nStyleTag < INT8_MIN)
        return static_cast<std::int16_t>(INT8_MIN | (nStyleTag & 15));
    return static_cast<std::int16_t>(nStyleTag);
}

// One character of a document and its colouring: 8 bytes, as a document holds one per
// character. The character, its flags and its style tag share one 32-bit word: a code point
// needs 21 bits (the bytes that are no UTF-8 decode to U+DC80-U+DCFF, within them), the flags 2,
// and a style tag is kept in 8 (see CellStyleTag). Where the view shows a cell is kept by the
// view's own cells and zones.
struct SDocCharData
{
    using TBack = CCellColor<0xFFFFFF>;
    using TText = CCellColor<kDefaultTextColor>;

    // Signed as wchar_t is, with a bit to spare above the last code point.
    wchar_t ch : 22 = 0;
    // Bit 0: draw the text in the view's background colour; bit 1: leave the
    // cell's background transparent.
    std::uint32_t nFlags : 2 = 2;
    // Bit 0 bold, bit 1 italic, bit 2 underline, bit 3 strike-out; 16 or more
    // selects the user's own font style (see CellStyleTag).
    std::int32_t nStyleTag : 8 = 16;
    TBack crBack;
    TText crText;
};
static_assert(sizeof(SDocCharData) == 8);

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
