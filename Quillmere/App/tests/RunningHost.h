#pragma once
// The real program's application for tests that need it running: started once, on first use,
// in a throw-away data folder that every user setting points into, and stopped on demand (the
// test program's end stops it too). Each test program keeps one.

#include "Lib/testing/TempFolder.h"
#include "Lib/testing/TempUserData.h"
#include "Quillmere/App/QuillmereApp.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace QM::Testing
{

class CRunningHost
{
public:
    // pszFolder: the prefix of the data folder's name.
    explicit CRunningHost(const char* pszFolder) : m_pszFolder(pszFolder) {}

    bool IsStarted() const { return m_pHost != nullptr; }

    // The application, started with the command line when it is not running yet (no
    // arguments at all for an empty one).
    CQuillmereApp& Get(const std::vector<std::string>& aArgs = {})
    {
        if (!m_pHost)
        {
            m_pHost = std::make_unique<SHost>(m_pszFolder);
            UseUserDataFolder(m_pHost->data.Path());
            m_pHost->aArgs = aArgs;
            for (std::string& sArg : m_pHost->aArgs)
                m_pHost->aArgv.push_back(sArg.data());
            std::vector<char*>& aArgv = m_pHost->aArgv;
            m_pHost->pApp =
                std::make_unique<CQuillmereApp>(int(aArgv.size()), aArgv.empty() ? nullptr : aArgv.data());
            if (!m_pHost->pApp->InitInstance())
                ADD_FAILURE() << "the host did not start";
        }
        return *m_pHost->pApp;
    }

    void Stop()
    {
        if (m_pHost && m_pHost->pApp)
            m_pHost->pApp->ExitInstance();
        m_pHost.reset();
    }

private:
    struct SHost
    {
        explicit SHost(const char* pszFolder) : data(pszFolder) {}

        CTempFolder data;
        std::vector<std::string> aArgs;
        std::vector<char*> aArgv;
        std::unique_ptr<CQuillmereApp> pApp;
    };

    const char* m_pszFolder;
    std::unique_ptr<SHost> m_pHost;
};

} // namespace QM::Testing
