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
namespace QM::SDK
{
class IApplication;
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

// The service's controls that need nothing of the host program. The host completes it with the
// editor host window and the code-folding manager, which are its own (see its Controls/).
class CControlService : public IControlService
{
public:
    // The application whose main frame's tool tips the pop-ups and grids use (may be null).
    explicit CControlService(QM::SDK::IApplication* pApp = nullptr) : m_pApp(pApp) {}

    IImageGrid* CreateImageGrid() override;
    IPopupWindow* CreatePopupWindow() override;
    IPopupWndController* CreatePopupWndController() override;
    IIconList* CreateIconList() override;
    IButton* CreateButton() override;
    IPaintBox* CreatePaintBox() override;
    IImage* CreateImage() override;
    IStaticLink* CreateStaticLink() override;
    // The host's: the dialog needs its main window and translations.
    IResolveDialog* CreateResolveDialog() override { return nullptr; }
    // The host's.
    QM::Editor::IWnd* CreateWnd() override { return nullptr; }
    QM::SDK::ICodeColapsingManager* CreateCodeColapsingManager() override { return nullptr; }
    // The host's: the dialog needs translations.
    IColorPickCtrl* CreateColorPickCtrl() override { return nullptr; }
    void Release() override;

protected:
    virtual ~CControlService() = default;

    QM::SDK::IApplication* m_pApp;
};

} // namespace Controls
