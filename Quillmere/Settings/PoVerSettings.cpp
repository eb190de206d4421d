#include "Quillmere/Settings/PoVerSettings.h"

#include "Interface/SDK/IASManager.h"
#include "Interface/SDK/IPreferenceTab.h"
#include "Interface/SDK/IPreferenceVariable.h"
#include "Polyglot/Polyglot.h"

#include <boost/bind/bind.hpp>

namespace QM::SDK
{

void CPoVerSettings::BuildPage(IASManager& manager, std::function<void(int)> fnModeChanged)
{
    IPreferenceTab* pTab = manager.AddPreferenceTab(kPage);
    pTab->AddLabel(Win::RECT{10, 15, 420, 95}, QM::Polyglot::CPolyglot::LoadStr(std::wstring(kDescription)),
                   0);
    pTab->AddGroup(0, L"Settings:");

    IPreferenceVariable* pStandard =
        manager.AddCheckBoxVariable(kStandardVar, pTab, 0, L"Standard", Win::RECT{10, 100, 400, 120});
    pStandard->GetViewInfo()->SetKind(PrefViewRadioButton);
    pStandard->SetInt(m_bEnabled ? 0 : 1);

    IPreferenceVariable* pEnable =
        manager.AddCheckBoxVariable(kEnableVar, pTab, 0, L"Portable", Win::RECT{10, 125, 400, 145});
    pEnable->GetViewInfo()->SetKind(PrefViewRadioButton);
    // The marker file, not a stored value, says whether this installation is portable.
    pEnable->SetInt(m_bEnabled ? 1 : 0);

    IPreferenceVariable* pSaveAnyway = manager.AddCheckBoxVariable(
        kSaveAnywayVar, pTab, 1, L"Save to registry anyway", Win::RECT{10, 150, 400, 170});
    m_bSaveAnyway = pSaveAnyway->GetInt() != 0;

    // Connected after the values above are set, so setting them fires nothing here.
    m_fnModeChanged = std::move(fnModeChanged);
    m_conSaveAnyway = pSaveAnyway->m_sigChanged.connect(
        boost::bind(&CPoVerSettings::OnSaveAnywayChanged, this, boost::placeholders::_1));
    m_conEnable = pEnable->m_sigChanged.connect(
        boost::bind(&CPoVerSettings::OnEnableChanged, this, boost::placeholders::_1));
}

void CPoVerSettings::OnSaveAnywayChanged(IPreferenceVariable* pVariable)
{
    m_bSaveAnyway = pVariable->GetInt() != 0;
}

void CPoVerSettings::OnEnableChanged(IPreferenceVariable* pVariable)
{
    const bool bEnabled = pVariable->GetInt() != 0;
    m_bEnabled = bEnabled;
    if (m_fnModeChanged)
        m_fnModeChanged(bEnabled ? 1 : 0);
}

} // namespace QM::SDK
