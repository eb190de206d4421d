#include "Snipster/Components/SMPlaceholder.h"

#include "Interface/Editor/IDocBuffer.h"
#include "Interface/Editor/ISelection.h"
#include "Interface/Editor/ITextProcessor.h"
#include "Interface/Editor/IUndoRedo.h"
#include "Interface/Editor/IViewBuffer.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/Editor/IVisible.h"
#include "Interface/SDK/IView.h"
#include "Lib/viewcells/ViewCells.h"
#include "Snipster/Components/SMContext.h"
#include "Win/Gui/DC.h"
#include "Win/Gui/Gdi.h"
#include "Win/Gui/Messages.h"

#include <algorithm>

namespace QM::Snipster
{

using QM::Base::CTextPoint;

namespace
{

constexpr Win::COLORREF kFrameColor = 0x000000FF; // RGB(255, 0, 0)

CTextPoint Start(const SPlaceholderRange& p)
{
    return {p.x1, p.y1};
}

CTextPoint End(const SPlaceholderRange& p)
{
    return {p.x2, p.y2};
}

} // namespace

CSMPlaceholder::CSMPlaceholder(QM::SDK::IStandartView* pView) : m_pView(pView)
{
    QM::Editor::IViewEdit* pEdit = Edit();
    QM::Editor::IDocBuffer* pBuffer = pEdit->GetDocBuffer();
    m_aConnections.emplace_back(pBuffer->sigBeforeTextDelete.connect(
        [this](const QM::Editor::CTextIterator& from, const QM::Editor::CTextIterator& to)
        { OnTextDeleting(from, to); }));
    m_aConnections.emplace_back(pBuffer->sigAfterTextInsert.connect(
        [this](const QM::Editor::CTextIterator& from, const QM::Editor::CTextIterator& to)
        { OnTextInserted(from, to); }));
    m_aConnections.emplace_back(
        pEdit->GetUndoRedo()->sigGroupEnded.connect([this](QM::Editor::IURBase* p) { OnUndoGroupEnd(p); }));
    // Before the view's own keys, which would type the Tab and the Enter the tracker takes.
    m_aConnections.emplace_back(pEdit->GetWnd()->sigKeyDown.connect(
        0, [this](QM::Base::VK key) { return OnKey(key); }, boost::signals2::at_front));
    // After the view has drawn its text.
    m_aConnections.emplace_back(pEdit->GetWnd()->sigPaint.connect([this](Win::CDC* pDC) { OnPaint(pDC); }));
    m_bListening = true;
}

QM::Editor::IViewEdit* CSMPlaceholder::Edit() const
{
    return m_pView->GetViewEdit();
}

void CSMPlaceholder::SetPlaceholders(const TPlaceholders& aPlaceholders)
{
    if (aPlaceholders.empty())
    {
        Clear();
        return;
    }
    m_aPlaceholders = aPlaceholders;
    m_nCurrent = 0;
    GoToCurrentPlaceholder();
    if (m_aPlaceholders.size() == 1)
        Clear();
}

void CSMPlaceholder::Clear()
{
    const bool bHad = !m_aPlaceholders.empty();
    m_aPlaceholders.clear();
    m_nCurrent = -1;
    // The frames go with the next drawing.
    if (bHad)
        try
        {
            Edit()->GetWnd()->Invalidate();
        }
        catch (...)
        {
        }
}

void CSMPlaceholder::GoToCurrentPlaceholder()
{
    QM::Editor::IViewEdit* pEdit = Edit();
    const SPlaceholderRange& p = m_aPlaceholders[static_cast<std::size_t>(m_nCurrent)];
    QM::Editor::ITextProcessor* pProcessor = pEdit->GetTextProcessor();
    pProcessor->GetSelection()->SetSel(ViewRangeOf(pEdit, End(p), End(p)), true);
    pProcessor->GetVisible()->EnsureSelectionVisible(0);
}

bool CSMPlaceholder::OnKey(QM::Base::VK key)
{
    if (m_nCurrent == -1)
        return false;
    const int nCount = static_cast<int>(m_aPlaceholders.size());
    switch (static_cast<Win::UINT>(key.vk))
    {
    case Win::VK_TAB:
    case Win::VK_RETURN:
        ++m_nCurrent;
        if (m_nCurrent < nCount)
            GoToCurrentPlaceholder();
        if (m_nCurrent >= nCount - 1)
            Clear();
        return true;
    case Win::VK_ESCAPE:
        Clear();
        return true;
    default:
        return false;
    }
}

bool CSMPlaceholder::Follows(const CTextPoint& from, const CTextPoint& to)
{
    if (!m_bListening || m_nCurrent == -1)
        return false;
    // An edit across lines ends the walk.
    if (from.y != to.y)
    {
        Clear();
        return false;
    }
    return true;
}

void CSMPlaceholder::OnTextInserted(const QM::Editor::CTextIterator& itFrom, const QM::Editor::CTextIterator& itTo)
{
    const CTextPoint from = itFrom.GetPos();
    const CTextPoint to = itTo.GetPos();
    if (!Follows(from, to))
        return;
    const int nLength = to.x - from.x;
    bool bInside = false;
    for (SPlaceholderRange& p : m_aPlaceholders)
    {
        if (p.y1 == from.y && from.x < p.x1)
            p.x1 += nLength;
        if (p.y2 == from.y && from.x <= p.x2)
            p.x2 += nLength;
        if (Start(p) <= from && from <= End(p))
            bInside = true;
    }
    if (!bInside)
        Clear();
}

void CSMPlaceholder::OnTextDeleting(const QM::Editor::CTextIterator& itFrom, const QM::Editor::CTextIterator& itTo)
{
    const CTextPoint from = itFrom.GetPos();
    const CTextPoint to = itTo.GetPos();
    if (!Follows(from, to))
        return;
    const int y = from.y;
    const CTextPoint s{std::min(from.x, to.x), y};
    const CTextPoint e{std::max(from.x, to.x), y};
    const int nLength = e.x - s.x;
    bool bInside = false;
    for (SPlaceholderRange& p : m_aPlaceholders)
    {
        if (Start(p) <= s && e <= End(p))
            bInside = true;
        if (p.y1 == y && e <= Start(p))
            p.x1 -= nLength;
        if (p.y2 == y && e <= End(p))
            p.x2 -= nLength;
    }
    if (!bInside)
        Clear();
}

void CSMPlaceholder::OnUndoGroupEnd(QM::Editor::IURBase* pGroup)
{
    if (!m_bListening || m_nCurrent == -1 || pGroup == nullptr)
        return;
    const std::size_t nCurrent = static_cast<std::size_t>(m_nCurrent);
    const std::wstring sName = m_aPlaceholders[nCurrent].name;
    if (sName.empty())
        return;
    // The copies are the tracker's own edits: it does not follow them, whatever happens.
    struct SListen
    {
        bool& b;
        ~SListen() { b = true; }
    } listen{m_bListening};
    m_bListening = false;
    QM::Editor::IViewEdit* pEdit = Edit();
    QM::Editor::IDocBuffer* pBuffer = pEdit->GetDocBuffer();
    const SPlaceholderRange& current = m_aPlaceholders[nCurrent];
    // One line's text: an edit spanning lines ended the tracking before it came here.
    const std::wstring sText = pBuffer->GetText(DocAt(pEdit, Start(current)), DocAt(pEdit, End(current)), L"\n");
    for (std::size_t i = nCurrent + 1; i < m_aPlaceholders.size(); ++i)
    {
        SPlaceholderRange& p = m_aPlaceholders[i];
        if (p.name != sName)
            continue;
        if (pBuffer->GetText(DocAt(pEdit, Start(p)), DocAt(pEdit, End(p)), L"\n") == sText)
            continue;
        const int nOldEnd = p.x2;
        const int nLine = p.y2;
        if (Start(p) != End(p))
            pGroup->Add(pEdit->CreateURDelete(ViewRangeOf(pEdit, Start(p), End(p))));
        if (!sText.empty())
            pGroup->Add(pEdit->CreateURInsert(ViewRangeOf(pEdit, Start(p), Start(p)), sText, false));
        p.x2 = p.x1 + static_cast<int>(sText.size());
        p.y2 = p.y1;
        const int nDelta = p.x2 - nOldEnd;
        for (std::size_t j = i + 1; j < m_aPlaceholders.size(); ++j)
        {
            SPlaceholderRange& later = m_aPlaceholders[j];
            if (later.y1 == nLine)
                later.x1 += nDelta;
            if (later.y2 == nLine)
                later.x2 += nDelta;
        }
    }
}

void CSMPlaceholder::OnPaint(Win::CDC* pDC)
{
    if (m_aPlaceholders.empty() || pDC == nullptr)
        return;
    QM::Editor::IViewEdit* pEdit = nullptr;
    try
    {
        pEdit = Edit();
    }
    catch (...)
    {
        return;
    }
    Win::CPen pen(Win::PS_SOLID, 1, kFrameColor);
    Win::CPen* pOld = pDC->SelectObject(&pen);
    QM::Editor::IVisible* pVisible = pEdit->GetTextProcessor()->GetVisible();
    for (const SPlaceholderRange& p : m_aPlaceholders)
    {
        Win::RECT rc;
        try
        {
            const QM::Editor::SViewRange range = ViewRangeOf(pEdit, Start(p), End(p));
            const Win::RECT rcStart = (*range.begin).rc;
            const Win::RECT rcEnd = (*range.end).rc;
            rc = pVisible->TextRectToClient(Win::RECT{rcStart.left, rcStart.top, rcEnd.left + 2, rcEnd.bottom});
        }
        catch (...)
        {
            // A place the view does not show (folded away): the rest are not drawn either.
            break;
        }
        pDC->MoveTo(rc.left, rc.top);
        pDC->LineTo(rc.right, rc.top);
        pDC->LineTo(rc.right, rc.bottom);
        pDC->LineTo(rc.left, rc.bottom);
        pDC->LineTo(rc.left, rc.top);
    }
    pDC->SelectObject(pOld);
}

} // namespace QM::Snipster
