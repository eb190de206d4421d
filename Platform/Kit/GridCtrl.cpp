// The data grid over a Qt scroll area. The rows are never stored: the grid paints the rows
// that are shown, one callback call per shown cell, which is why it is not a QTableView (whose
// vertical header keeps a record per row, and whose items are read once per data role).
#include "Kit/GridCtrl.h"

#include "Win/Gui/DC.h"
#include "Win/Gui/Keys.h"
#include "Win/Gui/QtConvert.h"

#include <QAbstractScrollArea>
#include <QAbstractTableModel>
#include <QApplication>
#include <QDateTimeEdit>
#include <QFocusEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionHeader>
#include <QValidator>

#include <algorithm>
#include <cmath>

using namespace Win;

namespace Kit
{

namespace
{

constexpr int kRowHeaderWidth = 24;
constexpr int kButtonWidth = 18;
constexpr int kTextInset = 3;

QDateTime QDateTimeFromDate(DATE date)
{
    // A database time has no zone: kept as it stands (in the machine's local time a value inside
    // a daylight-saving gap, such as 02:30 on a spring-forward night, was invalid and showed
    // empty, and every local conversion read the zone's rules again).
    const SDateTimeParts p = PartsFromDate(date);
    return QDateTime(QDate(p.nYear, p.nMonth, p.nDay), QTime(p.nHour, p.nMinute, p.nSecond), Qt::UTC);
}

DATE DateFromQDateTime(const QDateTime& dt)
{
    SDateTimeParts p;
    p.nYear = dt.date().year();
    p.nMonth = dt.date().month();
    p.nDay = dt.date().day();
    p.nHour = dt.time().hour();
    p.nMinute = dt.time().minute();
    p.nSecond = dt.time().second();
    return DateFromParts(p);
}

QString LocaleFormat(EGridEditor eParts)
{
    const QLocale locale = QLocale::system();
    // The long time format keeps the seconds; a database time has no time zone to show.
    QString sTime = locale.timeFormat(QLocale::LongFormat);
    sTime.remove(QLatin1Char('t'));
    sTime = sTime.trimmed();
    if (eParts == EGridEditor::Date)
        return locale.dateFormat(QLocale::ShortFormat);
    if (eParts == EGridEditor::Time)
        return sTime;
    return locale.dateFormat(QLocale::ShortFormat) + QLatin1Char(' ') + sTime;
}

// The characters a text editor takes: every one when the list is empty.
class CCharValidator : public QValidator
{
public:
    CCharValidator(QString sChars, QObject* pParent) : QValidator(pParent), m_sChars(std::move(sChars)) {}
    State validate(QString& s, int&) const override
    {
        for (const QChar c : s)
            if (!m_sChars.contains(c))
                return Invalid;
        return Acceptable;
    }

private:
    QString m_sChars;
};

// The spin box of integer cells: its text is what the user typed, checked by the item when
// the editor closes, not rewritten by the spin box.
class CIntSpin : public QSpinBox
{
public:
    CIntSpin(QString sChars, QWidget* pParent) : QSpinBox(pParent), m_sChars(std::move(sChars)) {}
    QLineEdit* Line() const { return lineEdit(); }

protected:
    QValidator::State validate(QString& s, int&) const override
    {
        for (const QChar c : s)
            if (!m_sChars.isEmpty() && !m_sChars.contains(c))
                return QValidator::Invalid;
        return QValidator::Acceptable;
    }
    int valueFromText(const QString& s) const override { return s.toInt(); }
    void fixup(QString&) const override {}
    // The spin box would write its own reading of the text back when it loses the focus.
    void focusOutEvent(QFocusEvent* e) override { QWidget::focusOutEvent(e); }

private:
    QString m_sChars;
};

// Column captions for the header.
class CHeaderModel : public QAbstractTableModel
{
public:
    struct SColumn
    {
        QString sCaption;
        int nAlign = HDF_LEFT;
        CGridCtrl::CItemFactory factory;
        std::unique_ptr<CGridItem> pPaintItem; // reused for every cell of the column painted
    };
    std::vector<SColumn> columns;

    int rowCount(const QModelIndex& = {}) const override { return 0; }
    int columnCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : int(columns.size());
    }
    QVariant data(const QModelIndex&, int) const override { return {}; }
    QVariant headerData(int nSection, Qt::Orientation eOrientation, int nRole) const override
    {
        if (eOrientation != Qt::Horizontal || nSection < 0 || nSection >= int(columns.size()))
            return {};
        if (nRole == Qt::DisplayRole)
            return columns[std::size_t(nSection)].sCaption;
        return {};
    }
    void Reset(const std::function<void()>& change)
    {
        beginResetModel();
        change();
        endResetModel();
    }
};

UINT DrawTextAlign(int nAlign)
{
    return nAlign == HDF_RIGHT ? DT_RIGHT : nAlign == HDF_CENTER ? DT_CENTER : DT_LEFT;
}

} // namespace

// ---- Items ------------------------------------------------------------------------------------

EGridEditor CGridItem::GetEditorKind() const
{
    return EGridEditor::Text;
}

std::wstring CGridItem::FormatItem() const
{
    switch (m_value.vt)
    {
    case VT_I4:
        return std::to_wstring(m_value.lVal);
    case VT_I8:
        return std::to_wstring(m_value.llVal);
    case VT_R8:
        return FromQString(QString::number(m_value.dblVal, 'g', 15));
    case VT_BSTR:
        return m_value.bstrVal;
    case VT_DATE:
        return FormatLocaleDate(m_value, EGridEditor::DateTime);
    case VT_BYTES:
        return FromQString(QString::fromLatin1(
            QByteArray(reinterpret_cast<const char*>(m_value.bytes.data()), qsizetype(m_value.bytes.size())).toHex()));
    default:
        return {};
    }
}

