#include "Quillmere/Preferences/PreferenceTab.h"

#include "Interface/Base/Check.h"
#include "Interface/SDK/IPreferenceVariable.h"
#include "Quillmere/PrefControls/PageControls.h"

#include <algorithm>
#include <optional>

namespace QM::SDK
{

CPreferenceTab::~CPreferenceTab()
{
    DestroyControls();
}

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
    for (IPreferenceVariable* pVariable : m_aVariables)
        CreatePrefControl(pParent, pVariable, m_aControls);

    const Win::RECT rcClient = pParent->GetClientRect();
    const int nWidth = rcClient.right - rcClient.left;
    const int nHeight = rcClient.bottom - rcClient.top;
    for (const SGroup& group : m_aGroups)
        CreateGroupFrame(pParent,
                         Win::RECT{0, group.m_nTop, nWidth - 10, group.m_nBottom == -1 ? nHeight - 10 : group.m_nBottom},
                         group.m_sCaption, m_aControls);
    for (const SLabel& label : m_aLabels)
        CreatePrefLabel(pParent, label.m_rc, label.m_sText, label.m_nAutoWidth, m_aControls);

    for (CPFControl* pControl : m_aControls)
    {
        pControl->Redraw();
        pControl->ShowEdited();
        if (Win::CWnd* pWnd = pControl->GetWnd(); pWnd && int(pWnd->GetDlgCtrlID()) > 0)
            aOut.push_back(pWnd);
    }

    // Custom controls take the identifiers after the variables' tab indexes.
    const int nVariables = static_cast<int>(m_aVariables.size());
    for (std::size_t i = 0; i < m_aCustomControls.size(); ++i)
    {
        m_aCustomControls[i]->Create(pParent, nVariables + 1 + static_cast<int>(i));
        m_aCustomControls[i]->Show();
    }
}

void CPreferenceTab::DestroyControls()
{
    while (!m_aControls.empty())
    {
        CPFControl* pControl = m_aControls.back();
        m_aControls.pop_back();
        pControl->Destroy();
        pControl->Release();
    }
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
    // Every control stores, even after one refused its number: the message names the first.
    std::optional<CPrefValueError> error;
    for (CPFControl* pControl : m_aControls)
    {
        try
        {
            pControl->StoreEdit();
        }
        catch (const CPrefValueError& e)
        {
            if (!error)
                error = e;
            // The refused number is not kept: the field shows what is stored again.
            pControl->ShowEdited();
        }
    }
    if (error)
        throw *error;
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
