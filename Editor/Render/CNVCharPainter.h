#pragma once
// Draws the single character cells of an edit view's text area: the glyph,
// or for the special characters the editor's marks (dots for spaces, double
// chevrons for tabs, a pilcrow for line breaks, a bent arrow where a line
// wraps), dotted indentation guides (red for the highlighted bracket pair's)
// and the framed text of a collapsed block.

#include "Editor/Render/DrawState.h"

#include <string>

namespace Win
{
class CDC;
}

namespace QM::Editor
{

class CCNVCharPainter
{
public:
    void SetState(SDrawState* pState) { m_pState = pState; }
    void SetDC(Win::CDC* pDC) { m_pDC = pDC; }

    // Draws the cell at pos; rect is its rectangle in text coordinates.
    void DrawCell(const CViewTextIterator& pos, Win::COLORREF crText, Win::COLORREF crBack, Win::CFont* pFont,
                  const Win::RECT& rect);
    // Measures text in the current font and draws it with its top-left corner
    // at pt, unclipped; returns the measured size.
    Win::SIZE DrawString(Win::POINT pt, const std::wstring& sText);

    // The cell at pos would leave no pixel: a blank without marks or guides,
    // a line end without a mark.
    bool DrawsNothing(const CViewTextIterator& pos) const;
    // The cell lies on the bracket pair's guide.
    bool IsPairGuide(const SViewCharData& cell) const;
    // The indentation guides of a view line, into the state's guide positions:
    // one at each indentation step after the first, none at column 0.
    static void ComputeGuides(SDrawState& state, const CViewLineIterator& line);

private:
    void DrawSpaceMark(const Win::RECT& rect, const CViewTextIterator& pos);
    void DrawTabMark(const Win::RECT& rect, const CViewTextIterator& pos);
    void DrawLineBreakMark(const Win::RECT& rect);
    void DrawWrapMark(const Win::RECT& rect);
    void DrawFoldPlaceholder(const Win::RECT& rect, const CViewTextIterator& pos);
    // The guide of step 1 of the space and tab marks; false when pos has none.
    bool DrawGuide(const Win::RECT& rect, const CViewTextIterator& pos);

    SDrawState* m_pState = nullptr;
    Win::CFont* m_pFont = nullptr;
    Win::CDC* m_pDC = nullptr;
};

} // namespace QM::Editor
