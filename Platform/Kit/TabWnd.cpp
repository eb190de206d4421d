#include "Kit/TabWnd.h"

#include "Win/Gui/QtConvert.h"

#include <QSignalBlocker>
#include <QTabBar>
#include <QWidget>

#include <algorithm>
#include <cstdint>

namespace Kit
{

namespace
{

// The tab window's own widget: the tab row is a child, the tabs' windows are the others.
QTabBar* TabBarOf(const Win::CWnd* pWnd)
{
    QWidget* pWidget = pWnd->GetWidget();
    return pWidget != nullptr ? pWidget->findChild<QTabBar*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

} // namespace

bool CTabWnd::Create(Style eStyle, const Win::RECT& rect, Win::CWnd* pParent, Win::UINT nID, Location eLocation,
                     bool /*bCloseButton*/)
{
    m_eStyle = eStyle;
    m_eLocation = eLocation;
    return Win::CWnd::Create(pParent, nID, rect, Win::WS_CHILD | Win::WS_VISIBLE);
}

QWidget* CTabWnd::CreateWidget(QWidget* pParent)
{
    auto* pWidget = new QWidget(pParent);
    auto* pTabs = new QTabBar(pWidget);
    pTabs->setExpanding(false);
    pTabs->setDrawBase(true);
    pTabs->setShape(m_eLocation == LOCATION_TOP ? QTabBar::RoundedNorth : QTabBar::RoundedSouth);
    QObject::connect(pTabs, &QTabBar::tabBarClicked, pWidget, [this](int nTab) { TabClicked(nTab); });
    // Keys that move between the tabs (Ctrl+PgUp, arrows on the row) change the tab as a click does.
    QObject::connect(pTabs, &QTabBar::currentChanged, pWidget,
                     [this](int nTab)
                     {
                         if (nTab != m_nActive)
                             SetActiveTab(nTab);
                     });
    return pWidget;
}

void CTabWnd::TabClicked(int nTab)
{
    if (nTab >= 0 && nTab != m_nActive)
        SetActiveTab(nTab);
}

void CTabWnd::AddTab(Win::CWnd* pWnd, const std::wstring& sLabel, int nImage, bool bDetachable)
{
    QTabBar* pTabs = TabBarOf(this);
    if (pTabs == nullptr)
        return;
    m_aTabs.push_back(STab{pWnd, sLabel, nImage, bDetachable});
    {
        const QSignalBlocker block(pTabs);
        pTabs->addTab(Win::ToQString(sLabel));
    }
    if (pWnd != nullptr && pWnd->GetWidget() != nullptr && pWnd->GetWidget()->parentWidget() != GetWidget())
        pWnd->GetWidget()->setParent(GetWidget());
    if (m_nActive < 0)
    {
        m_nActive = 0;
        RecalcLayout();
    }
    else if (pWnd != nullptr && pWnd != GetTabWnd(m_nActive) && pWnd->GetWidget() != nullptr)
        pWnd->GetWidget()->hide();
}

int CTabWnd::GetTabsNum() const
{
    return int(m_aTabs.size());
}

std::wstring CTabWnd::GetTabLabel(int nTab) const
{
    return nTab >= 0 && nTab < GetTabsNum() ? m_aTabs[std::size_t(nTab)].sLabel : std::wstring();
}

Win::CWnd* CTabWnd::GetTabWnd(int nTab) const
{
    return nTab >= 0 && nTab < GetTabsNum() ? m_aTabs[std::size_t(nTab)].pWnd : nullptr;
}

int CTabWnd::GetActiveTab() const
{
    return m_nActive;
}

bool CTabWnd::SetActiveTab(int nTab)
{
    if (nTab < 0 || nTab >= GetTabsNum())
        return false;
    Win::CWnd* pOld = GetTabWnd(m_nActive);
    m_nActive = nTab;
    if (QTabBar* pTabs = TabBarOf(this))
    {
        const QSignalBlocker block(pTabs);
        pTabs->setCurrentIndex(nTab);
    }
    Win::CWnd* pNew = GetTabWnd(nTab);
    if (pOld != nullptr && pOld != pNew && pOld->GetWidget() != nullptr)
        pOld->GetWidget()->hide();
    RecalcLayout();
    if (Win::CWnd* pParent = GetParent())
        pParent->SendMessage(WM_CHANGE_ACTIVE_TAB, Win::WPARAM(nTab), Win::LPARAM(reinterpret_cast<std::uintptr_t>(this)));
    return true;
}

void CTabWnd::ModifyTabStyle(Style eStyle)
{
    // The kit's own tab look stands for every style; the style is kept for those who ask.
    m_eStyle = eStyle;
}

Win::RECT CTabWnd::GetTabsRect() const
{
    QTabBar* pTabs = TabBarOf(this);
    return pTabs != nullptr ? Win::ToRECT(pTabs->geometry()) : Win::RECT{0, 0, 0, 0};
}

void CTabWnd::RecalcLayout()
{
    QWidget* pWidget = GetWidget();
    QTabBar* pTabs = TabBarOf(this);
    if (pWidget == nullptr || pTabs == nullptr)
        return;
    const int nHeight = pTabs->sizeHint().height();
    const int nTop = m_eLocation == LOCATION_TOP ? 0 : pWidget->height() - nHeight;
    pTabs->setGeometry(0, nTop, pWidget->width(), nHeight);
    const QRect area = m_eLocation == LOCATION_TOP
                           ? QRect(0, nHeight, pWidget->width(), std::max(0, pWidget->height() - nHeight))
                           : QRect(0, 0, pWidget->width(), std::max(0, pWidget->height() - nHeight));
    if (Win::CWnd* pActive = GetTabWnd(m_nActive); pActive != nullptr && pActive->GetWidget() != nullptr)
    {
        QWidget* pPage = pActive->GetWidget();
        pPage->move(area.topLeft());
        pPage->show();
        pPage->raise();
    }
    pTabs->raise();
}

void CTabWnd::OnSetFocus(Win::CWnd* /*pOldWnd*/)
{
    if (Win::CWnd* pActive = GetTabWnd(m_nActive); pActive != nullptr && pActive->IsWindow())
        pActive->SetFocus();
}

void CTabWnd::OnSize(Win::UINT /*nType*/, int /*cx*/, int /*cy*/)
{
    RecalcLayout();
}

} // namespace Kit
