#include "Synx/Components/SynxDocument/CommentText.h"

#include "Interface/Editor/IDocBuffer.h"
#include "Interface/Editor/IReadOnlyManager.h"
#include "Interface/Editor/ISelection.h"
#include "Interface/Editor/ITextProcessor.h"
#include "Interface/Editor/IUndoRedo.h"
#include "Interface/Editor/IViewBuffer.h"
#include "Interface/Editor/IViewEdit.h"
#include "Lib/viewcells/ViewCells.h"

#include <algorithm>

namespace QM::SyntaxParser
{

using QM::Base::CTextPoint;
using QM::Base::CTextRange;

namespace
{

CTextRange Ordered(CTextRange range)
{
    range.Normalize();
    return range;
}

} // namespace

CEditStep::CEditStep(QM::Editor::IViewEdit* pView) : m_pView(pView), m_pGroup(pView->CreateURBase())
{
    m_pGroup->Begin(pView, 0);
}

CEditStep::~CEditStep()
{
    m_pGroup->End(true);
}

void CEditStep::Delete(const CTextPoint& from, const CTextPoint& to)
{
    if (from != to)
        m_pGroup->Add(m_pView->CreateURDelete(CACText::ViewRange(m_pView, from, to)));
}

void CEditStep::Insert(const CTextPoint& at, const std::wstring& sText)
{
    if (!sText.empty())
        m_pGroup->Add(m_pView->CreateURInsert(CACText::ViewRange(m_pView, at, at), sText, false));
}

CTextPoint EndOfInserted(const CTextPoint& pt, const std::wstring& sText)
{
    CTextPoint after = pt;
    for (std::size_t i = 0; i < sText.size(); ++i)
    {
        // The buffer breaks lines at a carriage return too; with a line feed after it, the pair
        // is one break.
        const wchar_t ch = sText[i];
        if (ch == L'\r' && i + 1 < sText.size() && sText[i + 1] == L'\n')
            continue;
        if (ch == L'\n' || ch == L'\r')
            after = {0, after.y + 1};
        else
            ++after.x;
    }
    return after;
}

std::size_t OffsetIn(const std::wstring& sText, const CTextPoint& ptStart, const CTextPoint& pt)
{
    std::size_t nOffset = 0;
    for (int y = ptStart.y; y < pt.y; ++y)
    {
        const std::size_t nBreak = sText.find(L'\n', nOffset);
        if (nBreak == std::wstring::npos)
            return sText.size();
        nOffset = nBreak + 1;
    }
    const int nColumn = pt.y == ptStart.y ? pt.x - ptStart.x : pt.x;
    return std::min(sText.size(), nOffset + static_cast<std::size_t>(std::max(0, nColumn)));
}

CCommentText::CCommentText(QM::Editor::IViewEdit* pView) : m_pView(pView), m_text(pView) {}

int CCommentText::LineCount() const
{
    return m_text.LineCount();
}

int CCommentText::LineLength(int y) const
{
    return m_text.LineLength(y);
}

std::wstring CCommentText::Line(int y) const
{
    return Text({{0, y}, {LineLength(y), y}});
}

std::wstring CCommentText::Text(const CTextRange& range) const
{
    const CTextRange ordered = Ordered(range);
    return m_text.Text(ordered.begin, ordered.end);
}

CTextRange CCommentText::GetSelection() const
{
    const QM::Editor::SViewRange sel = m_pView->GetTextProcessor()->GetSelection()->GetSel();
    return {sel.begin.GetDocPos().GetPos(), sel.end.GetDocPos().GetPos()};
}

void CCommentText::SetSelection(const CTextRange& range)
{
    m_pView->GetTextProcessor()->GetSelection()->SetSel(CACText::ViewRange(m_pView, Clamp(range.begin), Clamp(range.end)),
                                                        true);
}

bool CCommentText::CanEdit(const CTextRange& range) const
{
    const CTextRange ordered = Ordered(range);
    return m_pView->GetReadOnlyManager()->CanEdit(CACText::ViewRange(m_pView, ordered.begin, ordered.end)) != 0;
}

void CCommentText::Replace(const CTextRange& range, const std::wstring& sText)
{
    const CTextRange ordered = Ordered(range);
    if (Text(ordered) == sText)
        return;
    CEditStep group(m_pView);
    group.Delete(ordered.begin, ordered.end);
    group.Insert(ordered.begin, sText);
}

void CCommentText::DeleteTwo(const CTextRange& first, const CTextRange& second)
{
    CEditStep group(m_pView);
    // The second first would move the first; the first first moves the second only on its own line.
    const CTextRange a = Ordered(first);
    CTextRange b = Ordered(second);
    const int nLength = a.end.x - a.begin.x;
    if (a.begin.y == a.end.y && b.begin.y == a.end.y)
        b = {{b.begin.x - nLength, b.begin.y}, {b.end.y == a.end.y ? b.end.x - nLength : b.end.x, b.end.y}};
    group.Delete(a.begin, a.end);
    group.Delete(b.begin, b.end);
}

CTextPoint CCommentText::Clamp(const CTextPoint& pt) const
{
    const int nLines = LineCount();
    if (nLines <= 0 || pt.y < 0)
        return {0, 0};
    if (pt.y >= nLines)
        return {LineLength(nLines - 1), nLines - 1};
    return {std::clamp(pt.x, 0, LineLength(pt.y)), pt.y};
}

CTextPoint CCommentText::Move(const CTextPoint& from, int n) const
{
    CTextPoint pt = Clamp(from);
    const int nLines = LineCount();
    for (; n > 0; --n)
    {
        if (pt.x < LineLength(pt.y))
            ++pt.x;
        else if (pt.y + 1 < nLines)
            pt = {0, pt.y + 1};
        else
            break;
    }
    for (; n < 0; ++n)
    {
        if (pt.x > 0)
            --pt.x;
        else if (pt.y > 0)
            pt = {LineLength(pt.y - 1), pt.y - 1};
        else
            break;
    }
    return pt;
}

} // namespace QM::SyntaxParser
