#include "Quillmere/View/CodeColapsing/CccViewItem.h"

#include "Interface/Base/Exception.h"
#include "Interface/Editor/ICharSizeInfo.h"
#include "Interface/Editor/IDocBuffer.h"
#include "Interface/Editor/ISettings.h"
#include "Interface/Editor/ITextProcessor.h"
#include "Interface/Editor/IViewBuffer.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/Editor/IVisible.h"
#include "Interface/SDK/ICodeColapsingManager.h"
#include "Logger/Logger.h"
#include "Win/Gui/DC.h"
#include "Win/Gui/Gdi.h"

#include <algorithm>
#include <vector>

CccViewItem::CccViewItem(QM::SDK::ICodeColapsingManager* pManager) : m_pManager(pManager) {}

CccViewItem::~CccViewItem()
{
    m_nValid = 100;
}

void CccViewItem::Draw(Win::CDC* pDC, const Win::RECT& rc)
{
    if (!m_pManager->IsFoldingEnabled())
        return;
    QM::Editor::IViewEdit* pView = m_pManager->GetViewEdit();
    if (!pView)
        return;
    QM::Log::CSpecialFuncStackWriter scope("CccViewItem::Draw");
    Win::CPen pen(Win::PS_SOLID, 1, Win::RGB(150, 150, 150));
    Win::CPen* pOldPen = pDC->SelectObject(&pen);
    pDC->FillSolidRect(rc, pView->GetSettings()->GetBackgroundColor());

    QM::Editor::IViewBuffer* pBuffer = pView->GetViewBuffer();
    QM::Editor::IVisible* pVisible = pView->GetTextProcessor()->GetVisible();
    const int h = pView->GetCharSizeInfo()->GetDefaultCharSize().cy;
    const int nViewLines = pBuffer->GetLinesCount();
    if (h <= 0 || nViewLines <= 0)
    {
        pDC->SelectObject(pOldPen);
        return;
    }
    const int nTop = std::min(pVisible->GetFirstVisibleLine().GetPos(), nViewLines - 1);
    const int nBottom = std::min(pVisible->GetLastVisibleLine().GetPos(), nViewLines - 1);
    const int nScroll = pVisible->GetOffset().y;
    auto docLineOf = [&](int nViewLine)
    {
        QM::Editor::CViewTextIterator it = pBuffer->Begin();
        it.SetPos(0, nViewLine);
        return it.GetDocPos().GetPos().y;
    };
    auto viewOf = [&](int x, int y)
    {
        QM::Editor::CTextIterator doc = pView->GetDocBuffer()->Begin();
        doc.SetPos(x, y);
        QM::Editor::CViewTextIterator it = pBuffer->Begin();
        it.SetDocPos(doc);
        return it;
    };
    const int nTopDoc = docLineOf(nTop);
    const int nBottomDoc = docLineOf(nBottom);
    const int nX = rc.left + 5;

    // The blocks are in the order of their starts: those starting below the painted lines are
    // not walked (a large file has thousands of them).
    const std::vector<QM::SDK::CccBlock>& aBlocks = m_pManager->GetBlocks();
    const auto itBelow = std::partition_point(aBlocks.begin(), aBlocks.end(), [&](const QM::SDK::CccBlock& b)
                                              { return b.nStartY <= nBottomDoc; });
    for (auto it = aBlocks.begin(); it != itBelow; ++it)
    {
        const QM::SDK::CccBlock& block = *it;
        try
        {
            if (block.nEndY < nTopDoc || block.nStartY == block.nEndY ||
                !m_pManager->IsLineShown(block.nStartY))
                continue;
            const int s = viewOf(block.nStartX, block.nStartY).GetPos().y;
            QM::Editor::CViewTextIterator end = viewOf(block.nEndX, block.nEndY);
            const int e = end.GetPos().y;
            pDC->MoveTo(nX, s * h + h / 2 - nScroll);
            pDC->LineTo(nX, e * h + h / 2 - nScroll);
            // An end inside a collapsed outer block has no line of its own to point at.
            QM::Editor::CViewTextIterator first = pBuffer->Begin();
            first.SetPos(0, e);
            if ((*(pBuffer->LineBegin() + e)).GetLength() == 0 || (*first).ch != 1)
            {
                pDC->MoveTo(nX, e * h + h / 2 - nScroll);
                pDC->LineTo(nX + 3, e * h + h / 2 - nScroll);
            }
        }
        catch (const QM::Base::CException&)
        {
        }
    }

    const int L = rc.left;
    for (int g = nTop; g <= nBottom; ++g)
    {
        try
        {
            if (!m_pManager->IsLineShown(docLineOf(g)))
                continue;
            const QM::SDK::CccBlock block = m_pManager->GetBlockOfViewLine(g);
            if (block.nRemoved || viewOf(block.nStartX, block.nStartY).GetPos().y != g)
                continue;
            const int T = g * h + 4 - nScroll;
            const int B = (g + 1) * h - 3 - nScroll;
            const int M = T + (B - T) / 2;
            pDC->Rectangle(L + 1, T, L + 10, B);
            pDC->Rectangle(L + 3, M, L + 8, M + 1);
            if (block.nCollapsed)
                pDC->Rectangle(L + 5, T + 2, L + 6, B - 2);
        }
        catch (const QM::Base::CException&)
        {
        }
    }
    pDC->SelectObject(pOldPen);
}

int CccViewItem::OnLButtonDown(int x, int y, int)
{
    if (!m_pManager->IsFoldingEnabled())
        return 0;
    try
    {
        m_pManager->ToggleBlockAt(x, y);
    }
    catch (...)
    {
    }
    return 0;
}