bool CGridItem::TextToVar(const std::wstring& sText)
{
    const QString s = ToQString(sText);
    bool bOk = true;
    switch (m_value.vt)
    {
    case VT_I4:
        m_value.lVal = s.isEmpty() ? 0 : s.toInt(&bOk);
        return bOk;
    case VT_I8:
        m_value.llVal = s.isEmpty() ? 0 : s.toLongLong(&bOk);
        return bOk;
    case VT_R8:
        m_value.dblVal = s.isEmpty() ? 0 : s.toDouble(&bOk);
        return bOk;
    case VT_DATE:
        return ParseLocaleDate(sText, EGridEditor::DateTime, m_value.date);
    case VT_BYTES:
    {
        const QByteArray bytes = QByteArray::fromHex(s.toLatin1());
        m_value.bytes.assign(bytes.begin(), bytes.end());
        return true;
    }
    default:
        m_value = VARIANT::FromString(sText);
        return true;
    }
}

void CGridItem::OnDrawValue(CDC* pDC, RECT rect)
{
    rect.left += kTextInset;
    rect.right -= kTextInset;
    const int nAlign = m_pGrid ? m_pGrid->GetColumnAlign(m_nColumn) : HDF_LEFT;
    pDC->DrawText(FormatItem(), &rect,
                  DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS | DrawTextAlign(nAlign));
}

std::wstring CGridDateTimeItem::FormatItem() const
{
    return FormatLocaleDate(m_value, m_eKind);
}

bool CGridDateTimeItem::TextToVar(const std::wstring& sText)
{
    DATE date = 0;
    if (!sText.empty() && !ParseLocaleDate(sText, m_eKind, date))
        return false;
    m_value = VARIANT::FromDate(date);
    return true;
}

std::wstring FormatLocaleDate(const VARIANT& value, EGridEditor eParts)
{
    if (value.vt != VT_DATE)
        return value.vt == VT_BSTR ? value.bstrVal : std::wstring();
    const QDateTime dt = QDateTimeFromDate(value.date);
    const QLocale locale = QLocale::system();
    if (eParts == EGridEditor::Date)
        return FromQString(locale.toString(dt.date(), LocaleFormat(eParts)));
    if (eParts == EGridEditor::Time)
        return FromQString(locale.toString(dt.time(), LocaleFormat(eParts)));
    return FromQString(locale.toString(dt, LocaleFormat(eParts)));
}

bool ParseLocaleDate(const std::wstring& sText, EGridEditor eParts, DATE& date)
{
    const QLocale locale = QLocale::system();
    const QString s = ToQString(sText).trimmed();
    QDateTime dt;
    if (eParts == EGridEditor::Date)
        dt = QDateTime(locale.toDate(s, LocaleFormat(eParts)), QTime(0, 0));
    else if (eParts == EGridEditor::Time)
        dt = QDateTime(QDate(1899, 12, 30), locale.toTime(s, LocaleFormat(eParts)));
    else
        dt = locale.toDateTime(s, LocaleFormat(eParts));
    if (!dt.isValid() || !dt.date().isValid() || !dt.time().isValid())
        return false;
    date = DateFromQDateTime(dt);
    return true;
}

// ---- The grid's state ---------------------------------------------------------------------------

struct CGridCtrl::SPrivate
{
    CWidget* pWidget = nullptr;
    CHeaderModel headerModel;
    CItemFactory defaultFactory;
    CCellCallback callback;
    mutable long long nCallbacks = 0;
    int nRows = 0;
    int nCurRow = -1;
    int nCurColumn = -1;
    std::vector<SGridRange> blocks;
    int nSortColumn = -1;
    bool bSortAscending = true;
    bool bReadOnly = false;
    // The open editor.
    QPointer<QWidget> pEditor;
    std::unique_ptr<CGridItem> pEditItem;
    std::wstring sEditStart;
    bool bEnding = false;

    std::unique_ptr<CGridItem> NewItem(int nColumn) const
    {
        const auto& column = headerModel.columns[std::size_t(nColumn)];
        std::unique_ptr<CGridItem> pItem =
            column.factory ? column.factory() : defaultFactory ? defaultFactory() : nullptr;
        return pItem ? std::move(pItem) : std::make_unique<CGridItem>();
    }
    bool Fetch(CGridItem& item, int nRow, int nColumn) const
    {
        item.m_value.Clear();
        item.m_dwData = 0;
        if (!callback)
            return false;
        ++nCallbacks;
        return callback(nRow, nColumn, item.m_value, item.m_dwData);
    }
};

// The cells' area, the header and the row header.
class CGridCtrl::CWidget : public QAbstractScrollArea
{
public:
    CWidget(CGridCtrl* pOwner, QWidget* pParent);

    void Detach() { m_pOwner = nullptr; }
    CGridCtrl* Owner() const { return m_pOwner; }
    void Relayout();
    int RowHeight() const { return m_nRowHeight; }
    int TopRow() const { return verticalScrollBar()->value(); }
    int FullRows() const { return std::max(1, viewport()->height() / m_nRowHeight); }
    QRect CellRect(int nRow, int nColumn) const
    {
        if (nColumn < 0 || nColumn >= m_pHeader->count())
            return {};
        return QRect(m_pHeader->sectionViewportPosition(nColumn), (nRow - TopRow()) * m_nRowHeight,
                     m_pHeader->sectionSize(nColumn), m_nRowHeight);
    }
    // The cell under a point of the viewport; row -1 or column -1 outside.
    void HitTest(QPoint pt, int& nRow, int& nColumn) const
    {
        nRow = pt.y() < 0 ? -1 : TopRow() + pt.y() / m_nRowHeight;
        if (nRow >= (m_pOwner ? m_pOwner->m_p->nRows : 0))
            nRow = -1;
        nColumn = m_pHeader->logicalIndexAt(pt.x());
    }
    void PlaceEditor();

