#pragma once
// Handlers of the small controls components put on toolbars (Interface/SDK/IToolBar.h): an edit
// box, a combo box or a static text. The component that asked for a control receives its
// handler, reads and writes the control through it, hears its keys and notifications through
// the signals, and releases it with Release when it no longer needs it. Destroying the
// toolbar does not destroy a handler; a handler whose control is gone does nothing.
// User-interface thread only.

#include "Win/Types.h"

#include <boost/signals2/signal.hpp>

#include <cstdint>
#include <string>

namespace QM::IBCG
{

inline constexpr int kComboSelEndOk = 9;
inline constexpr int kComboDropDown = 11;

class IBCGControlHandler
{
public:
    // A message reached the control, before the control handles it. Note the order of the
    // parameters: the message, then lParam, then wParam.
    boost::signals2::signal<void(Win::UINT, Win::LPARAM, Win::WPARAM)> sigControlMessage;
    // A command notification of the control, after the toolbar has handled it: the control's
    // own code (9, kComboSelEndOk, confirms a combo box's selection), except that a combo box
    // tells of its list about to drop down with kComboDropDown, in time for its owner to fill it.
    boost::signals2::signal<void(int)> sigControlNotify;

    virtual void SetText(std::wstring sText, Win::BOOL bSelectAll) = 0;
    virtual std::wstring GetText() = 0;
    virtual Win::BOOL HasFocus() = 0;
    virtual void SetFocus() = 0;
    // Destroys the handler.
    virtual void Release() = 0;

protected:
    virtual ~IBCGControlHandler() = default;
};

class IBCGEditBoxHL : public IBCGControlHandler
{
public:
    // While set, the box is filled with pure red: the text in it is wrong.
    virtual void SetAlert(Win::BOOL bAlert) = 0;

protected:
    ~IBCGEditBoxHL() override = default;
};

class IBCGComboBoxHL : public IBCGControlHandler
{
public:
    // Adds the text unless an item with that text exists (compared ignoring case); the first
    // item also becomes the shown text. The item's index.
    virtual int AddItem(const wchar_t* pszText, std::uintptr_t nData) = 0;
    // The first item whose text equals the text ignoring case; -1 when none.
    virtual int FindItem(const wchar_t* pszText) = 0;
    virtual Win::BOOL SelectItem(const wchar_t* pszText) = 0;
    virtual void ClearItems() = 0;
    virtual void SetNoToolTip(Win::BOOL bNoToolTip) = 0;
    // The shown text is wider than the box.
    virtual Win::BOOL IsTextClipped() = 0;
    // Reports a completed selection (CBN_SELENDOK) as if the user had made it.
    virtual void NotifySelection() = 0;
    virtual Win::BOOL EditHasFocus() = 0;
    // Inserts the text before nIndex (-1: at the end), also when an item has it already. The
    // item's index; -1 when the control is gone.
    virtual int InsertItem(int nIndex, const wchar_t* pszText, std::uintptr_t nData) = 0;

protected:
    ~IBCGComboBoxHL() override = default;
};

class IBCGStaticHL
{
public:
    // The toolbar is not repainted; call its Redraw.
    virtual void SetText(std::wstring sText) = 0;
    virtual void Release() = 0;

protected:
    virtual ~IBCGStaticHL() = default;
};

} // namespace QM::IBCG
