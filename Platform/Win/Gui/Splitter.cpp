#include "Win/Gui/Splitter.h"

#include <QEvent>
#include <QObject>
#include <QSplitter>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <functional>
#include <vector>

namespace Win
{

namespace
{

// One dimension of the grid: what the user or the program asked for, the smallest allowed and
// the sizes last seen on screen.
struct SLine
{
    int nIdeal = 0;
    int nMin = 0;
    int nLast = 0;
};

// The sizes a splitter of nTotal pixels gives its parts: each the ideal (at least its minimum),
// the last whatever is left.
QList<int> Distribute(const std::vector<SLine>& aLines, int nTotal, int nHandle)
{
    QList<int> sizes;
    int nUsed = 0;
    for (std::size_t i = 0; i + 1 < aLines.size(); ++i)
    {
        const int n = std::max(aLines[i].nIdeal, aLines[i].nMin);
        sizes.push_back(n);
        nUsed += n + nHandle;
    }
    sizes.push_back(std::max(0, nTotal - nUsed));
    return sizes;
}

} // namespace

struct CSplitterWnd::SGrid
{
    int nRows = 0;
    int nColumns = 0;
    QSplitter* pRows = nullptr;
    std::vector<QSplitter*> aRowSplitters;
    std::vector<std::vector<QWidget*>> aCells;
    // Sizes read while shown, kept for when the grid is hidden.
    mutable std::vector<SLine> aRowLines;
    mutable std::vector<SLine> aColumnLines;
    int nActiveRow = -1;
    int nActiveColumn = -1;
    bool bLayingOut = false;
    std::unique_ptr<QObject> pHideWatch;

    bool IsShown() const { return pRows && pRows->isVisible(); }

    void ReadLive() const
    {
        if (!IsShown())
            return;
        const QList<int> rows = pRows->sizes();
        for (int r = 0; r < nRows && r < rows.size(); ++r)
            aRowLines[std::size_t(r)].nLast = rows[r];
        if (aRowSplitters.empty())
            return;
        const QList<int> columns = aRowSplitters.front()->sizes();
        for (int c = 0; c < nColumns && c < columns.size(); ++c)
            aColumnLines[std::size_t(c)].nLast = columns[c];
    }

