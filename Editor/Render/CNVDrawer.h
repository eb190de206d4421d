#pragma once
// Paints the text area of one edit view: every visible view line, with the
// colours and fonts the document buffer stores for each character, overridden
// by the view's decoration handlers, plus whitespace and line-break marks,
// indentation guides and the coloured code areas of the parser.
//
// Text is drawn run by run: a run is a stretch of cells of one resolved style
// and one direction. A right-to-left run is shown as the view line lays it
// out (its cells already stand in reverse); the drawer reverses it once to
// measure it in reading order, which shapes joined letters as they join, and
// draws it glyph by glyph onto its cells, so nothing reorders it again. Where
// a run's drawn width is more than 2 pixels off its laid-out width, the
// drawer lays its cells out again, so the caret and hit-testing follow what
// was drawn.

#include "Editor/Render/CNVCharPainter.h"
#include "Editor/Render/CNVHandler.h"
#include "Editor/Render/DrawState.h"

#include <boost/signals2/connection.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Win
{
class CDC;
}
namespace QM::SDK
{
class IApplication;
}

namespace QM::Editor
{

class IViewEdit;

// Paints the coloured background areas the parser reports for a document.
class CCodeAreaPainter
{
public:
    void SetApplication(QM::SDK::IApplication* pApplication) { m_pApplication = pApplication; }
    // Every failure leaves the areas out.
    void Paint(Win::CDC* pDC, const SDrawState& state);

private:
    QM::SDK::IApplication* m_pApplication = nullptr;
};

// The resolved look of one character.
struct SCharStyle
{
    int nFlags = 0;
    Win::COLORREF crBack = 0;
    Win::COLORREF crText = 0;
    // Null: the base font.
    Win::CFont* pFont = nullptr;

    bool operator==(const SCharStyle&) const = default;
};

class CCNVDrawer
{
public:
    // How far a run's drawn width may be off its laid-out width before its
    // cells are laid out again.
    static constexpr int kRelayoutTolerance = 2;

    CCNVDrawer();
    CCNVDrawer(const CCNVDrawer&) = delete;
    CCNVDrawer& operator=(const CCNVDrawer&) = delete;
    ~CCNVDrawer();

    // Binds the drawer to its view: creates the eleven handlers and fills the
    // four lists; the fonts are made at the next paint and again whenever the
    // editor font changes.
    void Attach(IViewEdit* pView);
    // A second set-up for other painters of a view (the overview bar): no
    // handlers of its own; pRows answer the per-line calls, pBackgrounds the
    // background question. The caller keeps them.
    void AttachWithHandlers(IViewEdit* pView, const std::vector<CCNVHandler*>& aRows,
                            const std::vector<CCNVHandler*>& aBackgrounds);

    // One paint.
    void Draw(Win::CDC* pDC);

    // The steps of a paint, for painters that draw lines themselves.
    void Prepare();
    void DrawLines(Win::CDC* pDC);
    void DrawLine(Win::CDC* pDC, CViewLineIterator& line);
    // Releases what Prepare made for one paint.
    void Cleanup();

    void RebuildFonts();
    SCharStyle ResolveCharStyle(const CViewTextIterator& pos);
    Win::CFont* GetStyleFont(int nIndex) { return m_state.m_fonts.Get(nIndex); }
    // The width of ch measured in the form it takes when joined: kind 0 with
    // joiners on both sides, 1 after a joiner, 2 before one, other kinds alone.
    // Only Arabic-script letters join; others are measured alone.
    int MeasureShapedChar(Win::CDC* pDC, wchar_t ch, int nKind);

    const SDrawState& GetState() const { return m_state; }
    const std::vector<CCNVHandler*>& GetTextColorHandlers() const { return m_aTextColor; }
    const std::vector<CCNVHandler*>& GetBkColorHandlers() const { return m_aBkColor; }
    const std::vector<CCNVHandler*>& GetFontHandlers() const { return m_aFont; }
    const std::vector<CCNVHandler*>& GetAllHandlers() const { return m_aAll; }

private:
    // One piece of a view line: a run of cells, or a single cell (tab, space,
    // fold placeholder).
    struct SPiece
    {
        int nFirst = 0;
        int nEnd = 0;
        bool bSingle = false;
        bool bRtl = false;
        SCharStyle style;
        // The run's text in reading order (a right-to-left run reversed).
        std::wstring sText;
        // Measured in pass 1.
        int nWidth = 0;
    };

