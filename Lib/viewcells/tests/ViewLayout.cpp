#include "ViewLayout.h"
#include "Lib/testing/TempUserData.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

namespace QM::Editor::Test
{

using QM::Base::CTextPoint;

namespace
{

// Logs go to a throw-away data folder, never the developer's.
using QM::Testing::CTempUserData;
const auto* g_pUserData = ::testing::AddGlobalTestEnvironment(new CTempUserData);

// Lays out the whole document, walking it position by position.
class CBuilder
{
public:
    CBuilder(CViewLayout& layout, const SLayoutOptions& options) : m_layout(layout), m_options(options) {}

    void Run()
    {
        CTextPoint pt(0, 0);
        StartLine(pt, true);
        for (;;)
        {
            const int nLength = LengthOf(pt.y);
            if (pt.x >= nLength)
            {
                CloseLine(pt);
                if (pt.y >= m_layout.m_doc.GetLinesCount() - 1)
                    break;
                pt = CTextPoint(0, pt.y + 1);
                StartLine(pt, true);
                continue;
            }
            if (const SFold* pFold = FoldAt(pt))
            {
                const int nWidth = 3 * m_layout.m_charSize.GetCharSize(L'.', 0).cx;
                if (WrapsBefore(nWidth))
                    Wrap(pt);
                m_zoneIndex = -1;
                m_pLine->Folds().push_back(SFoldRecord{Cells(), 0, pFold->start, pFold->end});
                m_pLine->Zones().push_back(SDocZone{Cells(), pFold->start, pFold->end, kZoneCollapsed});
                Append(L'\x01', nWidth, -1);
                pt = pFold->end;
                continue;
            }
            const wchar_t ch = CharAt(pt);
            if (IsRtlChar(ch))
            {
                pt.x = LayOutRun(pt);
                continue;
            }
            const int nWidth = m_layout.m_charSize.GetCharSize(ch, m_nX).cx;
            if (WrapsBefore(2 * nWidth))
                Wrap(pt);
            SDocZone* pZone = m_zoneIndex >= 0 ? &m_pLine->Zones()[m_zoneIndex] : nullptr;
            if (pZone && pZone->nKind == kZoneLinear && pZone->docEnd == pt)
                ++pZone->docEnd.x;
            else
            {
                m_zoneIndex = static_cast<int>(m_pLine->Zones().size());
                m_pLine->Zones().push_back(SDocZone{Cells(), pt, CTextPoint(pt.x + 1, pt.y), kZoneLinear});
            }
            Append(ch, nWidth, -1);
            ++pt.x;
        }
    }

private:
    int LengthOf(int nLine) const { return m_layout.m_doc.m_Text[nLine]->GetLength(); }
    wchar_t CharAt(const CTextPoint& pt) const { return m_layout.m_doc.m_Text[pt.y]->m_Chars[pt.x].ch; }
    int Cells() const { return m_pLine->GetLength(); }

    const SFold* FoldAt(const CTextPoint& pt) const
    {
        for (const SFold& fold : m_options.folds)
            if (fold.start == pt)
                return &fold;
        return nullptr;
    }

    bool WrapsBefore(int nNeeded) const
    {
        return m_options.nWrapWidth > 0 && Cells() > 0 && m_nX + nNeeded > m_options.nWrapWidth;
    }

    void StartLine(const CTextPoint& pt, bool bFirst)
    {
        auto pLine = std::make_unique<CViewLine>(m_layout.DocAt(pt.x, pt.y), &m_layout.m_charSize);
        pLine->m_bFirstViewLine = bFirst;
        m_pLine = pLine.get();
        m_layout.m_view.m_Text.push_back(pLine.release());
        m_nX = 0;
        m_zoneIndex = -1;
    }

    // The line-end zone starts where the last zone ends, which is where the
    // walk stands.
    void CloseLine(const CTextPoint& pt)
    {
        m_pLine->Zones().push_back(SDocZone{Cells(), pt, CTextPoint(pt.x + 1, pt.y), kZoneLineEnd});
    }

    void Wrap(const CTextPoint& pt)
    {
        m_pLine->m_bWrapped = true;
        CloseLine(pt);
        StartLine(pt, false);
    }

    void Append(wchar_t ch, int nWidth, int nRtlDocX)
    {
        SViewCharData cell = QM::Base::STextCellTraits<SViewCharData>::FromChar(ch);
        cell.rc.left = m_nX;
        cell.rc.right = m_nX + nWidth;
        cell.nRtlDocX = nRtlDocX;
        m_pLine->Cells().push_back(cell);
        m_nX += nWidth;
    }

