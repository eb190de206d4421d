#pragma once
// A private X server with a window manager (Xvfb and openbox, started by the test program) for
// tests of what only a real display shows: where the window manager puts a window, what the
// screen shows in it. Start sets DISPLAY; the caller chooses the toolkit's X11 platform.

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

namespace QM::Testing
{

// For as long as the tests run.
class CXDisplay
{
public:
    ~CXDisplay() { Stop(); }

    bool Start()
    {
        int aPipe[2];
        if (::pipe(aPipe) != 0)
            return false;
        m_nServer = ::fork();
        if (m_nServer == 0)
        {
            ::close(aPipe[0]);
            const std::string sFd = std::to_string(aPipe[1]);
            ::execlp("Xvfb", "Xvfb", "-displayfd", sFd.c_str(), "-screen", "0", "1280x800x24", "-nolisten",
                     "tcp", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(aPipe[1]);
        // The server writes its display number once it accepts connections.
        std::string sNumber;
        char c;
        while (::read(aPipe[0], &c, 1) == 1 && c != '\n')
            sNumber += c;
        ::close(aPipe[0]);
        if (m_nServer < 0 || sNumber.empty())
            return false;
        m_sDisplay = ":" + sNumber;
        ::setenv("DISPLAY", m_sDisplay.c_str(), 1);
        // A window shown before the window manager runs would be adopted where it stands, not
        // placed: openbox tells when it is up by running a command of ours.
        char szMark[] = "/tmp/qm_openbox_upXXXXXX";
        const int nMark = ::mkstemp(szMark);
        if (nMark < 0)
            return false;
        ::close(nMark);
        ::unlink(szMark);
        const std::string sStartup = std::string("touch ") + szMark;
        m_nManager = ::fork();
        if (m_nManager == 0)
        {
            ::execlp("openbox", "openbox", "--sm-disable", "--startup", sStartup.c_str(),
                     static_cast<char*>(nullptr));
            ::_exit(127);
        }
        if (m_nManager < 0)
            return false;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (::access(szMark, F_OK) != 0 && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        const bool bUp = ::access(szMark, F_OK) == 0;
        ::unlink(szMark);
        return bUp;
    }

    void Stop()
    {
        for (pid_t* p : {&m_nManager, &m_nServer})
            if (*p > 0)
            {
                ::kill(*p, SIGTERM);
                ::waitpid(*p, nullptr, 0);
                *p = -1;
            }
    }

private:
    pid_t m_nServer = -1;
    pid_t m_nManager = -1;
    std::string m_sDisplay;
};

} // namespace QM::Testing
