#include "Quillmere/Preferences/PropertyPages.h"

#include "Interface/Base/IBase.h"
#include "Interface/SDK/IPreferenceVariable.h"
#include "Quillmere/PrefControls/PrefProps.h"

#include <algorithm>

namespace QM::SDK
{

// --- Pages --------------------------------------------------------------------

void CPropertyPage::AddVariable(IPreferenceVariable* pVariable, const std::wstring& sGroup)
{
    if (std::find(m_aGroups.begin(), m_aGroups.end(), sGroup) == m_aGroups.end())
        m_aGroups.push_back(sGroup);
    const bool bKnown = std::any_of(m_aMembers.begin(), m_aMembers.end(),
                                    [&](const auto& member) { return member.first == pVariable; });
    if (!bKnown)
        m_aMembers.emplace_back(pVariable, sGroup);
}

std::vector<IPreferenceVariable*> CPropertyPage::GetVariables()
{
    std::vector<IPreferenceVariable*> aVariables;
    for (const auto& [pVariable, sGroup] : m_aMembers)
        aVariables.push_back(pVariable);
    return aVariables;
}

std::vector<IPreferenceVariable*> CPropertyPage::GetVariables(const std::wstring& sGroup)
{
    std::vector<IPreferenceVariable*> aVariables;
    for (const auto& [pVariable, sMemberGroup] : m_aMembers)
        if (sMemberGroup == sGroup)
            aVariables.push_back(pVariable);
    return aVariables;
}

void CPropertyPage::Clear()
{
    m_aGroups.clear();
    m_aMembers.clear();
}

void CPropertyPage::FillGrid(Kit::CPropertyGrid* pGrid, int nMode)
{
    if (pGrid == nullptr || !pGrid->IsWindow())
        return;
    for (const std::wstring& sGroup : m_aGroups)
    {
        // Group captions are shown as given.
        const int nGroup = pGrid->AddGroup(sGroup);
        for (const auto& [pVariable, sMemberGroup] : m_aMembers)
            if (sMemberGroup == sGroup && QM::Base::IsAlive(pVariable))
                pGrid->AddRow(nGroup, CreatePrefProp(pVariable, pGrid, nMode));
    }
    pGrid->ExpandAll();
}

void CPropertyPage::Fill()
{
    FillGrid(m_pOwner ? m_pOwner->GetGrid() : nullptr, 0);
}

void CDlgPropertyPage::Fill()
{
    FillGrid(m_pGrid, m_nMode);
}

// --- Grid of a dialog -----------------------------------------------------------

CQMPropertyList::~CQMPropertyList()
{
    m_nValid = 100;
}

bool CQMPropertyList::Create(Win::CWnd* pParent, const Win::RECT* pRect, int nId)
{
    const Win::RECT rc = pRect ? *pRect : Win::RECT{};
    return CreateGrid(pParent, Win::UINT(nId), rc, Win::WS_CHILD | Win::WS_VISIBLE | Win::WS_BORDER, false, false);
}

void CQMPropertyList::Clear()
{
    RemoveAll();
}

IQMPropertyPage* CQMPropertyList::CreatePage(const std::wstring& sName, int nMode)
{
    return new CDlgPropertyPage(sName, this, nMode);
}

void CQMPropertyList::SetPage(IQMPropertyPage* pPage)
{
    RemoveAll();
    m_pPage = pPage;
    if (pPage)
        pPage->Fill();
}

void CQMPropertyList::Destroy()
{
    RemoveAll();
    if (IsWindow())
        DestroyWindow();
    delete this;
}

// --- Grid on a preferences page -------------------------------------------------

int CQMPreferencesPropertyList::Create(Win::CWnd* pParent, int nId)
{
    const bool bCreated = CQMPropertyList::Create(pParent, &m_rc, nId);
    if (bCreated)
        m_sigCreated();
    return bCreated ? 1 : 0;
}

void CQMPreferencesPropertyList::Release()
{
    RemoveAll();
    if (IsWindow())
        DestroyWindow();
}

CPreferencesPropertyPage* CQMPreferencesPropertyList::CreatePreferencesPage(const std::wstring& sName)
{
    return new CPreferencesPropertyPage(sName, this);
}

// --- The "Properties" bar -------------------------------------------------------

CPropertyBar::~CPropertyBar()
{
    m_grid.RemoveAll();
}

IQMPropertyPage* CPropertyBar::CreatePage(const std::wstring& sName)
{
    return new CPropertyPage(sName, this);
}

void CPropertyBar::SetPage(IQMPropertyPage* pPage)
{
    m_grid.RemoveAll();
    m_pPage = pPage;
    if (pPage)
        pPage->Fill();
}

void CPropertyBar::ShowPage(IQMPropertyPage* pPage)
{
    if (pPage)
        SetPage(pPage);
    if (m_fnShowBar)
        m_fnShowBar();
}

void CPropertyBar::Clear()
{
    m_grid.RemoveAll();
}

bool CPropertyBar::Create(Win::CWnd* pParent, const Win::RECT* pRect, int nId)
{
    const Win::RECT rc = pRect ? *pRect : Win::RECT{};
    if (!m_wnd.Create(pParent, Win::UINT(nId), rc, Win::WS_CHILD | Win::WS_VISIBLE, L"Properties"))
        return false;
    return m_grid.CreateGrid(&m_wnd, 1, Win::RECT{0, 0, rc.right - rc.left, rc.bottom - rc.top},
                             Win::WS_CHILD | Win::WS_VISIBLE, false, true);
}

Win::BOOL CPropertyBar::Create(Win::CWnd* pParent)
{
    Win::RECT rc = pParent ? pParent->GetClientRect() : Win::RECT{0, 0, 200, 300};
    return Create(pParent, &rc, 1100) ? 1 : 0;
}

void CPropertyBar::Move(int nLeft, int nTop, int nRight, int nBottom)
{
    if (!m_wnd.IsWindow())
        return;
    m_wnd.MoveWindow(Win::RECT{nLeft, nTop, nRight, nBottom});
    m_grid.MoveWindow(Win::RECT{0, 0, nRight - nLeft, nBottom - nTop});
}

void CPropertyBar::Destroy()
{
    m_grid.RemoveAll();
    if (m_wnd.IsWindow())
        m_wnd.DestroyWindow();
    delete this;
}

} // namespace QM::SDK
