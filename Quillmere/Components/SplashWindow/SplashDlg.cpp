#include "Quillmere/Components/SplashWindow/SplashDlg.h"

#include "Interface/Base/Exception.h"
#include "Interface/Base/IBase.h"
#include "Win/Gui/CatchUp.h"
#include "Win/Gui/DC.h"
#include "Win/Gui/Screen.h"

using namespace Win;

// The pictures are compiled into this static library: their registration must be asked for
// (from outside any namespace, as the toolkit requires).
static void RegisterSplashResources()
{
    static const bool s_bDone = []
    {
        WIN_REGISTER_RESOURCES(SplashResources);
        return true;
    }();
    (void)s_bDone;
}

namespace
{
constexpr UINT kSplashDialogId = 146;
constexpr const wchar_t* kWindowTitle = L"Quillmere";
// The About box's "OK" button, in client pixels.
constexpr RECT kAboutOkRect{230, 221, 277, 254};
} // namespace

// A dialog's own window is the toolkit's dialog, which paints itself: the picture and the
// objects live on a child window of the layer that covers the client area and hands its
// messages to the dialog's handlers.
class CSplashDlg::CCanvas : public CWnd
{
public:
    explicit CCanvas(CSplashDlg* pDlg) : m_pDlg(pDlg) {}

protected:
    void OnPaint() override { m_pDlg->OnPaint(); }
    bool OnEraseBkgnd(CDC* pDC) override { return m_pDlg->OnEraseBkgnd(pDC); }
    void OnLButtonDown(UINT nFlags, POINT point) override { m_pDlg->OnLButtonDown(nFlags, point); }
    void OnLButtonUp(UINT nFlags, POINT point) override { m_pDlg->OnLButtonUp(nFlags, point); }
    void OnMouseMove(UINT nFlags, POINT point) override { m_pDlg->OnMouseMove(nFlags, point); }
    bool OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message) override
    {
        return m_pDlg->OnSetCursor(pWnd, nHitTest, message);
    }

private:
    CSplashDlg* m_pDlg;
};

CSplashDlg::CSplashDlg() : CSplashDlg(kWindowTitle) {}

CSplashDlg::CSplashDlg(const std::wstring& sCaption)
    : CDialog(sCaption, kSplashWidth, kSplashHeight), m_nValid(QM::Base::kValidAlive)
{
    RegisterSplashResources();
}

CSplashDlg::~CSplashDlg()
{
    // The canvas goes before the dialog's window, whose handlers it calls.
    if (m_pCanvas)
        m_pCanvas->DestroyWindow();
    m_pCanvas.reset();
    m_nValid = QM::Base::kValidDestroyed;
}

CWnd* CSplashDlg::GetCanvas() const
{
    return m_pCanvas && m_pCanvas->IsWindow() ? m_pCanvas.get() : nullptr;
}

int CSplashDlg::Show()
{
    // A frameless window of its own, above the others and with no taskbar entry.
    const RECT rect = CenterOnPointerScreen(SIZE{kSplashWidth, kSplashHeight});
    if (!Create(nullptr, kSplashDialogId, rect, WS_POPUP, kWindowTitle, WS_EX_TOPMOST | WS_EX_TOOLWINDOW))
        return 1;
    OnInitDialog();
    // The start-up goes on without the message loop, so the window is painted now, once, from
    // the cache: handed to the display server as the window's own background, the picture shows
    // the moment the window manager maps the window, with no wait for the map here. Only where
    // the server cannot take it is the map waited for (the user's input held back) and the
    // window painted. The splash takes no focus: the main frame takes it when it shows.
    const RECT rcClient = m_pCanvas->GetClientRect();
    DrawCache(rcClient.right - rcClient.left, rcClient.bottom - rcClient.top);
    const bool bShownByServer = SetDisplayBackground(this, *m_pCacheBitmap);
    ShowWindow(SW_SHOWNOACTIVATE);
    if (!bShownByServer)
    {
        LetWindowsCatchUp();
        UpdateWindow();
    }
    return 1;
}

bool CSplashDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetWindowText(kWindowTitle);
    ResizeAroundCentre();
    // Each run of the window starts afresh: the cache and the objects belong to one window.
    m_pCacheBitmap.reset();
    m_aObjects.clear();
    m_pPressed = nullptr;
    LoadContents();
    m_pCanvas = std::make_unique<CCanvas>(this);
    m_pCanvas->Create(this, 0, RECT{0, 0, kSplashWidth, kSplashHeight});
    // The objects are painted on the canvas, which covers the dialog: a hot or pressed button
    // must repaint the canvas (the dialog's own repaint leaves the canvas as it was on screen).
    for (CSplashObject* pObject : m_aObjects)
        pObject->SetWindow(m_pCanvas.get());
    m_pCanvas->Invalidate(false);
    return true;
}

