#include "Quillmere/Components/FindReplComponent/Finder/FindSettings.h"

#include "Interface/Base/Check.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IASManager.h"
#include "Interface/SDK/IPreferenceTab.h"
#include "Interface/SDK/IPreferenceVariable.h"

namespace QM::Find
{

void CFindSettings::Init(QM::SDK::IApplication* pApplication)
{
    QM_CHECK_ALIVE(pApplication);
    m_pApplication = pApplication;
    QM::SDK::IASManager* pPrefs = pApplication->GetASManager();
    if (!pPrefs)
        return;
    QM::SDK::IPreferenceTab* pPage = pPrefs->AddPreferenceTab(L"IDE/General");
    // "&&": the group shows the ampersand itself, not a mnemonic under the next letter.
    pPage->AddGroup(400, L"Find && Replace:");
    m_pTextAtCursor = pPrefs->AddCheckBoxVariable(L"qm_findtextatcursor", pPage, 1, L"Find text at cursor",
                                                  Win::RECT{10, 420, 300, 450});
    m_pFlags = pPrefs->RegisterVariable(L"Find:Flags");
    // The marks of the last run mean nothing to a new one.
    m_pFlags->SetInt(0);
    m_pMarkerText = pPrefs->RegisterVariable(L"Find:MarkerText");
}

bool CFindSettings::IsFindTextAtCursor() const
{
    return m_pTextAtCursor && m_pTextAtCursor->GetInt() != 0;
}

} // namespace QM::Find
