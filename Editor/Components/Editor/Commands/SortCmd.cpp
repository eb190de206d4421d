#include "Editor/Components/Editor/Commands/SortCmd.h"

#include "Editor/Components/Editor/Commands/ConvertCmd.h"
#include "Editor/Components/Editor/Commands/SortDialog.h"
#include "Interface/Editor/IDocBuffer.h"
#include "Interface/Editor/IEditor.h"
#include "Interface/Editor/IReadOnlyManager.h"
#include "Interface/Editor/ISelection.h"
#include "Interface/Editor/ITextProcessor.h"
#include "Interface/Editor/IViewBuffer.h"
#include "Interface/Editor/IViewEdit.h"
#include "Win/CharType.h"

#include <algorithm>

namespace QM::Editor
{
namespace
{

bool IsDigit(wchar_t ch)
{
    return ch >= L'0' && ch <= L'9';
}

bool StartsWithDigit(const std::wstring& s)
{
    return !s.empty() && IsDigit(s[0]);
}

// The leading digits without their leading zeros.
std::wstring_view LeadingNumber(const std::wstring& s)
{
    std::size_t nStart = 0;
    while (nStart < s.size() && s[nStart] == L'0')
        ++nStart;
    std::size_t nEnd = nStart;
    while (nEnd < s.size() && IsDigit(s[nEnd]))
        ++nEnd;
    return std::wstring_view(s).substr(nStart, nEnd - nStart);
}

// -1, 0 or 1 as the numbers the lines start with compare, however long.
int CompareNumbers(const std::wstring& a, const std::wstring& b)
{
    const std::wstring_view na = LeadingNumber(a);
    const std::wstring_view nb = LeadingNumber(b);
    if (na.size() != nb.size())
        return na.size() < nb.size() ? -1 : 1;
    const int n = na.compare(nb);
    return n < 0 ? -1 : (n > 0 ? 1 : 0);
}

// -1, 0 or 1 by code point; without case sensitivity upper case is folded first.
int CompareText(const std::wstring& a, const std::wstring& b, bool bCaseSensitive)
{
    const std::size_t nCommon = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < nCommon; ++i)
    {
        const std::uint32_t ca = std::uint32_t(bCaseSensitive ? a[i] : Win::ToLowerChar(a[i]));
        const std::uint32_t cb = std::uint32_t(bCaseSensitive ? b[i] : Win::ToLowerChar(b[i]));
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

} // namespace

CSortCmd::CSortCmd(IEditor* pEditor, Win::HICON hImage) : CEmptyCmd(L"&Sort", hImage), m_pEditor(pEditor) {}

void CSortCmd::UpdateUI(Win::CCmdUI* pCmdUI)
{
    if (pCmdUI == nullptr)
        return;
    try
    {
        IViewEdit* pView = m_pEditor != nullptr && m_pEditor->m_nValid == QM::Base::kValidAlive
                               ? ActiveEditViewOf(m_pEditor)
                               : nullptr;
        pCmdUI->Enable(pView != nullptr && !pView->GetTextProcessor()->GetSelection()->GetSel().m_bBlock ? 1
                                                                                                         : 0);
    }
    catch (const std::exception&)
    {
        pCmdUI->Enable(0);
    }
}

bool CSortCmd::CompareStrings(const std::wstring& a, const std::wstring& b) const
{
    return CompareText(a, b, (m_nOptions & CSortDialog::kCaseSensitive) != 0) > 0;
}

bool CSortCmd::LinesEqual(const std::wstring& a, const std::wstring& b) const
{
    return CompareText(a, b, (m_nOptions & CSortDialog::kCaseSensitive) != 0) == 0;
}

bool CSortCmd::CompareLines(const std::wstring& a, const std::wstring& b) const
{
    const bool bDigitA = StartsWithDigit(a);
    const bool bDigitB = StartsWithDigit(b);
    int nOrder = 0;
    if ((m_nOptions & CSortDialog::kNumericSort) == 0 || (!bDigitA && !bDigitB))
        nOrder = CompareText(a, b, (m_nOptions & CSortDialog::kCaseSensitive) != 0);
    else if (bDigitA && bDigitB)
    {
        // Lines of one number ("12", "012") keep their text order among themselves, so that
        // equal lines stand together for the removal of duplicates.
        nOrder = CompareNumbers(a, b);
        if (nOrder == 0)
            nOrder = CompareText(a, b, (m_nOptions & CSortDialog::kCaseSensitive) != 0);
    }
    else
        nOrder = bDigitA ? 1 : -1;
    return m_bDescending ? nOrder > 0 : nOrder < 0;
}

std::vector<std::wstring> CSortCmd::SortLines(std::vector<std::wstring> aLines) const
{
    std::stable_sort(aLines.begin(), aLines.end(),
                     [this](const std::wstring& a, const std::wstring& b) { return CompareLines(a, b); });
    if ((m_nOptions & CSortDialog::kRemoveDuplicates) != 0)
        aLines.erase(std::unique(aLines.begin(), aLines.end(),
                                 [this](const std::wstring& a, const std::wstring& b)
                                 { return LinesEqual(a, b); }),
                     aLines.end());
    return aLines;
}

bool CSortCmd::ChooseLines(int nWhere, int nSelFirst, int nSelLast, int nFromLine, int nToLine, int nLines,
                           int& nFirst, int& nLast)
{
    const int nLastLine = std::max(0, nLines - 1);
    int a = nSelFirst;
    int b = nSelLast;
    if (nWhere == 2)
    {
        a = 0;
        b = nLastLine;
    }
    else if (nWhere == 3)
    {
        // The dialog starts with 0 in both fields: the first and the last line.
        a = std::clamp(nFromLine - 1, 0, nLastLine);
        b = nToLine - 1;
        if (b < 0 || b > nLastLine)
            b = nLastLine;
    }
    a = std::clamp(a, 0, nLastLine);
    b = std::clamp(b, 0, nLastLine);
    if (a == b)
        return false;
    nFirst = std::min(a, b);
    nLast = std::max(a, b);
    return true;
}

void CSortCmd::Execute(int)
{
    IViewEdit* pView = ActiveEditViewOf(m_pEditor);
    if (pView == nullptr)
        return;
    ISelection* pSelection = pView->GetTextProcessor()->GetSelection();
    SViewRange sel = pSelection->GetSel();
    if (!pView->GetReadOnlyManager()->CanEdit(sel))
        return;

    CSortDialog dlg;
    dlg.m_bEmptySelection = sel.begin.GetPos() == sel.end.GetPos();
    if (dlg.DoModal() != Win::IDOK)
        return;
    SetOrder(dlg.m_nOptions, dlg.m_nOrder < 0);

    sel.Normalize();
    const SDocRange selDoc = sel.GetDocRange();
    IDocBuffer* pDoc = pView->GetDocBuffer();
    int nFirst = 0;
    int nLast = 0;
    // As with the other line commands, a selection that ends at the start of
    // a line does not take that line.
    int nSelLast = selDoc.end.GetPos().y;
    if (selDoc.end.GetPos().x == 0 && nSelLast > selDoc.begin.GetPos().y)
        --nSelLast;
    if (!ChooseLines(dlg.m_nWhere, selDoc.begin.GetPos().y, nSelLast, dlg.m_nFromLine,
                     dlg.m_nToLine, pDoc->GetLinesCount(), nFirst, nLast))
        return;

    std::vector<std::wstring> aLines;
    CTextIterator lineStart = pDoc->Begin();
    for (int nLine = nFirst; nLine <= nLast; ++nLine)
    {
        lineStart.SetPos(0, nLine);
        CTextIterator lineEnd = lineStart;
        lineEnd.SetPos(lineStart.GetCurLineLength(), nLine);
        aLines.push_back(pDoc->GetText(lineStart, lineEnd, L"\n"));
    }
    std::wstring sSorted;
    const std::vector<std::wstring> aSorted = SortLines(std::move(aLines));
    for (std::size_t i = 0; i < aSorted.size(); ++i)
        sSorted += (i == 0 ? L"" : L"\n") + aSorted[i];

    CTextIterator from = pDoc->Begin();
    from.SetPos(0, nFirst);
    CTextIterator to = from;
    to.SetPos(0, nLast);
    to.SetPos(to.GetCurLineLength(), nLast);
    SViewRange range(*pView->GetViewBuffer(), SDocRange(from, to));
    // The lines replaced may reach beyond the selection: they must all be editable.
    if (!pView->GetReadOnlyManager()->CanEdit(range))
        return;
    pSelection->SetSel(range, true);
    ReplaceViewSelection(pView, sSorted);
}

} // namespace QM::Editor