    QHeaderView* m_pHeader = nullptr;
    QWidget* m_pRowHeader = nullptr;

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override
    {
        QAbstractScrollArea::resizeEvent(e);
        Relayout();
    }
    void scrollContentsBy(int, int) override
    {
        m_pHeader->setOffset(horizontalScrollBar()->value());
        PlaceEditor();
        viewport()->update();
        m_pRowHeader->update();
    }
    void mousePressEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override
    {
        QAbstractScrollArea::focusInEvent(e);
        if (m_pOwner)
            m_pOwner->OnGridFocus();
    }
    bool viewportEvent(QEvent* e) override
    {
        if (e->type() == QEvent::MouseButtonPress)
        {
            mousePressEvent(static_cast<QMouseEvent*>(e));
            return true;
        }
        if (e->type() == QEvent::MouseButtonDblClick)
        {
            mouseDoubleClickEvent(static_cast<QMouseEvent*>(e));
            return true;
        }
        return QAbstractScrollArea::viewportEvent(e);
    }
    bool eventFilter(QObject* pObject, QEvent* e) override;

private:
    CGridCtrl* m_pOwner;
    int m_nRowHeight = 20;
};

class CGridCtrl::CRowHeader : public QWidget
{
public:
    CRowHeader(CWidget* pGrid) : QWidget(pGrid), m_pGrid(pGrid) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        CGridCtrl* pOwner = m_pGrid->Owner();
        if (!pOwner)
            return;
        QPainter painter(this);
        const int nRows = pOwner->m_p->nRows;
        const int nTop = m_pGrid->TopRow();
        const int nHeight = m_pGrid->RowHeight();
        for (int nRow = nTop; nRow < nRows && (nRow - nTop) * nHeight < height(); ++nRow)
        {
            QStyleOptionHeader option;
            option.initFrom(this);
            option.rect = QRect(0, (nRow - nTop) * nHeight, width(), nHeight);
            option.orientation = Qt::Vertical;
            option.section = nRow;
            option.position = QStyleOptionHeader::Middle;
            style()->drawControl(QStyle::CE_Header, &option, &painter, this);
            painter.save();
            painter.setClipRect(option.rect);
            CDC dc;
            dc.Attach(&painter);
            pOwner->OnDrawRowHeader(&dc, nRow, ToRECT(option.rect));
            dc.Detach();
            painter.restore();
        }
    }
    void mousePressEvent(QMouseEvent* e) override
    {
        CGridCtrl* pOwner = m_pGrid->Owner();
        if (!pOwner || e->button() != Qt::LeftButton)
            return;
        const int nRow = m_pGrid->TopRow() + int(e->position().y()) / m_pGrid->RowHeight();
        if (nRow >= pOwner->m_p->nRows || !pOwner->EndEditItem(true) || !pOwner->OnBeforeClick(nRow, -1))
            return;
        m_pGrid->setFocus();
        pOwner->SetCurSel(nRow, std::max(0, pOwner->m_p->nCurColumn), true);
    }

private:
    CWidget* m_pGrid;
};

CGridCtrl::CWidget::CWidget(CGridCtrl* pOwner, QWidget* pParent) : QAbstractScrollArea(pParent), m_pOwner(pOwner)
{
    setFocusPolicy(Qt::StrongFocus);
    m_nRowHeight = fontMetrics().height() + 6;
    m_pHeader = new QHeaderView(Qt::Horizontal, this);
    m_pHeader->setModel(&pOwner->m_p->headerModel);
    m_pHeader->setSectionsClickable(true);
    m_pHeader->setSortIndicatorShown(false);
    m_pHeader->setHighlightSections(false);
    m_pHeader->setStretchLastSection(false);
    m_pHeader->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_pRowHeader = new CRowHeader(this);
    verticalScrollBar()->setSingleStep(1);
    QObject::connect(m_pHeader, &QHeaderView::sectionResized, this, [this] { Relayout(); });
    QObject::connect(m_pHeader, &QHeaderView::sectionClicked, this,
                     [this](int nColumn)
                     {
                         if (!m_pOwner || !m_pOwner->EndEditItem(true))
                             return;
                         const bool bAscending = m_pOwner->m_p->nSortColumn == nColumn
                                                     ? !m_pOwner->m_p->bSortAscending
                                                     : true;
                         m_pOwner->OnHeaderClick(nColumn, bAscending);
                     });
    viewport()->setAutoFillBackground(true);
}

void CGridCtrl::CWidget::Relayout()
{
    if (!m_pOwner)
        return;
    const int nHeaderHeight = m_pHeader->sizeHint().height();
    setViewportMargins(kRowHeaderWidth, nHeaderHeight, 0, 0);
    const QRect rcView = viewport()->geometry();
    m_pHeader->setGeometry(rcView.left(), rcView.top() - nHeaderHeight, rcView.width(), nHeaderHeight);
    m_pRowHeader->setGeometry(rcView.left() - kRowHeaderWidth, rcView.top(), kRowHeaderWidth, rcView.height());
    QScrollBar* pV = verticalScrollBar();
    pV->setPageStep(FullRows());
    pV->setRange(0, std::max(0, m_pOwner->m_p->nRows - FullRows()));
    int nWidth = 0;
    for (int i = 0; i < m_pHeader->count(); ++i)
        nWidth += m_pHeader->sectionSize(i);
    QScrollBar* pH = horizontalScrollBar();
    pH->setPageStep(rcView.width());
    pH->setRange(0, std::max(0, nWidth - rcView.width()));
    m_pHeader->setOffset(pH->value());
    PlaceEditor();
    viewport()->update();
    m_pRowHeader->update();
}

