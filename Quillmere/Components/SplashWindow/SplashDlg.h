#pragma once
// The splash window that shows while the program starts, and the About box. Both paint their
// picture through a cache bitmap and host clickable picture objects (SplashObject.h).

#include "Quillmere/Components/SplashWindow/SplashObject.h"
#include "Win/Gui/Dialog.h"

#include <memory>
#include <vector>

// The pictures, bitmap resources of the program.
constexpr Win::UINT kSplashBitmapId = 171;
constexpr Win::UINT kAboutBitmapId = 172;
constexpr Win::UINT kAboutOkNormalBitmapId = 174;
constexpr Win::UINT kAboutOkHotBitmapId = 175;
// The client size of both windows.
constexpr int kSplashWidth = 508;
constexpr int kSplashHeight = 287;

class CSplashDlg : public Win::CDialog
{
public:
    CSplashDlg();
    ~CSplashDlg() override;

    // The splash: a frameless window above the others, with no taskbar entry, centred on the
    // screen, shown and painted at once. Returns 1. QM::Base::CCriticalError when the splash
    // picture is missing.
    virtual int Show();

    // The objects, in the order the mouse is offered to them; not owned.
    const std::vector<CSplashObject*>& GetObjects() const { return m_aObjects; }
    CSplashObject* GetPressedObject() const { return m_pPressed; }
    // Whether the cache bitmap has been made (by the splash's showing or the first paint).
    bool HasCacheBitmap() const { return m_pCacheBitmap != nullptr; }
    // The child window that shows the picture and takes the mouse (null while there is none).
    Win::CWnd* GetCanvas() const;

    int m_nValid;

protected:
    // The splash's constructor; the About box passes its own caption.
    explicit CSplashDlg(const std::wstring& sCaption);

    bool OnInitDialog() override;
    // Loads the window's picture and fills the object list.
    virtual void LoadContents();
    void AddObject(CSplashObject* pObject) { m_aObjects.push_back(pObject); }

    // The window's messages. They reach the dialog through its canvas, the child window that
    // covers the client area and takes the painting and the mouse.
    void OnPaint() override;
    bool OnEraseBkgnd(Win::CDC* pDC) override;
    void OnLButtonDown(Win::UINT nFlags, Win::POINT point) override;
    void OnLButtonUp(Win::UINT nFlags, Win::POINT point) override;
    void OnMouseMove(Win::UINT nFlags, Win::POINT point) override;
    bool OnSetCursor(Win::CWnd* pWnd, Win::UINT nHitTest, Win::UINT message) override;

    Win::CBitmap m_picture;
    // The bitmap resource of the splash picture.
    Win::UINT m_nPictureId = kSplashBitmapId;

private:
    class CCanvas;
    // Resizes the window to the picture's size around its current centre.
    void ResizeAroundCentre();
    // Draws the picture and the objects into the cache bitmap of the client size, making it
    // first when there is none.
    void DrawCache(int cx, int cy);

    std::unique_ptr<CCanvas> m_pCanvas;
    std::unique_ptr<Win::CBitmap> m_pCacheBitmap;
    std::vector<CSplashObject*> m_aObjects;
    CSplashObject* m_pPressed = nullptr;
};

// The About box: the about picture with the "OK" picture button, run modally.
class CAboutDlg : public CSplashDlg
{
public:
    CAboutDlg();
    ~CAboutDlg() override;

    // Runs the box; its result (IDOK when the button closed it).
    int Show() override;

    CSplashButton& GetOkButton() { return m_okButton; }

protected:
    void LoadContents() override;

private:
    class COkButton : public CSplashButton
    {
    public:
        explicit COkButton(CAboutDlg* pDlg) : CSplashButton(pDlg), m_pDlg(pDlg) {}
        void OnClick() override { m_pDlg->EndDialog(Win::IDOK); }

    private:
        CAboutDlg* m_pDlg;
    };

    COkButton m_okButton;
};