void CSplashDlg::ResizeAroundCentre()
{
    // The rectangle grows or shrinks by half the difference on each side.
    const RECT rcClient = GetClientRect();
    const RECT rcWindow = GetWindowRect();
    const int dx = kSplashWidth - (rcClient.right - rcClient.left);
    const int dy = kSplashHeight - (rcClient.bottom - rcClient.top);
    if (dx == 0 && dy == 0)
        return;
    MoveWindow(rcWindow.left - dx / 2, rcWindow.top - dy / 2, rcWindow.right - rcWindow.left + dx,
               rcWindow.bottom - rcWindow.top + dy);
}

void CSplashDlg::LoadContents()
{
    if (!m_picture.LoadBitmap(m_nPictureId))
        throw QM::Base::CCriticalError("m_picture.LoadBitmap(m_nPictureId)", __LINE__, __FILE__);
}

void CSplashDlg::DrawCache(int cx, int cy)
{
    if (!m_pCacheBitmap)
    {
        auto pCacheBitmap = std::make_unique<CBitmap>();
        if (!pCacheBitmap->CreateCompatibleBitmap(nullptr, cx, cy))
            throw QM::Base::CCriticalError(
                "m_pCacheBitmap->CreateCompatibleBitmap(&dc, rcClient.Width(), rcClient.Height())", __LINE__,
                __FILE__);
        m_pCacheBitmap = std::move(pCacheBitmap);
    }
    CDC memDC;
    memDC.CreateCompatibleDC(nullptr);
    CBitmap* pOld = memDC.SelectObject(m_pCacheBitmap.get());
    const SIZE picture = m_picture.GetSize();
    if (picture.cx > 0 && picture.cy > 0)
    {
        CDC pictureDC;
        pictureDC.CreateCompatibleDC(nullptr);
        CBitmap* pOldPicture = pictureDC.SelectObject(&m_picture);
        memDC.BitBlt(0, 0, cx, cy, &pictureDC, 0, 0, SRCCOPY);
        pictureDC.SelectObject(pOldPicture);
    }
    else
        memDC.FillSolidRect(0, 0, cx, cy, RGB(255, 255, 255));
    for (CSplashObject* pObject : m_aObjects)
        pObject->Draw(&memDC);
    memDC.SelectObject(pOld);
}

void CSplashDlg::OnPaint()
{
    CPaintDC dc(m_pCanvas.get());
    const RECT rcClient = m_pCanvas->GetClientRect();
    const int cx = rcClient.right - rcClient.left;
    const int cy = rcClient.bottom - rcClient.top;
    DrawCache(cx, cy);
    CDC memDC;
    memDC.CreateCompatibleDC(&dc);
    CBitmap* pOld = memDC.SelectObject(m_pCacheBitmap.get());
    dc.BitBlt(0, 0, cx, cy, &memDC, 0, 0, SRCCOPY);
    memDC.SelectObject(pOld);
}

bool CSplashDlg::OnEraseBkgnd(CDC*)
{
    // The paint covers every pixel from the cache: erasing first would only flicker.
    return true;
}

void CSplashDlg::OnLButtonDown(UINT nFlags, POINT point)
{
    m_pCanvas->SetCapture();
    m_pPressed = nullptr;
    for (CSplashObject* pObject : m_aObjects)
        if (pObject->HitTest(point.x, point.y))
        {
            m_pPressed = pObject;
            pObject->OnLButtonDown(nFlags, point);
            break;
        }
}

void CSplashDlg::OnLButtonUp(UINT nFlags, POINT point)
{
    if (CWnd::GetCapture() == m_pCanvas.get())
        CWnd::ReleaseCapture();
    CSplashObject* pPressed = m_pPressed;
    m_pPressed = nullptr;
    if (pPressed)
        pPressed->OnLButtonUp(nFlags, point);
}

void CSplashDlg::OnMouseMove(UINT nFlags, POINT point)
{
    if (m_pPressed)
    {
        m_pPressed->OnMouseMove(nFlags, point);
        return;
    }
    for (CSplashObject* pObject : m_aObjects)
        pObject->OnMouseMove(nFlags, point);
}

bool CSplashDlg::OnSetCursor(CWnd*, UINT, UINT)
{
    POINT point = GetCursorPos();
    m_pCanvas->ScreenToClient(&point);
    for (CSplashObject* pObject : m_aObjects)
        if (pObject->OnSetCursor(point))
            return true;
    SetCursor(LoadStandardCursor(EStdCursor::Arrow));
    return true;
}

// About box ----------------------------------------------------------------------------------

CAboutDlg::CAboutDlg() : CSplashDlg(kWindowTitle), m_okButton(this)
{
    m_okButton.SetRect(kAboutOkRect);
    m_okButton.SetBitmaps(kAboutOkNormalBitmapId, kAboutOkHotBitmapId, 0);
}

CAboutDlg::~CAboutDlg() = default;

int CAboutDlg::Show()
{
    return DoModal();
}

void CAboutDlg::LoadContents()
{
    // A missing about picture leaves the box without one; the button still closes it.
    m_picture.LoadBitmap(kAboutBitmapId);
    AddObject(&m_okButton);
}
