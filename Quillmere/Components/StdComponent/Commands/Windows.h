#pragma once
// The controller of the "&Windows" menu: "Close Window", "Close All Windows" and a separator,
// put back each time the main menu is filled.

#include <boost/signals2/connection.hpp>

namespace QM::SDK
{
class IApplication;
class IMenu;
} // namespace QM::SDK

class CWindowsCtrl
{
public:
    // Adds the "&Windows" popup to the menus and fills it now and at every later fill of the
    // main menu.
    explicit CWindowsCtrl(QM::SDK::IApplication* pApp);
    ~CWindowsCtrl();
    CWindowsCtrl(const CWindowsCtrl&) = delete;
    CWindowsCtrl& operator=(const CWindowsCtrl&) = delete;

    void Fill(QM::SDK::IMenu* pMenu);

private:
    QM::SDK::IApplication* m_pApp;
    boost::signals2::scoped_connection m_fill;
};
