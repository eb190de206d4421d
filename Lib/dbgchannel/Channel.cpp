#include "Lib/dbgchannel/Channel.h"

#include <utility>

namespace QM::DbgChannel
{

namespace
{

// An error code for an Open that Close cut short (the value of ECANCELED on Linux; the channel
// includes no system header).
constexpr int kCancelled = 125;

} // namespace

CChannel::CChannel(std::shared_ptr<ISocketFactory> pSockets) : m_pSockets(std::move(pSockets)) {}

CChannel::CChannel(std::shared_ptr<ISocketFactory> pSockets, std::shared_ptr<IByteStream> pConnection)
    : m_pSockets(std::move(pSockets)), m_pConnection(std::move(pConnection))
{
}

CChannel::~CChannel()
{
    Close();
}

void CChannel::SetPort(int nPort)
{
    std::lock_guard lock(m_mutex);
    m_nPort = nPort;
}

int CChannel::GetPort() const
{
    std::lock_guard lock(m_mutex);
    return m_nPort;
}

std::shared_ptr<IByteStream> CChannel::Connection() const
{
    std::lock_guard lock(m_mutex);
    return m_pConnection;
}

bool CChannel::IsConnected() const
{
    return Connection() != nullptr;
}

bool CChannel::Keep(std::shared_ptr<IByteStream> pConnection, std::uint64_t nCloses)
{
    std::shared_ptr<IByteStream> pOld;
    {
        std::lock_guard lock(m_mutex);
        if (m_nCloses == nCloses)
        {
            pOld = std::exchange(m_pConnection, std::move(pConnection));
            pConnection.reset();
        }
    }
    if (pOld)
        pOld->Close();
    if (pConnection)
        pConnection->Close();
    return !pConnection;
}

bool CChannel::Keep(std::shared_ptr<IByteListener> pListener, std::uint64_t nCloses)
{
    std::lock_guard lock(m_mutex);
    if (m_nCloses != nCloses)
    {
        pListener->Close();
        return false;
    }
    m_pListener = std::move(pListener);
    return true;
}

int CChannel::Open(bool bListen)
{
    std::uint64_t nCloses;
    int nPort;
    std::shared_ptr<IByteListener> pOldListener;
    {
        std::lock_guard lock(m_mutex);
        nCloses = m_nCloses;
        nPort = m_nPort;
        pOldListener = std::move(m_pListener);
    }
    if (pOldListener)
        pOldListener->Close();
    std::shared_ptr<IByteStream> pConnection;
    if (!bListen)
    {
        const int nError = m_pSockets->Connect(nPort, pConnection);
        if (nError != 0)
            return nError;
        return Keep(std::move(pConnection), nCloses) ? 0 : kCancelled;
    }
    std::shared_ptr<IByteListener> pListener;
    int nError = m_pSockets->Listen(nPort, 5, pListener);
    if (nError != 0)
        return nError;
    if (!Keep(pListener, nCloses))
        return kCancelled;
    nError = pListener->Accept(pConnection);
    // One Open serves one connection: the listener goes at once, whatever Accept gave.
    pListener->Close();
    {
        std::lock_guard lock(m_mutex);
        if (m_pListener == pListener)
            m_pListener.reset();
    }
    if (nError != 0)
        return nError;
    return Keep(std::move(pConnection), nCloses) ? 0 : kCancelled;
}

std::string CChannel::Receive()
{
    EFrame eFrame;
    return Receive(-1, eFrame);
}

std::string CChannel::Receive(int nTimeoutMs, EFrame& eFrame)
{
    const std::shared_ptr<IByteStream> pConnection = Connection();
    if (!pConnection)
    {
        eFrame = EFrame::Failed;
        return {};
    }
    std::string sBody;
    eFrame = ReceiveFrame(*pConnection, sBody, nTimeoutMs);
    if (eFrame == EFrame::TooLong)
    {
        // Its body was never read, so nothing after it could be found again.
        std::lock_guard lock(m_mutex);
        if (m_pConnection == pConnection)
            m_pConnection.reset();
        pConnection->Close();
    }
    if (eFrame != EFrame::Message)
        return {};
    FrameObserver observer;
    {
        std::lock_guard lock(m_mutex);
        observer = m_observer;
    }
    if (observer)
        observer(false, sBody);
    return sBody;
}

long CChannel::Send(std::string_view text)
{
    const std::shared_ptr<IByteStream> pConnection = Connection();
    if (!pConnection)
        return -1;
    long nResult;
    {
        std::lock_guard lock(m_sendMutex);
        nResult = SendFrame(*pConnection, text);
    }
    FrameObserver observer;
    {
        std::lock_guard lock(m_mutex);
        observer = m_observer;
    }
    if (observer && nResult > 0)
        observer(true, std::string(text));
    return nResult;
}

std::string CChannel::Transact(std::string_view request)
{
    if (!request.empty())
        Send(request);
    return Receive();
}

void CChannel::Close()
{
    std::shared_ptr<IByteStream> pConnection;
    std::shared_ptr<IByteListener> pListener;
    {
        std::lock_guard lock(m_mutex);
        ++m_nCloses;
        pConnection = std::move(m_pConnection);
        pListener = std::move(m_pListener);
    }
    if (pConnection)
        pConnection->Close();
    if (pListener)
        pListener->Close();
}

int CChannel::Poll(bool bWrite)
{
    const std::shared_ptr<IByteStream> pConnection = Connection();
    if (!pConnection)
        return -1;
    return pConnection->Wait(bWrite, 0);
}

int CChannel::CanReceive()
{
    return Poll(false);
}

int CChannel::CanSend()
{
    return Poll(true);
}

void CChannel::SetFrameObserver(FrameObserver observer)
{
    std::lock_guard lock(m_mutex);
    m_observer = std::move(observer);
}

} // namespace QM::DbgChannel