void CGridCtrl::CWidget::PlaceEditor()
{
    if (!m_pOwner)
        return;
    SPrivate& d = *m_pOwner->m_p;
    if (!d.pEditor || !d.pEditItem)
        return;
    QRect rc = CellRect(d.pEditItem->m_nRow, d.pEditItem->m_nColumn);
    if (d.pEditItem->m_bHasButton)
        rc.setRight(rc.right() - kButtonWidth);
    d.pEditor->setGeometry(rc);
}

void CGridCtrl::CWidget::paintEvent(QPaintEvent* e)
{
    if (!m_pOwner)
        return;
    SPrivate& d = *m_pOwner->m_p;
    QPainter painter(viewport());
    const QPalette& pal = palette();
    painter.fillRect(e->rect(), pal.color(QPalette::Base));
    const int nTop = TopRow();
    const int nColumns = m_pHeader->count();
    const QRect rcUpdate = e->rect();
    const int nFirst = nTop + std::max(0, rcUpdate.top()) / m_nRowHeight;
    const int nLast = std::min(d.nRows - 1, nTop + rcUpdate.bottom() / m_nRowHeight);
    CDC dc;
    dc.Attach(&painter);
    dc.SetBkMode(TRANSPARENT);
    const QColor gridLine = pal.color(QPalette::Mid);
    for (int nColumn = 0; nColumn < nColumns; ++nColumn)
    {
        const int x = m_pHeader->sectionViewportPosition(nColumn);
        const int w = m_pHeader->sectionSize(nColumn);
        if (x + w < rcUpdate.left() || x > rcUpdate.right())
            continue;
        auto& column = d.headerModel.columns[std::size_t(nColumn)];
        if (!column.pPaintItem)
            column.pPaintItem = d.NewItem(nColumn);
        CGridItem& item = *column.pPaintItem;
        item.m_pGrid = m_pOwner;
        item.m_nColumn = nColumn;
        for (int nRow = nFirst; nRow <= nLast; ++nRow)
        {
            const QRect rc(x, (nRow - nTop) * m_nRowHeight, w, m_nRowHeight);
            bool bSelected = false;
            for (const SGridRange& r : d.blocks)
                bSelected = bSelected || (nRow >= r.nTop && nRow <= r.nBottom && nColumn >= r.nLeft && nColumn <= r.nRight);
            if (bSelected)
                painter.fillRect(rc, pal.color(QPalette::Highlight));
            painter.setPen(gridLine);
            painter.drawLine(rc.topRight(), rc.bottomRight());
            painter.drawLine(rc.bottomLeft(), rc.bottomRight());
            if (d.pEditor && d.pEditItem && d.pEditItem->m_nRow == nRow && d.pEditItem->m_nColumn == nColumn)
                continue;
            item.m_nRow = nRow;
            d.Fetch(item, nRow, nColumn);
            RECT rect = ToRECT(rc.adjusted(0, 0, -1, -1));
            if (item.m_bHasButton)
            {
                QStyleOptionButton button;
                button.initFrom(this);
                button.rect = QRect(rc.right() - kButtonWidth, rc.top() + 1, kButtonWidth, rc.height() - 2);
                button.text = QStringLiteral("...");
                style()->drawControl(QStyle::CE_PushButton, &button, &painter, this);
                rect.right -= kButtonWidth;
            }
            dc.SetTextColor(bSelected ? RGB(BYTE(pal.color(QPalette::HighlightedText).red()),
                                            BYTE(pal.color(QPalette::HighlightedText).green()),
                                            BYTE(pal.color(QPalette::HighlightedText).blue()))
                                      : RGB(BYTE(pal.color(QPalette::Text).red()), BYTE(pal.color(QPalette::Text).green()),
                                            BYTE(pal.color(QPalette::Text).blue())));
            painter.save();
            painter.setClipRect(rc.intersected(rcUpdate));
            item.OnDrawValue(&dc, rect);
            painter.restore();
        }
        item.m_value.Clear();
    }
    if (d.nCurRow >= 0 && d.nCurColumn >= 0 && hasFocus())
    {
        painter.setPen(QPen(pal.color(QPalette::Text), 1, Qt::DotLine));
        painter.drawRect(CellRect(d.nCurRow, d.nCurColumn).adjusted(0, 0, -2, -2));
    }
    dc.Detach();
}

void CGridCtrl::CWidget::mousePressEvent(QMouseEvent* e)
{
    if (!m_pOwner || e->button() != Qt::LeftButton)
        return;
    SPrivate& d = *m_pOwner->m_p;
    int nRow = -1, nColumn = -1;
    HitTest(e->position().toPoint(), nRow, nColumn);
    if (!m_pOwner->EndEditItem(true))
        return;
    setFocus();
    if (nRow < 0 || nColumn < 0 || !m_pOwner->OnBeforeClick(nRow, nColumn))
        return;
    const QRect rc = CellRect(nRow, nColumn);
    if (e->modifiers() & Qt::ShiftModifier && d.nCurRow >= 0 && !d.blocks.empty())
    {
        SGridRange& r = d.blocks.back();
        r = SGridRange{std::min(d.nCurColumn, nColumn), std::min(d.nCurRow, nRow), std::max(d.nCurColumn, nColumn),
                       std::max(d.nCurRow, nRow)};
        viewport()->update();
        return;
    }
    if (e->modifiers() & Qt::ControlModifier)
    {
        d.blocks.push_back(SGridRange{nColumn, nRow, nColumn, nRow});
        d.nCurRow = nRow;
        d.nCurColumn = nColumn;
        viewport()->update();
        m_pRowHeader->update();
        return;
    }
    m_pOwner->SetCurSel(nRow, nColumn, false);
    if (e->position().x() >= rc.right() - kButtonWidth)
        if (std::unique_ptr<CGridItem> pItem = m_pOwner->MakeItem(nRow, nColumn); pItem && pItem->m_bHasButton)
            m_pOwner->OnButtonClicked(pItem.get());
}

