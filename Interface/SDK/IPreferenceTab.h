#pragma once
// Preference pages: one page of the preferences dialog, named by its path
// ("IDE/General", "Editor/Settings": a group and a page name joined by "/").
// Components get a generic page from the preference manager (AddPreferenceTab)
// and fill it with variables, group frames, free labels and custom controls;
// components with pages of their own implement this interface and hand them to
// the manager (AddCustomPreferenceTab).
//
// The preferences dialog drives a page in this order: OrderByPosition once,
// CreateControls when the page is shown, StoreEdits before Apply or OK and
// before the page is left, DestroyControls when it is left;
// ApplyCustomControls on Apply and OK, CancelCustomControls on Cancel,
// SetDefaults on Default.

#include "Interface/Base/IBase.h"
#include "Win/Types.h"

#include <string>
#include <vector>

namespace Win
{
class CWnd;
}

namespace QM::SDK
{

class IPreferenceVariable;

// A control a component places on a generic page. The page does not own it.
class IPFCustomControl
{
public:
    // Makes the control's window on the page window, with that control identifier.
    virtual int Create(Win::CWnd* pParent, int nId) = 0;
    // The user applied the preferences.
    virtual void Apply() = 0;
    // The user cancelled the preferences.
    virtual void Cancel() = 0;
    // Called right after Create.
    virtual void Show() = 0;
    virtual void Release() = 0;

protected:
    ~IPFCustomControl() = default;
};

class IPreferenceTab : public QM::Base::IBase
{
public:
    // The page path as the manager named it (translated).
    virtual std::wstring GetName() const = 0;
    // Appends the variable; the page does not own it.
    virtual void AddVariable(IPreferenceVariable* pVariable) = 0;
    // A group frame with that caption starts at top; the previous group, when
    // there is one, ends 10 pixels above it. The caption is translated when the
    // frame is made.
    virtual void AddGroup(int nTop, const std::wstring& sCaption) = 0;
    virtual void AddCustomControl(IPFCustomControl* pControl) = 0;
    // A free text shown as given (not translated); autoWidth non-zero makes the
    // label 5 pixels wide per character.
    virtual void AddLabel(const Win::RECT& rc, const std::wstring& sText, int nAutoWidth) = 0;
    // Creates every control of the page on the parent window and appends those
    // that take part in the keyboard order to aOut.
    virtual void CreateControls(Win::CWnd* pParent, std::vector<Win::CWnd*>& aOut) = 0;
    // Destroys the created controls, last first.
    virtual void DestroyControls() = 0;
    // Resets every variable of the page to its default.
    virtual void SetDefaults() = 0;
    virtual void CancelCustomControls() = 0;
    virtual void ApplyCustomControls() = 0;
    // Every created control writes its value into its variable's edited copy.
    virtual void StoreEdits() = 0;
    // Release (from IBase) destroys the page.
    // Puts the variables in row, then column order and numbers them from 1.
    virtual void OrderByPosition() = 0;
};

} // namespace QM::SDK