    void Bind(IViewEdit* pView);
    void CutIntoPieces(CViewLineIterator& line, std::vector<SPiece>& aPieces);
    void DrawLineBackgrounds(Win::CDC* pDC, CViewLineIterator& line, std::vector<SPiece>& aPieces);
    void DrawLineText(Win::CDC* pDC, CViewLineIterator& line, std::vector<SPiece>& aPieces);
    int FillCellBackground(Win::CDC* pDC, const CViewTextIterator& pos, int x);
    void DrawChar(const CViewTextIterator& pos, const Win::RECT& rect);
    int DrawRun(Win::CDC* pDC, CViewLineIterator& line, const SPiece& piece, int x);
    void Relayout(Win::CDC* pDC, CViewLine& line, const SPiece& piece, int nLeft, int nMeasured);
    void DrawReversedGlyphs(Win::CDC* pDC, CViewLine& line, const SPiece& piece, int nTop);
    int MeasureText(Win::CDC* pDC, Win::CFont* pFont, const std::wstring& sText);
    void Fill(Win::CDC* pDC, const Win::RECT& rc, Win::COLORREF cr);
    void FlushFill(Win::CDC* pDC);
    void PrepareMarkerText();
    void PreparePairGuide();
    // The document attributes of a view position: flags, background and text
    // colour (the default text colour for -1). Read out of the cell rather than
    // written into a copy of it: a cell's colours are one palette number, and
    // the view's own default text colour would make a pair of its own.
    struct SCellLook
    {
        std::uint32_t nFlags;
        Win::COLORREF crBack;
        Win::COLORREF crText;
    };
    SCellLook DocAttributes(const CViewTextIterator& pos);
    Win::COLORREF DefaultTextColor() const { return m_crDefaultText; }

    // Measured widths of run texts by font: a screen shows the same words
    // paint after paint, and measuring is the dearest step of a paint.
    // Emptied when the fonts are made again.
    struct SWidthKeyView
    {
        const void* pFont;
        std::wstring_view sText;
    };
    struct SWidthKey
    {
        const void* pFont;
        std::wstring sText;
        operator SWidthKeyView() const { return SWidthKeyView{pFont, sText}; }
    };
    // Looked up without copying the text.
    struct SWidthKeyHash
    {
        using is_transparent = void;
        std::size_t operator()(const SWidthKeyView& key) const;
    };
    struct SWidthKeyEqual
    {
        using is_transparent = void;
        bool operator()(const SWidthKeyView& a, const SWidthKeyView& b) const
        {
            return a.pFont == b.pFont && a.sText == b.sText;
        }
    };
    std::unordered_map<SWidthKey, int, SWidthKeyHash, SWidthKeyEqual> m_widths;
    // Pass 1's pending fill (see Fill).
    Win::RECT m_rcFill{0, 0, 0, 0};
    Win::COLORREF m_crFill = 0;
    bool m_bFillPending = false;

    std::vector<CCNVHandler*> m_aTextColor;
    std::vector<CCNVHandler*> m_aBkColor;
    std::vector<CCNVHandler*> m_aFont;
    std::vector<CCNVHandler*> m_aRows;
    // Owned: the handlers this drawer created.
    std::vector<CCNVHandler*> m_aAll;
    QM::SDK::IApplication* m_pApplication = nullptr;
    IViewEdit* m_pViewEdit = nullptr;
    SDrawState m_state;
    CCNVCharPainter m_painter;
    CCodeAreaPainter m_codeAreas;
    bool m_bFontsDirty = false;
    Win::COLORREF m_crDefaultText = 0;
    boost::signals2::scoped_connection m_fontChanged;
    boost::signals2::scoped_connection m_fontChangedAfter;
};

} // namespace QM::Editor
