#include "Quillmere/Components/StdComponent/Commands/SendMessageCmd.h"

#include "Win/Gui/App.h"
#include "Win/Gui/Wnd.h"

void CSendMessageCommand::Execute(int)
{
    Win::CApp* pApp = Win::CApp::Get();
    Win::CWnd* pMain = pApp ? pApp->GetMainWnd() : nullptr;
    if (pMain && pMain->GetSafeHwnd())
        pMain->SendMessage(Win::WM_COMMAND, Win::WPARAM(m_nCommand), 0);
}