void CGridCtrl::CWidget::mouseDoubleClickEvent(QMouseEvent* e)
{
    if (!m_pOwner || e->button() != Qt::LeftButton)
        return;
    int nRow = -1, nColumn = -1;
    HitTest(e->position().toPoint(), nRow, nColumn);
    if (nRow >= 0 && nColumn >= 0 && nRow == m_pOwner->m_p->nCurRow && nColumn == m_pOwner->m_p->nCurColumn)
        m_pOwner->EditItem(nRow, nColumn);
}

void CGridCtrl::CWidget::keyPressEvent(QKeyEvent* e)
{
    if (!m_pOwner)
        return;
    SPrivate& d = *m_pOwner->m_p;
    const bool bCtrl = e->modifiers() & Qt::ControlModifier;
    const bool bShift = e->modifiers() & Qt::ShiftModifier;
    const UINT nVk = VkFromQtKey(e->key(), e->modifiers() & Qt::KeypadModifier);
    if (m_pOwner->OnGridKeyDown(nVk, bCtrl, bShift))
        return;
    if (d.nRows <= 0 || d.headerModel.columns.empty())
        return;
    int nRow = std::max(0, d.nCurRow);
    int nColumn = std::max(0, d.nCurColumn);
    const int nLastRow = d.nRows - 1;
    const int nLastColumn = int(d.headerModel.columns.size()) - 1;
    switch (nVk)
    {
    case VK_UP:
        nRow = std::max(0, nRow - 1);
        break;
    case VK_DOWN:
        nRow = std::min(nLastRow, nRow + 1);
        break;
    case VK_LEFT:
        nColumn = std::max(0, nColumn - 1);
        break;
    case VK_RIGHT:
    case VK_TAB:
        nColumn = std::min(nLastColumn, nColumn + 1);
        break;
    case VK_PRIOR:
        nRow = std::max(0, nRow - FullRows());
        break;
    case VK_NEXT:
        nRow = std::min(nLastRow, nRow + FullRows());
        break;
    case VK_HOME:
        nColumn = 0;
        if (bCtrl)
            nRow = 0;
        break;
    case VK_END:
        nColumn = nLastColumn;
        if (bCtrl)
            nRow = nLastRow;
        break;
    case VK_F2:
    case VK_RETURN:
        m_pOwner->EditItem(nRow, nColumn);
        return;
    default:
        if (!bCtrl && !e->text().isEmpty() && e->text().at(0).isPrint() && m_pOwner->EditItem(nRow, nColumn))
            m_pOwner->SetEditText(FromQString(e->text()));
        return;
    }
    if (bShift && d.nCurRow >= 0 && !d.blocks.empty())
    {
        // Extends the last block from its anchor, the corner the current cell is not in.
        SGridRange& r = d.blocks.back();
        const int nAnchorRow = d.nCurRow == r.nTop ? r.nBottom : r.nTop;
        const int nAnchorColumn = d.nCurColumn == r.nLeft ? r.nRight : r.nLeft;
        r = SGridRange{std::min(nAnchorColumn, nColumn), std::min(nAnchorRow, nRow), std::max(nAnchorColumn, nColumn),
                       std::max(nAnchorRow, nRow)};
        d.nCurRow = nRow;
        d.nCurColumn = nColumn;
        m_pOwner->EnsureVisible(nRow, nColumn);
        viewport()->update();
        return;
    }
    m_pOwner->SetCurSel(nRow, nColumn, false);
}

bool CGridCtrl::CWidget::eventFilter(QObject* pObject, QEvent* e)
{
    if (!m_pOwner)
        return false;
    SPrivate& d = *m_pOwner->m_p;
    if (!d.pEditor || (pObject != d.pEditor && !d.pEditor->isAncestorOf(qobject_cast<QWidget*>(pObject))))
        return false;
    if (e->type() == QEvent::KeyPress)
    {
        auto* pKey = static_cast<QKeyEvent*>(e);
        if (pKey->key() == Qt::Key_Escape)
        {
            m_pOwner->EndEditItem(false);
            setFocus();
            return true;
        }
        if (pKey->key() == Qt::Key_Return || pKey->key() == Qt::Key_Enter || pKey->key() == Qt::Key_Tab)
        {
            if (m_pOwner->EndEditItem(true))
                setFocus();
            return true;
        }
    }
    if (e->type() == QEvent::FocusOut && !d.bEnding)
    {
        // Focus that stays inside the editor (its spin buttons, its calendar) keeps it open.
        QWidget* pFocus = QApplication::focusWidget();
        if (pFocus && (pFocus == d.pEditor || d.pEditor->isAncestorOf(pFocus)))
            return false;
        if (static_cast<QFocusEvent*>(e)->reason() == Qt::PopupFocusReason)
            return false;
        if (m_pOwner->OnEditorFocusLost())
            m_pOwner->EndEditItem(true);
    }
    return false;
}

// ---- The grid ------------------------------------------------------------------------------------

CGridCtrl::CGridCtrl() : m_p(std::make_unique<SPrivate>()) {}

CGridCtrl::~CGridCtrl()
{
    if (m_p->pWidget)
        m_p->pWidget->Detach();
    if (IsWindow())
        DestroyWindow();
}

bool CGridCtrl::CreateGrid(CWnd* pParent, UINT nID, const RECT& rc, DWORD dwStyle)
{
    return Create(pParent, nID, rc, dwStyle);
}

QWidget* CGridCtrl::CreateWidget(QWidget* pParent)
{
    m_p->pWidget = new CWidget(this, pParent);
    QObject::connect(m_p->pWidget, &QObject::destroyed, m_p->pWidget,
                     [p = m_p.get()] { p->pWidget = nullptr; });
    return m_p->pWidget;
}

