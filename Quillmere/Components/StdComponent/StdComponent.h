#pragma once
// The host's built-in standard component: the "Maximum recent files/projects" option of the
// "IDE/General" page, and the File, Plug-ins and Help menus, the file entries of the main
// toolbar and of the document tabs' context menu, filled when the main frame asks for them.

#include "Interface/SDK/IApplication.h"

#include <boost/signals2/connection.hpp>

#include <memory>
#include <string>
#include <vector>

namespace QM::SDK
{
class IContextMenu;
class IMenu;
class IPreferenceVariable;
class IToolBar;
} // namespace QM::SDK
class CRecentFiles;
class CRecentProjects;
class CWindowsCtrl;

class CStdComponent : public QM::SDK::IApplicationComponent
{
public:
    CStdComponent();
    ~CStdComponent() override;

    // QM::Base::CAccessViolation when the application is not alive.
    void InitComponent(QM::SDK::IApplication* pApp) override;
    std::wstring GetComponentName() override { return L"CStdComponent"; }

    // The main frame's fill signals.
    void FillMainMenu(QM::SDK::IMenu* pMenu);
    void FillDocumentMenu(QM::SDK::IMenu* pMenu);
    void FillToolBar(QM::SDK::IToolBar* pToolBar);
    // QM::Base::CAccessViolation when the menu is not alive.
    void FillTabMenu(QM::SDK::IContextMenu* pMenu);

private:
    void ApplyMaxRecent();

    QM::SDK::IApplication* m_pApp = nullptr;
    QM::SDK::IPreferenceVariable* m_pMaxRecent = nullptr;
    // The recent lists and the "&Windows" menu, made at the first fill of the main menu.
    std::unique_ptr<CRecentFiles> m_pRecentFiles;
    std::unique_ptr<CRecentProjects> m_pRecentProjects;
    std::unique_ptr<CWindowsCtrl> m_pWindows;
    std::vector<boost::signals2::scoped_connection> m_aConnections;
};
