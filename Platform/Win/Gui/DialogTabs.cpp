// The tab control of dialogs, over a tab bar of the toolkit.
#include "Win/Gui/Dialog.h"
#include "Win/Gui/DialogPrivate.h"

#include <QSignalBlocker>
#include <QTabBar>

namespace Win
{

namespace
{

QTabBar* TabsOf(const CWnd* pWnd)
{
    return qobject_cast<QTabBar*>(pWnd->GetWidget());
}

} // namespace

bool CTabCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParent, UINT nID)
{
    return CreateControl(pParent, nID, rect, dwStyle, {});
}

QWidget* CTabCtrl::CreateWidget(QWidget* pParent)
{
    auto* pTabs = new QTabBar(pParent);
    pTabs->setExpanding(false);
    pTabs->setDrawBase(true);
    QObject::connect(pTabs, &QTabBar::currentChanged, pTabs, [this](int) { Notify(TCN_SELCHANGE); });
    return pTabs;
}

std::wstring CTabCtrl::GetControlText() const
{
    return GetItemText(GetCurSel());
}

int CTabCtrl::InsertItem(int nIndex, const std::wstring& sText)
{
    QTabBar* pTabs = TabsOf(this);
    if (!pTabs || nIndex < 0)
        return -1;
    // The first tab becomes the selection by itself; the program made it, so no notification.
    const CQuiet quiet(this);
    return pTabs->insertTab(nIndex, ToQString(sText));
}

int CTabCtrl::GetItemCount() const
{
    const QTabBar* pTabs = TabsOf(this);
    return pTabs ? pTabs->count() : 0;
}

std::wstring CTabCtrl::GetItemText(int nIndex) const
{
    const QTabBar* pTabs = TabsOf(this);
    return pTabs && nIndex >= 0 && nIndex < pTabs->count() ? pTabs->tabText(nIndex).toStdWString() : std::wstring();
}

int CTabCtrl::GetCurSel() const
{
    const QTabBar* pTabs = TabsOf(this);
    return pTabs ? pTabs->currentIndex() : -1;
}

int CTabCtrl::SetCurSel(int nIndex)
{
    QTabBar* pTabs = TabsOf(this);
    if (!pTabs || nIndex < 0 || nIndex >= pTabs->count())
        return -1;
    const int nOld = pTabs->currentIndex();
    const CQuiet quiet(this);
    pTabs->setCurrentIndex(nIndex);
    return nOld;
}

bool CTabCtrl::DeleteAllItems()
{
    QTabBar* pTabs = TabsOf(this);
    if (!pTabs)
        return false;
    const CQuiet quiet(this);
    while (pTabs->count() > 0)
        pTabs->removeTab(0);
    return true;
}

} // namespace Win
