#include "Kit/TabGroup.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QHoverEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QStackedLayout>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOptionTab>
#include <QStylePainter>
#include <QTabBar>
#include <QToolButton>
#include <QWheelEvent>

#include <algorithm>
#include <utility>

namespace Kit
{

// The strip ---------------------------------------------------------------------------------------

CTabStrip::CTabStrip(QWidget* pParent) : QWidget(pParent)
{
    setObjectName(QStringLiteral("MDITabStrip"));
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFocusPolicy(Qt::NoFocus);
    auto makeButton = [this](Qt::ArrowType eArrow, int nDirection)
    {
        auto* pButton = new QToolButton(this);
        pButton->setArrowType(eArrow);
        pButton->setAutoRaise(true);
        pButton->setAutoRepeat(true);
        pButton->setFocusPolicy(Qt::NoFocus);
        pButton->hide();
        connect(pButton, &QToolButton::clicked, this, [this, nDirection] { Scroll(nDirection); });
        return pButton;
    };
    m_pScrollLeft = makeButton(Qt::LeftArrow, -1);
    m_pScrollRight = makeButton(Qt::RightArrow, 1);
}

void CTabStrip::setCurrentIndex(int nIndex)
{
    if (nIndex < 0 || nIndex >= count() || nIndex == m_nCurrent)
        return;
    m_nCurrent = nIndex;
    MakeVisible(nIndex);
    update();
    Q_EMIT currentChanged(nIndex);
}

int CTabStrip::insertTab(int nIndex, const QString& sText)
{
    if (nIndex < 0 || nIndex > count())
        nIndex = count();
    m_tabs.insert(m_tabs.begin() + nIndex, STab{sText});
    ForgetPointer();
    Invalidate(false);
    if (count() == 1)
    {
        m_nCurrent = 0;
        MakeVisible(0);
        Q_EMIT currentChanged(0);
        return nIndex;
    }
    if (nIndex <= m_nCurrent)
        ++m_nCurrent;
    MakeVisible(m_nCurrent);
    return nIndex;
}

void CTabStrip::removeTab(int nIndex)
{
    if (nIndex < 0 || nIndex >= count())
        return;
    m_tabs.erase(m_tabs.begin() + nIndex);
    ForgetPointer();
    Invalidate(false);
    if (nIndex == m_nCurrent)
    {
        // The tab to the right takes its place, else the one to the left.
        m_nCurrent = -1;
        if (m_tabs.empty())
        {
            UpdateButtons();
            Q_EMIT currentChanged(-1);
        }
        else
            setCurrentIndex(std::min(nIndex, count() - 1));
        return;
    }
    if (nIndex < m_nCurrent)
    {
        --m_nCurrent;
        MakeVisible(m_nCurrent);
        Q_EMIT currentChanged(m_nCurrent);
        return;
    }
    MakeVisible(m_nCurrent);
}

void CTabStrip::moveTab(int nFrom, int nTo)
{
    if (nFrom == nTo || nFrom < 0 || nTo < 0 || nFrom >= count() || nTo >= count())
        return;
    if (nFrom < nTo)
        std::rotate(m_tabs.begin() + nFrom, m_tabs.begin() + nFrom + 1, m_tabs.begin() + nTo + 1);
    else
        std::rotate(m_tabs.begin() + nTo, m_tabs.begin() + nFrom, m_tabs.begin() + nFrom + 1);
    if (m_nCurrent == nFrom)
        m_nCurrent = nTo;
    else if (nFrom < m_nCurrent && m_nCurrent <= nTo)
        --m_nCurrent;
    else if (nTo <= m_nCurrent && m_nCurrent < nFrom)
        ++m_nCurrent;
    m_nHoveredTab = m_nHoveredButton = m_nPressedButton = -1;
    Invalidate(false);
    MakeVisible(m_nCurrent);
    Q_EMIT tabMoved(nFrom, nTo);
}

QString CTabStrip::tabText(int nIndex) const
{
    return nIndex >= 0 && nIndex < count() ? m_tabs[std::size_t(nIndex)].sText : QString();
}

void CTabStrip::setTabText(int nIndex, const QString& sText)
{
    if (nIndex < 0 || nIndex >= count() || m_tabs[std::size_t(nIndex)].sText == sText)
        return;
    m_tabs[std::size_t(nIndex)].sText = sText;
    m_tabs[std::size_t(nIndex)].nWidth = -1;
    Invalidate(false);
    MakeVisible(m_nCurrent);
}

QRect CTabStrip::tabRect(int nIndex) const
{
    if (nIndex < 0 || nIndex >= count())
        return {};
    Layout();
    return {m_aLeft[std::size_t(nIndex)] - m_nOffset, 0, TabWidth(nIndex), TabHeight()};
}

int CTabStrip::tabAt(const QPoint& point) const
{
    if (m_tabs.empty() || point.x() < 0 || point.x() >= Room() || point.y() < 0 || point.y() >= TabHeight())
        return -1;
    Layout();
    const int x = point.x() + m_nOffset;
    const auto it = std::upper_bound(m_aLeft.begin(), m_aLeft.end(), x);
    const int nIndex = int(it - m_aLeft.begin()) - 1;
    return nIndex >= 0 && nIndex < count() ? nIndex : -1;
}

QRect CTabStrip::CloseButtonRect(int nIndex) const
{
    if (!m_bCloseButtons || nIndex < 0 || nIndex >= count())
        return {};
    QStyleOptionTab option;
    InitOption(&option, nIndex);
    return style()->subElementRect(
        CloseOnLeft() ? QStyle::SE_TabBarTabLeftButton : QStyle::SE_TabBarTabRightButton, &option, this);
}

void CTabStrip::SetCloseButtons(bool bShow)
{
    if (bShow == m_bCloseButtons)
        return;
    m_bCloseButtons = bShow;
    Invalidate(true);
    MakeVisible(m_nCurrent);
}

void CTabStrip::SetBatch(bool bBatch)
{
    if (bBatch == m_bBatch)
        return;
    m_bBatch = bBatch;
    setUpdatesEnabled(!bBatch);
    if (bBatch)
    {
        m_bShownBeforeBatch = isVisibleTo(parentWidget());
        hide();
        return;
    }
    if (m_bShownBeforeBatch)
        show();
    MakeVisible(m_nCurrent);
    UpdateButtons();
    updateGeometry();
}

QSize CTabStrip::sizeHint() const
{
    return {std::max(4 * ScrollButtonWidth(), 160), TabHeight()};
}

QSize CTabStrip::minimumSizeHint() const
{
    return {2 * ScrollButtonWidth() + 8, TabHeight()};
}

// Measuring and placing -------------------------------------------------------------------------

void CTabStrip::Invalidate(bool bWidths)
{
    m_bLayoutDue = true;
    if (bWidths)
    {
        m_nTabHeight = -1;
        for (const STab& tab : m_tabs)
            tab.nWidth = -1;
        updateGeometry();
    }
    update();
}

void CTabStrip::Layout() const
{
    if (!m_bLayoutDue)
        return;
    m_aLeft.resize(m_tabs.size() + 1);
    int x = 0;
    for (std::size_t i = 0; i < m_tabs.size(); ++i)
    {
        m_aLeft[i] = x;
        x += TabWidth(int(i));
    }
    m_aLeft[m_tabs.size()] = x;
    m_bLayoutDue = false;
}

QSize CTabStrip::ContentsSize(const QString& sText) const
{
    // As the toolkit sizes a tab: the label with the style's room around it, and the close
    // button with a gap beside the label, the tab as high as the button with the style's room.
    const QFontMetrics metrics = fontMetrics();
    const int nHorizontal = style()->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, this);
    const int nVertical = style()->pixelMetric(QStyle::PM_TabBarTabVSpace, nullptr, this);
    QSize size(metrics.size(Qt::TextShowMnemonic, sText).width() + nHorizontal, metrics.height() + nVertical);
    if (m_bCloseButtons)
    {
        const QSize button = CloseButtonSize();
        size.rwidth() += button.width() + 4;
        size.setHeight(std::max(size.height(), button.height() + nVertical));
    }
    return size;
}

