#pragma once
// The rows a property page puts into a property grid, one per preference
// variable: a check box, a number, or a text with optional drop-down items,
// password masking and a browse button. A row shows the variable's current
// copy when it is made and whenever that copy changes; what the user enters
// goes into the current copy (mode 0: the grid edits live) or the edited copy
// (any other mode: the owner commits later).
//
// User-interface thread only.

#include "Kit/PropertyGrid.h"

#include <boost/signals2/trackable.hpp>

#include <memory>
#include <string>

namespace QM::SDK
{

class IPreferenceVariable;

class CPrefProp : public Kit::IPropertyRow, public boost::signals2::trackable
{
public:
    CPrefProp(IPreferenceVariable* pVariable, Win::CWnd* pGrid, int nMode);

    std::wstring GetName() const override;
    std::wstring GetDescription() const override;
    std::wstring GetValueText() const override { return m_sValue; }

    IPreferenceVariable* GetVariable() const { return m_pVariable; }
    int GetMode() const { return m_nMode; }
    // The slot of the variable's change signal: the row shows the current copy again.
    virtual void RefreshFromVariable(IPreferenceVariable* pVariable);

protected:
    void Redraw();

    IPreferenceVariable* m_pVariable;
    Win::CWnd* m_pGridWnd;
    int m_nMode;
    // The row's own value, as the grid shows it.
    std::wstring m_sValue;
};

class CCheckBoxProp : public CPrefProp
{
public:
    CCheckBoxProp(IPreferenceVariable* pVariable, Win::CWnd* pGrid, int nMode);
    EKind GetKind() const override { return EKind::Check; }
    bool IsChecked() const override;
    bool CanType() const override { return false; }
    void OnEdited(const std::wstring&) override {}
    void OnToggle() override;
};

class CNumberPrefProp : public CPrefProp
{
public:
    CNumberPrefProp(IPreferenceVariable* pVariable, Win::CWnd* pGrid, int nMode);
    EKind GetKind() const override { return EKind::Number; }
    // A number outside the variable's limits is refused with a message; nothing is stored.
    void OnEdited(const std::wstring& sText) override;
    void RefreshFromVariable(IPreferenceVariable* pVariable) override;
};

class CTextProp : public CPrefProp
{
public:
    // Raises QM::Base::CWorkError when the variable is not a string variable.
    CTextProp(IPreferenceVariable* pVariable, Win::CWnd* pGrid, int nMode);
    EKind GetKind() const override { return EKind::Text; }
    bool CanType() const override;
    std::vector<std::wstring> GetItems() const override;
    wchar_t GetPasswordChar() const override;
    bool HasBrowseButton() const override;
    void OnEdited(const std::wstring& sText) override;
    void OnBrowse() override;
    bool OnKey(Win::UINT nVk, int nModifiers) override;
};

// The row for a variable: a check box when its property info says so, else a number row for
// an integer variable, else a text row.
std::unique_ptr<CPrefProp> CreatePrefProp(IPreferenceVariable* pVariable, Win::CWnd* pGrid, int nMode);

// The new text of a folder browse: the folder when the browse mode is 0, else the current
// text with the folder appended to its ";"-separated list.
std::wstring BrowsedFolderText(const std::wstring& sCurrent, const std::wstring& sFolder, int nBrowseMode);
// Where a folder browse starts: the edited text without trailing ";", then only its last
// ";"-separated part, without a trailing separator.
std::wstring BrowseStartFolder(std::wstring sEdited);

} // namespace QM::SDK
