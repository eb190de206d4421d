#include "Synx/Components/AutoComplete/ACText.h"

#include "Interface/Editor/IDocBuffer.h"
#include "Interface/Editor/IReadOnlyManager.h"
#include "Interface/Editor/ISelection.h"
#include "Interface/Editor/ITextProcessor.h"
#include "Interface/Editor/IUndoRedo.h"
#include "Interface/Editor/IViewBuffer.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SyntaxParser/IACManager.h"
#include "Lib/viewcells/ViewCells.h"

namespace QM::SyntaxParser
{

using QM::Base::CTextPoint;

namespace
{

QM::Editor::CTextIterator DocAt(QM::Editor::IViewEdit* pView, const CTextPoint& pt)
{
    QM::Editor::CTextIterator it = pView->GetDocBuffer()->Begin();
    it.SetPos(pt);
    return it;
}

} // namespace

QM::Editor::SViewRange CACText::ViewRange(QM::Editor::IViewEdit* pView, const CTextPoint& from, const CTextPoint& to)
{
    return QM::Editor::SViewRange(*pView->GetViewBuffer(),
                                  QM::Editor::SDocRange(DocAt(pView, from), DocAt(pView, to)));
}

CACText::CACText(QM::Editor::IViewEdit* pView) : m_pView(pView) {}

CACText CACText::Active(QM::SDK::IApplication* pApplication)
{
    if (!QM::Base::IsAlive(pApplication))
        throw QM::SDK::CNoSuchActiveViewEditException();
    QM::Editor::IViewEdit* pView = pApplication->GetActiveViewEdit();
    if (!QM::Base::IsAlive(pView))
        throw QM::SDK::CNoSuchActiveViewEditException();
    return CACText(pView);
}

SACRange CACText::Selection() const
{
    QM::Editor::SViewRange sel = m_pView->GetTextProcessor()->GetSelection()->GetSel();
    const bool bBlock = sel.m_bBlock;
    sel.Normalize();
    SACRange range{sel.begin.GetDocPos().GetPos(), sel.end.GetDocPos().GetPos(), bBlock};
    if (range.end < range.begin)
        std::swap(range.begin, range.end);
    return range;
}

SACRange CACText::WordRange(const std::wstring& sExtraWordChars) const
{
    SACRange range = Selection();
    if (range.bBlock && !range.IsEmpty())
        return range;
    range.bBlock = false;
    const auto isWord = [&](wchar_t ch)
    { return ch != 0 && (IsWordChar(ch) || sExtraWordChars.find(ch) != std::wstring::npos); };
    while (range.begin.x > 0 && isWord(Before(range.begin)))
        --range.begin.x;
    const int nLength = LineLength(range.end.y);
    while (range.end.x < nLength && isWord(At(range.end)))
        ++range.end.x;
    return range;
}

int CACText::LineCount() const
{
    return m_pView->GetDocBuffer()->GetLinesCount();
}

int CACText::LineLength(int y) const
{
    return m_pView->GetDocBuffer()->Begin().GetLineLength(y);
}

wchar_t CACText::At(const CTextPoint& pt) const
{
    if (pt.y < 0 || pt.y >= LineCount() || pt.x < 0)
        return 0;
    const int nLength = LineLength(pt.y);
    if (pt.x >= nLength)
        return pt.y + 1 < LineCount() ? L'\n' : 0;
    return (*DocAt(m_pView, pt)).ch;
}

wchar_t CACText::Before(const CTextPoint& pt) const
{
    if (AtStart(pt))
        return 0;
    return At(Back(pt));
}

CTextPoint CACText::Back(const CTextPoint& pt) const
{
    if (pt.x > 0)
        return {std::min(pt.x, LineLength(pt.y)) - 1, pt.y};
    if (pt.y == 0)
        return pt;
    return {LineLength(pt.y - 1), pt.y - 1};
}

CTextPoint CACText::Forward(const CTextPoint& pt) const
{
    if (pt.x < LineLength(pt.y))
        return {pt.x + 1, pt.y};
    if (pt.y + 1 >= LineCount())
        return pt;
    return {0, pt.y + 1};
}

bool CACText::AtEnd(const CTextPoint& pt) const
{
    return pt.y >= LineCount() - 1 && pt.x >= LineLength(LineCount() - 1);
}

std::wstring CACText::Text(const CTextPoint& from, const CTextPoint& to) const
{
    return m_pView->GetDocBuffer()->GetText(DocAt(m_pView, from), DocAt(m_pView, to), L"\n");
}

CTextPoint CACText::Replace(const SACRange& range, const std::wstring& sText)
{
    if (!m_pView->GetReadOnlyManager()->CanEdit(ViewRange(m_pView, range.begin, range.end)))
        return range.end;
    CTextPoint after = range.begin;
    for (wchar_t ch : sText)
    {
        if (ch == L'\n')
            after = {0, after.y + 1};
        else
            ++after.x;
    }
    QM::Editor::IURBase* pGroup = m_pView->CreateURBase();
    pGroup->Begin(m_pView, 0);
    try
    {
        if (!range.IsEmpty())
            pGroup->Add(m_pView->CreateURDelete(ViewRange(m_pView, range.begin, range.end)));
        if (!sText.empty())
            pGroup->Add(m_pView->CreateURInsert(ViewRange(m_pView, range.begin, range.begin), sText, false));
        SetCaret(after);
    }
    catch (...)
    {
        // What was done stays one step that can be undone.
        pGroup->End(true);
        throw;
    }
    pGroup->End(true);
    return after;
}

void CACText::SetCaret(const CTextPoint& pt)
{
    m_pView->GetTextProcessor()->GetSelection()->SetSel(ViewRange(m_pView, pt, pt), true);
}

} // namespace QM::SyntaxParser