int CTabStrip::TabWidth(int nIndex) const
{
    const STab& tab = m_tabs[std::size_t(nIndex)];
    if (tab.nWidth < 0)
    {
        QStyleOptionTab option;
        option.initFrom(this);
        option.shape = QTabBar::RoundedNorth;
        option.documentMode = true;
        option.text = tab.sText;
        tab.nWidth =
            style()->sizeFromContents(QStyle::CT_TabBarTab, &option, ContentsSize(tab.sText), this).width();
    }
    return tab.nWidth;
}

int CTabStrip::TabHeight() const
{
    if (m_nTabHeight < 0)
    {
        QStyleOptionTab option;
        option.initFrom(this);
        option.shape = QTabBar::RoundedNorth;
        option.documentMode = true;
        m_nTabHeight =
            style()->sizeFromContents(QStyle::CT_TabBarTab, &option, ContentsSize({}), this).height();
    }
    return m_nTabHeight;
}

int CTabStrip::ScrollButtonWidth() const
{
    const int nWidth = style()->pixelMetric(QStyle::PM_TabBarScrollButtonWidth, nullptr, this);
    return nWidth > 0 ? nWidth : 16;
}

int CTabStrip::Room() const
{
    Layout();
    const int nWidth = width();
    return m_aLeft.back() > nWidth ? std::max(0, nWidth - 2 * ScrollButtonWidth()) : nWidth;
}

