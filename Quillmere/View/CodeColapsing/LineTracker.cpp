#include "Quillmere/View/CodeColapsing/LineTracker.h"

#include "Interface/Base/Exception.h"
#include "Interface/Editor/ICharSizeInfo.h"
#include "Interface/Editor/IDocBuffer.h"
#include "Interface/Editor/ITextProcessor.h"
#include "Interface/Editor/IViewBuffer.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/Editor/IVisible.h"
#include "Interface/Editor/IWnd.h"
#include "Interface/SDK/IDocument.h"
#include "Lib/buffer/LineHashes.h"
#include "Win/Gui/DC.h"

#include <boost/bind/bind.hpp>

using namespace boost::placeholders;

namespace
{

QM::Editor::CDocLine* LineOf(QM::Editor::IViewEdit* pView, int nLine)
{
    QM::Editor::IDocBuffer* pDoc = pView ? pView->GetDocBuffer() : nullptr;
    if (!pDoc || nLine < 0 || nLine >= pDoc->GetLinesCount())
        return nullptr;
    return &*(pDoc->LineBegin() + nLine);
}

} // namespace

void CLineTracker::Attach(QM::SDK::IStandartDocument* pDocument, QM::Editor::IViewEdit* pView)
{
    m_pDocument = pDocument;
    m_pView = pView;
    pView->GetViewScreen()->AddItem(new CLineTrackerViewItem(this), 1);
    if (pDocument)
        pDocument->sigSaved.connect(boost::bind(&CLineTracker::OnSaved, this, _1));
    // A reload replaces every line: what was opened is the text now.
    pView->GetDocBuffer()->sigTextReset.connect(boost::bind(&CLineTracker::OnTextReset, this));
    // Any change may change a line's state (or free the line): the states drawn are forgotten.
    pView->GetDocBuffer()->sigBeforeTextChange.connect(boost::bind(&CLineTracker::Forget, this));
    pView->GetDocBuffer()->sigChangeComplete.connect(boost::bind(&CLineTracker::Forget, this));
    // A document read from its file and not edited since has no line whose text differs from
    // its text at open: there is nothing to take.
    if (pDocument && !pDocument->GetPathName().empty() && !pDocument->IsModified())
        return;
    TakeTextAtOpen(false);
}

void CLineTracker::OnTextReset()
{
    Forget();
    TakeTextAtOpen(true);
}

void CLineTracker::TakeTextAtOpen(bool bEvery)
{
    // Lines whose text never changed keep no hashes: only the others are looked at, unless the
    // whole text was replaced.
    QM::Editor::CLineHashes* pHashes = m_pView->GetDocBuffer()->GetLineHashes();
    if (!pHashes)
        return;
    if (bEvery)
        pHashes->TakeAllAsOpened();
    else
        pHashes->TakeNewTextsAsOpened();
}

void CLineTracker::OnSaved(QM::SDK::IDocument*)
{
    Forget();
    if (QM::Editor::CLineHashes* pHashes = m_pView->GetDocBuffer()->GetLineHashes())
        pHashes->TakeAsSaved();
    // The margin shows the saved state at once, not at the next paint something else causes.
    if (QM::Editor::IWnd* pWnd = m_pView->GetWnd())
        pWnd->Invalidate();
}

const QM::Editor::CLineHashes::SHashes* CLineTracker::KeptHashes(int nLine, std::uint32_t* pnNow)
{
    QM::Editor::IDocBuffer* pDoc = m_pView ? m_pView->GetDocBuffer() : nullptr;
    const QM::Editor::CDocLine* pLine = LineOf(m_pView, nLine);
    QM::Editor::CLineHashes* pHashes = pDoc ? pDoc->GetLineHashes() : nullptr;
    const QM::Editor::CLineHashes::SHashes* pKept = pLine && pHashes ? pHashes->Kept(*pLine) : nullptr;
    if (pKept)
        *pnNow = pLine->TextHash();
    return pKept;
}

bool CLineTracker::IsLineChanged(int nLine)
{
    std::uint32_t nNow = 0;
    const auto* pKept = KeptHashes(nLine, &nNow);
    return pKept && nNow != pKept->nAtOpen;
}

bool CLineTracker::IsLineSaved(int nLine)
{
    std::uint32_t nNow = 0;
    const auto* pKept = KeptHashes(nLine, &nNow);
    return !pKept || nNow == pKept->nAtSave;
}

int CLineTracker::LineState(int nLine)
{
    const QM::Editor::CDocLine* pLine = LineOf(m_pView, nLine);
    if (!pLine)
        return 0;
    const auto it = m_states.find(pLine);
    if (it != m_states.end())
        return it->second;
    std::uint32_t nNow = 0;
    const auto* pKept = KeptHashes(nLine, &nNow);
    const int nState = !pKept || nNow == pKept->nAtOpen ? 0 : nNow == pKept->nAtSave ? 1 : 2;
    m_states.emplace(pLine, nState);
    return nState;
}

void CLineTrackerViewItem::Draw(Win::CDC* pDC, const Win::RECT& rc)
{
    QM::Editor::IViewEdit* pView = m_pTracker->GetViewEdit();
    if (!pView)
        return;
    try
    {
        QM::Editor::IViewBuffer* pBuffer = pView->GetViewBuffer();
        QM::Editor::IVisible* pVisible = pView->GetTextProcessor()->GetVisible();
        const int nFirst = pVisible->GetFirstVisibleLine().GetPos();
        const int nLast = pVisible->GetLastVisibleLine().GetPos();
        const int nCount = pBuffer->GetLinesCount();
        if (nFirst >= nCount)
            return;
        pDC->FillSolidRect(rc, Win::RGB(255, 255, 255));
        const int h = pView->GetCharSizeInfo()->GetDefaultCharSize().cy;
        int y = rc.top;
        for (int g = nFirst; g <= nLast && g < nCount; ++g, y += h)
        {
            QM::Editor::CViewTextIterator it = pBuffer->Begin();
            it.SetPos(0, g);
            const int nLine = it.GetDocPos().GetPos().y;
            const int nState = m_pTracker->LineState(nLine);
            if (nState == 0)
                continue;
            pDC->FillSolidRect(rc.left, y, 3, h, nState == 1 ? Win::RGB(0, 255, 0) : Win::RGB(255, 242, 0));
        }
    }
    catch (const QM::Base::CException&)
    {
    }
}
