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

// The background and text colours of a document cell: the number of the pair in the process's
// palette, two bytes for both in every cell of every document. Number 0 stands for the two
// defaults (white and kDefaultTextColor), the value of a new cell, so new cells never ask the
// palette. Trivial, as the cell keeps it beside the two views of it below.
class CCellColors
{
public:
    static constexpr Win::COLORREF kDefaultBack = 0xFFFFFF;

    static CCellColors Of(Win::COLORREF crBack, Win::COLORREF crText)
    {
        CCellColors colors;
        colors.m_nIndex = crBack == kDefaultBack && crText == kDefaultTextColor
                              ? std::uint16_t(0)
                              : Win::PaletteIndexOf(Win::SColorPair{crBack, crText});
        return colors;
    }
    Win::COLORREF Back() const { return m_nIndex == 0 ? kDefaultBack : Win::PaletteColors(m_nIndex).crFirst; }
    Win::COLORREF Text() const { return m_nIndex == 0 ? kDefaultTextColor : Win::PaletteColors(m_nIndex).crSecond; }
    // Equal numbers, equal colours: told apart without asking the palette.
    bool operator==(const CCellColors& other) const { return m_nIndex == other.m_nIndex; }

    std::uint16_t m_nIndex;
};

// One of a cell's two colours, read and written as a COLORREF; writing it keeps the other.
template <bool bText> class CCellColor
{
public:
    operator Win::COLORREF() const { return bText ? m_colors.Text() : m_colors.Back(); }
    CCellColor& operator=(Win::COLORREF cr)
    {
        m_colors = bText ? CCellColors::Of(m_colors.Back(), cr) : CCellColors::Of(cr, m_colors.Text());
        return *this;
    }
    // Trivial, so that cells copy as plain bytes; but as one colour of a cell written from
    // another's it would copy both colours: write it as a COLORREF instead.
    [[deprecated("copies both colours of the cell: assign the COLORREF")]] CCellColor&
    operator=(const CCellColor&) = default;

private:
    CCellColors m_colors;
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

// One character of a document and its colouring: 6 bytes, as a document holds one per
// character. The character, its flags and its style tag share one 32-bit word: a code point
// needs 21 bits (the bytes that are no UTF-8 decode to U+DC80-U+DCFF, within them), the flags 2,
// and a style tag is kept in 8 (see CellStyleTag); both colours are one 16-bit palette number
// (CCellColors), which crBack and crText read and write one colour at a time. Packed to two-byte
// alignment, so that the colours take no padding after the word. Where the view shows a cell is
// kept by the view's own cells and zones.
#pragma pack(push, 2)
struct SDocCharData
{
    // Signed as wchar_t is, with a bit to spare above the last code point.
    wchar_t ch : 22 = 0;
    // Bit 0: draw the text in the view's background colour; bit 1: leave the
    // cell's background transparent.
    std::uint32_t nFlags : 2 = 2;
    // Bit 0 bold, bit 1 italic, bit 2 underline, bit 3 strike-out; 16 or more
    // selects the user's own font style (see CellStyleTag).
    std::int32_t nStyleTag : 8 = 16;
    union
    {
        CCellColors colors{0};
        CCellColor<false> crBack;
        CCellColor<true> crText;
    };
};
#pragma pack(pop)
static_assert(sizeof(SDocCharData) == 6);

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
// A large file has a line record for every line: 40 bytes is malloc's 48-byte block, 8 more its
// 64-byte one.
static_assert(sizeof(CDocLine) <= 40, "a document line record fits malloc's 48-byte block");
using CTextIterator = QM::Base::CTextIterator<SDocCharData, CDocLine>;
using CLineIterator = QM::Base::CLineIterator<SDocCharData, CDocLine, CTextIterator>;
using CDocTextBuffer = QM::Base::CBuffer<SDocCharData, CDocLine, CTextIterator, CLineIterator>;
// A document's text split into its lines before a buffer takes them (a large file is split on a
// worker thread).
using CDocLines = std::vector<std::unique_ptr<CDocLine>>;

} // namespace QM::Editor
