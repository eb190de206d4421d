#include "Quillmere/Associations/ExtensionsList.h"

#include "Interface/SDK/IQMRegistryManager.h"
#include "Win/Gui/QtConvert.h"
#include "Win/Gui/Wnd.h"

#include <QListWidget>

#include <algorithm>

// A list view in list style with a check box on every row.
class CExtensionsList::CCheckList : public Win::CWnd
{
public:
    QListWidget* List() const { return static_cast<QListWidget*>(GetWidget()); }

protected:
    QWidget* CreateWidget(QWidget* pParent) override
    {
        auto* pList = new QListWidget(pParent);
        pList->setViewMode(QListView::ListMode);
        pList->setFrameShape(QFrame::StyledPanel);
        return pList;
    }
};

CExtensionsList::CExtensionsList(QM::SDK::IQMRegistryManager* pStore) : m_pStore(pStore) {}

CExtensionsList::~CExtensionsList() = default;

int CExtensionsList::Create(Win::CWnd* pParent, int nId)
{
    if (!pParent && nId == 0)
        return 0;
    m_pList = std::make_unique<CCheckList>();
    if (!m_pList->Create(pParent, Win::UINT(nId), Win::RECT{10, 30, 210, 500},
                         Win::WS_CHILD | Win::WS_VISIBLE | Win::WS_BORDER))
        return 0;
    for (const std::wstring& sExtension : m_aExtensions)
    {
        auto* pItem = new QListWidgetItem(Win::ToQString(L"*." + sExtension), m_pList->List());
        pItem->setFlags(pItem->flags() | Qt::ItemIsUserCheckable);
        const bool bAssociated = m_pStore && m_pStore->IsExtensionAssociated(sExtension);
        pItem->setCheckState(bAssociated ? Qt::Checked : Qt::Unchecked);
    }
    return int(m_aExtensions.size());
}

void CExtensionsList::Apply()
{
    if (!m_pStore)
        return;
    for (int i = 0; i < GetItemCount(); ++i)
    {
        const std::wstring sExtension = GetItemText(i).substr(2); // without "*."
        const bool bAssociated = m_pStore->IsExtensionAssociated(sExtension);
        const bool bChecked = GetCheck(i);
        if (bAssociated && !bChecked)
            m_pStore->RestoreAssociation(sExtension);
        else if (!bAssociated && bChecked)
            m_pStore->AssociateExtension(sExtension);
    }
}

void CExtensionsList::AddExtension(const std::wstring& sExtension)
{
    if (std::find(m_aExtensions.begin(), m_aExtensions.end(), sExtension) == m_aExtensions.end())
        m_aExtensions.push_back(sExtension);
}

int CExtensionsList::GetItemCount() const
{
    return m_pList && m_pList->IsWindow() ? m_pList->List()->count() : 0;
}

std::wstring CExtensionsList::GetItemText(int nItem) const
{
    if (nItem < 0 || nItem >= GetItemCount())
        return std::wstring();
    return Win::FromQString(m_pList->List()->item(nItem)->text());
}

bool CExtensionsList::GetCheck(int nItem) const
{
    return nItem >= 0 && nItem < GetItemCount() && m_pList->List()->item(nItem)->checkState() == Qt::Checked;
}

void CExtensionsList::SetCheck(int nItem, bool bCheck)
{
    if (nItem >= 0 && nItem < GetItemCount())
        m_pList->List()->item(nItem)->setCheckState(bCheck ? Qt::Checked : Qt::Unchecked);
}
