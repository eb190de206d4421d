// The references from view cells to document characters: each view cell keeps the document
// position it shows (nAttr1 column, nAttr2 line, bAttr linked) and each view line the document
// position where it ends. The way back, from a document position to the view, is the view
// lines' zones (CViewTextIterator::SetDocPos): document cells and lines keep no view position,
// which would cost every character of every document room for something only the view needs.
#include "Quillmere/View/CodeColapsing/CodeColapsingManager.h"

#include "Interface/Editor/IDocBuffer.h"
#include "Interface/Editor/IViewBuffer.h"
#include "Interface/Editor/IViewEdit.h"

using QM::Base::CTextPoint;

void CCodeColapsingManager::Link(const QM::Editor::CTextIterator& docFrom, int nCharCount, int nViewX,
                                 int nViewLine, bool bToEnd, bool bAllVisible)
{
    if (!m_bVisibilityReady || !m_pView)
        return;
    QM::Editor::IDocBuffer* pDoc = m_pView->GetDocBuffer();
    QM::Editor::IViewBuffer* pBuffer = m_pView->GetViewBuffer();
    const int nDocLines = pDoc->GetLinesCount();
    const int nViewLines = pBuffer->GetLinesCount();
    if (nViewLine < 0 || nViewLine >= nViewLines)
        return;
    auto viewLine = [&](int n) -> QM::Editor::CViewLine& { return *(pBuffer->LineBegin() + n); };
    auto docLine = [&](int n) -> QM::Editor::CDocLine& { return *(pDoc->LineBegin() + n); };

    // Unmark what the walk will link again.
    {
        int vx = nViewX;
        int vl = nViewLine;
        for (int nLeft = bToEnd ? -1 : nCharCount + 1; vl < nViewLines && nLeft != 0;)
        {
            std::vector<QM::Editor::SViewCharData>& cells = viewLine(vl).Cells();
            if (vx < int(cells.size()))
            {
                cells[vx].bAttr = false;
                ++vx;
                if (nLeft > 0)
                    --nLeft;
                continue;
            }
            if (bToEnd)
                viewLine(vl).m_bEolAttr = false;
            ++vl;
            vx = 0;
        }
    }

    CTextPoint doc = docFrom.GetPos();
    int vx = nViewX;
    int vl = nViewLine;
    for (int nDone = 0; (bToEnd || nDone <= nCharCount) && doc.y < nDocLines && vl < nViewLines; ++nDone)
    {
        QM::Editor::CDocLine& dline = docLine(doc.y);
        const bool bLineEnd = doc.x >= dline.GetLength();
        QM::Editor::CViewLine* pView = &viewLine(vl);
        const bool bVisible = bAllVisible || IsPositionVisible(doc.x, doc.y);
        // A wrap break: the view line ends inside the document line.
        if (vx >= int(pView->Cells().size()) && !bLineEnd && pView->m_bWrapped)
        {
            pView->m_eolAttr1 = doc.x;
            pView->SetEolAttr2(doc.y);
            pView->m_bEolAttr = false;
            if (++vl >= nViewLines)
                break;
            vx = 0;
            pView = &viewLine(vl);
        }
        std::vector<QM::Editor::SViewCharData>& cells = pView->Cells();
        if (bVisible && vx < int(cells.size()) && cells[vx].ch == 1)
        {
            ++vx;
            if (vx < int(cells.size()))
            {
                cells[vx].nAttr1 = doc.x;
                cells[vx].nAttr2 = doc.y;
                cells[vx].bAttr = true;
            }
        }
        if (vx < int(cells.size()))
        {
            if (!cells[vx].bAttr)
            {
                cells[vx].nAttr1 = doc.x;
                cells[vx].nAttr2 = doc.y;
                cells[vx].bAttr = true;
            }
        }
        else
        {
            pView->m_eolAttr1 = doc.x;
            pView->SetEolAttr2(doc.y);
            pView->m_bEolAttr = true;
        }
        if (bVisible)
        {
            if (vx < int(cells.size()))
                ++vx;
            else
            {
                ++vl;
                vx = 0;
            }
        }
        if (bLineEnd)
        {
            if (doc.y + 1 >= nDocLines)
                break;
            doc = CTextPoint(0, doc.y + 1);
        }
        else
            ++doc.x;
    }
}

void CCodeColapsingManager::LinkRange(QM::Editor::CTextIterator docPos, const QM::Editor::CViewTextIterator& viewPos)
{
    Link(docPos, 0, viewPos.GetPos().x, viewPos.GetPos().y, true, false);
    if (!m_bVisibilityReady || !m_pView)
        return;
    // The last view line's end and the last document line's end.
    QM::Editor::IDocBuffer* pDoc = m_pView->GetDocBuffer();
    QM::Editor::IViewBuffer* pBuffer = m_pView->GetViewBuffer();
    if (pDoc->GetLinesCount() <= 0 || pBuffer->GetLinesCount() <= 0)
        return;
    const int nLastDoc = pDoc->GetLinesCount() - 1;
    const int nLastView = pBuffer->GetLinesCount() - 1;
    QM::Editor::CViewLine& last = *(pBuffer->LineBegin() + nLastView);
    QM::Editor::CDocLine& lastDoc = *(pDoc->LineBegin() + nLastDoc);
    last.m_eolAttr1 = lastDoc.GetLength();
    last.SetEolAttr2(nLastDoc);
    last.m_bEolAttr = true;
}

void CCodeColapsingManager::LinkToEnd(QM::Editor::CTextIterator docPos, const QM::Editor::CViewTextIterator& viewPos)
{
    Link(docPos, 0, viewPos.GetPos().x, viewPos.GetPos().y, true, m_nCollapsed == 0);
}

void CCodeColapsingManager::LinkChars(const QM::Editor::SDocRange& range)
{
    if (!m_bVisibilityReady || !m_pView)
        return;
    const CTextPoint from = range.begin.GetPos();
    const CTextPoint to = range.end.GetPos();
    // The count of characters between the two, line ends included.
    QM::Editor::IDocBuffer* pDoc = m_pView->GetDocBuffer();
    int nCount = 0;
    for (int y = from.y; y < to.y; ++y)
        nCount += (*(pDoc->LineBegin() + y)).GetLength() + 1;
    nCount += to.x - from.x;
    QM::Editor::CViewTextIterator view = m_pView->GetViewBuffer()->Begin();
    view.SetDocPos(range.begin);
    Link(range.begin, nCount, view.GetPos().x, view.GetPos().y, false, false);
}

void CCodeColapsingManager::ShiftLinks(QM::Editor::CTextIterator docPos, const QM::Editor::CViewTextIterator& viewPos)
{
    if (!m_bVisibilityReady || !m_pView || m_nLineDelta == 0)
        return;
    QM::Editor::IViewBuffer* pBuffer = m_pView->GetViewBuffer();
    for (int v = viewPos.GetPos().y; v < pBuffer->GetLinesCount(); ++v)
    {
        QM::Editor::CViewLine& line = *(pBuffer->LineBegin() + v);
        std::vector<QM::Editor::SViewCharData>& cells = line.Cells();
        for (int x = v == viewPos.GetPos().y ? viewPos.GetPos().x : 0; x < int(cells.size()); ++x)
            cells[x].nAttr2 += m_nLineDelta;
        line.SetEolAttr2(line.GetEolAttr2() + m_nLineDelta);
    }
}
