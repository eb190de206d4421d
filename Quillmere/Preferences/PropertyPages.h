#pragma once
// Property pages and the grids they fill: a page keeps variables under group
// captions; CPropertyPage fills the "Properties" bar, CDlgPropertyPage the
// grid of a component's dialog (CQMPropertyList), CPreferencesPropertyPage a
// grid placed on a preferences page (CQMPreferencesPropertyList). The bar is
// CPropertyBar, the window the main frame puts into the "Properties" bar.

#include "Interface/SDK/IBarWnd.h"
#include "Interface/SDK/IPreferenceTab.h"
#include "Interface/SDK/IPropertyPage.h"
#include "Kit/PropertyGrid.h"

#include <boost/signals2/signal.hpp>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace QM::SDK
{

class CPropertyBar;

class CPropertyPage : public IQMPropertyPage
{
public:
    CPropertyPage(const std::wstring& sName, CPropertyBar* pOwner) : m_sName(sName), m_pOwner(pOwner) {}

    void AddVariable(IPreferenceVariable* pVariable, const std::wstring& sGroup) override;
    void Release() override { delete this; }
    std::vector<IPreferenceVariable*> GetVariables() override;
    std::vector<IPreferenceVariable*> GetVariables(const std::wstring& sGroup) override;
    void Clear() override;
    void Fill() override;

    const std::wstring& GetName() const { return m_sName; }
    const std::vector<std::wstring>& GetGroups() const { return m_aGroups; }

protected:
    // One group row per group, in the order the groups were first used, each with a row per
    // variable of the group (in the order they were added), every group expanded.
    void FillGrid(Kit::CPropertyGrid* pGrid, int nMode);

private:
    std::wstring m_sName;
    std::vector<std::wstring> m_aGroups;
    std::vector<std::pair<IPreferenceVariable*, std::wstring>> m_aMembers;
    CPropertyBar* m_pOwner;
};

class CQMPropertyList;

class CDlgPropertyPage : public CPropertyPage
{
public:
    CDlgPropertyPage(const std::wstring& sName, CQMPropertyList* pGrid, int nMode)
        : CPropertyPage(sName, nullptr), m_pGrid(pGrid), m_nMode(nMode)
    {
    }
    void Fill() override;
    int GetMode() const { return m_nMode; }

private:
    CQMPropertyList* m_pGrid;
    int m_nMode;
};

// Rows of a grid on a preferences page edit the variables at once.
class CPreferencesPropertyPage : public CDlgPropertyPage
{
public:
    CPreferencesPropertyPage(const std::wstring& sName, CQMPropertyList* pGrid) : CDlgPropertyPage(sName, pGrid, 0) {}
};

class CQMPropertyList : public IDlgPropertyCtrl, public Kit::CPropertyGrid
{
public:
    boost::signals2::signal<void()> m_sigChanged;
    // Fired once a preferences list has created its window.
    boost::signals2::signal<void()> m_sigCreated;

    CQMPropertyList() = default;
    ~CQMPropertyList() override;

    using Kit::CPropertyGrid::Create;
    bool Create(Win::CWnd* pParent, const Win::RECT* pRect, int nId) override;
    void Clear() override;
    IQMPropertyPage* CreatePage(const std::wstring& sName, int nMode) override;
    IQMPropertyPage* GetPage() override { return m_pPage; }
    void SetPage(IQMPropertyPage* pPage) override;
    void Destroy() override;

    int m_nValid = 10;

private:
    IQMPropertyPage* m_pPage = nullptr;
};

// A grid a component places on a generic preferences page (the manager's CreatePropertyList):
// the page creates it as a custom control over the rectangle given here.
class CQMPreferencesPropertyList : public CQMPropertyList, public IPFCustomControl, public IPreferencesPropertyList
{
public:
    explicit CQMPreferencesPropertyList(const Win::RECT& rc) : m_rc(rc) {}

    IDlgPropertyCtrl* GetGrid() override { return this; }
    IPFCustomControl* GetCustomControl() override { return this; }
    boost::signals2::signal<void()>& GetCreatedSignal() override { return m_sigCreated; }

    using CQMPropertyList::Create;
    int Create(Win::CWnd* pParent, int nId) override;
    void Apply() override {}
    void Cancel() override {}
    void Show() override {}
    // Destroys the window; the object stays with its owner.
    void Release() override;

    CPreferencesPropertyPage* CreatePreferencesPage(const std::wstring& sName);
    const Win::RECT& GetRect() const { return m_rc; }

private:
    Win::RECT m_rc;
};

class CPropertyBar : public IPropertyBar, public IBarWnd
{
public:
    // fnShowBar asks the main frame to show the "Properties" bar.
    explicit CPropertyBar(std::function<void()> fnShowBar = {}) : m_fnShowBar(std::move(fnShowBar)) {}
    ~CPropertyBar() override;

    IQMPropertyPage* CreatePage(const std::wstring& sName) override;
    void ShowPage(IQMPropertyPage* pPage) override;
    void SetPage(IQMPropertyPage* pPage) override;
    IQMPropertyPage* GetPage() override { return m_pPage; }
    void Clear() override;
    bool Create(Win::CWnd* pParent, const Win::RECT* pRect, int nId) override;
    void Destroy() override;

    Win::BOOL Create(Win::CWnd* pParent) override;
    void Move(int nLeft, int nTop, int nRight, int nBottom) override;
    void Release() override { delete this; }

    Kit::CPropertyGrid* GetGrid() { return &m_grid; }
    Win::CWnd* GetBarWindow() { return &m_wnd; }

private:
    std::function<void()> m_fnShowBar;
    Win::CWnd m_wnd;
    Kit::CPropertyGrid m_grid;
    IQMPropertyPage* m_pPage = nullptr;
};

} // namespace QM::SDK
