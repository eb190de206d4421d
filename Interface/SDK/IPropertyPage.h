#pragma once
// Property grids of preference variables. A property page holds variables under
// group captions and fills a grid with one row per variable; the grid is a
// grid in a component's own dialog (IDlgPropertyCtrl, made by the main frame's
// CreatePropertyList), a grid on a preferences page (the preference manager's
// CreatePropertyList) or the "Properties" bar (IPropertyBar, the application's
// GetPropertyBar). Rows edit the variables directly (mode 0) or their edited
// copies (any other mode). User-interface thread only.

#include "Interface/Base/IBase.h"
#include "Interface/SDK/IPreferenceTab.h"
#include "Win/Types.h"

#include <boost/signals2/signal.hpp>

#include <string>
#include <vector>

namespace Win
{
class CWnd;
}

namespace QM::SDK
{

class IPreferenceVariable;

class IQMPropertyPage : public QM::Base::IBase
{
public:
    // Puts the variable under the group (added at the end of the groups the first time it is
    // named); a variable added again keeps its first group.
    virtual void AddVariable(IPreferenceVariable* pVariable, const std::wstring& sGroup) = 0;
    // Release (from IBase) destroys the page.
    virtual std::vector<IPreferenceVariable*> GetVariables() = 0;
    virtual std::vector<IPreferenceVariable*> GetVariables(const std::wstring& sGroup) = 0;
    // Removes every variable and group.
    virtual void Clear() = 0;
    // Puts the groups and rows into the page's grid and expands every group.
    virtual void Fill() = 0;

protected:
    ~IQMPropertyPage() override = default;
};

// A property grid in a component's own dialog.
class IDlgPropertyCtrl
{
public:
    virtual bool Create(Win::CWnd* pParent, const Win::RECT* pRect, int nId) = 0;
    // Removes every row.
    virtual void Clear() = 0;
    // A new page bound to this grid, whose rows get the mode; the caller releases it.
    virtual IQMPropertyPage* CreatePage(const std::wstring& sName, int nMode) = 0;
    virtual IQMPropertyPage* GetPage() = 0;
    // Removes every row, makes the page current and fills it.
    virtual void SetPage(IQMPropertyPage* pPage) = 0;
    // Removes every row, destroys the window and the object.
    virtual void Destroy() = 0;

protected:
    virtual ~IDlgPropertyCtrl() = default;
};

// A property grid placed on a preferences page (the preference manager's CreatePropertyList):
// the grid of a dialog that is at the same time one of the page's custom controls. A page of
// its own (a custom IPreferenceTab) creates the window through the custom-control face and
// fills the grid through the grid face.
class IPreferencesPropertyList
{
public:
    virtual IDlgPropertyCtrl* GetGrid() = 0;
    virtual IPFCustomControl* GetCustomControl() = 0;
    // Fired once the grid has created its window through its custom-control face.
    virtual boost::signals2::signal<void()>& GetCreatedSignal() = 0;

protected:
    virtual ~IPreferencesPropertyList() = default;
};

// The "Properties" docking bar.
class IPropertyBar
{
public:
    // A new page that fills this bar's grid; the caller releases it.
    virtual IQMPropertyPage* CreatePage(const std::wstring& sName) = 0;
    // SetPage when the page is not null, then shows the bar.
    virtual void ShowPage(IQMPropertyPage* pPage) = 0;
    virtual void SetPage(IQMPropertyPage* pPage) = 0;
    virtual IQMPropertyPage* GetPage() = 0;
    virtual void Clear() = 0;
    virtual bool Create(Win::CWnd* pParent, const Win::RECT* pRect, int nId) = 0;
    // Destroys the window and the object.
    virtual void Destroy() = 0;

protected:
    virtual ~IPropertyBar() = default;
};

} // namespace QM::SDK
