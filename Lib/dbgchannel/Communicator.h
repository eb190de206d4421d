#pragma once
// The communicator, the face of the channel that the debugger's two ends use, with its one
// implementation. The ends differ only in their texts: the IDE's are wide strings, the engine's
// UTF-8 bytes as they stand; a codec converts them to and from the UTF-8 of the wire, and each end
// supplies its sockets.

#include "Lib/dbgchannel/Channel.h"

#include <memory>
#include <mutex>
#include <string>

namespace QM::DbgChannel
{

template <class Text>
class ICommunicatorT
{
public:
    // Remembers the TCP port for the next Open.
    virtual void SetPort(int nPort) = 0;
    // One message; the empty string for the empty message and for every failure.
    virtual Text Receive() = 0;
    // Writes one frame: > 0 on success, -1 (SOCKET_ERROR) on a failure or without a connection.
    virtual int Send(const Text& sText) = 0;
    // 0 on success, else the system's error code. bListen: listen on 127.0.0.1 at the port and
    // accept one peer, then stop listening; otherwise connect to it.
    virtual int Open(bool bListen) = 0;
    // Sends the request when it is not empty, then returns what Receive returns.
    virtual Text Transact(const Text& sRequest) = 0;
    // Closes every socket; wakes a thread blocked in Open or Receive. Any number of times.
    virtual void Close() = 0;
    // Remember a path; nothing is written there.
    virtual void SetSendLogFile(const std::string& sPath) = 0;
    virtual void SetReceiveLogFile(const std::string& sPath) = 0;
    // Without waiting: 1 when a read (a write) would not block, 0 when it would, -1 without a
    // connection.
    virtual int CanReceive() = 0;
    virtual int CanSend() = 0;

    // After the operations, so that they keep their places in the table of virtual functions.
    virtual ~ICommunicatorT() = default;
};

// Codec: static std::string ToWire(const Text&) and static Text FromWire(const std::string&).
template <class Text, class Codec>
class CCommunicatorT : public ICommunicatorT<Text>
{
public:
    explicit CCommunicatorT(std::shared_ptr<ISocketFactory> pSockets) : m_channel(std::move(pSockets)) {}
    CCommunicatorT(std::shared_ptr<ISocketFactory> pSockets, std::shared_ptr<IByteStream> pConnection)
        : m_channel(std::move(pSockets), std::move(pConnection))
    {
    }

    void SetPort(int nPort) override { m_channel.SetPort(nPort); }
    Text Receive() override { return Codec::FromWire(m_channel.Receive()); }
    int Send(const Text& sText) override
    {
        const long n = m_channel.Send(Codec::ToWire(sText));
        return n > 0 ? int(n) : -1;
    }
    int Open(bool bListen) override { return m_channel.Open(bListen); }
    Text Transact(const Text& sRequest) override
    {
        if (!sRequest.empty())
            Send(sRequest);
        return Receive();
    }
    void Close() override { m_channel.Close(); }
    void SetSendLogFile(const std::string& sPath) override
    {
        std::lock_guard lock(m_mutex);
        m_sSendLog = sPath;
    }
    void SetReceiveLogFile(const std::string& sPath) override
    {
        std::lock_guard lock(m_mutex);
        m_sReceiveLog = sPath;
    }
    int CanReceive() override { return m_channel.CanReceive(); }
    int CanSend() override { return m_channel.CanSend(); }

    CChannel& Channel() { return m_channel; }
    std::string GetSendLogFile() const
    {
        std::lock_guard lock(m_mutex);
        return m_sSendLog;
    }
    std::string GetReceiveLogFile() const
    {
        std::lock_guard lock(m_mutex);
        return m_sReceiveLog;
    }

private:
    CChannel m_channel;
    mutable std::mutex m_mutex; // guards the two paths
    std::string m_sSendLog;
    std::string m_sReceiveLog;
};

} // namespace QM::DbgChannel
