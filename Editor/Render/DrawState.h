#pragma once
// What one paint of an edit view's text area knows: the drawer refreshes it
// before every paint and hands its address to its character painter and to
// every decoration handler, which read it and never write it.

#include "Interface/SDK/IPreferenceVariable.h"
#include "Lib/viewcells/ViewCells.h"
#include "Win/Gui/Gdi.h"

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace QM::Editor
{

class ISelection;
class IViewBuffer;
class IViewEdit;

// Style indexes: bit 0 bold, bit 1 italic, bit 2 underline, bit 3 strike-out.
inline constexpr int kStyleBold = 1;
inline constexpr int kStyleItalic = 2;
inline constexpr int kStyleUnderline = 4;
inline constexpr int kStyleStrikeOut = 8;
// 16 or more: the user's own styled font (the document buffer's default tag).
inline constexpr int kStyleUserFont = 16;

// The character that stands for a collapsed block in a view line.
inline constexpr wchar_t kFoldPlaceholder = L'\x01';

// Bit 1 of a colour record's flags: the background is transparent.
inline constexpr Win::DWORD kTransparentBack = 2;

// A word delimiter of the find markers and of smart highlighting: the
// punctuation of source code, blanks, line breaks and the fold placeholder.
bool IsMarkerDelimiter(wchar_t ch);

// The client rectangle contains the point (left and top inside, right and
// bottom outside).
inline bool PtInRect(const Win::RECT& rc, int x, int y)
{
    return x >= rc.left && x < rc.right && y >= rc.top && y < rc.bottom;
}

inline bool Intersects(const Win::RECT& a, const Win::RECT& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

inline Win::RECT Offset(Win::RECT rc, const Win::POINT& pt)
{
    rc.left += pt.x;
    rc.right += pt.x;
    rc.top += pt.y;
    rc.bottom += pt.y;
    return rc;
}

// The 18 fonts of a paint: the user's styled font, the plain base font, the
// link font (base underlined) and the base font in each of the fifteen
// non-empty style combinations.
struct SDrawFonts
{
    Win::CFont styled;
    Win::CFont base;
    Win::CFont link;
    std::array<Win::CFont, 15> aStyles;

    // 0 the base font, 1-15 the style font of that combination, 16 or more
    // the styled font.
    Win::CFont* Get(int nIndex)
    {
        if (nIndex <= 0)
            return &base;
        if (nIndex >= kStyleUserFont)
            return &styled;
        return &aStyles[static_cast<std::size_t>(nIndex - 1)];
    }
};

struct SDrawState
{
    // Added to every cell rectangle to give client coordinates.
    Win::POINT m_ptOrigin{0, 0};
    // The text area of this paint, client coordinates.
    Win::RECT m_rcClip{0, 0, 0, 0};
    QM::SDK::SPrefColor m_crWhitespace;
    Win::COLORREF m_crBackground = 0xFFFFFF;
    QM::SDK::SPrefColor m_crActiveLine;
    Win::COLORREF m_crFindHighlight = 0x00FFFF;
    QM::SDK::SPrefColor m_crReadOnly;
    // The main selection with begin <= end, and a copy whose end is the caret.
    std::unique_ptr<SViewRange> m_pSelection;
    std::unique_ptr<SViewRange> m_pCaretSelection;
    // Where indentation guides stand on the line being painted.
    std::vector<CViewTextIterator> m_aGuidePositions;
    // The bracket-pair guide; no guide while the two are equal (or absent).
    std::optional<CViewTextIterator> m_itPairBegin;
    std::optional<CViewTextIterator> m_itPairEnd;
    int m_nPairGuideX = -10;
    int m_nTabSize = 4;
    IViewBuffer* m_pViewBuffer = nullptr;
    IViewEdit* m_pViewEdit = nullptr;
    bool m_bActiveLine = false;
    bool m_bHasSelection = false;
    bool m_bShowTabsSpaces = false;
    bool m_bShowLineBreaks = false;
    bool m_bShowIndentGuides = false;
    bool m_bMatchCase = false;
    bool m_bWholeWord = false;
    SDrawFonts m_fonts;
    Win::CPen m_penMark;
    Win::CPen m_penGuide;
    Win::CPen m_penPairGuide;
    Win::SIZE m_szChar{0, 0};
    int m_nDotRadius = 0;
    ISelection* m_pCtrlSelection = nullptr;
    // Highlighted by the find markers on every line; empty: no markers.
    std::wstring m_sMarkerText;
    Win::COLORREF m_crDifferentLine = 0x6EA0F5;
    Win::COLORREF m_crFakeLine = 0xE1DC82;

    // The character the drawer is asking its handlers about: its view
    // position, document position and document attributes. Several handlers
    // need the document side of every character; the drawer maps it once.
    QM::Base::CTextPoint m_ptAskedView{-1, -1};
    QM::Base::CTextPoint m_ptAskedDoc;
    SDocCharData m_askedChar;
};

} // namespace QM::Editor