void CTabStrip::ClampOffset()
{
    Layout();
    m_nOffset = std::clamp(m_nOffset, 0, std::max(0, m_aLeft.back() - Room()));
}

void CTabStrip::MakeVisible(int nIndex)
{
    // Out of sight nothing is placed: the batch's end places the front tab once.
    if (m_bBatch)
        return;
    Layout();
    if (nIndex >= 0 && nIndex < count())
    {
        const int nLeft = m_aLeft[std::size_t(nIndex)];
        const int nRight = m_aLeft[std::size_t(nIndex) + 1];
        const int nRoom = Room();
        if (nLeft < m_nOffset)
            m_nOffset = nLeft;
        else if (nRight > m_nOffset + nRoom)
            m_nOffset = std::min(nLeft, nRight - nRoom);
    }
    ClampOffset();
    UpdateButtons();
    update();
}

void CTabStrip::Scroll(int nDirection)
{
    Layout();
    const int nRoom = Room();
    if (nDirection < 0)
    {
        // The tab cut off at the left edge, or the one before, comes wholly into view.
        const auto it = std::lower_bound(m_aLeft.begin(), m_aLeft.end(), m_nOffset);
        if (it != m_aLeft.begin())
            m_nOffset = *std::prev(it);
    }
    else
    {
        // The tab cut off at the right edge, or the one after, comes wholly into view.
        const auto it = std::upper_bound(m_aLeft.begin(), m_aLeft.end(), m_nOffset + nRoom);
        if (it != m_aLeft.end())
            m_nOffset = *it - nRoom;
    }
    ClampOffset();
    UpdateButtons();
    update();
}

void CTabStrip::UpdateButtons()
{
    if (m_bBatch)
        return;
    Layout();
    const bool bOverflow = m_aLeft.back() > width();
    const int nButton = ScrollButtonWidth();
    const int nHeight = std::max(height(), TabHeight());
    m_pScrollLeft->setGeometry(width() - 2 * nButton, 0, nButton, nHeight);
    m_pScrollRight->setGeometry(width() - nButton, 0, nButton, nHeight);
    m_pScrollLeft->setVisible(bOverflow);
    m_pScrollRight->setVisible(bOverflow);
    m_pScrollLeft->setEnabled(m_nOffset > 0);
    m_pScrollRight->setEnabled(m_nOffset < m_aLeft.back() - Room());
}

