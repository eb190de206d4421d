#pragma once
// For host tests: the real program, started offscreen on demand from the program folder of the
// test program (with the component libraries and data files beside it) over a data folder of
// its own, which stays across a restart, and ended as the user's exit ends it.

#include "Quillmere/App/QuillmereApp.h"
#include "Quillmere/Frame/MainFrame.h"

#include "Interface/SDK/ICommand.h"
#include "Interface/SDK/ICommandsStorage.h"
#include "Interface/SDK/IMainFrame.h"

#include "Quillmere/tests/MenuBar.h"

#include "Lib/testing/PrivatePhp.h"
#include "Lib/testing/TempFolder.h"
#include "Lib/testing/TempUserData.h"
#include "Win/CodePage.h"

#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace HostTest
{

// The program over another program folder: its component libraries, data and plug-ins.
class CProgramFolderApp : public CQuillmereApp
{
public:
    CProgramFolderApp(std::wstring sFolder, int argc, char** argv)
        : CQuillmereApp(argc, argv), m_sFolder(std::move(sFolder))
    {
    }
    std::wstring GetProgramFolder() override { return m_sFolder + L"/"; }

private:
    std::wstring m_sFolder;
};

class CRunningHost
{
public:
    explicit CRunningHost(const char* szDataPrefix) : m_data(szDataPrefix) {}

    // Before the first Get: the program keeps its data in that folder instead of its own, so
    // that another process (a later run of it) can find what it wrote.
    void SetDataFolder(const std::string& sFolder) { m_sDataFolder = sFolder; }
    // Before the first Get: the program runs over that folder instead of the test program's.
    void SetProgramFolder(const std::wstring& sFolder) { m_sProgramFolder = sFolder; }

    CQuillmereApp& Get()
    {
        if (!m_pApp)
        {
            QM::Testing::UseUserDataFolder(m_sDataFolder.empty() ? m_data.Path() : m_sDataFolder);
            // The debugger's detection and installation reach the PHP configuration php-cli
            // reads: a copy of the machine's, unless the test chose one of its own.
            if (!std::getenv("PHPRC"))
                QM::Testing::UsePrivatePhpConfiguration();
            if (m_sProgramFolder.empty())
                m_pApp = std::make_unique<CQuillmereApp>(1, m_aArgv);
            else
                m_pApp = std::make_unique<CProgramFolderApp>(m_sProgramFolder, 1, m_aArgv);
            if (!m_pApp->InitInstance())
                ADD_FAILURE() << "the host did not start";
        }
        return *m_pApp;
    }
    // Ends the program as the user's exit does: the frame's close (documents, session), then
    // the application's exit.
    void Stop()
    {
        if (!m_pApp)
            return;
        if (auto* pFrame = dynamic_cast<CMainFrame*>(m_pApp->GetMainFrame()))
            pFrame->CanCloseFrame();
        m_pApp->ExitInstance();
        m_pApp.reset();
    }
    // The data folder, ending with '/'.
    std::wstring DataFolder() const
    {
        return (m_sDataFolder.empty() ? m_data.W() : Win::FromUtf8(m_sDataFolder)) + L"/";
    }

private:
    QM::Testing::CTempFolder m_data;
    std::string m_sDataFolder;
    std::wstring m_sProgramFolder;
    char m_szName[11] = "quillmere";
    char* m_aArgv[2] = {m_szName, nullptr};
    std::unique_ptr<CQuillmereApp> m_pApp;
};

// The popup of the running program's menu bar whose caption is sText ("&Tools"); null when the
// bar has none.
inline QMenu* TopMenu(CRunningHost& host, const QString& sText)
{
    QMenuBar* pBar = MenuBarOf(host.Get().GetMainFrame());
    if (pBar)
        for (QAction* pTop : pBar->actions())
            if (pTop->text() == sText)
                return pTop->menu();
    return nullptr;
}

// Chooses the entry sCaption of the menu bar's popup sTop as the user does: the popup is opened
// (its entries are made then) and the entry whose caption, before the tab and its keys, is
// sCaption triggered. False when there is no such entry.
inline bool ChooseMenuEntry(CRunningHost& host, const QString& sTop, const QString& sCaption)
{
    QMenu* pMenu = TopMenu(host, sTop);
    if (!pMenu)
        return false;
    Q_EMIT pMenu->aboutToShow();
    QAction* pEntry = nullptr;
    for (QAction* pAction : pMenu->actions())
        if (pAction->text().section(QLatin1Char('\t'), 0, 0) == sCaption)
            pEntry = pAction;
    if (!pEntry)
        return false;
    pEntry->trigger();
    return true;
}

// The command of the running program's command storage with that command name; null when none
// has it.
inline QM::SDK::ICommand* CommandByName(CRunningHost& host, const std::wstring& sName)
{
    for (QM::SDK::ICommand* pCmd : host.Get().GetMainFrame()->GetCommandsStorage()->GetCommands())
        if (pCmd && pCmd->GetCommandName() == sName)
            return pCmd;
    return nullptr;
}

// Ends a test program's running host once its tests are over, before the toolkit's application
// object goes with the process.
class CStopHost : public ::testing::Environment
{
public:
    explicit CStopHost(CRunningHost& (*fnHost)()) : m_fnHost(fnHost) {}
    void TearDown() override { m_fnHost().Stop(); }

private:
    CRunningHost& (*m_fnHost)();
};

} // namespace HostTest

// Defines Host(), the one running program of a test program over a data folder named from
// szDataPrefix, started on first use and stopped as the user's exit stops it after the tests.
#define QM_RUNNING_HOST(szDataPrefix)                                                                  \
    inline HostTest::CRunningHost& Host()                                                               \
    {                                                                                                   \
        static HostTest::CRunningHost s_host(szDataPrefix);                                             \
        return s_host;                                                                                  \
    }                                                                                                   \
    inline const ::testing::Environment* const g_pStopHost =                                           \
        ::testing::AddGlobalTestEnvironment(new HostTest::CStopHost(&Host))
