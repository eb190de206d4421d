#pragma once
// Preference variables: every option of every component (an editor flag, a
// path, a number, the colour of a text style) is one named variable, created
// and kept by the preference manager (IASManager) and shown by the preference
// pages and property grids.
//
// A variable keeps three copies of its value: the current copy the program
// uses, the default copy the declaring component gave, and the edited copy an
// open preferences page works on. Each copy holds a text, an integer and a
// colour side by side; only the representation matching GetType means
// anything, but every one of them can be read at any time.
//
// Setters take (asDefault, edit) and getters (edited, default) to choose the
// copy; edit/edited wins over default, neither means the current copy.
//
// Variables live on the user-interface thread. Signals are delivered
// synchronously, in connection order, inside the call that fires them. A
// subscriber derived from boost::signals2::trackable must connect with
// boost::bind to itself so that its destruction disconnects it.

#include "Interface/Base/IBase.h"
#include "Interface/Base/LazySignal.h"
#include "Win/Types.h"

#include <string>
#include <vector>

namespace QM::SDK
{

class IPreferenceVariable;

// The type of a variable: fixed by the first setter that sets the current copy,
// by reading a stored text, or by the manager's typed helpers.
enum EPrefVarType : int
{
    QM_PV_NONE = 0, // not yet typed
    QM_PV_STRING = 1,
    QM_PV_INT = 2,
    QM_PV_COLOR = 3,
};

// Bits of SPrefColor::m_dwFlags.
constexpr Win::DWORD PrefColorForeTransparent = 1; // the foreground (text colour) is transparent
constexpr Win::DWORD PrefColorBackTransparent = 2; // the background is transparent

// The value of a colour option. A default-made record is the value a fresh
// variable holds: background transparent, both colours 0xFFFFFFFF.
struct SPrefColor
{
    Win::DWORD m_dwFlags = PrefColorBackTransparent;
    Win::COLORREF m_crBack = 0xFFFFFFFF; // valid while PrefColorBackTransparent is clear
    Win::COLORREF m_crFore = 0xFFFFFFFF; // valid while PrefColorForeTransparent is clear

    friend bool operator==(const SPrefColor&, const SPrefColor&) = default;
};

// Kinds of control a generic preferences page makes for a variable.
enum EPrefViewKind : int
{
    PrefViewCheckBox = 0,
    PrefViewEdit = 1, // text, or a number with a spin for an integer variable
    PrefViewColorList = 2,
    PrefViewFontList = 3,
    PrefViewItemList = 4,
    PrefViewRadioButton = 5, // consecutive radio buttons of a page form one group
};

// How a generic preferences page shows the variable.
class IVarViewInfo
{
public:
    // Stores the caption translated for the interface language; captionAbove
    // non-zero puts the label of an edit above it instead of to its left.
    virtual void SetCaption(const std::wstring& sCaption, int nCaptionAbove) = 0;
    // Stores the kind (EPrefViewKind) and clears both browse flags.
    virtual void SetKind(int nKind) = 0;
    // Where the control and its label go, in page pixels.
    virtual void SetRect(const Win::RECT& rc) = 0;
    // Width of the edit box of an edit; 0 = not given.
    virtual void SetControlWidth(int nWidth) = 0;
    // An edit gets a folder-browse button.
    virtual void SetBrowseFolder() = 0;
    // An edit gets a file-browse button; both texts are handed to the file dialog.
    virtual void SetBrowseFile(const std::wstring& sDefaultExtension, const std::wstring& sFilter) = 0;
    virtual std::wstring GetDefaultExtension() const = 0;
    virtual std::wstring GetFilter() const = 0;
    // Entries of an item list; editable 0 = choose only, non-zero = with an edit field.
    virtual void SetItems(const std::vector<std::wstring>& aItems, int nEditable) = 0;