void CTabStrip::InitOption(QStyleOptionTab* pOption, int nIndex) const
{
    pOption->initFrom(this);
    pOption->state &= ~(QStyle::State_HasFocus | QStyle::State_MouseOver);
    pOption->rect = tabRect(nIndex);
    pOption->text = m_tabs[std::size_t(nIndex)].sText;
    pOption->shape = QTabBar::RoundedNorth;
    pOption->documentMode = true;
    pOption->row = 0;
    if (nIndex == m_nCurrent)
        pOption->state |= QStyle::State_Selected;
    if (nIndex == m_nHoveredTab && isEnabled())
        pOption->state |= QStyle::State_MouseOver;
    if (count() == 1)
        pOption->position = QStyleOptionTab::OnlyOneTab;
    else if (nIndex == 0)
        pOption->position = QStyleOptionTab::Beginning;
    else if (nIndex == count() - 1)
        pOption->position = QStyleOptionTab::End;
    else
        pOption->position = QStyleOptionTab::Middle;
    if (m_nCurrent == nIndex - 1)
        pOption->selectedPosition = QStyleOptionTab::PreviousIsSelected;
    else if (m_nCurrent == nIndex + 1)
        pOption->selectedPosition = QStyleOptionTab::NextIsSelected;
    else
        pOption->selectedPosition = QStyleOptionTab::NotAdjacent;
    // The label keeps clear of the close button.
    if (m_bCloseButtons)
        (CloseOnLeft() ? pOption->leftButtonSize : pOption->rightButtonSize) = CloseButtonSize();
}

QSize CTabStrip::CloseButtonSize() const
{
    return {style()->pixelMetric(QStyle::PM_TabCloseIndicatorWidth, nullptr, this),
            style()->pixelMetric(QStyle::PM_TabCloseIndicatorHeight, nullptr, this)};
}

bool CTabStrip::CloseOnLeft() const
{
    return QTabBar::ButtonPosition(
               style()->styleHint(QStyle::SH_TabBar_CloseButtonPosition, nullptr, this)) == QTabBar::LeftSide;
}

// Painting and the pointer ------------------------------------------------------------------------

void CTabStrip::paintEvent(QPaintEvent* pEvent)
{
    QStylePainter painter(this);
    Layout();
    const int nRoom = Room();

    QStyleOptionTabBarBase base;
    base.initFrom(this);
    base.shape = QTabBar::RoundedNorth;
    base.documentMode = true;
    const int nOverlap = style()->pixelMetric(QStyle::PM_TabBarBaseOverlap, nullptr, this);
    base.rect = QRect(0, height() - nOverlap, width(), nOverlap);
    base.tabBarRect = QRect(0, 0, nRoom, height());
    if (m_nCurrent >= 0)
        base.selectedTabRect = tabRect(m_nCurrent);
    painter.drawPrimitive(QStyle::PE_FrameTabBarBase, base);

    // Only the tabs the paint reaches are styled: there may be thousands.
    const QRect clip = pEvent->rect() & QRect(0, 0, nRoom, height());
    if (clip.isEmpty() || m_tabs.empty())
        return;
    painter.setClipRect(clip);
    const auto drawTab = [&](int nIndex)
    {
        QStyleOptionTab option;
        InitOption(&option, nIndex);
        painter.drawControl(QStyle::CE_TabBarTab, option);
        const QRect button = CloseButtonRect(nIndex);
        if (button.isEmpty())
            return;
        QStyleOption buttonOption;
        buttonOption.initFrom(this);
        buttonOption.rect = button;
        buttonOption.state |= QStyle::State_AutoRaise;
        if (nIndex == m_nPressedButton && nIndex == m_nHoveredButton)
            buttonOption.state |= QStyle::State_Sunken;
        else if (nIndex == m_nHoveredButton && m_nPressedButton < 0 && isEnabled())
            buttonOption.state |= QStyle::State_Raised;
        if (nIndex == m_nCurrent)
            buttonOption.state |= QStyle::State_Selected;
        painter.drawPrimitive(QStyle::PE_IndicatorTabClose, buttonOption);
    };
    const int nFrom = std::max(
        0,
        int(std::upper_bound(m_aLeft.begin(), m_aLeft.end(), clip.left() + m_nOffset) - m_aLeft.begin()) - 1);
    for (int i = nFrom; i < count() && m_aLeft[std::size_t(i)] - m_nOffset <= clip.right(); ++i)
        if (i != m_nCurrent)
            drawTab(i);
    // The front tab last: it may overlap its neighbours.
    if (m_nCurrent >= 0 && tabRect(m_nCurrent).intersects(clip))
        drawTab(m_nCurrent);
}

