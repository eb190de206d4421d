#pragma once
// The extended context menu's manager: after the mouse has rested 450 ms in the focused text
// view, the first handler that recognises an object under it places a small drop-down marker
// just below the object; a click on the marker runs that handler's command on the object.
// The main frame makes one, right after the tool-tip manager. User-interface thread only.

#include "Interface/Base/ITimer.h"
#include "Interface/SDK/IEXMManager.h"

#include <boost/signals2/trackable.hpp>

#include <string>
#include <vector>

namespace QM::SDK
{
class IApplication;
class IMainFrame;
class IView;
} // namespace QM::SDK
namespace Controls
{
class IPopupWindow;
class IPaintBox;
} // namespace Controls
namespace Win
{
class CDC;
class CWnd;
} // namespace Win

class CExtendedMenuManager : public QM::SDK::IEXMManager,
                             public QM::Base::ITimerHandler,
                             public boost::signals2::trackable
{
public:
    // The marker's window is a child of the frame's window, which must exist.
    CExtendedMenuManager(QM::SDK::IApplication* pApp, QM::SDK::IMainFrame* pFrame);
    ~CExtendedMenuManager() override;
    CExtendedMenuManager(const CExtendedMenuManager&) = delete;
    CExtendedMenuManager& operator=(const CExtendedMenuManager&) = delete;

    void AddHandler(QM::SDK::IEXMHandler* pHandler) override;

    void OnTimer() override;
    Win::UINT GetPeriod() override { return kPeriod; }
    std::wstring GetName() override { return L"ExtendedMenuManager"; }

    void AttachView(QM::SDK::IView* pView);
    void OnMouseMove(int x, int y, int nModifiers);
    void OnKillFocus(Win::CWnd* pNewWnd);
    void OnMarkerClick();
    void DrawMarker(Win::CDC* pDC, Win::RECT rect);

    // For the tests: the marker's window, the handlers, the handler of the marker shown.
    Controls::IPopupWindow* GetMarker() const { return m_pMarker; }
    const std::vector<QM::SDK::IEXMHandler*>& GetHandlers() const { return m_aHandlers; }
    QM::SDK::IEXMHandler* GetCurrentHandler() const { return m_pCurrent; }

    static constexpr Win::UINT kPeriod = 450;

private:
    QM::SDK::IEXMHandler* FindHandler();
    // The handler's marker point (view client coordinates) in the frame window's.
    Win::POINT ToFramePoint(Win::POINT pt, bool bHasView);

    std::vector<QM::SDK::IEXMHandler*> m_aHandlers;
    QM::SDK::IApplication* m_pApp;
    QM::SDK::IMainFrame* m_pFrame;
    QM::Base::ITimerController* m_pTimers = nullptr;
    Controls::IPopupWindow* m_pMarker = nullptr;
    QM::SDK::IEXMHandler* m_pCurrent = nullptr;
    Controls::IPaintBox* m_pMarkerDrawing = nullptr;
    int m_nLastX = 0;
    int m_nLastY = 0;
};
