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
// palette, two bytes for both, kept once in a cell's look (Win::SCellLook). Number 0 stands for
// the two defaults (white and kDefaultTextColor), those of a new cell, so new cells never ask
// the palette.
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

// A cell's look as a new cell has it: a transparent background, the user's own font style and
// both default colours. Its number is 0, so new cells never ask the table of looks.
inline constexpr Win::SCellLook kNewCellLook{0, 2, 16};

// The look of number nLook (Win::ProcessLooks), 0 being kNewCellLook.
inline Win::SCellLook CellLookOf(std::uint32_t nLook)
{
    return nLook == 0 ? kNewCellLook : Win::LookAt(static_cast<std::uint16_t>(nLook));
}
// The number of a look: 0 for kNewCellLook, else the process table's.
inline std::uint32_t CellLookNumber(const Win::SCellLook& look)
{
    return look == kNewCellLook ? 0u : Win::LookIndexOf(look);
}

// A document cell is one 32-bit word: the character in the low 21 bits (a code point needs 21;
// the bytes that are no UTF-8 decode to U+DC80-U+DCFF, within them) and the number of its look
// (flags, style tag and colours, Win::SCellLook) in the 11 above. Each field of a cell is one of
// these views of the word, read and written as a value of its own; writing one keeps the others.
namespace CellWord
{
inline constexpr std::uint32_t kCharMask = 0x1FFFFF;
inline constexpr int kLookShift = 21;
static_assert(Win::kCellLooks == (1u << (32 - kLookShift)), "a look's number fills the word above the character");

constexpr std::uint32_t LookNumber(std::uint32_t nWord) { return nWord >> kLookShift; }
constexpr std::uint32_t WithLook(std::uint32_t nWord, std::uint32_t nLook)
{
    return (nWord & kCharMask) | (nLook << kLookShift);
}
// The word with its look changed by fnChange (a change to a Win::SCellLook).
template <class TChange> std::uint32_t ChangeLook(std::uint32_t nWord, TChange&& fnChange)
{
    Win::SCellLook look = CellLookOf(LookNumber(nWord));
    fnChange(look);
    return WithLook(nWord, CellLookNumber(look));
}

struct SChar
{
    using Type = wchar_t;
    static Type Get(std::uint32_t n) { return static_cast<wchar_t>(n & kCharMask); }
    static std::uint32_t Set(std::uint32_t n, Type ch)
    {
        return (n & ~kCharMask) | (static_cast<std::uint32_t>(ch) & kCharMask);
    }
};
struct SLook
{
    using Type = std::uint32_t;
    static Type Get(std::uint32_t n) { return LookNumber(n); }
    static std::uint32_t Set(std::uint32_t n, Type nLook) { return WithLook(n, nLook); }
};
// Bit 0: draw the text in the view's background colour; bit 1: leave the cell's background
// transparent.
struct SFlags
{
    using Type = std::uint32_t;
    static Type Get(std::uint32_t n) { return CellLookOf(LookNumber(n)).nFlags; }
    static std::uint32_t Set(std::uint32_t n, Type nFlags)
    {
        return ChangeLook(n, [&](Win::SCellLook& look) { look.nFlags = static_cast<std::uint8_t>(nFlags & 3u); });
    }
};
// Bit 0 bold, bit 1 italic, bit 2 underline, bit 3 strike-out; 16 or more selects the user's own
// font style (see CellStyleTag). Kept in 8 bits, as a signed byte.
struct STag
{
    using Type = int;
    static Type Get(std::uint32_t n) { return CellLookOf(LookNumber(n)).nTag; }
    static std::uint32_t Set(std::uint32_t n, Type nTag)
    {
        return ChangeLook(n, [&](Win::SCellLook& look) { look.nTag = static_cast<std::int8_t>(nTag); });
    }
};
struct SColors
{
    using Type = CCellColors;
    static Type Get(std::uint32_t n) { return CCellColors{CellLookOf(LookNumber(n)).nColors}; }
    static std::uint32_t Set(std::uint32_t n, Type colors)
    {
        return ChangeLook(n, [&](Win::SCellLook& look) { look.nColors = colors.m_nIndex; });
    }
};
template <bool bText> struct SColor
{
    using Type = Win::COLORREF;
    static Type Get(std::uint32_t n)
    {
        const CCellColors colors = SColors::Get(n);
        return bText ? colors.Text() : colors.Back();
    }
    static std::uint32_t Set(std::uint32_t n, Type cr)
    {
        const CCellColors colors = SColors::Get(n);
        return SColors::Set(n, bText ? CCellColors::Of(colors.Back(), cr) : CCellColors::Of(cr, colors.Text()));
    }
};
} // namespace CellWord