void CGridCtrl::EnableVirtualMode(CCellCallback callback)
{
    m_p->callback = std::move(callback);
    if (m_p->pWidget)
        m_p->pWidget->viewport()->update();
}

void CGridCtrl::SetVirtualRows(int nRows)
{
    EndEditItem(false);
    m_p->nRows = std::max(0, nRows);
    if (m_p->nCurRow >= m_p->nRows)
        m_p->nCurRow = -1;
    for (SGridRange& r : m_p->blocks)
        r.nBottom = std::min(r.nBottom, m_p->nRows - 1);
    std::erase_if(m_p->blocks, [](const SGridRange& r) { return r.nBottom < r.nTop; });
    if (m_p->pWidget)
        m_p->pWidget->Relayout();
}

int CGridCtrl::GetVirtualRowCount() const
{
    return m_p->nRows;
}

void CGridCtrl::SetDefaultItemFactory(CItemFactory factory)
{
    m_p->defaultFactory = std::move(factory);
}

int CGridCtrl::InsertColumn(int nPos, const std::wstring& sCaption, int nWidth, CItemFactory factory)
{
    EndEditItem(false);
    auto& columns = m_p->headerModel.columns;
    if (nPos < 0 || nPos > int(columns.size()))
        nPos = int(columns.size());
    m_p->headerModel.Reset(
        [&]
        {
            CHeaderModel::SColumn column;
            column.sCaption = ToQString(sCaption);
            column.factory = std::move(factory);
            columns.insert(columns.begin() + nPos, std::move(column));
        });
    if (m_p->pWidget)
    {
        // A reset forgets the sizes: give every column its own again.
        for (int i = 0; i < int(columns.size()); ++i)
            m_p->pWidget->m_pHeader->resizeSection(i, i == nPos ? nWidth : m_p->pWidget->m_pHeader->sectionSize(i));
        m_p->pWidget->Relayout();
    }
    return nPos;
}

void CGridCtrl::DeleteAllColumns()
{
    EndEditItem(false);
    m_p->headerModel.Reset([&] { m_p->headerModel.columns.clear(); });
    m_p->blocks.clear();
    m_p->nCurColumn = -1;
    m_p->nCurRow = -1;
    if (m_p->pWidget)
        m_p->pWidget->Relayout();
}

int CGridCtrl::GetColumnCount() const
{
    return int(m_p->headerModel.columns.size());
}

std::wstring CGridCtrl::GetColumnName(int nColumn) const
{
    if (nColumn < 0 || nColumn >= GetColumnCount())
        return {};
    return FromQString(m_p->headerModel.columns[std::size_t(nColumn)].sCaption);
}

int CGridCtrl::GetColumnWidth(int nColumn) const
{
    return m_p->pWidget && nColumn >= 0 && nColumn < GetColumnCount() ? m_p->pWidget->m_pHeader->sectionSize(nColumn) : 0;
}

void CGridCtrl::SetColumnAlign(int nColumn, int nAlign)
{
    if (nColumn < 0 || nColumn >= GetColumnCount())
        return;
    m_p->headerModel.columns[std::size_t(nColumn)].nAlign = nAlign;
    if (m_p->pWidget)
        m_p->pWidget->viewport()->update();
}

int CGridCtrl::GetColumnAlign(int nColumn) const
{
    if (nColumn < 0 || nColumn >= GetColumnCount())
        return HDF_LEFT;
    return m_p->headerModel.columns[std::size_t(nColumn)].nAlign;
}

std::unique_ptr<CGridItem> CGridCtrl::MakeItem(int nRow, int nColumn) const
{
    if (nRow < 0 || nRow >= m_p->nRows || nColumn < 0 || nColumn >= GetColumnCount())
        return nullptr;
    std::unique_ptr<CGridItem> pItem = m_p->NewItem(nColumn);
    pItem->m_nRow = nRow;
    pItem->m_nColumn = nColumn;
    pItem->m_pGrid = const_cast<CGridCtrl*>(this);
    m_p->Fetch(*pItem, nRow, nColumn);
    return pItem;
}

long long CGridCtrl::GetCallbackCount() const
{
    return m_p->nCallbacks;
}

int CGridCtrl::GetCurRow() const
{
    return m_p->nCurRow;
}

int CGridCtrl::GetCurColumn() const
{
    return m_p->nCurColumn;
}

void CGridCtrl::SetCurSel(int nRow, int nColumn, bool bWholeRow)
{
    m_p->blocks.clear();
    if (nRow < 0 || nRow >= m_p->nRows || GetColumnCount() == 0)
    {
        m_p->nCurRow = -1;
        m_p->nCurColumn = -1;
    }
    else
    {
        nColumn = std::clamp(nColumn, 0, GetColumnCount() - 1);
        m_p->nCurRow = nRow;
        m_p->nCurColumn = nColumn;
        m_p->blocks.push_back(bWholeRow ? SGridRange{0, nRow, GetColumnCount() - 1, nRow}
                                        : SGridRange{nColumn, nRow, nColumn, nRow});
        EnsureVisible(nRow, nColumn);
    }
    if (m_p->pWidget)
    {
        m_p->pWidget->viewport()->update();
        m_p->pWidget->m_pRowHeader->update();
    }
}

void CGridCtrl::AddSelection(const SGridRange& range)
{
    m_p->blocks.push_back(range);
    if (m_p->pWidget)
        m_p->pWidget->viewport()->update();
}

void CGridCtrl::ClearSelection()
{
    m_p->blocks.clear();
    if (m_p->pWidget)
        m_p->pWidget->viewport()->update();
}

std::vector<SGridRange> CGridCtrl::GetSelectedBlocks() const
{
    return m_p->blocks;
}

