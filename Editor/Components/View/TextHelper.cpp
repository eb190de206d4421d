#include "Editor/Components/View/TextHelper.h"

#include "Interface/Base/Exception.h"
#include "Interface/Editor/IDocBuffer.h"
#include "Interface/Editor/ISelection.h"
#include "Interface/Editor/ISettings.h"
#include "Interface/Editor/ITextProcessor.h"
#include "Interface/Editor/IUndoRedo.h"
#include "Interface/Editor/IViewBuffer.h"
#include "Interface/Editor/IViewEdit.h"

#include <algorithm>

namespace QM::Editor::TextHelper
{

int CaretDocLine(IViewEdit* pView)
{
    return pView->GetTextProcessor()->GetSelection()->GetSel().end.GetDocPos().GetPos().y;
}

CViewTextIterator PlaceCaretOnLine(IViewEdit* pView, int nDocLine)
{
    CTextIterator docPos = pView->GetDocBuffer()->Begin();
    docPos.SetPos(0, nDocLine);
    CViewTextIterator it = pView->GetViewBuffer()->Begin();
    it.SetDocPos(docPos);
    pView->GetTextProcessor()->GetSelection()->SetSel(SViewRange(it, it, false), true);
    return it;
}

std::wstring GetText(IViewEdit* pView, const SViewRange& range, const std::wstring& sLineBreak)
{
    SViewRange sel(range);
    sel.Normalize();
    std::wstring sText;
    bool bFirst = true;
    for (const SViewRange::TBlock& part : sel.GetBlockRanges())
    {
        if (!bFirst)
            sText += sLineBreak;
        bFirst = false;
        CTextIterator from = part.first.GetDocPos();
        CTextIterator to = part.second.GetDocPos();
        if (to < from)
            std::swap(from, to);
        sText += pView->GetDocBuffer()->GetText(from, to, sLineBreak);
    }
    return sText;
}

std::wstring GetSelectedText(IViewEdit* pView, const std::wstring& sLineBreak)
{
    return GetText(pView, pView->GetTextProcessor()->GetSelection()->GetSel(), sLineBreak);
}

std::wstring IndentUnit(ISettings* pSettings)
{
    if (pSettings->GetIndentWithSpaces())
        return std::wstring(static_cast<size_t>(std::max(1, pSettings->GetTabSize())), L' ');
    return L"\t";
}

bool IsDelimiter(wchar_t ch)
{
    static const std::wstring kDelimiters = L"+-*/~`!@#$%^&*()=|\\[]{}:;\"'<,>.? \t\n\r";
    return ch == 1 || kDelimiters.find(ch) != std::wstring::npos;
}

bool IsACWordChar(wchar_t ch, const std::wstring& sExtraWordChars)
{
    if (!sExtraWordChars.empty() && sExtraWordChars.find(ch) != std::wstring::npos)
        return true;
    return !IsDelimiter(ch);
}

std::wstring GetACPrefix(IViewEdit* pView, const std::wstring& sExtraWordChars)
{
    SViewRange sel = pView->GetTextProcessor()->GetSelection()->GetSel();
    if (sel.m_bBlock && sel.begin.GetPos() != sel.end.GetPos())
        return {};
    sel.Normalize();
    if (sel.begin.GetPos().x > sel.begin.GetCurLineLength() ||
        sel.end.GetPos().x > sel.end.GetCurLineLength())
        return sel.m_bBlock ? std::wstring() : GetText(pView, sel, L"\n");
    CTextIterator from = sel.begin.GetDocPos();
    const CTextIterator to = sel.end.GetDocPos();
    while (from.GetPos() != QM::Base::CTextPoint())
    {
        --from;
        if (!IsACWordChar((*from).ch, sExtraWordChars))
        {
            ++from;
            break;
        }
    }
    return pView->GetDocBuffer()->GetText(from, to, L"\n");
}

std::vector<IUndoRedoRecord*> InsertColumn(IViewEdit* pView, const SViewRange& range,
                                           const std::wstring& sText)
{
    if (range.begin.GetPos() != range.end.GetPos())
        throw QM::Base::CCriticalError(std::string("!sel.IsSel()"), 94, "Components\\View\\TextHelper");
    std::vector<std::wstring> aLines(1);
    for (wchar_t ch : sText)
    {
        if (ch == L'\n')
            aLines.emplace_back();
        else
            aLines.back() += ch;
    }
    IViewBuffer* pBuffer = pView->GetViewBuffer();
    std::vector<IUndoRedoRecord*> aRecords;
    const auto insertAt = [&](const CViewTextIterator& at, const std::wstring& s)
    { aRecords.push_back(pView->CreateURInsert(SViewRange(at, at, false), s, false)); };

    CViewTextIterator caret(range.end);
    const int nX = (*caret).rc.left;
    for (size_t i = 0; i < aLines.size(); ++i)
    {
        std::wstring& sLine = aLines[i];
        if (!sLine.empty() && sLine.back() == L'\r')
            sLine.pop_back();
        CTextIterator doc = caret.GetDocPos();
        insertAt(caret, sLine);
        if (i + 1 == aLines.size())
            break;
        doc.SetPos(doc.GetPos().x + static_cast<int>(sLine.size()), doc.GetPos().y);
        caret = pBuffer->Begin();
        caret.SetDocPos(doc);
        caret.SetPos(caret.GetCurLineLength(), caret.GetPos().y);
        if (caret.GetPos().y + 1 >= pBuffer->GetLinesCount())
            insertAt(caret, L"\n");
        caret.SetPos(0, caret.GetPos().y + 1);
        while ((*caret).rc.left < nX)
        {
            if (caret.GetPos().x >= caret.GetCurLineLength())
                insertAt(caret, L" ");
            caret.SetPos(caret.GetPos().x + 1, caret.GetPos().y);
        }
    }
    return aRecords;
}

} // namespace QM::Editor::TextHelper
