#include "Lib/SynxBase/CodeMarks.h"

#include "Interface/Editor/IController.h"
#include "Interface/Editor/IDocBuffer.h"
#include "Interface/Editor/IFontColorBuffer.h"
#include "Interface/SDK/IDocument.h"
#include "Interface/SyntaxParser/ISynxDocument.h"

#include <algorithm>
#include <utility>

namespace QM::SyntaxParser
{

QM::SDK::IStandartDocument* HostDocumentOf(ISynxDocument* pDocument)
{
    return pDocument ? dynamic_cast<QM::SDK::IStandartDocument*>(pDocument->GetDocument()) : nullptr;
}

QM::Editor::IController* HostControllerOf(ISynxDocument* pDocument)
{
    QM::SDK::IStandartDocument* pHost = HostDocumentOf(pDocument);
    return pHost ? pHost->GetController() : nullptr;
}

void RedrawColouredLines(QM::SDK::IStandartDocument* pHost, int nFirst, int nEnd) noexcept
{
    try
    {
        QM::Editor::IController* pController = pHost ? pHost->GetController() : nullptr;
        if (QM::Editor::IFontColorBuffer* pColours = pController ? pController->GetTextBuffer() : nullptr)
            pColours->sigColorsChanged(nFirst, nEnd);
    }
    catch (...)
    {
        // No view shows the text, or one of them could not lay it out: it keeps its old colours.
    }
}

void CCodeMarks::Mark(ISynxDocument* pDocument, const QM::Base::CTextPoint& from,
                      const QM::Base::CTextPoint& to, const QM::SDK::SPrefColor& color)
{
    QM::Editor::IController* pController = HostControllerOf(pDocument);
    if (!pController)
        return;
    QM::Editor::IDocBuffer* pBuffer = pController->GetDocBuffer();
    SMark mark{from, to, {}, SCellColor{static_cast<int>(color.m_dwFlags), color.m_crBack, color.m_crFore}};
    QM::Editor::CTextIterator it = pBuffer->Begin();
    for (int y = from.y; y <= to.y && y < pBuffer->GetLinesCount(); ++y)
    {
        const int nLength = it.GetLineLength(y);
        for (int x = y == from.y ? from.x : 0; x < (y == to.y ? std::min(to.x, nLength) : nLength); ++x)
        {
            it.SetPos(x, y);
            const QM::Editor::SDocCharData& cell = *it;
            mark.aOriginal.push_back(SCellColor{static_cast<int>(cell.nFlags), cell.crBack, cell.crText});
        }
    }
    m_aMarks.push_back(std::move(mark));
    pController->GetTextBuffer()->SetFontColor(from.x, from.y, to.x, to.y, static_cast<int>(color.m_dwFlags),
                                               color.m_crBack, color.m_crFore);
}

void CCodeMarks::RestoreOne(ISynxDocument* pDocument, const SMark& mark)
{
    QM::Editor::IController* pController = HostControllerOf(pDocument);
    if (!pController)
        return;
    QM::Editor::IDocBuffer* pBuffer = pController->GetDocBuffer();
    QM::Editor::IFontColorBuffer* pColors = pController->GetTextBuffer();
    QM::Editor::CTextIterator it = pBuffer->Begin();
    std::size_t i = 0;
    for (int y = mark.from.y; y <= mark.to.y && y < pBuffer->GetLinesCount(); ++y)
    {
        const int nLength = it.GetLineLength(y);
        const int nEnd = y == mark.to.y ? std::min(mark.to.x, nLength) : nLength;
        for (int x = y == mark.from.y ? mark.from.x : 0; x < nEnd && i < mark.aOriginal.size(); ++x, ++i)
        {
            it.SetPos(x, y);
            const QM::Editor::SDocCharData& cell = *it;
            if (SCellColor{static_cast<int>(cell.nFlags), cell.crBack, cell.crText} != mark.painted)
                continue;
            const SCellColor& original = mark.aOriginal[i];
            pColors->SetFontColor(x, y, x + 1, y, original.nFlags, original.crBack, original.crText);
        }
    }
}

bool CCodeMarks::StillPainted(ISynxDocument* pDocument, const SMark& mark)
{
    QM::Editor::IController* pController = HostControllerOf(pDocument);
    if (!pController)
        return false;
    QM::Editor::IDocBuffer* pBuffer = pController->GetDocBuffer();
    QM::Editor::CTextIterator it = pBuffer->Begin();
    std::size_t nCells = 0;
    for (int y = mark.from.y; y <= mark.to.y; ++y)
    {
        if (y >= pBuffer->GetLinesCount())
            return false;
        const int nLength = it.GetLineLength(y);
        const int nEnd = y == mark.to.y ? std::min(mark.to.x, nLength) : nLength;
        for (int x = y == mark.from.y ? mark.from.x : 0; x < nEnd; ++x, ++nCells)
        {
            it.SetPos(x, y);
            const QM::Editor::SDocCharData& cell = *it;
            if (SCellColor{static_cast<int>(cell.nFlags), cell.crBack, cell.crText} != mark.painted)
                return false;
        }
    }
    return nCells == mark.aOriginal.size();
}

void CCodeMarks::Restore(ISynxDocument* pDocument) noexcept
{
    std::vector<SMark> aMarks;
    aMarks.swap(m_aMarks);
    m_nPendingLines = 0;
    if (!HostControllerOf(pDocument) || aMarks.empty())
        return;
    // The latest marks first: where two marks cover one character, the earlier holds its
    // true colours.
    for (auto mark = aMarks.rbegin(); mark != aMarks.rend(); ++mark)
        try
        {
            RestoreOne(pDocument, *mark);
        }
        catch (...)
        {
            // A mark the text no longer holds is left.
        }
    RedrawLinesOf(pDocument, aMarks);
}

void CCodeMarks::RestoreOnLines(ISynxDocument* pDocument, int nFirst, int nLast) noexcept
{
    try
    {
        std::vector<SMark> aTouched;
        std::vector<SMark> aKept;
        for (SMark& mark : m_aMarks)
            (mark.to.y >= nFirst && mark.from.y <= nLast ? aTouched : aKept).push_back(std::move(mark));
        m_aMarks = std::move(aKept);
        if (aTouched.empty())
            return;
        for (auto mark = aTouched.rbegin(); mark != aTouched.rend(); ++mark)
            try
            {
                RestoreOne(pDocument, *mark);
            }
            catch (...)
            {
            }
        RedrawLinesOf(pDocument, aTouched);
    }
    catch (...)
    {
        // Out of memory for the lists: every mark goes back, as the whole text is safe then.
        Restore(pDocument);
    }
}

void CCodeMarks::FollowEdit(int nLine, int nDelta) noexcept
{
    if (nDelta == 0)
        return;
    for (SMark& mark : m_aMarks)
        if (mark.from.y > nLine)
        {
            mark.from.y += nDelta;
            mark.to.y += nDelta;
        }
}

void CCodeMarks::Update(ISynxDocument* pDocument,
                        const std::vector<std::pair<QM::Base::CTextPoint, QM::Base::CTextPoint>>& aRanges,
                        const QM::SDK::SPrefColor& color)
{
    const SCellColor painted{static_cast<int>(color.m_dwFlags), color.m_crBack, color.m_crFore};
    // The marks that stay: the same characters in the same colour, with no other mark over
    // any of them (a mark over another saved the other's colour as its own, so the two go
    // back and come again together).
    std::vector<bool> aKeep(m_aMarks.size(), false);
    std::vector<bool> aMade(aRanges.size(), false);
    bool bOverlap = false;
    {
        std::vector<std::pair<QM::Base::CTextPoint, QM::Base::CTextPoint>> aSorted;
        aSorted.reserve(m_aMarks.size());
        for (const SMark& mark : m_aMarks)
            aSorted.emplace_back(mark.from, mark.to);
        std::sort(aSorted.begin(), aSorted.end());
        for (std::size_t i = 1; i < aSorted.size() && !bOverlap; ++i)
            bOverlap = aSorted[i].first < aSorted[i - 1].second;
    }
    if (!bOverlap)
    {
        std::vector<std::pair<std::pair<QM::Base::CTextPoint, QM::Base::CTextPoint>, std::size_t>> aWanted;
        aWanted.reserve(aRanges.size());
        for (std::size_t i = 0; i < aRanges.size(); ++i)
            aWanted.emplace_back(aRanges[i], i);
        std::sort(aWanted.begin(), aWanted.end());
        for (std::size_t i = 0; i < m_aMarks.size(); ++i)
        {
            const SMark& mark = m_aMarks[i];
            if (mark.painted != painted)
                continue;
            auto it = std::lower_bound(aWanted.begin(), aWanted.end(),
                                       std::make_pair(std::make_pair(mark.from, mark.to), std::size_t(0)));
            for (; it != aWanted.end() && it->first.first == mark.from && it->first.second == mark.to; ++it)
                if (!aMade[it->second])
                {
                    aMade[it->second] = true;
                    aKeep[i] = true;
                    break;
                }
        }
    }
    // Those that go first, the latest first as in Restore.
    std::vector<SMark> aKept;
    std::vector<SMark> aGone;
    for (std::size_t i = 0; i < m_aMarks.size(); ++i)
        (aKeep[i] ? aKept : aGone).push_back(std::move(m_aMarks[i]));
    m_aMarks.clear();
    for (auto mark = aGone.rbegin(); mark != aGone.rend(); ++mark)
        try
        {
            RestoreOne(pDocument, *mark);
        }
        catch (...)
        {
        }
    // A kept mark whose characters were coloured again since (by the colorizer) saves their new
    // colours and is painted anew.
    std::vector<SMark> aRedraw = std::move(aGone);
    for (SMark& mark : aKept)
    {
        if (StillPainted(pDocument, mark))
            m_aMarks.push_back(std::move(mark));
        else
        {
            RestoreOne(pDocument, mark);
            for (std::size_t i = 0; i < aRanges.size(); ++i)
                if (aMade[i] && aRanges[i].first == mark.from && aRanges[i].second == mark.to)
                {
                    aMade[i] = false;
                    break;
                }
            aRedraw.push_back(std::move(mark));
        }
    }
    const std::size_t nFirstNew = m_aMarks.size();
    for (std::size_t i = 0; i < aRanges.size(); ++i)
        if (!aMade[i])
            Mark(pDocument, aRanges[i].first, aRanges[i].second, color);
    for (std::size_t i = nFirstNew; i < m_aMarks.size(); ++i)
        aRedraw.push_back(SMark{m_aMarks[i].from, m_aMarks[i].to, {}, m_aMarks[i].painted});
    RedrawLinesOf(pDocument, aRedraw);
}

void CCodeMarks::RedrawLinesOf(ISynxDocument* pDocument, const std::vector<SMark>& aMarks) noexcept
{
    try
    {
        std::vector<std::pair<int, int>> aLines;
        aLines.reserve(aMarks.size());
        for (const SMark& mark : aMarks)
            aLines.emplace_back(mark.from.y, mark.to.y);
        std::sort(aLines.begin(), aLines.end());
        for (std::size_t i = 0; i < aLines.size();)
        {
            const int nFirst = aLines[i].first;
            int nLast = aLines[i].second;
            for (++i; i < aLines.size() && aLines[i].first <= nLast + 1; ++i)
                nLast = std::max(nLast, aLines[i].second);
            Redraw(pDocument, nFirst, nLast);
        }
    }
    catch (...)
    {
        // Out of memory for the list: the lines keep what they show until they are drawn again.
    }
}

void CCodeMarks::Redraw(ISynxDocument* pDocument, int nFirst, int nLast) noexcept
{
    try
    {
        // The views take an end past the last line.
        RedrawColouredLines(HostDocumentOf(pDocument), nFirst, nLast + 1);
    }
    catch (...)
    {
    }
}

} // namespace QM::SyntaxParser