void CGridCtrl::EnsureVisible(int nRow, int nColumn)
{
    CWidget* w = m_p->pWidget;
    if (!w || nRow < 0)
        return;
    QScrollBar* pV = w->verticalScrollBar();
    if (nRow < pV->value())
        pV->setValue(nRow);
    else if (nRow >= pV->value() + w->FullRows())
        pV->setValue(nRow - w->FullRows() + 1);
    if (nColumn >= 0 && nColumn < GetColumnCount())
    {
        QScrollBar* pH = w->horizontalScrollBar();
        const int x = w->m_pHeader->sectionPosition(nColumn);
        const int cx = w->m_pHeader->sectionSize(nColumn);
        if (x < pH->value())
            pH->setValue(x);
        else if (x + cx > pH->value() + w->viewport()->width())
            pH->setValue(std::min(x, x + cx - w->viewport()->width()));
    }
}

int CGridCtrl::GetTopRow() const
{
    return m_p->pWidget ? m_p->pWidget->TopRow() : 0;
}

int CGridCtrl::GetVisibleRowCount() const
{
    CWidget* w = m_p->pWidget;
    return w ? (w->viewport()->height() + w->RowHeight() - 1) / w->RowHeight() : 0;
}

namespace
{
// A rectangle of a child of the grid's widget in the grid's client coordinates.
RECT InGrid(const QWidget* pChild, const QWidget* pGrid, QRect rc)
{
    if (!pChild || rc.isEmpty())
        return RECT{};
    rc.moveTopLeft(pChild->mapTo(pGrid, rc.topLeft()));
    return ToRECT(rc);
}
} // namespace

RECT CGridCtrl::GetCellRect(int nRow, int nColumn) const
{
    CWidget* w = m_p->pWidget;
    if (!w || nRow < GetTopRow() || nRow >= m_p->nRows)
        return RECT{};
    return InGrid(w->viewport(), w, w->CellRect(nRow, nColumn));
}

RECT CGridCtrl::GetRowHeaderRect(int nRow) const
{
    CWidget* w = m_p->pWidget;
    if (!w || nRow < GetTopRow() || nRow >= m_p->nRows)
        return RECT{};
    return InGrid(w->m_pRowHeader, w, QRect(0, (nRow - GetTopRow()) * w->RowHeight(), kRowHeaderWidth, w->RowHeight()));
}

RECT CGridCtrl::GetHeaderRect(int nColumn) const
{
    CWidget* w = m_p->pWidget;
    if (!w || nColumn < 0 || nColumn >= GetColumnCount())
        return RECT{};
    return InGrid(w->m_pHeader, w,
                  QRect(w->m_pHeader->sectionViewportPosition(nColumn), 0, w->m_pHeader->sectionSize(nColumn),
                        w->m_pHeader->height()));
}

int CGridCtrl::GetRowHeight() const
{
    return m_p->pWidget ? m_p->pWidget->RowHeight() : 0;
}

void CGridCtrl::SetSortColumn(int nColumn, bool bAscending)
{
    m_p->nSortColumn = nColumn;
    m_p->bSortAscending = bAscending;
    if (QHeaderView* pHeader = m_p->pWidget ? m_p->pWidget->m_pHeader : nullptr)
    {
        pHeader->setSortIndicatorShown(nColumn >= 0);
        pHeader->setSortIndicator(nColumn, bAscending ? Qt::AscendingOrder : Qt::DescendingOrder);
    }
}

void CGridCtrl::RemoveSortColumn()
{
    SetSortColumn(-1, true);
}

int CGridCtrl::GetSortColumn() const
{
    return m_p->nSortColumn;
}

bool CGridCtrl::IsSortAscending() const
{
    return m_p->bSortAscending;
}

bool CGridCtrl::EditItem(int nRow, int nColumn)
{
    CWidget* w = m_p->pWidget;
    if (!w || !EndEditItem(true))
        return false;
    std::unique_ptr<CGridItem> pItem = MakeItem(nRow, nColumn);
    if (!pItem || !OnBeginEdit(pItem.get()))
        return false;
    EnsureVisible(nRow, nColumn);
    const EGridEditor eKind = pItem->GetEditorKind();
    const bool bReadOnly = m_p->bReadOnly;
    QWidget* pEditor = nullptr;
    const QString sChars = ToQString(pItem->m_sValidChars);
    switch (eKind)
    {
    case EGridEditor::None:
        return false;
    case EGridEditor::Integer:
    {
        auto* pSpin = new CIntSpin(sChars, w->viewport());
        pSpin->setRange(pItem->m_nMin, pItem->m_nMax);
        pSpin->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
        pSpin->setReadOnly(bReadOnly);
        pSpin->setFrame(false);
        pEditor = pSpin;
        break;
    }
    case EGridEditor::Date:
    case EGridEditor::Time:
    case EGridEditor::DateTime:
    {
        auto* pDate = new QDateTimeEdit(w->viewport());
        pDate->setDisplayFormat(LocaleFormat(eKind));
        pDate->setCalendarPopup(eKind != EGridEditor::Time);
        pDate->setMinimumDate(QDate(100, 1, 1));
        // The editor keeps the value's own (zone-less) time instead of converting it to local.
        pDate->setTimeSpec(Qt::UTC);
        pDate->setDateTime(pItem->m_value.vt == VT_DATE ? QDateTimeFromDate(pItem->m_value.date)
                                                        : QDateTimeFromDate(0));
        pDate->setReadOnly(bReadOnly);
        pDate->setFrame(false);
        pEditor = pDate;
        break;
    }
    default:
    {
        auto* pLine = new QLineEdit(w->viewport());
        // A value that is not a string takes a number's characters only.
        QString sValid = sChars;
        if (pItem->m_value.vt != VT_BSTR)
            sValid = QStringLiteral("0123456789-.");
        if (!sValid.isEmpty())
            pLine->setValidator(new CCharValidator(sValid, pLine));
        if (pItem->m_nTextLimit > 0)
            pLine->setMaxLength(pItem->m_nTextLimit);
        pLine->setText(ToQString(pItem->FormatItem()));
        pLine->setReadOnly(bReadOnly);
        pLine->setFrame(false);
        pEditor = pLine;
        break;
    }
    }
    m_p->pEditItem = std::move(pItem);
    m_p->pEditor = pEditor;
    m_p->sEditStart = GetEditText();
    pEditor->installEventFilter(w);
    for (QWidget* pChild : pEditor->findChildren<QWidget*>())
        pChild->installEventFilter(w);
    w->PlaceEditor();
    pEditor->show();
    // Shown, a spin box writes its value into its text: the cell's own text goes in after.
    if (auto* pSpin = dynamic_cast<CIntSpin*>(pEditor))
    {
        pSpin->Line()->setText(ToQString(m_p->pEditItem->FormatItem()));
        m_p->sEditStart = GetEditText();
    }
    pEditor->setFocus();
    // The cell's text comes selected, so that what the user types replaces it: also in the spin
    // box of integer cells, where a NULL cell starts from its column's default ("0").
    if (auto* pLine = qobject_cast<QLineEdit*>(pEditor))
        pLine->selectAll();
    else if (auto* pSpin = dynamic_cast<CIntSpin*>(pEditor))
        pSpin->selectAll();
    w->viewport()->update();
    return true;
}

