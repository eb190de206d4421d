#pragma once
// The debugger's message channel as both ends use it, in UTF-8: the operations of the
// communicator over sockets that the end supplies (ISocketFactory). The IDE's and the engine's
// CCommunicatorImpl are this object behind their own faces.
//
// Threads: one thread may receive while another sends or closes. Whole frames are sent under a
// lock, so two senders never interleave. Close wakes a thread blocked in Open or Receive.

#include "Lib/dbgchannel/ByteStream.h"
#include "Lib/dbgchannel/Frame.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace QM::DbgChannel
{

class CChannel
{
public:
    explicit CChannel(std::shared_ptr<ISocketFactory> pSockets);
    // A channel over a connection accepted elsewhere (a listener that stays bound).
    CChannel(std::shared_ptr<ISocketFactory> pSockets, std::shared_ptr<IByteStream> pConnection);
    ~CChannel();
    CChannel(const CChannel&) = delete;
    CChannel& operator=(const CChannel&) = delete;

    void SetPort(int nPort);
    int GetPort() const;
    // 0 on success, else an error code. bListen false connects to 127.0.0.1 at the port; true
    // listens there (backlog 5), accepts one peer and stops listening.
    int Open(bool bListen);
    // One message; the empty string for the empty message and for every failure. A frame over
    // the cap closes the connection.
    std::string Receive();
    // As Receive, within nTimeoutMs; eFrame says what happened. A time-out leaves the connection
    // open (but a frame that had started is lost, so callers close it).
    std::string Receive(int nTimeoutMs, EFrame& eFrame);
    // > 0 on success, -1 on a failure or without a connection.
    long Send(std::string_view text);
    std::string Transact(std::string_view request);
    void Close();
    int CanReceive();
    int CanSend();
    bool IsConnected() const;

    // Called with each frame sent (true) or received (false), on the thread that moved it; for
    // recording a conversation.
    using FrameObserver = std::function<void(bool bSent, const std::string& sBody)>;
    void SetFrameObserver(FrameObserver observer);

private:
    std::shared_ptr<IByteStream> Connection() const;
    int Poll(bool bWrite);
    // Stores a socket made by Open unless Close ran since Open began (then it is closed at once).
    bool Keep(std::shared_ptr<IByteStream> pConnection, std::uint64_t nCloses);
    bool Keep(std::shared_ptr<IByteListener> pListener, std::uint64_t nCloses);

    std::shared_ptr<ISocketFactory> m_pSockets;
    mutable std::mutex m_mutex; // guards the two sockets, the close count and the observer
    std::mutex m_sendMutex;     // held while one whole frame goes out
    std::shared_ptr<IByteStream> m_pConnection;
    std::shared_ptr<IByteListener> m_pListener;
    std::uint64_t m_nCloses = 0;
    int m_nPort = 0;
    FrameObserver m_observer;
};

} // namespace QM::DbgChannel
