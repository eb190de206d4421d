#pragma once
// The view lines of an edit view as plain records, to compare a view's lines, laid out piece by
// piece as the text changed, with those a fresh layout of the same text makes.

#include "Editor/Components/View/viewbuffer/ViewBufferNew.h"
#include "Interface/Editor/IViewBuffer.h"
#include "Interface/Editor/IViewEdit.h"
#include "Lib/viewcells/ViewCells.h"
#include "Win/CodePage.h"

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

namespace DocTest
{

// One view line as a layout makes it.
struct SLine
{
    int x = 0;
    int y = 0;
    int nLength = 0;
    int nRight = 0;
    bool bWrapped = false;
    bool bPhantom = false;
    std::wstring sText;
    bool operator==(const SLine&) const = default;
};

// The view lines nFirst up to nEnd of a buffer; fake lines (those of a file comparison) only
// when bFakes.
inline std::vector<SLine> Layout(QM::Editor::IViewBuffer* pBuffer, bool bFakes = true, int nFirst = 0,
                                 int nEnd = INT_MAX)
{
    std::vector<SLine> aLines;
    const int nCount = std::min(nEnd, pBuffer->GetLinesCount());
    for (int n = std::max(0, nFirst); n < nCount; ++n)
    {
        QM::Editor::CViewLine& line = *(pBuffer->LineBegin() + n);
        if (line.m_bPhantom && !bFakes)
            continue;
        SLine s;
        s.x = line.DocStartPos().x;
        s.y = line.DocStartPos().y;
        s.nLength = line.GetLength();
        s.nRight = line.GetTextRight();
        s.bWrapped = line.m_bWrapped;
        s.bPhantom = line.m_bPhantom;
        for (const QM::Editor::SViewCharData& cell : line.Cells())
            s.sText += cell.ch;
        aLines.push_back(std::move(s));
    }
    return aLines;
}

// The document laid out from scratch in a buffer of its own, with the view's settings, width and
// folds; the view's own lines stay as they are.
inline std::vector<SLine> FreshLayout(QM::Editor::IViewEdit* pEdit)
{
    QM::Editor::CViewBufferNew fresh(pEdit->GetDocBuffer(), pEdit->GetTextSettings(),
                                     pEdit->GetCodeColapsingManager());
    fresh.RebuildAll();
    return Layout(&fresh);
}

inline std::string Describe(const SLine& s)
{
    return "(" + std::to_string(s.x) + "," + std::to_string(s.y) + ") len " + std::to_string(s.nLength) +
           " right " + std::to_string(s.nRight) + (s.bWrapped ? " wrapped" : "") + (s.bPhantom ? " fake" : "") +
           " '" + Win::ToUtf8(s.sText.substr(0, 40)) + "'";
}

} // namespace DocTest