bool CGridCtrl::EndEditItem(bool bCommit)
{
    if (!m_p->pEditor || !m_p->pEditItem || m_p->bEnding)
        return !m_p->bEnding;
    CGridItem* pItem = m_p->pEditItem.get();
    if (bCommit && !m_p->bReadOnly)
    {
        const std::wstring sText = GetEditText();
        if (sText != m_p->sEditStart)
        {
            const VARIANT before = pItem->m_value;
            bool bTaken = false;
            if (auto* pDate = qobject_cast<QDateTimeEdit*>(m_p->pEditor.data()))
            {
                pItem->m_value = VARIANT::FromDate(DateFromQDateTime(pDate->dateTime()));
                bTaken = true;
            }
            else
                bTaken = pItem->TextToVar(sText);
            if (!bTaken)
            {
                pItem->m_value = before;
                m_p->bEnding = true;
                OnEditRejected(pItem);
                m_p->bEnding = false;
                if (m_p->pEditor)
                    m_p->pEditor->setFocus();
                return false;
            }
            m_p->bEnding = true;
            OnItemChanged(pItem);
            m_p->bEnding = false;
        }
    }
    m_p->bEnding = true;
    QWidget* pEditor = m_p->pEditor;
    m_p->pEditor = nullptr;
    const bool bHadFocus = pEditor->hasFocus() || pEditor->isAncestorOf(QApplication::focusWidget());
    pEditor->hide();
    pEditor->deleteLater();
    m_p->pEditItem.reset();
    m_p->bEnding = false;
    if (m_p->pWidget)
    {
        if (bHadFocus)
            m_p->pWidget->setFocus();
        m_p->pWidget->viewport()->update();
    }
    return true;
}

bool CGridCtrl::IsEditing() const
{
    return m_p->pEditor && m_p->pEditItem;
}

int CGridCtrl::GetEditRow() const
{
    return IsEditing() ? m_p->pEditItem->m_nRow : -1;
}

int CGridCtrl::GetEditColumn() const
{
    return IsEditing() ? m_p->pEditItem->m_nColumn : -1;
}

std::wstring CGridCtrl::GetEditText() const
{
    QWidget* pEditor = m_p->pEditor;
    if (auto* pSpin = dynamic_cast<CIntSpin*>(pEditor))
        return FromQString(pSpin->Line()->text());
    if (auto* pDate = qobject_cast<QDateTimeEdit*>(pEditor))
        return FromQString(pDate->text());
    if (auto* pLine = qobject_cast<QLineEdit*>(pEditor))
        return FromQString(pLine->text());
    return {};
}

void CGridCtrl::SetEditText(const std::wstring& sText)
{
    QWidget* pEditor = m_p->pEditor;
    if (m_p->bReadOnly)
        return;
    if (auto* pSpin = dynamic_cast<CIntSpin*>(pEditor))
        pSpin->Line()->setText(ToQString(sText));
    else if (auto* pDate = qobject_cast<QDateTimeEdit*>(pEditor))
    {
        DATE date = 0;
        if (ParseLocaleDate(sText, m_p->pEditItem->GetEditorKind(), date))
            pDate->setDateTime(QDateTimeFromDate(date));
    }
    else if (auto* pLine = qobject_cast<QLineEdit*>(pEditor))
    {
        // As typed: characters the editor refuses are left out.
        pLine->clear();
        for (const QChar c : ToQString(sText))
            pLine->insert(QString(c));
    }
}

bool CGridCtrl::IsEditReadOnly() const
{
    QWidget* pEditor = m_p->pEditor;
    if (auto* pSpin = qobject_cast<QAbstractSpinBox*>(pEditor))
        return pSpin->isReadOnly();
    if (auto* pLine = qobject_cast<QLineEdit*>(pEditor))
        return pLine->isReadOnly();
    return true;
}

CGridItem* CGridCtrl::GetEditItem() const
{
    return IsEditing() ? m_p->pEditItem.get() : nullptr;
}

void CGridCtrl::SetReadOnly(bool bReadOnly)
{
    m_p->bReadOnly = bReadOnly;
}

bool CGridCtrl::IsReadOnly() const
{
    return m_p->bReadOnly;
}

void CGridCtrl::InvalidateRow(int)
{
    if (m_p->pWidget)
    {
        m_p->pWidget->viewport()->update();
        m_p->pWidget->m_pRowHeader->update();
    }
}

} // namespace Kit