bool CTabStrip::event(QEvent* pEvent)
{
    switch (pEvent->type())
    {
    case QEvent::HoverEnter:
    case QEvent::HoverMove:
    {
        const QPoint point = static_cast<QHoverEvent*>(pEvent)->position().toPoint();
        SetHovered(tabAt(point), CloseButtonAt(point));
        break;
    }
    case QEvent::HoverLeave:
        SetHovered(-1, -1);
        break;
    default:
        break;
    }
    return QWidget::event(pEvent);
}

// A press on a close button neither brings its tab to the front nor starts dragging it; the tab
// closes when the button is released over the button it was pressed on.
void CTabStrip::mousePressEvent(QMouseEvent* pEvent)
{
    if (pEvent->button() != Qt::LeftButton)
    {
        pEvent->ignore();
        return;
    }
    const QPoint point = pEvent->position().toPoint();
    const int nButton = CloseButtonAt(point);
    if (nButton >= 0)
    {
        m_nPressedButton = nButton;
        SetHovered(nButton, nButton);
        update(CloseButtonRect(nButton));
        pEvent->accept();
        return;
    }
    const int nTab = tabAt(point);
    if (nTab < 0)
    {
        pEvent->ignore();
        return;
    }
    Q_EMIT tabBarClicked(nTab);
    // The click's handler may have closed tabs.
    if (nTab >= count())
        return;
    setCurrentIndex(nTab);
    MakeVisible(nTab);
    m_nDragged = nTab;
    m_ptPress = point;
    m_bDragging = false;
    pEvent->accept();
}

void CTabStrip::mouseMoveEvent(QMouseEvent* pEvent)
{
    const QPoint point = pEvent->position().toPoint();
    if (m_nPressedButton >= 0)
    {
        SetHovered(tabAt(point), CloseButtonAt(point));
        pEvent->accept();
        return;
    }
    if (m_nDragged < 0 || !m_bMovable || !(pEvent->buttons() & Qt::LeftButton))
    {
        QWidget::mouseMoveEvent(pEvent);
        return;
    }
    if (!m_bDragging && (point - m_ptPress).manhattanLength() < QApplication::startDragDistance())
        return;
    m_bDragging = true;
    // The dragged tab changes places with a neighbour once the pointer is past the neighbour's
    // middle.
    while (m_nDragged + 1 < count() && point.x() > tabRect(m_nDragged + 1).center().x())
    {
        const int nFrom = m_nDragged;
        moveTab(nFrom, nFrom + 1);
        m_nDragged = nFrom + 1;
    }
    while (m_nDragged > 0 && point.x() < tabRect(m_nDragged - 1).center().x())
    {
        const int nFrom = m_nDragged;
        moveTab(nFrom, nFrom - 1);
        m_nDragged = nFrom - 1;
    }
    pEvent->accept();
}

void CTabStrip::mouseReleaseEvent(QMouseEvent* pEvent)
{
    if (pEvent->button() != Qt::LeftButton)
    {
        pEvent->ignore();
        return;
    }
    m_nDragged = -1;
    m_bDragging = false;
    if (m_nPressedButton < 0)
        return;
    const int nPressed = std::exchange(m_nPressedButton, -1);
    update(CloseButtonRect(nPressed));
    pEvent->accept();
    if (CloseButtonAt(pEvent->position().toPoint()) == nPressed)
        Q_EMIT tabCloseRequested(nPressed);
}

void CTabStrip::wheelEvent(QWheelEvent* pEvent)
{
    const int nDelta = pEvent->angleDelta().y() != 0 ? pEvent->angleDelta().y() : pEvent->angleDelta().x();
    if (nDelta == 0 || m_tabs.empty())
    {
        pEvent->ignore();
        return;
    }
    // As the toolkit's strips do: the wheel brings the neighbouring tab to the front.
    setCurrentIndex(std::clamp(m_nCurrent + (nDelta > 0 ? -1 : 1), 0, count() - 1));
    pEvent->accept();
}