    // The run: a right-to-left character and every following right-to-left
    // character or blank, without the blanks at its end; laid out from its
    // last character back to its first. Returns the column after it.
    int LayOutRun(const CTextPoint& pt)
    {
        const int nLength = LengthOf(pt.y);
        int nEnd = pt.x + 1;
        while (nEnd < nLength &&
               (IsRtlChar(CharAt(CTextPoint(nEnd, pt.y))) || CharAt(CTextPoint(nEnd, pt.y)) == L' '))
            ++nEnd;
        while (CharAt(CTextPoint(nEnd - 1, pt.y)) == L' ')
            --nEnd;
        if (m_options.bWrapInsideRuns)
        {
            // One reversed zone for the run's part on each view line, growing towards the run's
            // first column.
            int nZone = -1;
            for (int x = nEnd - 1; x >= pt.x; --x)
            {
                const wchar_t ch = CharAt(CTextPoint(x, pt.y));
                const int nWidth = m_layout.m_charSize.GetCharSize(ch, m_nX).cx;
                if (WrapsBefore(2 * nWidth))
                {
                    Wrap(CTextPoint(x, pt.y));
                    nZone = -1;
                }
                if (nZone < 0)
                {
                    nZone = static_cast<int>(m_pLine->Zones().size());
                    m_pLine->Zones().push_back(SDocZone{Cells(), CTextPoint(x, pt.y), CTextPoint(x + 1, pt.y), kZoneReversed});
                }
                else
                    m_pLine->Zones()[nZone].docStart.x = x;
                Append(ch, nWidth, x);
            }
            m_zoneIndex = -1;
            return nEnd;
        }
        int nWidth = 0;
        for (int x = pt.x; x < nEnd; ++x)
            nWidth += m_layout.m_charSize.GetCharSize(CharAt(CTextPoint(x, pt.y)), 0).cx;
        if (WrapsBefore(nWidth))
            Wrap(pt);
        m_zoneIndex = -1;
        m_pLine->Zones().push_back(SDocZone{Cells(), pt, CTextPoint(nEnd, pt.y), kZoneReversed});
        for (int x = nEnd - 1; x >= pt.x; --x)
        {
            const wchar_t ch = CharAt(CTextPoint(x, pt.y));
            Append(ch, m_layout.m_charSize.GetCharSize(ch, m_nX).cx, x);
        }
        return nEnd;
    }

    CViewLayout& m_layout;
    const SLayoutOptions& m_options;
    CViewLine* m_pLine = nullptr;
    int m_nX = 0;
    // The zone a following left-to-right character may extend; -1 for none.
    int m_zoneIndex = -1;
};

} // namespace

CViewLayout::CViewLayout(const std::wstring& sText, const SLayoutOptions& options) : m_doc(sText)
{
    m_charSize.m_widths = options.widths;
    Build(options);
}

void CViewLayout::Build(const SLayoutOptions& options)
{
    CBuilder(*this, options).Run();
}

CViewTextIterator CViewLayout::ViewAt(int x, int nLine)
{
    CViewTextIterator it = m_view.Begin();
    it.SetPos(x, nLine);
    return it;
}

CTextIterator CViewLayout::DocAt(int x, int nLine)
{
    CTextIterator it = m_doc.Begin();
    it.SetPos(x, nLine);
    return it;
}

std::wstring CViewLayout::LineText(int nViewLine) const
{
    std::wstring sText;
    for (const SViewCharData& cell : m_view.m_Text[nViewLine]->Cells())
        sText += cell.ch == L'\x01' ? L'\u2026' : cell.ch;
    return sText;
}

void CViewLayout::InsertPhantom(int nIndex, CTextPoint anchor)
{
    auto pLine = std::make_unique<CViewLine>(DocAt(anchor.x, anchor.y), &m_charSize);
    pLine->m_bPhantom = true;
    m_view.m_Text.insert(m_view.m_Text.begin() + nIndex, pLine.release());
}

void ExpectCritical(const std::function<void()>& fn, const SExpectedFailure& failure)
{
    try
    {
        fn();
        ADD_FAILURE() << "no failure; expected \"" << Win::ToUtf8(failure.sText) << "\"";
    }
    catch (const QM::Base::CCriticalError& e)
    {
        EXPECT_EQ(e.GetMessage(), L"Critical error: " + failure.sText);
        EXPECT_EQ(e.GetLine(), failure.nLine);
        EXPECT_EQ(e.GetFile(), failure.sSource);
    }
}

} // namespace QM::Editor::Test
