#include "Quillmere/Components/StdComponent/Commands/Windows.h"

#include "Interface/Base/Check.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IMainFrame.h"
#include "Interface/SDK/IMenu.h"
#include "Quillmere/Components/StdComponent/Commands/CloseAll.h"

CWindowsCtrl::CWindowsCtrl(QM::SDK::IApplication* pApp) : m_pApp(pApp)
{
    QM_CHECK_ALIVE(pApp);
    QM::SDK::IMainFrame* pFrame = pApp->GetMainFrame();
    QM::SDK::IMenu* pMenu = pFrame->GetDocumentMenu();
    pMenu->GetItem({})->AddSubMenu(new QM::SDK::CEmptyCmd(L"&Windows"), 7);
    m_fill = pFrame->sigFillMenu.connect([this](QM::SDK::IMenu* p) { Fill(p); });
    // Made during a fill of the main menu, whose delivery need not reach a handler connected
    // while it runs.
    Fill(pMenu);
}

CWindowsCtrl::~CWindowsCtrl() = default;

void CWindowsCtrl::Fill(QM::SDK::IMenu*)
{
    QM::SDK::IMainFrame* pFrame = m_pApp->GetMainFrame();
    boost::shared_ptr<QM::SDK::IMenuItem> pWindows = pFrame->GetDocumentMenu()->GetItem({L"&Windows"});
    pWindows->RemoveAll();
    pWindows->AddCommand(new CCloseWindow(m_pApp), 0, 0);
    pWindows->AddCommand(new CCloseAllWnd(m_pApp), 1, 0);
    pWindows->AddSeparator(2);
    // A submenu: the bar's popup reads its entries each time it opens.
}