void CTabStrip::resizeEvent(QResizeEvent* pEvent)
{
    QWidget::resizeEvent(pEvent);
    MakeVisible(m_nCurrent);
}

void CTabStrip::changeEvent(QEvent* pEvent)
{
    if (pEvent->type() == QEvent::StyleChange || pEvent->type() == QEvent::FontChange)
    {
        Invalidate(true);
        MakeVisible(m_nCurrent);
    }
    QWidget::changeEvent(pEvent);
}

int CTabStrip::CloseButtonAt(const QPoint& point) const
{
    const int nTab = tabAt(point);
    return nTab >= 0 && CloseButtonRect(nTab).contains(point) ? nTab : -1;
}

void CTabStrip::SetHovered(int nTab, int nButton)
{
    if (nTab != m_nHoveredTab)
    {
        update(tabRect(m_nHoveredTab));
        m_nHoveredTab = nTab;
        update(tabRect(m_nHoveredTab));
    }
    if (nButton != m_nHoveredButton)
    {
        update(CloseButtonRect(m_nHoveredButton));
        m_nHoveredButton = nButton;
        update(CloseButtonRect(m_nHoveredButton));
    }
}

// Indices move with the tabs: a press, hover or drag kept across the change would name another
// tab.
void CTabStrip::ForgetPointer()
{
    m_nHoveredTab = m_nHoveredButton = m_nPressedButton = -1;
    m_nDragged = -1;
    m_bDragging = false;
}

// The group ----------------------------------------------------------------------------------------

CTabGroup::CTabGroup(QWidget* pParent)
    : QWidget(pParent), m_pStrip(new CTabStrip(this)), m_pStack(new QStackedWidget(this))
{
    connect(m_pStrip, &CTabStrip::currentChanged, this, &CTabGroup::OnStripChanged);
    connect(m_pStrip, &CTabStrip::tabBarClicked, this, &CTabGroup::tabBarClicked);
    connect(m_pStrip, &CTabStrip::tabMoved, this, &CTabGroup::OnTabMoved);
    // However a page leaves the stack (taken out, or destroyed as it stands), its tab goes too.
    connect(m_pStack, &QStackedWidget::widgetRemoved, m_pStrip, &CTabStrip::removeTab);
}

QSize CTabGroup::sizeHint() const
{
    const QSize stack = m_pStack->sizeHint();
    return {std::max(m_pStrip->sizeHint().width() + CornerWidth(), stack.width()), TopHeight() + stack.height()};
}

QSize CTabGroup::minimumSizeHint() const
{
    const QSize stack = m_pStack->minimumSizeHint();
    return {std::max(m_pStrip->minimumSizeHint().width() + CornerWidth(), stack.width()),
            TopHeight() + stack.height()};
}

bool CTabGroup::event(QEvent* pEvent)
{
    if (pEvent->type() == QEvent::LayoutRequest)
        Place();
    return QWidget::event(pEvent);
}

void CTabGroup::resizeEvent(QResizeEvent* pEvent)
{
    QWidget::resizeEvent(pEvent);
    Place();
}

int CTabGroup::CornerWidth() const
{
    return m_pCorner ? m_pCorner->sizeHint().width() : 0;
}

int CTabGroup::TopHeight() const
{
    return std::max(m_pStrip->sizeHint().height(), m_pCorner ? m_pCorner->sizeHint().height() : 0);
}

// The strip across the top with the corner widget at its end, the pages in all the room below,
// whatever their least sizes: a page too large for the group is cut, never the group's
// neighbours.
void CTabGroup::Place()
{
    const int nTop = TopHeight();
    const int nCorner = CornerWidth();
    m_pStrip->setGeometry(0, 0, std::max(0, width() - nCorner), nTop);
    if (m_pCorner)
        m_pCorner->setGeometry(width() - nCorner, 0, nCorner, nTop);
    m_pStack->setGeometry(0, nTop, width(), std::max(0, height() - nTop));
}

