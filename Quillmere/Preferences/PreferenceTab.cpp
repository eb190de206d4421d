#include "Quillmere/Preferences/PreferenceTab.h"

#include "Interface/Base/Check.h"
#include "Interface/SDK/IPreferenceVariable.h"

#include <algorithm>

namespace QM::SDK
{

void CPreferenceTab::AddVariable(IPreferenceVariable* pVariable)
{
    QM_CHECK_ALIVE(pVariable);
    m_aVariables.push_back(pVariable);
}

void CPreferenceTab::AddGroup(int nTop, const std::wstring& sCaption)
{
    // A new frame closes the one above it, leaving a 10-pixel gap.
    if (!m_aGroups.empty())
        m_aGroups.back().m_nBottom = nTop - 10;
    m_aGroups.push_back(SGroup{nTop, sCaption, -1});
}

void CPreferenceTab::AddCustomControl(IPFCustomControl* pControl)
{
    QM_CHECK_MSG(pControl != nullptr, L"A custom control of a preferences page must not be null");
    m_aCustomControls.push_back(pControl);
}

void CPreferenceTab::AddLabel(const Win::RECT& rc, const std::wstring& sText, int nAutoWidth)
{
    m_aLabels.push_back(SLabel{rc, sText, nAutoWidth});
}

void CPreferenceTab::CreateControls(Win::CWnd* pParent, std::vector<Win::CWnd*>& aOut)
{
    // The variables' controls, group frames and labels are made by the page
    // controls of the preferences dialog, which join here. The custom controls
    // already get the identifiers that follow the variables' tab indexes.
    const int nVariables = static_cast<int>(m_aVariables.size());
    for (std::size_t i = 0; i < m_aCustomControls.size(); ++i)
    {
        m_aCustomControls[i]->Create(pParent, nVariables + 1 + static_cast<int>(i));
        m_aCustomControls[i]->Show();
    }
}

void CPreferenceTab::DestroyControls()
{
    // No variable control exists yet (see CreateControls); custom controls live
    // as long as their parent window.
}

void CPreferenceTab::SetDefaults()
{
    for (IPreferenceVariable* pVariable : m_aVariables)
        if (QM::Base::IsAlive(pVariable))
            pVariable->ResetToDefault();
}

void CPreferenceTab::CancelCustomControls()
{
    for (IPFCustomControl* pControl : m_aCustomControls)
        pControl->Cancel();
}

void CPreferenceTab::ApplyCustomControls()
{
    for (IPFCustomControl* pControl : m_aCustomControls)
        pControl->Apply();
}

void CPreferenceTab::StoreEdits()
{
    // Only the variables' controls store edits, and none exists yet (see CreateControls).
}

void CPreferenceTab::Release()
{
    delete this;
}

void CPreferenceTab::OrderByPosition()
{
    // Rows first, then columns, so that the keyboard moves along the lines of
    // the page; equal positions keep the order in which they were added.
    auto Key = [](IPreferenceVariable* pVariable)
    {
        const Win::RECT rc = pVariable->GetViewInfo()->GetRect();
        return static_cast<long long>(rc.top) * 100 + rc.left;
    };
    std::stable_sort(m_aVariables.begin(), m_aVariables.end(),
                     [&](IPreferenceVariable* a, IPreferenceVariable* b) { return Key(a) < Key(b); });
    int nIndex = 1;
    for (IPreferenceVariable* pVariable : m_aVariables)
        pVariable->GetViewInfo()->SetTabIndex(nIndex++);
    m_bOrdered = true;
}

} // namespace QM::SDK
