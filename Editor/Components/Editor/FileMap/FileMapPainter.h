#pragma once
// Draws an edit view in miniature for the "Map" bar: one row per view line,
// its text in the plain editor font at 1 point in its syntax colours, the
// rows the view shows now shaded and framed, and the comparison's different
// and filler lines in their colours.

#include "Editor/Render/CNVHandler.h"
#include "Win/Types.h"

#include <map>
#include <memory>

namespace Win
{
class CDC;
class CFont;
} // namespace Win

namespace QM::Editor
{

class CCNVDrawer;
class ICompareFilesManager;
class IViewEdit;

// A colour 0.1 darker (on a light background) or lighter (on a dark one) in
// the HSL model, never beyond black or white.
Win::COLORREF ShadeColor(Win::COLORREF cr, bool bDarkBackground);
// Lightness above 0.5.
bool IsLightColor(Win::COLORREF cr);

// Shades the rows of the lines the mapped view shows.
class CActiveScreenCNVMapDrawer : public CCNVHandler
{
public:
    explicit CActiveScreenCNVMapDrawer(ICompareFilesManager* pCompare) : m_pCompare(pCompare) {}

    void Prepare() override;
    void DrawBackground(Win::CDC* pDC, CViewLineIterator& line, const Win::RECT* pLineRect) override;

    int GetFirstVisible() const { return m_nFirstVisible; }
    int GetLastVisible() const { return m_nLastVisible; }

private:
    ICompareFilesManager* m_pCompare;
    int m_nFirstVisible = 0;
    int m_nLastVisible = -1;
    bool m_bDark = false;
    std::map<Win::COLORREF, Win::COLORREF> m_cache;
};

class CFileMapPainter
{
public:
    explicit CFileMapPainter(ICompareFilesManager* pCompare);
    ~CFileMapPainter();
    CFileMapPainter(const CFileMapPainter&) = delete;
    CFileMapPainter& operator=(const CFileMapPainter&) = delete;

    struct SDrawn
    {
        int nFirst = 0;
        int nLast = -1;
    };
    // Draws pView into rect starting at view line nFirst (moved back so that
    // the map is full when the text ends early).
    SDrawn Draw(Win::CDC* pDC, IViewEdit* pView, const Win::RECT& rect, int nFirst);

    // The extent of "a" in the map font; 1 x 1 until the first paint.
    int GetCellWidth() const { return m_nCellWidth; }
    int GetCellHeight() const { return m_nCellHeight; }

private:
    Win::COLORREF EdgeColor(IViewEdit* pView, int nDocLine, bool bUpper);
    void DrawRowText(Win::CDC* pDC, CViewLineIterator& line, const Win::RECT& row);

    ICompareFilesManager* m_pCompare;
    std::unique_ptr<CCNVHandler> m_pCompareRows;
    std::unique_ptr<CActiveScreenCNVMapDrawer> m_pShading;
    std::unique_ptr<CCNVDrawer> m_pDrawer;
    std::unique_ptr<Win::CFont> m_pFont;
    int m_nCellWidth = 1;
    int m_nCellHeight = 1;
    Win::COLORREF m_crBackground = 0xFFFFFF;
    Win::COLORREF m_crDifferent = 0;
    Win::COLORREF m_crFake = 0;
    int m_nTabSize = 4;
};

} // namespace QM::Editor