int CTabGroup::count() const
{
    return m_pStrip->count();
}

int CTabGroup::insertTab(int nIndex, QWidget* pPage, const QString& sText)
{
    if (!pPage)
        return -1;
    if (nIndex < 0 || nIndex > count())
        nIndex = count();
    // A page taken out before tells the stack of its end again (below).
    pPage->setAttribute(Qt::WA_NoChildEventsForParent, false);
    nIndex = m_pStack->insertWidget(nIndex, pPage);
    return m_pStrip->insertTab(nIndex, sText);
}

void CTabGroup::removeTab(int nIndex)
{
    QWidget* pPage = m_pStack->widget(nIndex);
    if (!pPage)
        return;
    // In a batch the pages are out of sight from the first one taken away until its end: the
    // stack would show each next page in turn (laying it out, showing its children), as closing
    // every document takes away the front page again and again.
    if (m_bBatch && pPage == m_pStack->currentWidget() && !m_bPagesHidden && m_pStack->isVisible())
    {
        m_pStack->hide();
        m_bPagesHidden = true;
    }
    // Taken at its index: the stack's removeWidget looks at every page for it. The page stays the
    // stack's child until it is parked or destroyed, and the stack's layout, told of that, would
    // look at every page again for one it no longer holds; for thousands of pages closing at exit
    // those two walks were a tenth of the closing.
    auto* pLayout = static_cast<QStackedLayout*>(m_pStack->layout());
    delete pLayout->takeAt(nIndex);
    pLayout->invalidate();
    pPage->setAttribute(Qt::WA_NoChildEventsForParent, true);
}

int CTabGroup::indexOf(const QWidget* pPage) const
{
    return m_pStack->indexOf(pPage);
}

QWidget* CTabGroup::widget(int nIndex) const
{
    return m_pStack->widget(nIndex);
}

int CTabGroup::currentIndex() const
{
    return m_pStrip->currentIndex();
}

QWidget* CTabGroup::currentWidget() const
{
    return m_pStack->currentWidget();
}

void CTabGroup::setCurrentIndex(int nIndex)
{
    m_pStrip->setCurrentIndex(nIndex);
}

void CTabGroup::setCurrentWidget(QWidget* pPage)
{
    setCurrentIndex(indexOf(pPage));
}

QString CTabGroup::tabText(int nIndex) const
{
    return m_pStrip->tabText(nIndex);
}

void CTabGroup::setTabText(int nIndex, const QString& sText)
{
    m_pStrip->setTabText(nIndex, sText);
}

void CTabGroup::setCornerWidget(QWidget* pWidget)
{
    m_pCorner = pWidget;
    if (pWidget)
    {
        pWidget->setParent(this);
        pWidget->show();
    }
    updateGeometry();
    Place();
}

// During a batch the pages are not painted either: a page painted at once (an activated view
// asks for that) walked every other page of the group.
void CTabGroup::SetBatch(bool bBatch)
{
    m_bBatch = bBatch;
    setUpdatesEnabled(!bBatch);
    m_pStrip->SetBatch(bBatch);
    if (!bBatch && m_bPagesHidden)
    {
        m_bPagesHidden = false;
        m_pStack->show();
    }
}

void CTabGroup::OnStripChanged(int nIndex)
{
    if (nIndex >= 0)
        m_pStack->setCurrentIndex(nIndex);
    Q_EMIT currentChanged(nIndex);
}

void CTabGroup::OnTabMoved(int nFrom, int nTo)
{
    // The stack follows the strip without the strip hearing of it.
    QWidget* pPage = m_pStack->widget(nFrom);
    if (!pPage)
        return;
    const QSignalBlocker block(m_pStack);
    m_pStack->removeWidget(pPage);
    m_pStack->insertWidget(nTo, pPage);
    m_pStack->setCurrentIndex(m_pStrip->currentIndex());
}

QRect TabCloseButtonRect(const CTabStrip* pStrip, int nIndex)
{
    return pStrip ? pStrip->CloseButtonRect(nIndex) : QRect();
}

} // namespace Kit
