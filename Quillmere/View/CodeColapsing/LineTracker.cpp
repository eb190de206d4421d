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
    // A document read from its file and not edited since holds the hashes its reading took for
    // every line: a walk over the lines of a large file (a cache miss each) would only find them.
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
    // Lines read from a file come with the hashes of their text (taken while the file was read):
    // only the others are hashed here, unless the whole text was replaced.
    constexpr std::uint32_t nNone = QM::Editor::CDocLine::TextHash({});
    QM::Editor::IDocBuffer* pDoc = m_pView->GetDocBuffer();
    for (auto it = pDoc->LineBegin(); it != pDoc->LineEnd(); ++it)
    {
        QM::Editor::CDocLine& line = *it;
        if (!bEvery && (line.m_nTextAtOpen != nNone || line.GetLength() == 0))
            continue;
        line.m_nTextAtOpen = line.TextHash();
        line.m_nTextAtSave = line.m_nTextAtOpen;
    }
}

void CLineTracker::OnSaved(QM::SDK::IDocument*)
{
    Forget();
    QM::Editor::IDocBuffer* pDoc = m_pView->GetDocBuffer();
    for (auto it = pDoc->LineBegin(); it != pDoc->LineEnd(); ++it)
    {
        QM::Editor::CDocLine& line = *it;
        line.m_nTextAtSave = line.TextHash();
    }
    // The margin shows the saved state at once, not at the next paint something else causes.
    if (QM::Editor::IWnd* pWnd = m_pView->GetWnd())
        pWnd->Invalidate();
}

bool CLineTracker::IsLineChanged(int nLine)
{
    const QM::Editor::CDocLine* pLine = LineOf(m_pView, nLine);
    return pLine && pLine->TextHash() != pLine->m_nTextAtOpen;
}

bool CLineTracker::IsLineSaved(int nLine)
{
    const QM::Editor::CDocLine* pLine = LineOf(m_pView, nLine);
    return pLine && pLine->TextHash() == pLine->m_nTextAtSave;
}

int CLineTracker::LineState(int nLine)
{
    const QM::Editor::CDocLine* pLine = LineOf(m_pView, nLine);
    if (!pLine)
        return 0;
    const auto it = m_states.find(pLine);
    if (it != m_states.end())
        return it->second;
    const std::uint32_t nHash = pLine->TextHash();
    const int nState = nHash == pLine->m_nTextAtOpen ? 0 : nHash == pLine->m_nTextAtSave ? 1 : 2;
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