    // What the pages and their controls read back.
    virtual IPreferenceVariable* GetOwner() const = 0;
    virtual std::wstring GetCaption() const = 0;
    virtual int GetCaptionAbove() const = 0;
    virtual int GetKind() const = 0;
    virtual Win::RECT GetRect() const = 0;
    virtual int GetControlWidth() const = 0;
    // Running number from 1 that the page gives when it orders its variables;
    // it is also the control's identifier.
    virtual int GetTabIndex() const = 0;
    virtual void SetTabIndex(int nIndex) = 0;
    virtual bool IsBrowseFolder() const = 0;
    virtual bool IsBrowseFile() const = 0;
    virtual std::vector<std::wstring> GetItems() const = 0;
    virtual int GetEditable() const = 0;
    // The range a number typed for an integer variable must lie in (both ends included); the
    // whole int range unless given. A number outside it is refused with a message, and
    // nothing is stored.
    virtual void SetLimits(int nMinimum, int nMaximum) = 0;
    virtual int GetMinimum() const = 0;
    virtual int GetMaximum() const = 0;

protected:
    ~IVarViewInfo() = default;
};

// How a property grid shows the variable as a row.
class IPropInfo
{
public:
    // The row's label, stored translated.
    virtual void SetName(const std::wstring& sName) = 0;
    // The row gets a "..." button for a folder: mode 0 replaces the value with
    // the folder, non-zero appends it to a ";"-separated list.
    virtual void SetBrowse(int nMode) = 0;
    // The row offers these values; editable 0 = the value can only be chosen.
    virtual void SetItems(const std::vector<std::wstring>& aItems, int nEditable) = 0;
    // The text of the grid's description area, stored translated.
    virtual void SetDescription(const std::wstring& sDescription) = 0;
    virtual void SetReadOnly() = 0;
    // The value is shown as this character repeated and edited hidden; 0 = none.
    virtual void SetPasswordChar(int nChar) = 0;
    virtual void SetCheckBox() = 0;

    // What the grid rows read back.
    virtual IPreferenceVariable* GetOwner() const = 0;
    virtual std::wstring GetName() const = 0;
    virtual std::wstring GetDescription() const = 0;
    virtual bool IsBrowse() const = 0;
    virtual int GetBrowseMode() const = 0;
    virtual std::vector<std::wstring> GetItems() const = 0;
    virtual int GetItemsEditable() const = 0;
    virtual bool IsReadOnly() const = 0;
    virtual bool IsCheckBox() const = 0;
    virtual wchar_t GetPasswordChar() const = 0;

protected:
    ~IPropInfo() = default;
};

class IPreferenceVariable : public QM::Base::IBase
{
public:
    // The current copy changed; the argument is the variable itself. Both signals are made when
    // the first slot connects (most variables never get one).
    QM::Base::CLazySignal<void(IPreferenceVariable*)> m_sigChanged;
    // The edited copy changed.
    QM::Base::CLazySignal<void(IPreferenceVariable*)> m_sigEditChanged;

    // edit: only the edited copy takes the value (m_sigEditChanged).
    // asDefault: the default copy takes it; when a stored value was loaded
    //   nothing else happens, otherwise it also becomes current as below.
    // neither: the current and edited copies take it, the type becomes the
    //   setter's, m_sigChanged fires.
    virtual void SetColor(const SPrefColor& value, bool bAsDefault = false, bool bEdit = false) = 0;
    virtual void SetInt(int nValue, bool bAsDefault = false, bool bEdit = false) = 0;
    virtual void SetString(const std::wstring& sValue, bool bAsDefault = false, bool bEdit = false) = 0;

    // A word kept for the caller; colour variables keep their channel mask here.
    virtual void SetUserData(int nData) = 0;
    virtual int GetUserData() const = 0;

    // Raises QM::Base::CWorkError unless the variable is a string variable.
    virtual std::wstring GetString(bool bEdited = false, bool bDefault = false) const = 0;
    virtual int GetInt(bool bEdited = false, bool bDefault = false) const = 0;
    virtual SPrefColor GetColor(bool bEdited = false, bool bDefault = false) const = 0;
    virtual EPrefVarType GetType() const = 0;

    virtual IVarViewInfo* GetViewInfo() = 0;
    virtual IPropInfo* GetPropInfo() = 0;
    virtual std::wstring GetName() const = 0;

    // The text kept in the settings store: the text itself for a string,
    // "INT:<n>", "COLOR:<fore>:<back>" with "TR" for a transparent channel, or
    // "RUNTIME:" for a runtime-only variable. Raises QM::Base::CCriticalError
    // for an untyped variable.
    virtual std::wstring ToRegString() const = 0;
    // Reads a stored text into the edited copy and, unless editOnly, the
    // current copy. Never fails and fires no signal.
    virtual void FromRegString(const std::wstring& sText, bool bEditOnly) = 0;

    // Default copy := current copy; no signal.
    virtual void SetDefaultFromCurrent() = 0;
    // Edited copy := default copy; fires m_sigEditChanged.
    virtual void EditDefault() = 0;
    // Current and edited copies := default copy; fires m_sigChanged, then m_sigEditChanged.
    virtual void ResetToDefault() = 0;
    // Throws a pending edit away (edited copy := current copy); no signal.
    virtual void DiscardEdit() = 0;
    // A runtime-only variable is never persisted: it is stored as "RUNTIME:".
    virtual void SetRuntimeOnly(bool bRuntimeOnly) = 0;
    // Release (from IBase) destroys the variable; only for unregistered ones.
};

} // namespace QM::SDK
