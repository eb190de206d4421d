#pragma once
// The state object a command fills when a menu entry or toolbar button asks whether it is
// enabled, checked or what its text is. Header-only and free of toolkit headers, so shared
// command code that only calls Enable/SetCheck needs no windowing library.
//
// Whoever asks creates one for the command identifier, hands it to the command's update and
// then reads the result: an update that touches nothing leaves the entry enabled.

#include "Win/Types.h"

#include <string>

namespace Win
{

// Asks a window for the state of a command before its menu entry or button shows: wParam 0,
// lParam the CCmdUI* (its m_nID names the command). A window answers non-zero when it (or
// what it routes to) handled the request; the kit then shows the state the CCmdUI holds.
constexpr UINT WM_UPDATECOMMANDUI = 0x0364;

class CCmdUI
{
public:
    explicit CCmdUI(UINT nID = 0) : m_nID(nID) {}
    virtual ~CCmdUI() = default;
    CCmdUI(const CCmdUI&) = default;
    CCmdUI& operator=(const CCmdUI&) = default;

    virtual void Enable(BOOL bOn = 1)
    {
        m_bEnabled = bOn != 0;
        m_bEnableChanged = true;
    }
    // 0 unchecked, 1 checked, 2 indeterminate.
    virtual void SetCheck(int nCheck = 1)
    {
        m_nCheck = nCheck;
        m_bCheckChanged = true;
    }
    // A radio mark is shown as a check here.
    virtual void SetRadio(BOOL bOn = 1) { SetCheck(bOn ? 1 : 0); }
    virtual void SetText(const std::wstring& sText)
    {
        m_sText = sText;
        m_bTextChanged = true;
    }

    UINT m_nID = 0;

    // The answer of the last update.
    bool m_bEnabled = true;
    int m_nCheck = 0;
    std::wstring m_sText;
    bool m_bEnableChanged = false;
    bool m_bCheckChanged = false;
    bool m_bTextChanged = false;
};

} // namespace Win
