#pragma once
// For host tests: the running program's menu bar, reached through its main frame.

#include "Interface/SDK/IMainFrame.h"
#include "Quillmere/Frame/MainFrame.h"

#include <QMainWindow>
#include <QMenuBar>

namespace HostTest
{

// The menu bar of pFrame's window; null when pFrame is not the program's main frame or its
// window is gone (the frame holds it weakly), so a test fails its check instead of crashing.
inline QMenuBar* MenuBarOf(QM::SDK::IMainFrame* pFrame)
{
    auto* pMain = dynamic_cast<CMainFrame*>(pFrame);
    QMainWindow* pWindow = pMain ? pMain->GetMainWindow() : nullptr;
    return pWindow ? pWindow->findChild<QMenuBar*>() : nullptr;
}

} // namespace HostTest
