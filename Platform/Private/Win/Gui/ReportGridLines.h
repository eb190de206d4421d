#pragma once
// The grid lines of a report list with LVS_EX_GRIDLINES: a line under each row and one at the
// right edge of each column, in the palette's light frame colour, as the list controls paint
// them after a row.

#include <QHeaderView>
#include <QPainter>
#include <QPalette>
#include <QRect>

namespace Win
{

inline void DrawReportGridLines(QPainter* pPainter, const QHeaderView* pHeader, const QRect& rcRow,
                                const QPalette& palette)
{
    pPainter->save();
    pPainter->setPen(palette.color(QPalette::Midlight));
    pPainter->drawLine(rcRow.left(), rcRow.bottom(), rcRow.right(), rcRow.bottom());
    for (int c = 0; c < pHeader->count(); ++c)
    {
        const int x = pHeader->sectionViewportPosition(c) + pHeader->sectionSize(c) - 1;
        pPainter->drawLine(x, rcRow.top(), x, rcRow.bottom());
    }
    pPainter->restore();
}

} // namespace Win
