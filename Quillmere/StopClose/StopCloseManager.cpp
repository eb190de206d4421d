#include "StopCloseManager.h"

#include "Interface/Base/Check.h"
#include "StopCloseDlg.h"

namespace QM::SDK
{

void CStopCloseManager::Register(IStopCloseItem* item)
{
    QM_CHECK_MSG(item != nullptr, L"A stop/close item must not be null");
    m_aItems.push_back(item);
}

bool CStopCloseManager::CanClose()
{
    for (IStopCloseItem* pItem : m_aItems)
        if (!pItem->IsFinished())
            return false;
    return true;
}

bool CStopCloseManager::ShowDialog()
{
    // A fresh dialog per call, over the application's main window (the dialog's default owner).
    CStopCloseDlg dlg(m_aItems);
    return dlg.DoModal() == Win::IDOK;
}

} // namespace QM::SDK
