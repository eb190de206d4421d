#include "Synx/Components/Cf/CFOptions.h"

#include "Interface/Base/Check.h"
#include "Interface/SDK/IASManager.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IPreferenceVariable.h"
#include "Synx/Components/Cf/CFOptionTable.h"
#include "Synx/Components/Cf/CFSettingsTab.h"

namespace QM::SyntaxParser
{

void CCFOptions::Init(QM::SDK::IApplication* pApp, ISemanticCodeFormater* pFormatter)
{
    QM_CHECK_ALIVE(pApp);
    m_nUseEdited = 0;
    m_pApp = pApp;
    QM::SDK::IASManager* pManager = pApp->GetASManager();
    QM_CHECK(pManager != nullptr);
    m_pPage = new CCFSettingsTab(pApp, pFormatter, this);
    pManager->AddCustomPreferenceTab(m_pPage);
}

int CCFOptions::GetOption(const std::wstring& sKey) const
{
    // The preference manager releases its pages at exit, possibly before the last reader asks.
    QM::SDK::IPreferenceVariable* pVariable = QM::Base::IsAlive(m_pPage) ? m_pPage->GetVariable(sKey) : nullptr;
    if (pVariable)
        return pVariable->GetInt(m_nUseEdited != 0, false);
    const SCFOption* pOption = FindCFOption(sKey);
    return pOption ? pOption->m_nDefault : 0;
}

int CCFOptions::GetTabSize() const
{
    const int nSize = GetOption(L"cf_tab_size");
    if (nSize <= 0)
        return 4;
    return nSize > kMaxTabSize ? kMaxTabSize : nSize;
}

} // namespace QM::SyntaxParser
