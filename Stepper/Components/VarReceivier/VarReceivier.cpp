#include "Stepper/Components/VarReceivier/VarReceivier.h"

#include "Stepper/Components/Communicator/EngineMessages.h"
#include "Stepper/Components/StackCtrl/StackCtrl.h"
#include "Stepper/Components/StepperSettings/IStepperSettings.h"
#include "Stepper/Components/VarsParser/VariablesSaxParser.h"

#include "Interface/Base/Exception.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IDocBarManager.h"
#include "Interface/SDK/IMainFrame.h"
#include "Interface/SDK/IOutputWnd.h"
#include "Interface/Stepper/IStepperBreakpoints.h"
#include "Lib/dbgchannel/Handshake.h"
#include "Lib/xml/XmlParser.h"
#include "Logger/Logger.h"
#include "Win/CodePage.h"
#include "Win/Gui/MessageBox.h"
#include "Win/Gui/Wnd.h"
#include "Win/TcpSocket.h"

#include <cerrno>
#include <chrono>
#include <stdexcept>
#include <system_error>

namespace QM::Stepper
{

struct CVarReceivier::SConnection
{
    explicit SConnection(std::unique_ptr<CCommunicatorImpl> p) : pChannel(std::move(p)) {}
    std::unique_ptr<CCommunicatorImpl> pChannel;
    // Held from the moment the connection becomes the one in request until the command that
    // answers the request has gone, so that no user command overtakes it.
    std::mutex answerMutex;
    // Filled and reused by the connection's own reader.
    SStopReport report;
};

CVarReceivier::CVarReceivier() = default;

CVarReceivier::~CVarReceivier()
{
    // The windows may be gone already: only the sockets are closed here.
    m_bStop = true;
    CloseAll(true);
    CloseListener();
    WaitForThread();
    m_nValid = kReleased;
}

void CVarReceivier::Initialize(CVariablesSaxParser* pParser, IStepperBreakpoints* pBreakpoints, CStackCtrl* pStack,
                               IStepperSettings* pSettings, QM::SDK::IApplication* pApp)
{
    m_pParser = pParser;
    m_pBreakpoints = pBreakpoints;
    m_pStack = pStack;
    m_pSettings = pSettings;
    m_pApp = pApp;
}

void CVarReceivier::WaitForThread()
{
    if (m_pThread)
        m_pThread->Terminate();
    m_pThread.reset();
}

void CVarReceivier::Start(const std::wstring& sCommand)
{
    if (m_bRunning)
    {
        m_bStop = false;
        return;
    }
    // A session that was stopped ends promptly, its sockets being closed; the next one starts
    // only when it has.
    WaitForThread();
    m_bStop = false;
    m_sStartCommand = sCommand;
    m_nPort = m_pSettings ? ReadLeadingInt(m_pSettings->GetPort()) : 0;
    const auto key = m_pSettings ? QM::DbgChannel::ParseKey(Win::ToUtf8(m_pSettings->GetEngineKey())) : std::nullopt;
    // Without a key of its own the session proves nothing, and no engine passes.
    m_sKey = key ? *key : std::string();
    QM::SDK::IThreadManager* pThreads = m_pApp ? m_pApp->GetThreadManager() : nullptr;
    if (!pThreads)
        return;
    m_bRunning = true;
    try
    {
        m_pThread = pThreads->StartThread(this, 0);
    }
    catch (const std::exception&)
    {
        m_pThread.reset();
    }
    if (!m_pThread)
    {
        m_bRunning = false;
        return;
    }
    m_pThread->Resume();
}

void CVarReceivier::Stop()
{
    m_bStop = true;
    if (m_pStack)
        m_pStack->ClearForStop();
    CloseAll(true);
    CloseListener();
    m_bInRequest = false;
    m_bRunning = false;
}

void CVarReceivier::StopFromSession()
{
    m_bStop = true;
    if (CStackCtrl* pStack = m_pStack)
        Win::PostToUIThread([pStack] { pStack->ClearForStop(); });
    CloseAll(true);
    CloseListener();
    m_bInRequest = false;
    m_bRunning = false;
}

void CVarReceivier::CloseListener()
{
    std::lock_guard lock(m_mutex);
    m_listener.Close();
}

void CVarReceivier::CloseAll(bool bGoodbye)
{
    std::vector<std::shared_ptr<SConnection>> aConnections;
    {
        std::lock_guard lock(m_mutex);
        aConnections = m_aConnections;
        m_pActive.reset();
    }
    for (const auto& pConnection : aConnections)
    {
        if (bGoodbye)
            pConnection->pChannel->Send(std::wstring());
        pConnection->pChannel->Close();
    }
}

std::wstring CVarReceivier::BusyPortText(int nFree)
{
    std::wstring sText =
        L"Can't start debug because socket error. You need change port number in debugger settings.\r\n";
    if (nFree >= 0)
        sText += L"Port " + std::to_wstring(nFree) + L" is free. You can use it.";
    return sText;
}

void CVarReceivier::ShowMessage(const std::wstring& sText)
{
    Win::PostToUIThread([sText] { Win::MessageBox(nullptr, sText, std::wstring(), Win::MB_OK); });
}

void CVarReceivier::Run()
{
    // Start has set the running flag: a Stop before this thread got going has cleared it again,
    // and that stays so.
    const int nPort = m_nPort;
    int nError = 0;
    {
        // A Stop meanwhile either comes first (and is seen here) or closes this listener.
        std::lock_guard lock(m_mutex);
        if (m_bStop)
            return;
        nError = IsPortBusy(nPort) ? EADDRINUSE : m_listener.Listen(nPort);
    }
    if (nError == EADDRINUSE)
    {
        ShowMessage(BusyPortText(FindFreePort(nPort)));
        StopFromSession();
        return;
    }
    if (nError != 0)
    {
        ShowMessage(L"Can't start debug because socket error: " +
                    Win::FromUtf8(std::system_category().message(nError)));
        StopFromSession();
        return;
    }
    while (!m_bStop)
    {
        std::unique_ptr<CCommunicatorImpl> pChannel = m_listener.Accept(nError);
        if (!pChannel)
        {
            if (m_bStop)
                break;
            // A peer that gave up before it was taken, or no descriptor free for a moment.
            if (nError == ECONNABORTED || nError == EINTR || nError == EMFILE || nError == ENFILE ||
                nError == ENOBUFS || nError == ENOMEM)
            {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                continue;
            }
            ShowMessage(L"Can't start debug because socket error: " +
                        Win::FromUtf8(std::system_category().message(nError)));
            StopFromSession();
            break;
        }
        auto pConnection = std::make_shared<SConnection>(std::move(pChannel));
        std::lock_guard lock(m_mutex);
        if (m_bStop)
        {
            pConnection->pChannel->Close();
            break;
        }
        m_aConnections.push_back(pConnection);
        m_aReaders.emplace_back(&CVarReceivier::ServeConnection, this, pConnection);
    }
    m_listener.Close();
    std::vector<std::thread> aReaders;
    {
        std::lock_guard lock(m_mutex);
        aReaders.swap(m_aReaders);
    }
    CloseAll(false);
    for (std::thread& reader : aReaders)
        reader.join();
    m_bInRequest = false;
    m_bRunning = false;
}

void CVarReceivier::ServeConnection(std::shared_ptr<SConnection> pConnection)
{
    ++m_nConnections;
    CCommunicatorImpl& channel = *pConnection->pChannel;
    const QM::DbgChannel::EHandshake eHandshake = channel.Authenticate(m_sKey);
    bool bServe = eHandshake == QM::DbgChannel::EHandshake::Passed;
    if (!bServe)
        QM::Log::CMessageWriter(__FILE__, __LINE__,
                                std::string("A debugger connection was closed: ") +
                                    QM::DbgChannel::HandshakeText(eHandshake));
    else
    {
        std::lock_guard answer(pConnection->answerMutex);
        {
            std::lock_guard lock(m_mutex);
            bServe = !m_pActive && !m_bStop;
            if (bServe)
            {
                m_pActive = pConnection;
                m_bInRequest = true;
            }
        }
        // Another request is being debugged when bServe is false: this one runs on undebugged.
        channel.Send(bServe ? BuildFirstCommand(m_sStartCommand, Breakpoints()) : std::wstring());
    }
    std::wstring sFault;
    while (bServe && !m_bStop)
    {
        QM::DbgChannel::EFrame eFrame = QM::DbgChannel::EFrame::Failed;
        const std::wstring sMessage = SWideWireCodec::FromWire(channel.Channel().Receive(-1, eFrame));
        if (m_bStop)
            break;
        if (eFrame != QM::DbgChannel::EFrame::Message || sMessage.empty())
        {
            // The goodbye, or the connection's end, is the engine's to give between requests;
            // in the middle of one (and for a frame no engine writes) the request is lost.
            if (IsInRequestOf(*pConnection) || eFrame == QM::DbgChannel::EFrame::TooLong ||
                eFrame == QM::DbgChannel::EFrame::Negative)
                sFault = ChannelFaultText(eFrame);
            break;
        }
        try
        {
            if (!HandleMessage(*pConnection, sMessage))
                break;
        }
        catch (const std::exception& e)
        {
            const auto* pError = dynamic_cast<const QM::Base::CException*>(&e);
            sFault = L"the engine sent a message the debugger cannot read (" +
                     (pError ? pError->GetMessage() : Win::FromUtf8(e.what())) + L")";
            break;
        }
    }
    channel.Close();
    if (!sFault.empty() && !m_bStop)
    {
        // What an engine sends is never a reason for a box: one line says why the session
        // ended, and the program goes on.
        OutputLine(L"Debugging ended: " + sFault + L".");
        StopFromSession();
    }
    // A connection that goes in the middle of its request (the engine died, or was refused)
    // leaves no stop behind either.
    EndRequestOf(*pConnection);
    {
        std::lock_guard lock(m_mutex);
        std::erase(m_aConnections, pConnection);
    }
    --m_nConnections;
}

bool CVarReceivier::HandleMessage(SConnection& connection, const std::wstring& sMessage)
{
    connection.report.m_aFrames.clear();
    if (sMessage.empty())
        return true;
    try
    {
        if (sMessage.compare(0, 8, L"<version") == 0)
        {
            std::lock_guard answer(connection.answerMutex);
            std::shared_ptr<SConnection> pSelf;
            {
                std::lock_guard lock(m_mutex);
                for (const auto& p : m_aConnections)
                    if (p.get() == &connection)
                        pSelf = p;
                if (m_pActive && m_pActive != pSelf)
                    pSelf.reset();
                else
                {
                    m_pActive = pSelf;
                    m_bInRequest = true;
                }
            }
            if (!pSelf)
            {
                connection.pChannel->Send(std::wstring());
                return false;
            }
            connection.pChannel->Send(BuildLaterRequestCommand(Breakpoints()));
            return true;
        }
        if (sMessage.compare(0, 9, L"<debugger") == 0)
        {
            if (!IsEndScript(sMessage))
                throw std::runtime_error("not a message of the debugger's protocol");
            EndRequestOf(connection);
            return true;
        }
        if (sMessage.compare(0, 4, L"<bp ") != 0)
            throw std::runtime_error("not a message of the debugger's protocol");
        if (m_pParser)
            m_pParser->ParseStopReport(sMessage, connection.report);
        if (m_pStack)
            m_pStack->PostStopReport(connection.report);
    }
    catch (...)
    {
        connection.report.m_aFrames.clear();
        throw;
    }
    return true;
}

bool CVarReceivier::IsInRequestOf(SConnection& connection)
{
    std::lock_guard lock(m_mutex);
    return m_pActive.get() == &connection;
}

std::wstring CVarReceivier::ChannelFaultText(QM::DbgChannel::EFrame eFrame)
{
    switch (eFrame)
    {
    case QM::DbgChannel::EFrame::TooLong: return L"the engine sent a message over the channel's 64 MB limit";
    case QM::DbgChannel::EFrame::Negative: return L"the engine sent a frame of a negative length";
    case QM::DbgChannel::EFrame::Message: return L"the engine said goodbye in the middle of its request";
    default: return L"the engine's connection ended in the middle of its request";
    }
}

void CVarReceivier::OutputLine(const std::wstring& sText)
{
    QM::Log::CMessageWriter(__FILE__, __LINE__, sText);
    QM::SDK::IMainFrame* pFrame = m_pApp ? m_pApp->GetMainFrame() : nullptr;
    if (QM::SDK::IOutputBar* pBar = pFrame ? pFrame->GetOutputBar() : nullptr)
        pBar->AddLine(sText, QM::SDK::IOutputWnd::kindError);
}

void CVarReceivier::EndRequestOf(SConnection& connection)
{
    {
        std::lock_guard lock(m_mutex);
        if (m_pActive.get() != &connection)
            return;
        m_pActive.reset();
        m_bInRequest = false;
    }
    if (m_pStack)
        m_pStack->PostEndOfRequest();
}

bool CVarReceivier::IsEndScript(const std::wstring& sMessage)
{
    QM::XML::CXmlParser parser;
    parser.Load(sMessage, false);
    return parser.GetNodeText(L"/debugger/@state") == L"EndScript";
}

std::wstring CVarReceivier::Breakpoints()
{
    return m_pBreakpoints ? m_pBreakpoints->ToXml() : std::wstring();
}

void CVarReceivier::SendToActive(const std::wstring& sText)
{
    std::shared_ptr<SConnection> pActive;
    {
        std::lock_guard lock(m_mutex);
        pActive = m_pActive;
    }
    if (!pActive)
        return;
    std::lock_guard answer(pActive->answerMutex);
    pActive->pChannel->Send(sText);
}

void CVarReceivier::SendCommand(const std::wstring& sWord)
{
    SendToActive(BuildStepCommand(sWord, Breakpoints()));
}

void CVarReceivier::SendContinue()
{
    if (m_pStack)
        m_pStack->ClearForRun();
    SendCommand(L"continue");
}

void CVarReceivier::SendStepInto()
{
    if (m_pStack)
        m_pStack->ClearForRun();
    SendCommand(L"stepinto");
}

void CVarReceivier::SendStepOver()
{
    if (m_pStack)
        m_pStack->ClearForRun();
    SendCommand(L"stepover");
}

void CVarReceivier::SendBreakRequest()
{
    SendToActive(BuildBreakRequest());
}

void CVarReceivier::SendStopRequest()
{
    SendToActive(BuildStopRequest());
}

bool CVarReceivier::IsPortBusy(int nPort)
{
    return Win::TestBind(nPort, true) == EADDRINUSE || Win::TestBind(nPort, false) == EADDRINUSE;
}

int CVarReceivier::FindFreePort(int nPort)
{
    for (int nCandidate = nPort + 1; nCandidate <= nPort + kPortCandidates && nCandidate <= 65535; ++nCandidate)
    {
        const int nAll = Win::TestBind(nCandidate, true);
        const int nError = nAll == 0 ? Win::TestBind(nCandidate, false) : nAll;
        if (nError == 0)
            return nCandidate;
        if (nError != EADDRINUSE)
            return -1;
    }
    return -1;
}

} // namespace QM::Stepper
