#include "Synx/Components/SynxDocument/LineEditWriter.h"

#include "Interface/Editor/IDocBuffer.h"
#include "Interface/Editor/ISelection.h"
#include "Interface/Editor/ITextProcessor.h"
#include "Interface/Editor/IUndoRedo.h"
#include "Interface/Editor/IViewBuffer.h"
#include "Interface/Editor/IViewEdit.h"
#include "Lib/buffer/DocRange.h"
#include "Lib/viewcells/ViewCells.h"

#include <algorithm>

namespace QM::SyntaxParser
{

using QM::Base::CTextPoint;
using QM::Editor::IViewEdit;

std::wstring BufferText(QM::Editor::IDocBuffer* pBuffer, const CTextPoint& a, const CTextPoint& b)
{
    QM::Editor::CTextIterator itA = pBuffer->Begin();
    itA.SetPos(a.x, a.y);
    QM::Editor::CTextIterator itB = pBuffer->Begin();
    itB.SetPos(b.x, b.y);
    return pBuffer->GetText(itA, itB, L"\n");
}

int BufferLineLength(QM::Editor::IDocBuffer* pBuffer, int nLine)
{
    QM::Editor::CTextIterator it = pBuffer->Begin();
    it.SetPos(0, nLine);
    return it.GetCurLineLength();
}

std::vector<std::wstring> SplitLines(const std::wstring& sText)
{
    std::vector<std::wstring> aLines;
    std::size_t nFrom = 0;
    for (;;)
    {
        const std::size_t n = sText.find(L'\n', nFrom);
        if (n == std::wstring::npos)
        {
            aLines.push_back(sText.substr(nFrom));
            return aLines;
        }
        aLines.push_back(sText.substr(nFrom, n - nFrom));
        nFrom = n + 1;
    }
}

std::vector<SLineEdit> DiffLines(const std::vector<std::wstring>& aOld, const std::vector<std::wstring>& aNew)
{
    // How far ahead a lost match is looked for on either side.
    constexpr int kWindow = 48;
    const int nOld = static_cast<int>(aOld.size());
    const int nNew = static_cast<int>(aNew.size());
    std::vector<SLineEdit> aEdits;
    int i = 0;
    int j = 0;
    auto Emit = [&](int i2, int j2)
    {
        if (i2 == i && j2 == j)
            return;
        if (!aEdits.empty() && aEdits.back().m_nOldTo == i && aEdits.back().m_nNewTo == j)
        {
            aEdits.back().m_nOldTo = i2;
            aEdits.back().m_nNewTo = j2;
        }
        else
            aEdits.push_back({i, i2, j, j2});
        i = i2;
        j = j2;
    };
    while (i < nOld && j < nNew)
    {
        if (aOld[i] == aNew[j])
        {
            ++i, ++j;
            continue;
        }
        // The nearest pair of equal lines ahead, fewest skipped lines first.
        int nBestA = -1;
        int nBestB = -1;
        for (int nSum = 1; nSum <= 2 * kWindow && nBestA < 0; ++nSum)
            for (int a = std::max(0, nSum - kWindow); a <= std::min(nSum, kWindow); ++a)
            {
                const int b = nSum - a;
                if (i + a < nOld && j + b < nNew && aOld[i + a] == aNew[j + b])
                {
                    nBestA = a;
                    nBestB = b;
                    break;
                }
            }
        if (nBestA < 0)
            Emit(i + 1, j + 1); // no match near: the line is replaced by its counterpart
        else
            Emit(i + nBestA, j + nBestB);
    }
    Emit(nOld, nNew);
    return aEdits;
}

namespace
{

CTextPoint Advance(const CTextPoint& from, int nLine)
{
    // Old line nLine of the range starts at document line from.y + nLine, at from.x on the first.
    return CTextPoint(nLine == 0 ? from.x : 0, from.y + nLine);
}

// Where a text ends that starts at pt.
CTextPoint TextEndFrom(const CTextPoint& pt, const std::wstring& sText)
{
    CTextPoint end = pt;
    for (wchar_t c : sText)
        if (c == L'\n')
            end = CTextPoint(0, end.y + 1);
        else
            ++end.x;
    return end;
}

QM::Editor::SViewRange ViewRange(IViewEdit* pView, const CTextPoint& a, const CTextPoint& b)
{
    QM::Editor::IDocBuffer* pBuffer = pView->GetDocBuffer();
    QM::Editor::CTextIterator itA = pBuffer->Begin();
    itA.SetPos(a.x, a.y);
    QM::Editor::CTextIterator itB = pBuffer->Begin();
    itB.SetPos(b.x, b.y);
    return QM::Editor::SViewRange(*pView->GetViewBuffer(), QM::Editor::SDocRange(itA, itB));
}

CTextPoint Clamp(IViewEdit* pView, const CTextPoint& pt)
{
    QM::Editor::IDocBuffer* pBuffer = pView->GetDocBuffer();
    const CTextPoint end = pBuffer->End().GetPos();
    if (pt.y > end.y)
        return end;
    const int y = std::max(0, pt.y);
    return CTextPoint(std::clamp(pt.x, 0, BufferLineLength(pBuffer, y)), y);
}

} // namespace

bool WriteLineEdits(IViewEdit* pView, const CTextPoint& from, const std::wstring& sOld, const std::wstring& sNew,
                    const CTextPoint& selFrom, const CTextPoint& selTo)
{
    if (sOld == sNew)
        return false;
    const std::vector<std::wstring> aOld = SplitLines(sOld);
    const std::vector<std::wstring> aNew = SplitLines(sNew);
    const std::vector<SLineEdit> aEdits = DiffLines(aOld, aNew);
    const int nOld = static_cast<int>(aOld.size());
    auto JoinLines = [](const std::vector<std::wstring>& aLines, int n1, int n2)
    {
        std::wstring s;
        for (int n = n1; n < n2; ++n)
        {
            if (n > n1)
                s += L'\n';
            s += aLines[n];
        }
        return s;
    };
    auto Join = [&](int j1, int j2) { return JoinLines(aNew, j1, j2); };
    auto JoinOld = [&](int i1, int i2) { return JoinLines(aOld, i1, i2); };
    QM::Editor::IURBase* pGroup = pView->CreateURBase();
    pGroup->Begin(pView, 0);
    try
    {
        // From the bottom up: an edit never moves the lines above it.
        for (auto it = aEdits.rbegin(); it != aEdits.rend(); ++it)
        {
            const SLineEdit& e = *it;
            // The old stretch [a, b) and the text that replaces it, whole lines without the
            // line breaks around them where there are lines on both sides.
            CTextPoint a;
            std::wstring sOldChunk;
            std::wstring sNewChunk;
            auto LineEnd = [&](int i) {
                return CTextPoint((i == 0 ? from.x : 0) + static_cast<int>(aOld[i].size()), from.y + i);
            };
            if (e.m_nOldFrom < e.m_nOldTo && e.m_nNewFrom < e.m_nNewTo)
            {
                a = Advance(from, e.m_nOldFrom);
                sOldChunk = JoinOld(e.m_nOldFrom, e.m_nOldTo);
                sNewChunk = Join(e.m_nNewFrom, e.m_nNewTo);
            }
            else if (e.m_nOldFrom < e.m_nOldTo)
            {
                // Lines go with the line break before them, or after them on the first line.
                if (e.m_nOldFrom > 0)
                {
                    a = LineEnd(e.m_nOldFrom - 1);
                    sOldChunk = L"\n" + JoinOld(e.m_nOldFrom, e.m_nOldTo);
                }
                else
                {
                    a = Advance(from, 0);
                    sOldChunk = JoinOld(e.m_nOldFrom, e.m_nOldTo) + (e.m_nOldTo < nOld ? L"\n" : L"");
                }
            }
            else if (e.m_nOldFrom > 0)
            {
                a = LineEnd(e.m_nOldFrom - 1);
                sNewChunk = L"\n" + Join(e.m_nNewFrom, e.m_nNewTo);
            }
            else
            {
                a = Advance(from, 0);
                sNewChunk = Join(e.m_nNewFrom, e.m_nNewTo) + L"\n";
            }
            // Only the characters that differ: a re-indented line keeps its text and its marks.
            std::size_t nPrefix = 0;
            while (nPrefix < sOldChunk.size() && nPrefix < sNewChunk.size() && sOldChunk[nPrefix] == sNewChunk[nPrefix])
                ++nPrefix;
            std::size_t nSuffix = 0;
            while (nSuffix < sOldChunk.size() - nPrefix && nSuffix < sNewChunk.size() - nPrefix &&
                   sOldChunk[sOldChunk.size() - 1 - nSuffix] == sNewChunk[sNewChunk.size() - 1 - nSuffix])
                ++nSuffix;
            const CTextPoint p1 = TextEndFrom(a, sOldChunk.substr(0, nPrefix));
            const CTextPoint p2 = TextEndFrom(p1, sOldChunk.substr(nPrefix, sOldChunk.size() - nPrefix - nSuffix));
            const std::wstring sText = sNewChunk.substr(nPrefix, sNewChunk.size() - nPrefix - nSuffix);
            if (p1 < p2)
                pGroup->Add(pView->CreateURDelete(ViewRange(pView, p1, p2)));
            if (!sText.empty())
                pGroup->Add(pView->CreateURInsert(ViewRange(pView, p1, p1), sText, false));
        }
        const CTextPoint s1 = Clamp(pView, selFrom);
        const CTextPoint s2 = Clamp(pView, selTo);
        pView->GetTextProcessor()->GetSelection()->SetSel(ViewRange(pView, s1, s2), true);
    }
    catch (...)
    {
        // What was written stays one step that can be undone.
        pGroup->End(true);
        throw;
    }
    pGroup->End(true);
    return true;
}

} // namespace QM::SyntaxParser