// One field of a cell, as a view of its word.
template <class TField> class CCellField
{
public:
    using Type = typename TField::Type;
    operator Type() const { return TField::Get(m_nWord); }
    // Only into a cell that is kept: a cell read by value (NarrowCells.h) written this way would
    // change nothing.
    CCellField& operator=(Type value) &
    {
        m_nWord = TField::Set(m_nWord, value);
        return *this;
    }
    // Trivial, so that cells copy as plain bytes; but as one field of a cell written from
    // another's it would copy the whole cell: write it as its value instead.
    [[deprecated("copies the whole cell: assign the field's value")]] CCellField&
    operator=(const CCellField&) & = default;

    std::uint32_t m_nWord;
};

struct SDocCharData;

} // namespace QM::Editor

namespace QM::Base
{
template <> struct SPackedCellTraits<QM::Editor::SDocCharData>;
} // namespace QM::Base

namespace QM::Editor
{

// One character of a document and its colouring: 4 bytes, as a document holds one per character.
// Its fields (ch, nFlags, nStyleTag, crBack, crText, colors, nLook) are views of its one word
// (CellWord): the character itself and the number of its look. Where the view shows a cell is
// kept by the view's own cells and zones.
struct SDocCharData
{
    union
    {
        CCellField<CellWord::SChar> ch{0};
        CCellField<CellWord::SLook> nLook;
        CCellField<CellWord::SFlags> nFlags;
        CCellField<CellWord::STag> nStyleTag;
        CCellField<CellWord::SColors> colors;
        CCellField<CellWord::SColor<false>> crBack;
        CCellField<CellWord::SColor<true>> crText;
    };

    // The whole look, read once for all of its fields.
    Win::SCellLook Look() const { return CellLookOf(nLook); }

    // A line keeps its cells in two bytes each while they fit (NarrowCells.h).
    using TCellStore = QM::Base::CNarrowCells<SDocCharData>;
};
static_assert(sizeof(SDocCharData) == 4);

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

// A cell in two bytes: the character's byte and the look's number, when both are below 256 (the
// looks a colouring uses first are numbered from 1 up).
template <> struct SPackedCellTraits<QM::Editor::SDocCharData>
{
    static std::uint32_t Word(const QM::Editor::SDocCharData& cell) { return cell.ch.m_nWord; }
    static QM::Editor::SDocCharData FromWord(std::uint32_t nWord)
    {
        QM::Editor::SDocCharData cell;
        cell.ch.m_nWord = nWord;
        return cell;
    }
    static bool FitsNarrow(std::uint32_t nWord)
    {
        return (nWord & QM::Editor::CellWord::kCharMask) < 256 && QM::Editor::CellWord::LookNumber(nWord) < 256;
    }
    static std::uint16_t ToNarrow(std::uint32_t nWord)
    {
        return static_cast<std::uint16_t>((nWord & 0xFFu) | (QM::Editor::CellWord::LookNumber(nWord) << 8));
    }
    static std::uint32_t FromNarrow(std::uint16_t nNarrow)
    {
        return (nNarrow & 0xFFu) | (static_cast<std::uint32_t>(nNarrow >> 8) << QM::Editor::CellWord::kLookShift);
    }
    static std::uint32_t WordOfChar(wchar_t ch) { return static_cast<std::uint32_t>(ch) & QM::Editor::CellWord::kCharMask; }
};

} // namespace QM::Base

namespace QM::Editor
{

using CDocLine = QM::Base::CDocLine<SDocCharData>;
// A large file has a line record for every line, each a block of its size in a pool: 16 bytes.
static_assert(sizeof(CDocLine) == 16, "a document line record is 16 bytes, a block of its pool");
using CTextIterator = QM::Base::CTextIterator<SDocCharData, CDocLine>;
using CLineIterator = QM::Base::CLineIterator<SDocCharData, CDocLine, CTextIterator>;
using CDocTextBuffer = QM::Base::CBuffer<SDocCharData, CDocLine, CTextIterator, CLineIterator>;
// A document's text split into its lines before a buffer takes them (a large file is split on a
// worker thread).
using CDocLines = std::vector<std::unique_ptr<CDocLine>>;

} // namespace QM::Editor
