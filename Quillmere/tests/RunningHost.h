#pragma once
// For host tests: the real program, started offscreen on demand from the program folder of the
// test program (with the component libraries and data files beside it) over a data folder of
// its own, which stays across a restart, and ended as the user's exit ends it.

#include "Quillmere/App/QuillmereApp.h"
#include "Quillmere/Frame/MainFrame.h"

#include "Lib/testing/TempFolder.h"
#include "Lib/testing/TempUserData.h"
#include "Win/CodePage.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace HostTest
{

class CRunningHost
{
public:
    explicit CRunningHost(const char* szDataPrefix) : m_data(szDataPrefix) {}

    CQuillmereApp& Get()
    {
        if (!m_pApp)
        {
            QM::Testing::UseUserDataFolder(m_data.Path());
            m_pApp = std::make_unique<CQuillmereApp>(1, m_aArgv);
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
    std::wstring DataFolder() const { return m_data.W() + L"/"; }

private:
    QM::Testing::CTempFolder m_data;
    char m_szName[11] = "quillmere";
    char* m_aArgv[2] = {m_szName, nullptr};
    std::unique_ptr<CQuillmereApp> m_pApp;
};

} // namespace HostTest
