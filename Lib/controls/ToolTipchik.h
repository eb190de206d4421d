#pragma once
// A small multi-line pop-up text that shows itself one second after it is
// placed and hides when the user clicks it.

#include "Win/Gui/Gdi.h"
#include "Win/Gui/Wnd.h"

#include <string>

class CToolTipchik : public Win::CWnd
{
public:
    CToolTipchik();

    // rect in screen coordinates. Replaces a pop-up shown before; the new one appears after
    // one second.
    void ShowText(Win::RECT rect, const std::wstring& sText, Win::CWnd* pParent);

    const std::wstring& GetText() const { return m_sText; }

    // The pop-up's rectangle for a text: every line that ends in a line break widens it to
    // that line's length times 11 pixels (the widest wins) and makes it 16 pixels taller;
    // text after the last line break is not measured.
    static Win::RECT MeasureText(Win::RECT rect, const std::wstring& sText);

    static constexpr Win::UINT_PTR SHOW_TIMER = 1;
    static constexpr Win::UINT SHOW_DELAY_MS = 1000;

    Win::LRESULT WindowProc(Win::UINT message, Win::WPARAM wParam, Win::LPARAM lParam) override;

protected:
    void OnPaint() override;
    void OnTimer(Win::UINT_PTR nIDEvent) override;
    bool OnEraseBkgnd(Win::CDC* pDC) override { return true; } // OnPaint fills everything

private:
    void HideOnClick();

    std::wstring m_sText;
    Win::CFont m_font;
};
