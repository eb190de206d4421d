#include "Quillmere/Associations/ExtensionsList.h"

#include "Interface/SDK/IQMRegistryManager.h"
#include "Win/Gui/Dialog.h"

#include <algorithm>

CExtensionsList::CExtensionsList(QM::SDK::IQMRegistryManager* pStore) : m_pStore(pStore) {}

CExtensionsList::~CExtensionsList() = default;

int CExtensionsList::Create(Win::CWnd* pParent, int nId)
{
    if (!pParent && nId == 0)
        return 0;
    m_pList = std::make_unique<Win::CCheckListBox>();
    if (!m_pList->Create(Win::WS_CHILD | Win::WS_VISIBLE | Win::WS_BORDER, Win::RECT{10, 30, 210, 500},
                         pParent, Win::UINT(nId)))
        return 0;
    for (const std::wstring& sExtension : m_aExtensions)
    {
        const int nItem = m_pList->InsertString(-1, L"*." + sExtension);
        const bool bAssociated = m_pStore && m_pStore->IsExtensionAssociated(sExtension);
        m_pList->SetCheck(nItem, bAssociated ? 1 : 0);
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
    return m_pList && m_pList->IsWindow() ? m_pList->GetCount() : 0;
}

std::wstring CExtensionsList::GetItemText(int nItem) const
{
    if (nItem < 0 || nItem >= GetItemCount())
        return std::wstring();
    return m_pList->GetText(nItem);
}

bool CExtensionsList::GetCheck(int nItem) const
{
    return nItem >= 0 && nItem < GetItemCount() && m_pList->GetCheck(nItem) == 1;
}

void CExtensionsList::SetCheck(int nItem, bool bCheck)
{
    if (nItem >= 0 && nItem < GetItemCount())
        m_pList->SetCheck(nItem, bCheck ? 1 : 0);
}
