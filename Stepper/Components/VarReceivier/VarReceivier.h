#pragma once
// The IDE's end of a debug session: a task on a worker thread of the host's thread manager
// that keeps the debugger port bound from Start to Stop, proves the key to every engine that
// connects, sends each request's first command with the breakpoints, and turns the engine's
// stop reports into records for the call-stack window. The user's commands go to the
// connection whose request is being debugged.
//
// One request is debugged at a time. A web server with several PHP processes keeps one
// connection per process; a request that starts on one of them while another is being
// debugged is answered with the goodbye, and its engine runs it undebugged.

#include "Stepper/Components/Communicator/CommunicatorImpl.h"
#include "Stepper/Components/VarsParser/PhpVariable.h"

#include "Interface/SDK/IThread.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace QM::SDK
{
class IApplication;
}

namespace QM::Stepper
{

class CStackCtrl;
class CVariablesSaxParser;
class IStepperBreakpoints;
class IStepperSettings;

class CVarReceivier : public QM::SDK::IThread
{
public:
    static constexpr int kValid = 10;
    static constexpr int kReleased = 100;
    // How many ports above the configured one FindFreePort tries.
    static constexpr int kPortCandidates = 10000;

    CVarReceivier();
    // Stops the session and waits for its thread (within the thread manager's time).
    ~CVarReceivier() override;
    CVarReceivier(const CVarReceivier&) = delete;
    CVarReceivier& operator=(const CVarReceivier&) = delete;

    // The debugger component owns the session.
    void Release() override {}
    void Run() override;
    int GetPriority() override { return 0; }
    std::wstring GetThreadName() override { return L"CVarReceivier"; }

    void Initialize(CVariablesSaxParser* pParser, IStepperBreakpoints* pBreakpoints, CStackCtrl* pStack,
                    IStepperSettings* pSettings, QM::SDK::IApplication* pApp);

    // User-interface thread. Starts the session thread unless one runs (then nothing changes,
    // not even the start command). The port and the key are read here.
    void Start(const std::wstring& sCommand);
    // User-interface thread: ends the session; every open connection gets the goodbye.
    void Stop();
    int IsRunning() const { return m_bRunning.load() ? 1 : 0; }
    int IsInRequest() const { return m_bInRequest.load() ? 1 : 0; }
    int IsConnected() const { return m_nConnections.load() > 0 ? 1 : 0; }

    // User-interface thread: the step or continue command with the breakpoints, to the
    // connection in request.
    void SendCommand(const std::wstring& sWord);
    // The call stack is cleared first.
    void SendContinue();
    void SendStepInto();
    void SendStepOver();
    void SendBreakRequest();
    void SendStopRequest();

    // Whether the message is the engine's end of a script.
    static bool IsEndScript(const std::wstring& sMessage);
    // Whether a listener could not take the port now.
    static bool IsPortBusy(int nPort);
    // The first port above nPort that is free, -1 when none of kPortCandidates is.
    static int FindFreePort(int nPort);
    // The text of the box a busy port shows; nFree -1 when there is no free port to suggest.
    static std::wstring BusyPortText(int nFree);

    int m_nValid = kValid;

private:
    struct SConnection;
    // What the session thread does with one message of a connection: false when the
    // connection is to be closed. Throws for a message that is not the protocol's or cannot
    // be read.
    bool HandleMessage(SConnection& connection, const std::wstring& sMessage);
    void ServeConnection(std::shared_ptr<SConnection> pConnection);
    // Session thread: the connection's request, when it is the one in request, is over; the
    // windows let go of its stop.
    void EndRequestOf(SConnection& connection);
    bool IsInRequestOf(SConnection& connection);
    // Why a connection's reading ended, for the Output line.
    static std::wstring ChannelFaultText(QM::DbgChannel::EFrame eFrame);
    // Any thread: a line in the Output bar (and the log); nothing without a main frame.
    void OutputLine(const std::wstring& sText);
    void SendToActive(const std::wstring& sText);
    std::wstring Breakpoints();
    // Session thread: a message box on the user-interface thread, not waited for.
    void ShowMessage(const std::wstring& sText);
    // Session thread: ends the session as Stop does, the windows' part on the user-interface
    // thread.
    void StopFromSession();
    void CloseAll(bool bGoodbye);
    void CloseListener();
    void WaitForThread();

    CVariablesSaxParser* m_pParser = nullptr;
    IStepperBreakpoints* m_pBreakpoints = nullptr;
    CStackCtrl* m_pStack = nullptr;
    IStepperSettings* m_pSettings = nullptr;
    QM::SDK::IApplication* m_pApp = nullptr;

    CDebugListener m_listener;
    std::atomic<bool> m_bRunning{false};
    std::atomic<bool> m_bInRequest{false};
    std::atomic<bool> m_bStop{false};
    std::atomic<int> m_nConnections{0};

    // Read by the session thread, written by Start before the thread runs.
    std::wstring m_sStartCommand;
    int m_nPort = 0;
    std::string m_sKey;

    std::mutex m_mutex; // guards the lists below
    std::vector<std::shared_ptr<SConnection>> m_aConnections;
    std::shared_ptr<SConnection> m_pActive;
    std::vector<std::thread> m_aReaders;

    std::shared_ptr<QM::SDK::IThreadCtrl> m_pThread;
};

} // namespace QM::Stepper