    void Apply()
    {
        if (!pRows)
            return;
        bLayingOut = true;
        for (int r = 0; r < nRows; ++r)
            aRowSplitters[std::size_t(r)]->setMinimumHeight(aRowLines[std::size_t(r)].nMin);
        for (int r = 0; r < nRows; ++r)
            for (int c = 0; c < nColumns; ++c)
                aCells[std::size_t(r)][std::size_t(c)]->setMinimumWidth(aColumnLines[std::size_t(c)].nMin);
        if (pRows->height() > 0)
            pRows->setSizes(Distribute(aRowLines, pRows->height(), pRows->handleWidth()));
        if (pRows->width() > 0)
            for (QSplitter* pRow : aRowSplitters)
                pRow->setSizes(Distribute(aColumnLines, pRows->width(), pRow->handleWidth()));
        bLayingOut = false;
        ReadLive();
    }
};

namespace
{

// Keeps the sizes a grid had when it is hidden: a hidden splitter answers with them.
class CHideWatch : public QObject
{
public:
    explicit CHideWatch(const std::function<void()>& onHide) : m_onHide(onHide) {}

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override
    {
        if (pEvent->type() == QEvent::Hide)
            m_onHide();
        return QObject::eventFilter(pWatched, pEvent);
    }

private:
    std::function<void()> m_onHide;
};

} // namespace

CSplitterWnd::CSplitterWnd() : m_pGrid(std::make_unique<SGrid>()) {}

CSplitterWnd::~CSplitterWnd() = default;

bool CSplitterWnd::CreateStatic(CWnd* pParent, int nRows, int nColumns, DWORD dwStyle, UINT nID)
{
    if (nRows < 1 || nRows > kMaxCells || nColumns < 1 || nColumns > kMaxCells || IsWindow())
        return false;
    const RECT rc = pParent ? pParent->GetClientRect() : RECT{0, 0, 0, 0};
    if (!Create(pParent, nID, rc, dwStyle))
        return false;
    SGrid& g = *m_pGrid;
    g.nRows = nRows;
    g.nColumns = nColumns;
    g.aRowLines.assign(std::size_t(nRows), SLine{});
    g.aColumnLines.assign(std::size_t(nColumns), SLine{});
    g.pRows = new QSplitter(Qt::Vertical, GetWidget());
    g.pRows->setChildrenCollapsible(false);
    g.aCells.assign(std::size_t(nRows), {});
    for (int r = 0; r < nRows; ++r)
    {
        auto* pRow = new QSplitter(Qt::Horizontal, g.pRows);
        pRow->setChildrenCollapsible(false);
        g.aRowSplitters.push_back(pRow);
        for (int c = 0; c < nColumns; ++c)
        {
            auto* pCell = new QWidget(pRow);
            auto* pLayout = new QVBoxLayout(pCell);
            pLayout->setContentsMargins(0, 0, 0, 0);
            pLayout->setSpacing(0);
            g.aCells[std::size_t(r)].push_back(pCell);
        }
        // Columns run through every row, as the user drags one row's bar the others follow.
        QObject::connect(pRow, &QSplitter::splitterMoved, pRow,
                         [this, pRow](int, int)
                         {
                             SGrid& grid = *m_pGrid;
                             if (grid.bLayingOut)
                                 return;
                             const QList<int> sizes = pRow->sizes();
                             for (int c = 0; c < grid.nColumns && c < sizes.size(); ++c)
                                 grid.aColumnLines[std::size_t(c)].nIdeal = grid.aColumnLines[std::size_t(c)].nLast =
                                     sizes[c];
                             grid.bLayingOut = true;
                             for (QSplitter* pOther : grid.aRowSplitters)
                                 if (pOther != pRow)
                                     pOther->setSizes(sizes);
                             grid.bLayingOut = false;
                         });
    }
    QObject::connect(g.pRows, &QSplitter::splitterMoved, g.pRows,
                     [this](int, int)
                     {
                         SGrid& grid = *m_pGrid;
                         if (grid.bLayingOut)
                             return;
                         const QList<int> sizes = grid.pRows->sizes();
                         for (int r = 0; r < grid.nRows && r < sizes.size(); ++r)
                             grid.aRowLines[std::size_t(r)].nIdeal = grid.aRowLines[std::size_t(r)].nLast = sizes[r];
                     });
    g.pHideWatch = std::make_unique<CHideWatch>([this] { m_pGrid->ReadLive(); });
    g.pRows->installEventFilter(g.pHideWatch.get());
    g.pRows->setGeometry(0, 0, rc.right - rc.left, rc.bottom - rc.top);
    g.pRows->show();
    return true;
}

int CSplitterWnd::GetRowCount() const
{
    return m_pGrid->nRows;
}

int CSplitterWnd::GetColumnCount() const
{
    return m_pGrid->nColumns;
}

CWnd* CSplitterWnd::GetPane(int nRow, int nColumn) const
{
    const SGrid& g = *m_pGrid;
    if (nRow < 0 || nRow >= g.nRows || nColumn < 0 || nColumn >= g.nColumns)
        return nullptr;
    for (QObject* pChild : g.aCells[std::size_t(nRow)][std::size_t(nColumn)]->children())
        if (auto* pWidget = qobject_cast<QWidget*>(pChild))
            if (CWnd* pWnd = FromWidget(pWidget))
                return pWnd;
    return nullptr;
}

namespace
{

// A row's or a column's sizes, as the lines of the grid keep them.
void ReadLine(const std::vector<SLine>& aLines, int n, int& nCurrent, int& nMin)
{
    nCurrent = nMin = 0;
    if (n < 0 || n >= int(aLines.size()))
        return;
    nCurrent = aLines[std::size_t(n)].nLast;
    nMin = aLines[std::size_t(n)].nMin;
}

void WriteLine(std::vector<SLine>& aLines, int n, int nIdeal, int nMin, bool bShown)
{
    if (n < 0 || n >= int(aLines.size()))
        return;
    SLine& line = aLines[std::size_t(n)];
    line.nIdeal = std::max(0, nIdeal);
    line.nMin = std::max(0, nMin);
    // Until it is shown again the grid answers with what it was told.
    if (!bShown)
        line.nLast = std::max(line.nIdeal, line.nMin);
}

} // namespace

void CSplitterWnd::GetRowInfo(int nRow, int& cyCurrent, int& cyMin) const
{
    m_pGrid->ReadLive();
    ReadLine(m_pGrid->aRowLines, nRow, cyCurrent, cyMin);
}

void CSplitterWnd::SetRowInfo(int nRow, int cyIdeal, int cyMin)
{
    WriteLine(m_pGrid->aRowLines, nRow, cyIdeal, cyMin, m_pGrid->IsShown());
}

void CSplitterWnd::GetColumnInfo(int nColumn, int& cxCurrent, int& cxMin) const
{
    m_pGrid->ReadLive();
    ReadLine(m_pGrid->aColumnLines, nColumn, cxCurrent, cxMin);
}

void CSplitterWnd::SetColumnInfo(int nColumn, int cxIdeal, int cxMin)
{
    WriteLine(m_pGrid->aColumnLines, nColumn, cxIdeal, cxMin, m_pGrid->IsShown());
}

void CSplitterWnd::SetActivePane(int nRow, int nColumn, CWnd* pWnd)
{
    SGrid& g = *m_pGrid;
    if (nRow < 0 || nRow >= g.nRows || nColumn < 0 || nColumn >= g.nColumns)
        return;
    g.nActiveRow = nRow;
    g.nActiveColumn = nColumn;
    if (CWnd* pTarget = pWnd ? pWnd : GetPane(nRow, nColumn))
        pTarget->SetFocus();
}

CWnd* CSplitterWnd::GetActivePane(int* pRow, int* pColumn) const
{
    const SGrid& g = *m_pGrid;
    if (pRow)
        *pRow = g.nActiveRow;
    if (pColumn)
        *pColumn = g.nActiveColumn;
    return g.nActiveRow < 0 ? nullptr : GetPane(g.nActiveRow, g.nActiveColumn);
}

void CSplitterWnd::RecalcLayout()
{
    SGrid& g = *m_pGrid;
    if (!g.pRows)
        return;
    for (CWnd* pChild : GetChildren())
    {
        QWidget* pWidget = pChild->GetWidget();
        const UINT nID = pChild->GetDlgCtrlID();
        if (!pWidget || nID < kFirstPaneId)
            continue;
        const int nRow = int((nID - kFirstPaneId) / 16);
        const int nColumn = int((nID - kFirstPaneId) % 16);
        if (nRow >= g.nRows || nColumn >= g.nColumns)
            continue;
        QWidget* pCell = g.aCells[std::size_t(nRow)][std::size_t(nColumn)];
        if (pWidget->parentWidget() == pCell)
            continue;
        // A window placed here keeps whether it was shown, as it did when it came in.
        const bool bShown = !pWidget->isHidden();
        pCell->layout()->addWidget(pWidget);
        pWidget->setVisible(bShown);
    }
    g.Apply();
}

void CSplitterWnd::OnSize(UINT, int cx, int cy)
{
    SGrid& g = *m_pGrid;
    if (!g.pRows)
        return;
    g.pRows->setGeometry(0, 0, cx, cy);
    g.Apply();
}

} // namespace Win
