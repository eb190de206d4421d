#pragma once
// For the debugger's tests that play the browser: the page address the program hands to the
// desktop, captured instead of opened, and HTTP requests to PHP's built-in web server on loopback.

#include "Lib/testing/ReservedPort.h"
#include "Win/Shell.h"
#include "Win/TcpSocket.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace StepperTest
{

// Records what would go to the desktop's browser ("open ADDRESS").
class CCapturedShell
{
public:
    CCapturedShell()
    {
        m_previous = Win::SetShellLauncher(
            [this](const std::wstring& sVerb, const std::wstring& sTarget)
            {
                m_aOpened.push_back(sVerb + L" " + sTarget);
                return m_bHandsOver;
            });
    }
    ~CCapturedShell() { Win::SetShellLauncher(m_previous); }
    CCapturedShell(const CCapturedShell&) = delete;
    CCapturedShell& operator=(const CCapturedShell&) = delete;
    std::vector<std::wstring> m_aOpened;
    // False: every request fails as it does on a desktop without an opener.
    bool m_bHandsOver = true;

private:
    Win::ShellLauncher m_previous;
};

// A port nothing listens on now, and that no other process is given while this test runs: the
// session binds it later on its own thread, php -S in its own process (see ReservedPort).
inline int FreePort()
{
    return QM::Testing::ReservedPort();
}

// An HTTP GET on loopback; the whole answer (empty when the connection failed).
inline std::string HttpGet(int nPort, const std::string& sPath)
{
    int nError = 0;
    auto pConnection = Win::CTcpConnection::Connect(nPort, nError);
    if (!pConnection)
        return {};
    const std::string sRequest = "GET " + sPath + " HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n";
    pConnection->Write(sRequest.data(), sRequest.size());
    std::string sAnswer;
    char buf[4096];
    for (long n; (n = pConnection->Read(buf, sizeof buf)) > 0;)
        sAnswer.append(buf, std::size_t(n));
    return sAnswer;
}

} // namespace StepperTest
