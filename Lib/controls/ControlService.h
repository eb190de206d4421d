#pragma once
// The host's control service (Controls::IControlService) and the controls it makes.

#include "Interface/Controls/IControlService.h"
#include "Win/Gui/Wnd.h"

#include <memory>
#include <vector>

namespace Win
{
class CImageList;
}

namespace Controls
{

class CIconList : public IIconList
{
public:
    CIconList();
    void Release() override;
    bool Load(Win::UINT nBitmapId, int cx, int cy, Win::COLORREF crMask) override;
    Win::HICON GetIcon(int nIndex) override;

private:
    ~CIconList() override;
    void DestroyIcons();

    std::unique_ptr<Win::CImageList> m_pImages;
    std::vector<Win::HICON> m_aIcons;
};

class CPaintBox : public IPaintBox, public Win::CWnd
{
public:
    using Win::CWnd::Create;
    void Release() override;
    bool Create(Win::CWnd* pParent, const Win::RECT& rect) override;

protected:
    void OnPaint() override;
    void OnLButtonDown(Win::UINT nFlags, Win::POINT point) override;

private:
    ~CPaintBox() override = default;
};

class CPopupWindow : public IPopupWindow, public Win::CWnd
{
public:
    using Win::CWnd::Create;
    void Release() override;
    bool Create(Win::CWnd* pParent, const Win::RECT& rect, bool bTakeFocus) override;
    Win::CWnd* GetWnd() override { return this; }
    void Hide() override;
    void ShowAt(int x, int y) override;

    // Below the marker point: the distance ShowAt keeps.
    static constexpr int kShowOffset = 13;

protected:
    void OnPaint() override;
    void OnLButtonDown(Win::UINT nFlags, Win::POINT point) override;
    void OnKillFocus(Win::CWnd* pNewWnd) override;

private:
    ~CPopupWindow() override;

    bool m_bTakeFocus = false;
};

class CControlService : public IControlService
{
public:
    IPopupWindow* CreatePopupWindow() override;
    IPaintBox* CreatePaintBox() override;
    IIconList* CreateIconList() override;
    void Release() override;
    // None yet: a class found in several places is not offered for choice.
    IResolveDialog* CreateCssResolveDialog() override { return nullptr; }
};

} // namespace Controls
