#pragma once
// A document and its view lines for the tests, laid out the way the folding
// manager's line builder lays them out: left-to-right characters under linear
// zones, right-to-left runs reversed under reversed zones (each cell with the
// document column of its character), a collapsed block as one placeholder
// cell (character 1, as wide as "...") under a collapsed zone, the visible
// rest of a block's last line on the view line of its first, word wrap by the
// builder's rule (a new view line before a character when x + 2 * width
// exceeds the wrap width), and a line-end zone that starts where the line's
// last zone ends.

#include "Interface/Base/Exception.h"
#include "Interface/Editor/ICharSizeInfo.h"
#include "Lib/viewcells/ViewCells.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace QM::Editor::Test
{

// Every character 8 x 16 pixels, unless given a width of its own.
class CFakeCharSize : public ICharSizeInfo
{
public:
    Win::SIZE GetDefaultCharSize() override { return Win::SIZE{m_nWidth, m_nHeight}; }
    Win::SIZE GetCharSize(wchar_t ch, int) override
    {
        const auto it = m_widths.find(ch);
        return Win::SIZE{it == m_widths.end() ? m_nWidth : it->second, m_nHeight};
    }
    Win::SIZE GetCharSizeAt(const SDocCharData& cell, int x) override { return GetCharSize(cell.ch, x); }
    void WriteCrashDump(const std::wstring&, IDocBuffer*) override {}

    int m_nWidth = 8;
    int m_nHeight = 16;
    std::map<wchar_t, int> m_widths;
};

// A collapsed block: the document positions from start up to end are hidden
// behind one placeholder.
struct SFold
{
    QM::Base::CTextPoint start;
    QM::Base::CTextPoint end;
};

struct SLayoutOptions
{
    std::vector<SFold> folds;
    // 0: no word wrap.
    int nWrapWidth = 0;
    std::map<wchar_t, int> widths;
    // Word wrap breaks a right-to-left run too, before the character that does not fit: the view
    // line after the break starts at that character's column, before the columns the run showed
    // on the line above (else a run that does not fit goes whole onto a view line of its own).
    bool bWrapInsideRuns = false;
};

// Hebrew letters stand for right-to-left text.
inline bool IsRtlChar(wchar_t ch)
{
    return ch >= 0x0590 && ch <= 0x05FF;
}

class CViewLayout
{
public:
    explicit CViewLayout(const std::wstring& sText, const SLayoutOptions& options = {});
    CViewLayout(const CViewLayout&) = delete;
    CViewLayout& operator=(const CViewLayout&) = delete;

    CViewTextIterator ViewAt(int x, int nLine);
    CTextIterator DocAt(int x, int nLine);
    // The characters of a view line, the placeholder shown as "…".
    std::wstring LineText(int nViewLine) const;
    // A phantom line anchored at a document position, inserted at a view index.
    void InsertPhantom(int nIndex, QM::Base::CTextPoint anchor);
    int ViewLines() const { return m_view.GetLinesCount(); }
    CViewLine& Line(int nViewLine) { return *m_view.m_Text[nViewLine]; }

    CFakeCharSize m_charSize;
    CDocTextBuffer m_doc;
    CViewTextBuffer m_view;

private:
    void Build(const SLayoutOptions& options);
};

// What a failure should look like: its text (after "Critical error: "), line and source.
struct SExpectedFailure
{
    std::wstring sText;
    int nLine = 0;
    std::string sSource = ViewFailure::kViewIteratorSource;
};

// Runs fn and checks it raises a CCriticalError with exactly that text and place.
void ExpectCritical(const std::function<void()>& fn, const SExpectedFailure& failure);

} // namespace QM::Editor::Test
